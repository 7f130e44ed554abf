// The scripted benchmark: a short and a long run, stepped once per frame.
#ifndef QUARBLE_BENCHMARK_H
#define QUARBLE_BENCHMARK_H

#include <windows.h>

const DWORD kSettleMs = 1000;

// One step of the benchmark state machine.
void StepBenchmark(HWND window);

#endif

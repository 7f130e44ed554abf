// The scripted benchmark: a short and a long run, stepped once per frame.
#ifndef QUARBLE_BENCHMARK_H
#define QUARBLE_BENCHMARK_H

#include "state/shell.h"

const Tick kSettleMs = 1000;
const int kRunHeaderLength = 512;

// The line written before results on standard output: the GL, the client
// size, the spheres per ring and the build that produced them.
void FormatRunHeader(char* text, int size);

// One step of the benchmark state machine.
void StepBenchmark();

#endif

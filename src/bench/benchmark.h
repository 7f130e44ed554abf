// The scripted benchmark: a short and a long run, stepped once per frame.
#ifndef QUARBLE_BENCHMARK_H
#define QUARBLE_BENCHMARK_H

#include "state/bench_phases.h"
#include "state/shell.h"

const Tick kSettleMs = 1000;
// Room for long GL strings; the shells write lines of up to 1023 characters.
const int kRunHeaderLength = 1000;

// The line written before results on standard output: the GL, the client
// size, the spheres per ring, the build that produced them, and the
// program's version, commit and build type.
void FormatRunHeader(char* text, int size);

// Sets the scene up as the phase does before it settles: the settings it
// names, the array path and the display list; the caption is left alone.
// Leaves no rendering context current when it turns the vertex-array range
// on or off.
void SetUpPhase(const BenchPhase& phase);

// One step of the benchmark state machine.
void StepBenchmark();

// The program is ending: a run still under way is said to be cut short.
void EndBenchmarkAtExit();

#endif

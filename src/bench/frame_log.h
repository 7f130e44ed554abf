// The frame record as files that frame-time viewers open: one per phase in
// MangoHud's CSV layout, and one in PresentMon's for the viewers that read
// that. Written after the run, from the stamps the record already holds.
#ifndef QUARBLE_FRAME_LOG_H
#define QUARBLE_FRAME_LOG_H

#include "state/bench_phases.h"

// Room left after the name the user gave for what each phase's file adds.
const int kFrameLogSuffixRoom = 96;

// The name a run's frame logs begin with (a trailing ".csv" is dropped);
// returns 0, leaving the name as it was, for an empty or over-long one.
int SetFrameLogName(const char* name);

// Before any drawing: 0 when no frame log was asked for or its files can be
// written where it names; 1 with why (the path and the system's reason).
int FrameLogRefused(int kind, char* why, int size);

// Writes the logs of a finished run's phases 0 to count - 1, and a line on
// standard output naming each file. A file that could not be written is
// remembered for FrameLogFailed, and nothing half-written is left.
void WriteFrameLogs(const BenchPhase* phases, int count);

// 1 with why (the path and the system's reason) when a frame log of the
// runs so far could not be written; else 0.
int FrameLogFailed(char* why, int size);

// The file of phase index (0 up) named name: base-N-slug.csv, or
// base-N-slug-presentmon.csv for PresentMon's layout.
void FrameLogPath(int index, const char* name, int presentMon, char* path, int size);

#endif

// Every timed frame of the benchmark's phases on the fine clock, and the
// lines that describe them once a run is over. While frames are timed only
// clock readings are stored; all arithmetic and text come afterwards.
#ifndef QUARBLE_FRAME_RECORD_H
#define QUARBLE_FRAME_RECORD_H

#include "state/bench_phases.h"
#include "state/shell.h"

// Raw frame times per output line.
const int kFrameTimesPerLine = 100;

// Forgets the phases of the previous run.
void ClearPhaseRecords();

// The phase (0-2) starts timing frames: CPU times first, then the clock.
void BeginPhaseRecord(int phase, int frames);

// The phase's frames so far lasted too short a time: they are timed again,
// in one more round of as many frames. The stamps start over from the end
// of the last round; the phase's totals keep every round.
void BeginPhaseRound(int phase);

// Rounds the phase has begun (1 from BeginPhaseRecord).
int PhaseRounds(int phase);

// The tick at a timed frame of the phase, so that the record can say how
// fine the tick was against the phase's time.
void NotePhaseTick(int phase, Tick now);

// The frame that brought the phase to timed frames (1 to its frames) ended
// now; after the last one the CPU times are read.
void StampPhaseFrame(int phase, int timed);

// The phase's time on the tick, as its figure took it.
void SetPhaseElapsed(int phase, int elapsedMs);

// Frames the phase has timed so far.
int PhaseFramesTimed(int phase);

// Writes, on standard output, what the frame record of a run's phases 0 to
// count - 1 shows, each named as phases[i] names it.
void WriteFrameDistribution(const BenchPhase* phases, int count);

// The line saying whether the picture was checked before the run, and
// what the check found: "# picture checked: ok | ...".
void FormatPictureCheckedLine(char* text, int size);

// The line saying what the kind of GL means for the figures: a software
// renderer, or the null driver that draws nothing; nothing for any other.
void WriteRendererKindLine();

#endif

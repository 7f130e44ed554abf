// The benchmark's states and its one table of phases: what each phase
// times, what it shows and how it sets the scene up. The state record's
// frame record is sized from the table, so the table sits with it.
#ifndef QUARBLE_BENCH_PHASES_H
#define QUARBLE_BENCH_PHASES_H

// The values of benchState. Saved records and tests know the numbers
// themselves, so they stay as they are.
const int kBenchIdle = 0;              // no benchmark; the frame-rate counter runs
const int kBenchStart = 1;             // set up the run's first phase
const int kBenchSettleFirst = 2;
const int kBenchMeasureFirst = 3;      // the short run ends here
const int kBenchSetUpArrays = 11;
const int kBenchSettleArrays = 12;
const int kBenchMeasureArrays = 13;
const int kBenchSetUpSphereMap = 21;
const int kBenchSettleSphereMap = 22;
const int kBenchMeasureSphereMap = 23;
const int kBenchShowingResults = 98;   // results shown until the space key
const int kBenchLeave = 99;            // restart the frame-rate counter, then idle

// The values of benchKind: the run the keys and switches start.
const int kBenchShort = 1;
const int kBenchLong = 3;

// A phase's frames that took less than this on the tick are timed again, in
// whole rounds of as many frames, until the phase has lasted this long: a
// few milliseconds of frames say more about the tick's step (15.6 ms on
// Windows) and about caches warming than about the GL. A GL that takes
// seconds for the frames times one round, as it always did.
const int kShortestPhaseMs = 2000;
// The most rounds, should the tick not move at all.
const int kMostPhaseRounds = 1000;

// A setting a phase leaves as it finds it: the user's, or an earlier phase's.
const int kKeepSetting = -1;

struct BenchPhase {
    int kind;                // the run it belongs to: kBenchShort or kBenchLong
    int setUpState;          // sets the scene up and the caption
    int settleState;         // waits for the scene to settle
    int measureState;        // times the frames
    int frames;              // frames timed
    int resultLine;          // the result line its figure goes to
    const char* name;        // what its result line and the frame record call it
    const char* caption;     // the window caption while it settles and is timed
    const char* resultText;  // its result line, formatted with its figure
    // The scene it times, each a value it sets or kKeepSetting. Turning the
    // vertex arrays off also picks the display list that wireframe draws.
    int useVertexArrays;
    int immediateMode;
    int lightCount;
    int textureMode;
};

// Each run's phases together, in the order the run times them.
constexpr BenchPhase kBenchPhases[] = {
    {kBenchShort, kBenchStart, kBenchSettleFirst, kBenchMeasureFirst, 500, 0,
     "Quarble Marks (M Tri/Sec)", "Counting ...", "%.3g Quarble Marks (M Tri/Sec)",
     kKeepSetting, kKeepSetting, kKeepSetting, kKeepSetting},
    {kBenchLong, kBenchStart, kBenchSettleFirst, kBenchMeasureFirst, 500, 1,
     "Display List (TriStrips)", "DL TriStrips ...", "%.3g Display List (TriStrips)",
     0, 0, 1, 0},
    {kBenchLong, kBenchSetUpArrays, kBenchSettleArrays, kBenchMeasureArrays, 500, 2,
     "Vertex Array (Triangles)", "VA Triangles ...", "%.3g Vertex Array (Triangles)",
     1, kKeepSetting, kKeepSetting, kKeepSetting},
    {kBenchLong, kBenchSetUpSphereMap, kBenchSettleSphereMap, kBenchMeasureSphereMap, 250, 3,
     "SphereMap DL (TriStrips) 4 Lights", "DL SphereMap 4 Lights ...",
     "%.3g SphereMap DL (TriStrips) 4 Lights", 0, kKeepSetting, 4, 2},
};
const int kBenchPhaseCount = (int)(sizeof kBenchPhases / sizeof kBenchPhases[0]);

// The long run's figures stand under this heading, in result line 0.
const char* const kLongRunHeading = "Quarble Marks (M Tri/Sec)";

// The table's first phase of the kind at or after row from, else the row count.
constexpr int FirstPhaseOf(int kind, int from = 0)
{
    return from >= kBenchPhaseCount || kBenchPhases[from].kind == kind
               ? from
               : FirstPhaseOf(kind, from + 1);
}

// How many phases a run of the kind times.
constexpr int PhaseCountOf(int kind, int from = 0)
{
    return from >= kBenchPhaseCount
               ? 0
               : (kBenchPhases[from].kind == kind ? 1 : 0) + PhaseCountOf(kind, from + 1);
}

// The most frames any phase times.
constexpr int MostPhaseFrames(int from = 0, int most = 0)
{
    return from >= kBenchPhaseCount
               ? most
               : MostPhaseFrames(from + 1, kBenchPhases[from].frames > most
                                               ? kBenchPhases[from].frames
                                               : most);
}

// The phase at place (0 first) of a run of the kind.
inline const BenchPhase& PhaseOfRun(int kind, int place)
{
    return kBenchPhases[FirstPhaseOf(kind) + place];
}

#endif

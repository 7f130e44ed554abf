// The picture check (--validate): draws every check scene from a known
// state, reads it back before any swap and judges it against the picture
// built into the program, one line per scene on standard output.
#ifndef QUARBLE_PICTURE_CHECK_H
#define QUARBLE_PICTURE_CHECK_H

// Exit status of a run that only checks the pictures.
const int kCheckExitMatch = 0;
const int kCheckExitDiffers = 1;

// Where the scenes are drawn: into a framebuffer object where the GL offers
// one (no window can cover it), else into the window; or into the window.
const int kCheckInFramebufferObject = 1;
const int kCheckInWindow = 0;

// Runs the check with the GL set up and no frame under way, then puts the
// state back as it found it (a benchmark asked for still starts). Keeps the
// verdict in demo.pictureCheck; returns 1 when every scene matched.
int RunPictureCheck(int where);

struct DemoState;

// Puts the settings and the animation of from back, keeping what belongs to
// the window, the context and the memory made since, so that a context set
// up once can start one drawing after another from the same state.
void RestoreState(const DemoState& from);

// The settings, animation and benchmark state a program starts with, put
// into state over its window, context, lists and memory: where every check
// scene starts, whatever the user had set.
void TakeDefaults(DemoState* state);

#endif

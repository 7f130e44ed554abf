// Standard output as the native programs start with it.
#ifndef QUARBLE_STANDARD_OUTPUT_H
#define QUARBLE_STANDARD_OUTPUT_H

// Called first in main: when the program was started with standard input,
// output or error closed, the next file it opened (the X display's socket)
// would take that place, and the result lines or messages would go into
// it. /dev/null holds each closed place instead, and when it is standard
// output's, every line for it counts as lost.
void HoldStandardOutputPlace();

#endif

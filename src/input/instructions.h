// The key list a user reads, as the Instructions command shows it.
#ifndef QUARBLE_INSTRUCTIONS_H
#define QUARBLE_INSTRUCTIONS_H

extern const char kInstructionsText[];

#endif

// The key table: one command per character, for every shell.
#ifndef QUARBLE_KEYBOARD_H
#define QUARBLE_KEYBOARD_H

const int kMinSpheres = 12;
const int kMaxSpheres = 32;

// Runs the command of the character in the low byte of character.
void RunKeyCommand(unsigned int character);

// Changes sphereCount by delta, recompiles two lists and lays out the rings.
void ChangeSphereCount(int delta);

#endif

// Text that came from outside (words, paths, the environment) said back in
// a line of output: one line, plain text on a terminal.
#ifndef QUARBLE_ESCAPED_TEXT_H
#define QUARBLE_ESCAPED_TEXT_H

// Copies text into out (size bytes, NUL-terminated, cut short before an
// escape that does not fit) so that it prints as one line and reaches a
// terminal as plain text: bytes from space to '~' as they are, a backslash
// doubled, every other byte as \xNN.
void EscapeWords(const char* text, char* out, int size);

#endif

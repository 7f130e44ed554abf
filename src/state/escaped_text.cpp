/*
 * Builds each byte's printable form in a small buffer, then appends it whole or stops.
 */
#include "state/escaped_text.h"

#include <cstdio>
#include <cstring>

void EscapeWords(const char* text, char* out, int size)
{
    if (size <= 0)
        return;
    int used = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p != '\0'; ++p) {
        char piece[8];
        if (*p == '\\')
            snprintf(piece, sizeof piece, "\\\\");
        else if (*p >= 0x20 && *p <= 0x7E)
            snprintf(piece, sizeof piece, "%c", *p);
        else
            snprintf(piece, sizeof piece, "\\x%02X", *p);
        int length = (int)strlen(piece);
        // The >= keeps a byte for the NUL: with size 5, a four-character escape fits only at the
        // start.
        if (used + length >= size)
            break;
        memcpy(out + used, piece, (size_t)length);
        used += length;
    }
    out[used] = '\0';
}

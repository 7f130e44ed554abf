#include "state/extension_list.h"

#include <cstring>

int ExtensionListHas(const char* list, const char* name)
{
    if (!list || !name || !*name || strchr(name, ' '))
        return 0;
    size_t length = strlen(name);
    const char* start = list;
    for (;;) {
        const char* found = strstr(start, name);
        if (!found)
            return 0;
        const char* terminator = found + length;
        int wordStart = found == list || found[-1] == ' ';
        if (wordStart && (*terminator == ' ' || *terminator == '\0'))
            return 1;
        start = terminator;
    }
}

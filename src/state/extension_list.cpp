#include "state/extension_list.h"

#include <cstring>

#include "state/demo_state.h"
#include "state/gl_api.h"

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

int HasGlExtension(const char* name)
{
    // A name no list can hold is refused before the string is fetched.
    if (!name || !*name || strchr(name, ' '))
        return 0;
    if (!demo.extensionsString)
        demo.extensionsString = (const char*)glGetString(GL_EXTENSIONS);
    // A GL that gives no extension string offers no extension.
    return ExtensionListHas(demo.extensionsString, name);
}

#include "render/renderer_info.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* GlText(GLenum name)
{
    const char* text = (const char*)glGetString(name);
    return text ? text : "";
}

char* FormatRendererInfo(const char* vendor, const char* renderer, const char* version,
                         const char* extensions)
{
    static const char kFormat[] = "Vendor:  %s\nRenderer:  %s\nVersion:  %s\nExtensions:  %s";
    // Drivers' extension lists run far past any fixed buffer: size it to the strings.
    size_t size = sizeof kFormat + strlen(vendor) + strlen(renderer) + strlen(version) +
                  strlen(extensions);
    // The size already holds the NUL and, from the four %s in the format, eight characters to
    // spare.
    char* text = (char*)malloc(size);
    if (text)
        snprintf(text, size, kFormat, vendor, renderer, version, extensions);
    return text;
}

char* CurrentRendererInfo()
{
    return FormatRendererInfo(GlText(GL_VENDOR), GlText(GL_RENDERER), GlText(GL_VERSION),
                              GlText(GL_EXTENSIONS));
}

// Whether text holds word, letters compared without case.
static int ContainsNoCase(const char* text, const char* word)
{
    for (; *text; ++text) {
        int i = 0;
        // Testing text[i] too ends the match where text runs out before word does: "swr" fails
        // against "swrast" at the fourth letter.
        while (word[i] && text[i] && tolower((unsigned char)text[i]) == tolower((unsigned char)word[i]))
            ++i;
        if (!word[i])
            return 1;
    }
    return 0;
}

const char* SoftwareRendererName(const char* renderer)
{
    // What each renderer calls itself; zink over Vulkan's software driver
    // names llvmpipe too.
    static const char* const kSoftware[][2] = {
        {"llvmpipe", "llvmpipe"},
        {"softpipe", "softpipe"},
        {"swrast", "swrast"},
        {"Software Rasterizer", "swrast"},
        {"GDI Generic", "GDI Generic"},
        {"SwiftShader", "SwiftShader"},
        {"Basic Render Driver", "Basic Render Driver"},
        {"lavapipe", "lavapipe"},
    };
    if (!renderer)
        return nullptr;
    for (const auto& entry : kSoftware) {
        // The first matching row wins, and the result is the table's own static string, not to be
        // freed.
        if (ContainsNoCase(renderer, entry[0]))
            return entry[1];
    }
    return nullptr;
}

const char* NullRendererName(const char* renderer)
{
    if (!renderer)
        return nullptr;
    // A whole word: the name alone, or first before a space or parenthesis.
    size_t length = strlen("NOOP");
    if (strncmp(renderer, "NOOP", length) == 0 &&
        (renderer[length] == '\0' || renderer[length] == ' ' || renderer[length] == '('))
        return "NOOP";
    return nullptr;
}

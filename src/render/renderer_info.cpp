#include "render/renderer_info.h"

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

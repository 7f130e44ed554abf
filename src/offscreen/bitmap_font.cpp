// The overlay's glyphs without an X server: the X11 program's font (misc
// fixed bold 13, 7x13B of Debian's xfonts-base, a public-domain font),
// turned into a table at build time, made into the lists glXUseXFont makes.
#include "state/demo_state.h"
#include "state/shell.h"

struct FontGlyph {
    int width;    // pixels
    int height;   // rows
    int xorig;    // glBitmap's origin: the left bearing negated,
    int yorig;    //   and the descent
    int advance;  // pixels the raster position moves
    int offset;   // first byte of its rows in kFontBits
};

#include "overlay_font.inc"

int ShellMakeFontLists(unsigned int firstList)
{
    // The table's rows are whole bytes without padding.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int code = 0; code < 256; ++code) {
        const FontGlyph& glyph = kFontGlyphs[code];
        glNewList(firstList + (unsigned)code, GL_COMPILE);
        if (glyph.advance > 0)
            glBitmap(glyph.width, glyph.height, (GLfloat)glyph.xorig, (GLfloat)glyph.yorig,
                     (GLfloat)glyph.advance, 0, kFontBits + glyph.offset);
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    demo.shell.fontLoaded = 1;
    return kFontGlyphs[' '].advance;
}

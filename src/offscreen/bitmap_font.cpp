// The overlay's glyphs without an X server: the X11 program's font (misc
// fixed bold 13, 7x13B of Debian's xfonts-base, a public-domain font),
// turned into a table at build time, made into the lists glXUseXFont makes.
#include "state/demo_state.h"
#include "state/shell.h"
#include "state/shell_gl.h"

struct FontGlyph {
    int width;    // pixels
    int height;   // rows
    int xorig;    // glBitmap's origin: the left bearing negated,
    int yorig;    //   and the descent
    int advance;  // pixels the raster position moves
    int offset;   // first byte of its rows in kFontBits
};

#include "overlay_font.inc"
#include "offscreen/offscreen_state.h"

// Room for the largest glyph of a 13-pixel font, and then some.
static const int kMaxGlyphBytes = 512;

// With the origin at the top, glBitmap's rows run down the picture: a
// glyph goes top row first, from its top.
static void CompileGlyph(const FontGlyph& glyph, int topOrigin)
{
    const unsigned char* rows = kFontBits + glyph.offset;
    GLfloat yorig = (GLfloat)glyph.yorig;
    unsigned char flipped[kMaxGlyphBytes];
    int rowBytes = (glyph.width + 7) / 8;
    if (topOrigin && glyph.height * rowBytes <= (int)sizeof flipped) {
        for (int row = 0; row < glyph.height; ++row)
            for (int b = 0; b < rowBytes; ++b)
                flipped[row * rowBytes + b] = rows[(glyph.height - 1 - row) * rowBytes + b];
        rows = flipped;
        yorig = (GLfloat)(glyph.height - glyph.yorig);
    }
    glBitmap(glyph.width, glyph.height, (GLfloat)glyph.xorig, yorig, (GLfloat)glyph.advance, 0, rows);
}

int ShellMakeFontLists(unsigned int firstList)
{
    // The table's rows are whole bytes without padding.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int code = 0; code < 256; ++code) {
        glNewList(firstList + (unsigned)code, GL_COMPILE);
        if (kFontGlyphs[code].advance > 0)
            CompileGlyph(kFontGlyphs[code], demo.shell->topOrigin);
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    demo.shell->fontLoaded = 1;
    return kFontGlyphs[(unsigned char)' '].advance;
}

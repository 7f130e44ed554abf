// A GL layer for the tests: every entry point here goes on to the real GL,
// except that QUARBLE_GL_FAULT may pick one wrong thing to do, so that a
// test can show the program's own picture check notices it.
#include "fault_gl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const GLenum kTriangleStrip = 0x0005;
const GLenum kFront = 0x0404;
const GLenum kBack = 0x0405;
const GLenum kLighting = 0x0B50;
const GLenum kTexture2D = 0x0DE1;
const GLenum kFog = 0x0B60;
const GLenum kSpecular = 0x1202;
const GLenum kFlat = 0x1D00;
const GLenum kSmooth = 0x1D01;
const GLenum kNearest = 0x2600;
const GLenum kLinear = 0x2601;
const GLenum kNearestMipmapNearest = 0x2700;
const GLenum kLinearMipmapNearest = 0x2701;
const GLenum kNearestMipmapLinear = 0x2702;
const GLenum kLinearMipmapLinear = 0x2703;
const GLenum kTextureMagFilter = 0x2800;
const GLenum kTextureMinFilter = 0x2801;
const GLenum kTextureBaseLevel = 0x813C;

enum Fault {
    kNone, kDropLists, kNoLighting, kNoTexture, kSwapCull, kHalfStrips, kNothing,
    kNearestFilter, kMipmapLevel, kFlatIgnored, kDropOneList, kNoFog, kNoSpecular
};

struct FaultName {
    const char* name;
    Fault fault;
};

const FaultName kFaultNames[] = {
    {"drop-lists", kDropLists},         {"no-lighting", kNoLighting},
    {"no-texture", kNoTexture},         {"swap-cull", kSwapCull},
    {"half-strips", kHalfStrips},       {"nothing", kNothing},
    {"nearest-filter", kNearestFilter}, {"mipmap-level", kMipmapLevel},
    {"flat-ignored", kFlatIgnored},     {"no-fog", kNoFog},
    {"no-specular", kNoSpecular},
};

// "drop-list-N": the Nth list a frame calls (1 to 999) is lost.
const char kDropOnePrefix[] = "drop-list-";
int droppedList = 0;

int ListNumber(const char* text)
{
    int number = 0;
    for (int digits = 0; text[digits] != '\0'; ++digits) {
        if (digits == 3 || text[digits] < '0' || text[digits] > '9')
            return 0;
        number = number * 10 + (text[digits] - '0');
    }
    return number;
}

// Unset or empty means no fault; anything unknown ends the process, so that
// a mistyped name cannot pass for a fault the program failed to notice.
Fault ReadFault()
{
    const char* value = getenv("QUARBLE_GL_FAULT");
    if (!value || !*value)
        return kNone;
    for (const FaultName& known : kFaultNames) {
        if (strcmp(value, known.name) == 0)
            return known.fault;
    }
    if (strncmp(value, kDropOnePrefix, sizeof kDropOnePrefix - 1) == 0) {
        droppedList = ListNumber(value + sizeof kDropOnePrefix - 1);
        if (droppedList > 0)
            return kDropOneList;
    }
    fprintf(stderr, "QUARBLE_GL_FAULT=%.64s is none of: drop-lists drop-list-N (N 1 to 999) "
                    "no-lighting no-texture swap-cull half-strips nothing nearest-filter "
                    "mipmap-level flat-ignored no-fog no-specular (or empty for none)\n", value);
    fflush(stderr);
    EndProcessForBadSetting();
    return kNone;
}

// Read once, since every entry point asks on every call.
Fault TheFault()
{
    static const Fault fault = ReadFault();
    return fault;
}

// The setting is judged when the layer loads, not at the first GL call, so
// that a bad name stops even a program that never draws.
const Fault kFaultAtLoad = TheFault();

// A per-vertex call held back while a strip is collected.
enum VertexCallKind { kVertex3f, kNormal3f, kTexCoord2f, kColor3f, kColor4f, kColor4ub };

struct VertexCall {
    VertexCallKind kind;
    GLfloat value[4];
    GLubyte bytes[4];
};

// Far more than any strip the program draws (a sphere's: 62 vertices, 186
// calls); a longer one is drawn whole, with a warning.
const int kMaxStripCalls = 8192;

struct ImmediateState {
    bool collecting;   // inside glBegin(GL_TRIANGLE_STRIP) with half-strips
    bool swallowing;   // inside a glBegin/glEnd pair that "nothing" drops
    int callCount;
    int vertexCount;
    VertexCall calls[kMaxStripCalls];
};

ImmediateState immediate;

// An even count keeps whole pairs of a strip's two edges, so that what is
// left ends on a full quad rather than on a lone triangle.
GLsizei HalfStripCount(GLsizei count)
{
    return (count / 2) & ~1;
}

}  // namespace

// The per-vertex calls replayed below are the exported ones, so they are
// declared ahead.
extern "C" {
void FAULT_GL_ENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void FAULT_GL_ENTRY glNormal3f(GLfloat x, GLfloat y, GLfloat z);
void FAULT_GL_ENTRY glTexCoord2f(GLfloat s, GLfloat t);
void FAULT_GL_ENTRY glColor3f(GLfloat r, GLfloat g, GLfloat b);
void FAULT_GL_ENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void FAULT_GL_ENTRY glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
}

namespace {

// Through the layer's own entry points: once collection has stopped they
// pass each call on, and "nothing" never collects.
void Replay(const VertexCall& call)
{
    const GLfloat* v = call.value;
    switch (call.kind) {
    case kVertex3f: glVertex3f(v[0], v[1], v[2]); break;
    case kNormal3f: glNormal3f(v[0], v[1], v[2]); break;
    case kTexCoord2f: glTexCoord2f(v[0], v[1]); break;
    case kColor3f: glColor3f(v[0], v[1], v[2]); break;
    case kColor4f: glColor4f(v[0], v[1], v[2], v[3]); break;
    case kColor4ub: glColor4ub(call.bytes[0], call.bytes[1], call.bytes[2], call.bytes[3]); break;
    }
}

// The strip's length is known only at glEnd, so its calls wait here; the
// first half of its vertices, each with the attributes sent before it, go
// on then. Collection stops first, so that the replayed calls go through.
void ReplayHalfStrip()
{
    immediate.collecting = false;
    int keep = HalfStripCount(immediate.vertexCount);
    int sent = 0;
    for (int i = 0; i < immediate.callCount && sent < keep; ++i) {
        Replay(immediate.calls[i]);
        if (immediate.calls[i].kind == kVertex3f)
            ++sent;
    }
    immediate.callCount = 0;
    immediate.vertexCount = 0;
}

// A strip too long to hold: what is held goes on, and the rest of the strip
// passes straight through, drawn whole.
void GiveUpOnStrip()
{
    fprintf(stderr, "fault_gl: a strip of more than %d calls is drawn whole\n", kMaxStripCalls);
    immediate.collecting = false;
    for (int i = 0; i < immediate.callCount; ++i)
        Replay(immediate.calls[i]);
    immediate.callCount = 0;
    immediate.vertexCount = 0;
}

// Whether the fault takes this per-vertex call (holds it for the strip, or
// drops it with its primitive); when not, the caller sends it on.
bool TakeVertexCall(VertexCallKind kind, GLfloat a, GLfloat b, GLfloat c, GLfloat d,
                    const GLubyte* bytes = 0)
{
    if (immediate.swallowing)
        return true;
    if (!immediate.collecting)
        return false;
    if (immediate.callCount == kMaxStripCalls) {
        GiveUpOnStrip();
        return false;
    }
    VertexCall& call = immediate.calls[immediate.callCount++];
    call.kind = kind;
    call.value[0] = a;
    call.value[1] = b;
    call.value[2] = c;
    call.value[3] = d;
    for (int i = 0; i < 4; ++i)
        call.bytes[i] = bytes ? bytes[i] : 0;
    if (kind == kVertex3f)
        ++immediate.vertexCount;
    return true;
}

}  // namespace

// Primitives: "nothing" drops them whole, "half-strips" collects strips.
extern "C" void FAULT_GL_ENTRY glBegin(GLenum mode)
{
    FAULT_GL_REAL(glBegin);
    if (TheFault() == kNothing) {
        immediate.swallowing = true;
        return;
    }
    if (TheFault() == kHalfStrips && mode == kTriangleStrip) {
        immediate.collecting = true;
        immediate.callCount = 0;
        immediate.vertexCount = 0;
    }
    real(mode);
}

// The end of a primitive is where a collected strip's length is known.
extern "C" void FAULT_GL_ENTRY glEnd(void)
{
    FAULT_GL_REAL(glEnd);
    if (immediate.swallowing) {
        immediate.swallowing = false;
        return;
    }
    if (immediate.collecting)
        ReplayHalfStrip();
    real();
}

// Each per-vertex call goes on at once unless the fault holds or drops it.
extern "C" void FAULT_GL_ENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    FAULT_GL_REAL(glVertex3f);
    if (!TakeVertexCall(kVertex3f, x, y, z, 1))
        real(x, y, z);
}

// The array form is held as its values: the caller may reuse its array.
extern "C" void FAULT_GL_ENTRY glVertex3fv(const GLfloat* v)
{
    FAULT_GL_REAL(glVertex3fv);
    if (!TakeVertexCall(kVertex3f, v[0], v[1], v[2], 1))
        real(v);
}

// As glVertex3f: normals belong to the vertex that follows them.
extern "C" void FAULT_GL_ENTRY glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    FAULT_GL_REAL(glNormal3f);
    if (!TakeVertexCall(kNormal3f, x, y, z, 0))
        real(x, y, z);
}

// As glVertex3fv.
extern "C" void FAULT_GL_ENTRY glNormal3fv(const GLfloat* v)
{
    FAULT_GL_REAL(glNormal3fv);
    if (!TakeVertexCall(kNormal3f, v[0], v[1], v[2], 0))
        real(v);
}

// As glNormal3f.
extern "C" void FAULT_GL_ENTRY glTexCoord2f(GLfloat s, GLfloat t)
{
    FAULT_GL_REAL(glTexCoord2f);
    if (!TakeVertexCall(kTexCoord2f, s, t, 0, 1))
        real(s, t);
}

// As glNormal3f.
extern "C" void FAULT_GL_ENTRY glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    FAULT_GL_REAL(glColor3f);
    if (!TakeVertexCall(kColor3f, r, g, b, 1))
        real(r, g, b);
}

// As glNormal3f.
extern "C" void FAULT_GL_ENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    FAULT_GL_REAL(glColor4f);
    if (!TakeVertexCall(kColor4f, r, g, b, a))
        real(r, g, b, a);
}

// As glNormal3f.
extern "C" void FAULT_GL_ENTRY glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    FAULT_GL_REAL(glColor4ub);
    const GLubyte bytes[4] = {r, g, b, a};
    if (!TakeVertexCall(kColor4ub, 0, 0, 0, 0, bytes))
        real(r, g, b, a);
}

// Lists called since the frame's clear: "drop-lists" counts them per frame,
// so that which ones it loses does not hang on what ran before.
static unsigned long listCallsThisFrame = 0;

extern "C" void FAULT_GL_ENTRY glClear(GLbitfield mask)
{
    FAULT_GL_REAL(glClear);
    listCallsThisFrame = 0;
    real(mask);
}

// "drop-lists" loses every second list the program calls in a frame, the
// first among them (a frame of one sphere loses it), as a driver that
// skipped some would; "drop-list-N" loses only the Nth: one sphere of many.
extern "C" void FAULT_GL_ENTRY glCallList(GLuint list)
{
    FAULT_GL_REAL(glCallList);
    if (TheFault() == kNothing)
        return;
    unsigned long number = ++listCallsThisFrame;
    if (TheFault() == kDropLists && number % 2 == 1)
        return;
    if (TheFault() == kDropOneList && number == (unsigned long)droppedList)
        return;
    real(list);
}

// The overlay's text is drawn with these; only "nothing" drops them, so the
// other faults change the scene and not the words.
extern "C" void FAULT_GL_ENTRY glCallLists(GLsizei n, GLenum type, const void* lists)
{
    FAULT_GL_REAL(glCallLists);
    if (TheFault() != kNothing)
        real(n, type, lists);
}

// As glCallLists: the glyphs are bitmaps.
extern "C" void FAULT_GL_ENTRY glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig,
                                        GLfloat xmove, GLfloat ymove, const GLubyte* bitmap)
{
    FAULT_GL_REAL(glBitmap);
    if (TheFault() != kNothing)
        real(width, height, xorig, yorig, xmove, ymove, bitmap);
}

// Array drawing: "nothing" drops it, "half-strips" halves a strip's count.
extern "C" void FAULT_GL_ENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                              const void* indices)
{
    FAULT_GL_REAL(glDrawElements);
    if (TheFault() == kNothing)
        return;
    if (TheFault() == kHalfStrips && mode == kTriangleStrip)
        count = HalfStripCount(count);
    real(mode, count, type, indices);
}

// As glDrawElements.
extern "C" void FAULT_GL_ENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    FAULT_GL_REAL(glDrawArrays);
    if (TheFault() == kNothing)
        return;
    if (TheFault() == kHalfStrips && mode == kTriangleStrip)
        count = HalfStripCount(count);
    real(mode, first, count);
}

// "no-lighting", "no-texture" and "no-fog" each lose one switch; every
// other enable goes through, so nothing else about the picture changes.
extern "C" void FAULT_GL_ENTRY glEnable(GLenum cap)
{
    FAULT_GL_REAL(glEnable);
    if (TheFault() == kNoLighting && cap == kLighting)
        return;
    if (TheFault() == kNoTexture && cap == kTexture2D)
        return;
    if (TheFault() == kNoFog && cap == kFog)
        return;
    real(cap);
}

// "flat-ignored": the GL shades every face smoothly, whatever is asked.
extern "C" void FAULT_GL_ENTRY glShadeModel(GLenum mode)
{
    FAULT_GL_REAL(glShadeModel);
    real(TheFault() == kFlatIgnored && mode == kFlat ? kSmooth : mode);
}

// The nearest texel in place of a blend of four, within the mipmap level
// the filter asks for.
GLenum NearestOf(GLenum filter)
{
    switch (filter) {
    case kLinear: return kNearest;
    case kLinearMipmapNearest: return kNearestMipmapNearest;
    case kLinearMipmapLinear: return kNearestMipmapLinear;
    default: return filter;
    }
}

// "nearest-filter" samples with the nearest texel wherever a linear filter
// is set; "mipmap-level" samples one mipmap level too coarse, its level 0
// never used, as a driver whose level of detail is off by one would.
extern "C" void FAULT_GL_ENTRY glTexParameterf(GLenum target, GLenum name, GLfloat param)
{
    FAULT_GL_REAL(glTexParameterf);
    if (TheFault() == kNearestFilter && (name == kTextureMagFilter || name == kTextureMinFilter))
        param = (GLfloat)NearestOf((GLenum)param);
    real(target, name, param);
    if (TheFault() == kMipmapLevel && name == kTextureMinFilter)
        real(target, kTextureBaseLevel, 1.0f);
}

// As glTexParameterf.
extern "C" void FAULT_GL_ENTRY glTexParameteri(GLenum target, GLenum name, GLint param)
{
    FAULT_GL_REAL(glTexParameteri);
    if (TheFault() == kNearestFilter && (name == kTextureMagFilter || name == kTextureMinFilter))
        param = (GLint)NearestOf((GLenum)param);
    real(target, name, param);
    if (TheFault() == kMipmapLevel && name == kTextureMinFilter)
        real(target, kTextureBaseLevel, 1);
}

// "no-specular": no highlight, the material's specular colour taken as black.
extern "C" void FAULT_GL_ENTRY glMaterialfv(GLenum face, GLenum name, const GLfloat* params)
{
    FAULT_GL_REAL(glMaterialfv);
    static const GLfloat kBlack[4] = {0, 0, 0, 1};
    real(face, name, TheFault() == kNoSpecular && name == kSpecular ? kBlack : params);
}

// "swap-cull" culls the side the program wants kept.
extern "C" void FAULT_GL_ENTRY glCullFace(GLenum mode)
{
    FAULT_GL_REAL(glCullFace);
    if (TheFault() == kSwapCull) {
        if (mode == kBack)
            mode = kFront;
        else if (mode == kFront)
            mode = kBack;
    }
    real(mode);
}

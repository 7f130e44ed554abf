// The sphere mesh and its index lists, the four ways of drawing it, and the
// lights, checked on a real context: vertices by their bits, drawn geometry
// through feedback mode, display lists through rendered pixels.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "input/keyboard.h"
#include "geometry/sphere_draw.h"
#include "geometry/sphere_mesh.h"
#include "render/lights.h"
#include "render/sphere_lists.h"
#include "state/demo_state.h"
#include "support/gl_fixture.h"

#ifndef _WIN32
#include "support/allocation_wrappers.h"
#endif

namespace {

// ---------------------------------------------------------------- Helpers

const int kView = 240;         // window, viewport and read-back size, pixels
const double kExtent = 1.5;    // half-size of the orthographic view cube, eye units
const int kSouthPole = 0;
const int kNorthPole = 32;
const int kSeamStart = 1056;   // first vertex of the seam column 32

int V(int column, int row)
{
    return 33 * column + row;
}

bool SameFloats(const float* a, const float* b, int n)
{
    return memcmp(a, b, n * sizeof(float)) == 0;
}

// Orthographic view that holds the whole sphere, identity modelview, and
// every state off that would change or drop what a path sends.
void SetUpPlainView()
{
    glViewport(0, 0, kView, kView);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kExtent, kExtent, -kExtent, kExtent, -kExtent, kExtent);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLenum off[] = {GL_LIGHTING, GL_CULL_FACE, GL_TEXTURE_2D, GL_TEXTURE_GEN_S,
                          GL_TEXTURE_GEN_T, GL_FOG, GL_ALPHA_TEST, GL_BLEND, GL_CLIP_PLANE0,
                          GL_DEPTH_TEST, GL_LINE_SMOOTH, GL_SCISSOR_TEST, GL_DITHER};
    for (GLenum cap : off)
        glDisable(cap);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glColor4f(1, 1, 1, 1);
    glDrawBuffer(GL_BACK);
}

// The plain view with depth, two lights and (optionally) a texture, so that
// normals, depth and texture coordinates all show in the pixels.
void SetUpLitView(bool textured)
{
    SetUpPlainView();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    demo.settings.lightKind = 0;
    demo.settings.lightCount = 2;
    ApplyLightCount();
    if (textured) {
        static unsigned char texels[8 * 8 * 4];
        for (int i = 0; i < 64; ++i) {
            unsigned char level = ((i / 8 + i % 8) & 1) ? 255 : 40;
            texels[4 * i + 0] = level;
            texels[4 * i + 1] = 255;
            texels[4 * i + 2] = (unsigned char)(255 - level);
            texels[4 * i + 3] = 255;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
    }
}

typedef std::vector<unsigned char> Pixels;

// Clears, draws and reads the whole back buffer.
template <typename Draw>
Pixels RenderPixels(bool textured, Draw draw)
{
    SetUpLitView(textured);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
    Pixels pixels(kView * kView * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kView, kView, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

int PixelsDiffering(const Pixels& a, const Pixels& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        count += memcmp(&a[i], &b[i], 4) != 0;
    return count;
}

// Pixels that are not the black clear colour; lit geometry never is black
// here, the lights' ambient terms see to that.
int PixelsCovered(const Pixels& p)
{
    int count = 0;
    for (size_t i = 0; i < p.size(); i += 4)
        count += (p[i] | p[i + 1] | p[i + 2]) != 0;
    return count;
}

// One vertex as feedback mode reports it: window x, y, z, colour, texture.
struct FbVertex {
    float win[3];
    float color[4];
    float tex[4];
};

struct FbPrimitive {
    GLenum token;  // GL_POLYGON_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, ...
    std::vector<FbVertex> vertices;
};

typedef std::vector<FbPrimitive> Feedback;

int Count(const Feedback& fb, GLenum token)
{
    int n = 0;
    for (const FbPrimitive& p : fb)
        n += p.token == token;
    return n;
}

// Runs draw in feedback mode. Never pass a call of a display list that holds
// several primitives: this Mesa replays those wrongly in feedback mode.
template <typename Draw>
Feedback CaptureFeedback(Draw draw)
{
    static GLfloat buffer[1 << 18];
    const int kVertexFloats = 11;  // GL_3D_COLOR_TEXTURE in RGBA mode
    glFeedbackBuffer(sizeof buffer / sizeof buffer[0], GL_3D_COLOR_TEXTURE, buffer);
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint used = glRenderMode(GL_RENDER);
    Feedback fb;
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    int i = 0;
    while (i < used) {
        FbPrimitive prim;
        prim.token = (GLenum)buffer[i++];
        int vertices = 0;
        switch (prim.token) {
        case GL_POLYGON_TOKEN: vertices = (int)buffer[i++]; break;
        case GL_LINE_TOKEN: case GL_LINE_RESET_TOKEN: vertices = 2; break;
        case GL_POINT_TOKEN: case GL_BITMAP_TOKEN: case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN: vertices = 1; break;
        case GL_PASS_THROUGH_TOKEN: ++i; break;
        default: ADD_FAILURE() << "unknown feedback token " << prim.token; return fb;
        }
        for (int n = 0; n < vertices; ++n, i += kVertexFloats) {
            FbVertex v;
            memcpy(v.win, &buffer[i], sizeof v.win);
            memcpy(v.color, &buffer[i + 3], sizeof v.color);
            memcpy(v.tex, &buffer[i + 7], sizeof v.tex);
            prim.vertices.push_back(v);
        }
        fb.push_back(prim);
    }
    return fb;
}

// Vertices with bit-identical positions (seam column, pole copies) form one
// class, named by its lowest vertex.
int PositionClass(int v)
{
    for (int u = 0; u < v; ++u)
        if (SameFloats(demo.arrayBase->positions[u], demo.arrayBase->positions[v], 3))
            return u;
    return v;
}

// Where the plain view puts a vertex, with window z scaled like x and y.
void WindowPosition(int v, double out[3])
{
    const float* p = demo.arrayBase->positions[v];
    double scale = kView / (2 * kExtent);
    out[0] = (p[0] + kExtent) * scale;
    out[1] = (p[1] + kExtent) * scale;
    out[2] = (-p[2] + kExtent) * scale;
}

// The position class a feedback vertex lies on, or -1 when it is on none.
int MeshClassAt(const FbVertex& f)
{
    static std::vector<std::array<double, 4>> places;  // x, y, z, class
    static const VertexBlock* placesOf = nullptr;
    if (placesOf != demo.arrayBase || places.empty()) {
        places.clear();
        for (int v = 0; v < kVertexCount; ++v) {
            if (PositionClass(v) != v)
                continue;
            double w[3];
            WindowPosition(v, w);
            places.push_back({{w[0], w[1], w[2], (double)v}});
        }
        placesOf = demo.arrayBase;
    }
    double x = f.win[0], y = f.win[1], z = f.win[2] * kView;
    for (const auto& p : places) {
        double dx = p[0] - x, dy = p[1] - y, dz = p[2] - z;
        if (dx * dx + dy * dy + dz * dz < 0.01 * 0.01)
            return (int)p[3];
    }
    return -1;
}

typedef std::array<int, 3> Tri;

// Rotated so the smallest class comes first: the same triangle with the same
// winding then compares equal whichever vertex a path started it with.
Tri Canonical(int a, int b, int c)
{
    Tri t = {{a, b, c}};
    while (t[0] > t[1] || t[0] > t[2])
        t = {{t[1], t[2], t[0]}};
    return t;
}

std::vector<Tri> TrianglesOf(const Feedback& fb)
{
    std::vector<Tri> tris;
    for (const FbPrimitive& p : fb) {
        if (p.token != GL_POLYGON_TOKEN)
            continue;
        EXPECT_EQ(3u, p.vertices.size());
        if (p.vertices.size() != 3)
            continue;
        int a = MeshClassAt(p.vertices[0]), b = MeshClassAt(p.vertices[1]),
            c = MeshClassAt(p.vertices[2]);
        EXPECT_TRUE(a >= 0 && b >= 0 && c >= 0) << "a feedback vertex lies on no mesh vertex";
        tris.push_back(Canonical(a, b, c));
    }
    std::sort(tris.begin(), tris.end());
    return tris;
}

// The triangle list as position classes, sorted.
std::vector<Tri> ListTriangles()
{
    std::vector<Tri> tris;
    for (int i = 0; i + 2 < demo.triIndexCount; i += 3)
        tris.push_back(Canonical(PositionClass(demo.triIndices[i]),
                                 PositionClass(demo.triIndices[i + 1]),
                                 PositionClass(demo.triIndices[i + 2])));
    std::sort(tris.begin(), tris.end());
    return tris;
}

typedef std::set<std::pair<float, float>> TexSet;

// The texture coordinates that the feedback vertices at vertex v's place carry.
TexSet TexCoordsAt(const Feedback& fb, int v)
{
    TexSet seen;
    int place = PositionClass(v);
    for (const FbPrimitive& p : fb)
        for (const FbVertex& f : p.vertices)
            if (MeshClassAt(f) == place)
                seen.insert(std::make_pair(f.tex[0], f.tex[1]));
    return seen;
}

// Every byte the mesh build writes, for comparing before and after.
struct MeshCopy {
    std::vector<unsigned char> block;
    std::vector<unsigned> triIndices;
    std::vector<unsigned> pool;
    std::vector<StripEntry> table;
    int triIndexCount;
    int stripCount;
    VertexBlock* systemBlock;
    VertexBlock* varBlock;
    VertexBlock* arrayBase;
};

MeshCopy CopyMesh()
{
    MeshCopy c;
    const unsigned char* block = (const unsigned char*)demo.systemBlock;
    c.block.assign(block, block + kVertexBlockSize);
    c.triIndices.assign(demo.triIndices, demo.triIndices + kTriIndexCapacity);
    c.pool.assign(demo.stripIndexPool, demo.stripIndexPool + kStripIndexCapacity);
    c.table.assign(demo.stripTable, demo.stripTable + kStripTableCapacity);
    c.triIndexCount = demo.triIndexCount;
    c.stripCount = demo.stripCount;
    c.systemBlock = demo.systemBlock;
    c.varBlock = demo.varBlock;
    c.arrayBase = demo.arrayBase;
    return c;
}

void ExpectSameMesh(const MeshCopy& a, const MeshCopy& b)
{
    EXPECT_TRUE(a.block == b.block) << "vertex block bytes changed";
    EXPECT_TRUE(a.triIndices == b.triIndices) << "triangle list changed";
    EXPECT_TRUE(a.pool == b.pool) << "strip index pool changed";
    for (int i = 0; i < kStripTableCapacity; ++i) {
        EXPECT_EQ(a.table[i].mode, b.table[i].mode) << i;
        EXPECT_EQ(a.table[i].count, b.table[i].count) << i;
        EXPECT_EQ(a.table[i].indices, b.table[i].indices) << i;
    }
    EXPECT_EQ(a.triIndexCount, b.triIndexCount);
    EXPECT_EQ(a.stripCount, b.stripCount);
    EXPECT_EQ(a.systemBlock, b.systemBlock);
    EXPECT_EQ(a.varBlock, b.varBlock);
    EXPECT_EQ(a.arrayBase, b.arrayBase);
}

#ifdef _WIN32
// Counts the program's own calls of every allocator it imports, by pointing
// its import table entries at counting wrappers while an instance lives.
// Product code can reach the heap only through those entries (operator new
// ends in malloc), so a count of zero over a drawing path is proof, not a
// sample; heap-walking would miss the small blocks Wine's heap groups.
class AllocationCounter {
public:
    AllocationCounter()
    {
        Hook("msvcrt.dll", "malloc", (void*)&Malloc, (void**)&realMalloc);
        Hook("msvcrt.dll", "calloc", (void*)&Calloc, (void**)&realCalloc);
        Hook("msvcrt.dll", "realloc", (void*)&Realloc, (void**)&realRealloc);
        Hook("msvcrt.dll", "_strdup", (void*)&Strdup, (void**)&realStrdup);
        Hook("kernel32.dll", "HeapAlloc", (void*)&HeapAllocCounted, (void**)&realHeapAlloc);
        Hook("kernel32.dll", "HeapReAlloc", (void*)&HeapReAllocCounted, (void**)&realHeapReAlloc);
        Hook("kernel32.dll", "LocalAlloc", (void*)&LocalAllocCounted, (void**)&realLocalAlloc);
        Hook("kernel32.dll", "GlobalAlloc", (void*)&GlobalAllocCounted, (void**)&realGlobalAlloc);
        Hook("kernel32.dll", "VirtualAlloc", (void*)&VirtualAllocCounted, (void**)&realVirtualAlloc);
        calls = 0;
    }
    ~AllocationCounter()
    {
        for (int i = 0; i < hookCount; ++i)
            Patch(hooks[i].slot, hooks[i].original);
        hookCount = 0;
    }
    long Calls() const { return calls; }
    bool Hooked(const char* function) const
    {
        for (int i = 0; i < hookCount; ++i)
            if (strcmp(hooks[i].function, function) == 0)
                return true;
        return false;
    }

private:
    struct Slot {
        const char* function;
        void** slot;
        void* original;
    };
    static const int kMaxHooks = 32;
    static Slot hooks[kMaxHooks];
    static int hookCount;
    static volatile long calls;  // volatile: the compiler assumes malloc touches no global
    static void*(__cdecl* realMalloc)(size_t);
    static void*(__cdecl* realCalloc)(size_t, size_t);
    static void*(__cdecl* realRealloc)(void*, size_t);
    static char*(__cdecl* realStrdup)(const char*);
    static LPVOID(WINAPI* realHeapAlloc)(HANDLE, DWORD, SIZE_T);
    static LPVOID(WINAPI* realHeapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T);
    static HLOCAL(WINAPI* realLocalAlloc)(UINT, SIZE_T);
    static HGLOBAL(WINAPI* realGlobalAlloc)(UINT, SIZE_T);
    static LPVOID(WINAPI* realVirtualAlloc)(LPVOID, SIZE_T, DWORD, DWORD);

    static void* __cdecl Malloc(size_t n) { ++calls; return realMalloc(n); }
    static void* __cdecl Calloc(size_t n, size_t m) { ++calls; return realCalloc(n, m); }
    static void* __cdecl Realloc(void* p, size_t n) { ++calls; return realRealloc(p, n); }
    static char* __cdecl Strdup(const char* text) { ++calls; return realStrdup(text); }
    static LPVOID WINAPI HeapAllocCounted(HANDLE h, DWORD f, SIZE_T n)
    {
        ++calls;
        return realHeapAlloc(h, f, n);
    }
    static LPVOID WINAPI HeapReAllocCounted(HANDLE h, DWORD f, LPVOID p, SIZE_T n)
    {
        ++calls;
        return realHeapReAlloc(h, f, p, n);
    }
    static HLOCAL WINAPI LocalAllocCounted(UINT f, SIZE_T n)
    {
        ++calls;
        return realLocalAlloc(f, n);
    }
    static HGLOBAL WINAPI GlobalAllocCounted(UINT f, SIZE_T n)
    {
        ++calls;
        return realGlobalAlloc(f, n);
    }
    static LPVOID WINAPI VirtualAllocCounted(LPVOID p, SIZE_T n, DWORD t, DWORD a)
    {
        ++calls;
        return realVirtualAlloc(p, n, t, a);
    }

    static void Patch(void** slot, void* value)
    {
        DWORD old;
        VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
        *slot = value;
        VirtualProtect(slot, sizeof *slot, old, &old);
    }

    // Points every import slot of dll!function at wrapper; the linker may
    // have given one function several.
    static void Hook(const char* dll, const char* function, void* wrapper, void** real)
    {
        char* base = (char*)GetModuleHandleA(nullptr);
        IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
        IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!dir.VirtualAddress)
            return;
        IMAGE_IMPORT_DESCRIPTOR* imp = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress);
        for (; imp->Name; ++imp) {
            if (_stricmp(base + imp->Name, dll) != 0)
                continue;
            IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + imp->OriginalFirstThunk);
            IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + imp->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                IMAGE_IMPORT_BY_NAME* byName = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
                if (strcmp((const char*)byName->Name, function) != 0 || hookCount == kMaxHooks)
                    continue;
                void** slot = (void**)&slots->u1.Function;
                *real = *slot;
                hooks[hookCount++] = {function, slot, *slot};
                Patch(slot, wrapper);
            }
        }
    }
};

AllocationCounter::Slot AllocationCounter::hooks[kMaxHooks];
int AllocationCounter::hookCount = 0;
volatile long AllocationCounter::calls = 0;
void*(__cdecl* AllocationCounter::realMalloc)(size_t);
void*(__cdecl* AllocationCounter::realCalloc)(size_t, size_t);
void*(__cdecl* AllocationCounter::realRealloc)(void*, size_t);
char*(__cdecl* AllocationCounter::realStrdup)(const char*);
LPVOID(WINAPI* AllocationCounter::realHeapAlloc)(HANDLE, DWORD, SIZE_T);
LPVOID(WINAPI* AllocationCounter::realHeapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T);
HLOCAL(WINAPI* AllocationCounter::realLocalAlloc)(UINT, SIZE_T);
HGLOBAL(WINAPI* AllocationCounter::realGlobalAlloc)(UINT, SIZE_T);
LPVOID(WINAPI* AllocationCounter::realVirtualAlloc)(LPVOID, SIZE_T, DWORD, DWORD);
#else
// Counts the program's own calls of the allocator while an instance lives,
// through the wrappers the test program is linked with. Product code reaches
// the heap only through those references (operator new among them), so a
// count of zero over a drawing path is proof, not a sample.
class AllocationCounter {
public:
    AllocationCounter() : start_(AllocatorCallsSoFar()) {}
    long Calls() const { return AllocatorCallsSoFar() - start_ - probes_; }
    // Whether calls of function from here really pass the counter; the
    // look costs one call, which Calls() leaves out.
    bool Hooked(const char* function)
    {
        if (strcmp(function, "malloc") != 0)
            return false;
        long before = AllocatorCallsSoFar();
        void* volatile block = malloc(8);
        bool seen = AllocatorCallsSoFar() == before + 1;
        free(block);
        probes_ += AllocatorCallsSoFar() - before;
        return seen;
    }

private:
    long start_;
    long probes_ = 0;
};
#endif

void SetPath(int arrays, int immediate, int wireframe, int textureMode)
{
    demo.settings.useVertexArrays = arrays;
    demo.settings.immediateMode = immediate;
    demo.settings.wireframe = wireframe;
    demo.settings.textureMode = textureMode;
}

using SphereMeshTest = MainWindowTest;
using SpherePathTest = MainWindowTest;
using SphereListTest = MainWindowTest;
using LightsTest = MainWindowTest;

// ---------------------------------------------------------------- Mesh

TEST_F(SphereMeshTest, KnownVerticesHoldTheirExactBits)
{
    CreateWindowOfClientSize(kView, kView);
    ASSERT_EQ(1, demo.meshBuilt);
    ASSERT_NE(nullptr, demo.arrayBase);
    const float r = 1.3f;
    struct { int v; float pos[3], normal[3], tex[2]; } cases[] = {
        {0, {0, 0, -r}, {0, 0, -1}, {0, 0}},
        {1, {0.12742232f, 0, -1.2937402f}, {0.09801716f, 0, -0.9951847f}, {0.03125f, 0}},
        {16, {r, 0, 0}, {1, 0, 0}, {0.5f, 0}},
        {32, {0, 0, r}, {0, 0, 1}, {1, 0}},
        {280, {0, r, 0}, {0, 1, 0}, {0.5f, 0.25f}},
        {544, {-r, 0, 0}, {-1, 0, 0}, {0.5f, 0.5f}},
        {808, {0, -r, 0}, {0, -1, 0}, {0.5f, 0.75f}},
    };
    const VertexBlock* b = demo.arrayBase;
    for (const auto& c : cases) {
        // memcmp, not ==: the zeros must be +0.0 and every low bit must agree.
        EXPECT_TRUE(SameFloats(c.pos, b->positions[c.v], 3))
            << "vertex " << c.v << " position " << b->positions[c.v][0] << ", "
            << b->positions[c.v][1] << ", " << b->positions[c.v][2];
        EXPECT_TRUE(SameFloats(c.normal, b->normals[c.v], 3)) << "vertex " << c.v << " normal";
        EXPECT_TRUE(SameFloats(c.tex, b->texCoords[c.v], 2)) << "vertex " << c.v << " texcoord";
    }
}

TEST_F(SphereMeshTest, SeamColumnRepeatsColumnZeroWithTOfOne)
{
    CreateWindowOfClientSize(kView, kView);
    const VertexBlock* b = demo.arrayBase;
    for (int l = 0; l <= 32; ++l) {
        int seam = kSeamStart + l;
        EXPECT_TRUE(SameFloats(b->positions[l], b->positions[seam], 3)) << "row " << l;
        EXPECT_TRUE(SameFloats(b->normals[l], b->normals[seam], 3)) << "row " << l;
        const float tex[2] = {l / 32.0f, 1.0f};
        EXPECT_TRUE(SameFloats(tex, b->texCoords[seam], 2)) << "row " << l;
    }
}

// Vertices at chosen longitudes and latitudes, worked out by hand. Vertex
// (column k, row l) of the 33 x 33 grid is number 33 k + l; it lies at
// longitude k * 360/32 = k * 11.25 degrees and latitude (l - 16) * 180/32 =
// (l - 16) * 5.625 degrees; its normal is (cos lat cos lon, cos lat sin lon,
// sin lat), its position 26/20 = 1.3 times that, its texture coordinate
// (l/32, k/32), with t = 1 on the seam column 32. The program's shortened pi
// moves these by less than 1e-7, far below a tolerance of 1e-6 and far below
// the 0.1 or so that one grid step moves them.
//  v 156 = (4, 24): lon 45, lat 45; cos 45 = 0.70710678, so
//    n = (0.7071068^2, 0.7071068^2, 0.7071068) = (0.5, 0.5, 0.70710678),
//    p = 1.3 n = (0.65, 0.65, 0.91923882), st = (24/32, 4/32) = (0.75, 0.125).
//  v 109 = (3, 10): lon 33.75, lat -33.75; cos 33.75 = 0.83146961,
//    sin 33.75 = 0.55557023, so n = (0.83146961^2, 0.83146961 * 0.55557023,
//    -0.55557023) = (0.69134172, 0.46193977, -0.55557023),
//    p = (0.89874423, 0.60052170, -0.72224130), st = (0.3125, 0.09375).
//  v 688 = (20, 28): lon 225, lat 67.5; cos 225 = sin 225 = -0.70710678,
//    cos 67.5 = 0.38268343, sin 67.5 = 0.92387953, so
//    n = (-0.27059805, -0.27059805, 0.92387953),
//    p = (-0.35177747, -0.35177747, 1.20104339), st = (0.875, 0.625).
//  v 1076 = (32, 20): the seam, lon 360 = 0, lat 22.5; cos 22.5 = 0.92387953,
//    sin 22.5 = 0.38268343, so n = (0.92387953, 0, 0.38268343),
//    p = (1.20104339, 0, 0.49748846), st = (0.625, 1).
TEST_F(SphereMeshTest, VerticesAtChosenLongitudesAndLatitudesMatchHandWorkedValues)
{
    CreateWindowOfClientSize(kView, kView);
    ASSERT_EQ(1, demo.meshBuilt);
    const VertexBlock* b = demo.arrayBase;
    struct { int column, row; float pos[3], normal[3], tex[2]; } cases[] = {
        {4, 24, {0.65f, 0.65f, 0.91923882f}, {0.5f, 0.5f, 0.70710678f}, {0.75f, 0.125f}},
        {3, 10, {0.89874423f, 0.60052170f, -0.72224130f}, {0.69134172f, 0.46193977f, -0.55557023f},
         {0.3125f, 0.09375f}},
        {20, 28, {-0.35177747f, -0.35177747f, 1.20104339f}, {-0.27059805f, -0.27059805f, 0.92387953f},
         {0.875f, 0.625f}},
        {32, 20, {1.20104339f, 0, 0.49748846f}, {0.92387953f, 0, 0.38268343f}, {0.625f, 1.0f}},
    };
    for (const auto& c : cases) {
        int v = V(c.column, c.row);
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", row " << c.row);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(c.pos[i], b->positions[v][i], 1e-6) << "position " << i;
            EXPECT_NEAR(c.normal[i], b->normals[v][i], 1e-6) << "normal " << i;
        }
        // Multiples of 1/32 are exact in float.
        EXPECT_EQ(c.tex[0], b->texCoords[v][0]);
        EXPECT_EQ(c.tex[1], b->texCoords[v][1]);
    }
    // Each column's own pole copies match the two poles exactly.
    for (int k = 1; k <= 32; ++k) {
        EXPECT_TRUE(SameFloats(b->positions[V(k, 0)], b->positions[kSouthPole], 3)) << k;
        EXPECT_TRUE(SameFloats(b->normals[V(k, 0)], b->normals[kSouthPole], 3)) << k;
        EXPECT_TRUE(SameFloats(b->positions[V(k, 32)], b->positions[kNorthPole], 3)) << k;
        EXPECT_TRUE(SameFloats(b->normals[V(k, 32)], b->normals[kNorthPole], 3)) << k;
    }
}

TEST_F(SphereMeshTest, IndexListsHaveTheirCountsLayoutAndOrder)
{
    CreateWindowOfClientSize(kView, kView);
    EXPECT_EQ(1984, TrianglesPerSphere());
    ASSERT_EQ(5952, demo.triIndexCount);
    ASSERT_EQ(34, demo.stripCount);

    // Triangle list: south cap, north cap, then the body column by column.
    std::vector<unsigned> tri;
    for (int m = 32; m >= 1; --m)
        tri.insert(tri.end(), {0u, (unsigned)V(m, 1), (unsigned)V(m - 1, 1)});
    for (int m = 0; m <= 31; ++m)
        tri.insert(tri.end(), {32u, (unsigned)V(m, 31), (unsigned)V(m + 1, 31)});
    for (int k = 0; k <= 31; ++k)
        for (int l = 1; l <= 30; ++l)
            tri.insert(tri.end(), {(unsigned)V(k, l), (unsigned)V(k + 1, l), (unsigned)V(k, l + 1),
                                   (unsigned)V(k, l + 1), (unsigned)V(k + 1, l),
                                   (unsigned)V(k + 1, l + 1)});
    ASSERT_EQ(5952u, tri.size());
    EXPECT_EQ(0, memcmp(tri.data(), demo.triIndices, tri.size() * sizeof(unsigned)));
    EXPECT_EQ(1057u, demo.triIndices[1]) << "the south cap starts at the seam copy of row 1";

    // Fans and strips, laid back to back from the start of the pool.
    std::vector<unsigned> pool = {0};
    for (int m = 32; m >= 0; --m)
        pool.push_back(V(m, 1));
    pool.push_back(32);
    for (int m = 0; m <= 32; ++m)
        pool.push_back(V(m, 31));
    for (int k = 0; k <= 31; ++k)
        for (int l = 1; l <= 31; ++l)
            pool.insert(pool.end(), {(unsigned)V(k, l), (unsigned)V(k + 1, l)});
    ASSERT_EQ(2052u, pool.size());
    EXPECT_EQ(0, memcmp(pool.data(), demo.stripIndexPool, pool.size() * sizeof(unsigned)));

    int used = 0;
    for (int i = 0; i < demo.stripCount; ++i) {
        const StripEntry& e = demo.stripTable[i];
        EXPECT_EQ(i < 2 ? (GLenum)GL_TRIANGLE_FAN : (GLenum)GL_TRIANGLE_STRIP, e.mode) << i;
        EXPECT_EQ(i < 2 ? 34 : 62, e.count) << i;
        EXPECT_EQ(demo.stripIndexPool + used, e.indices) << "entry " << i;
        used += e.count;
    }
    EXPECT_EQ(2052, used);
    EXPECT_EQ(demo.stripIndexPool + 34, demo.stripTable[1].indices);
    EXPECT_EQ(demo.stripIndexPool + 68 + 62 * 5, demo.stripTable[2 + 5].indices);
}

TEST_F(SphereMeshTest, IndicesStayInTheGridAndAvoidThePoleCopies)
{
    CreateWindowOfClientSize(kView, kView);
    std::vector<int> uses(kVertexCount, 0);
    for (int i = 0; i < demo.triIndexCount; ++i) {
        ASSERT_LT(demo.triIndices[i], (unsigned)kVertexCount) << "list entry " << i;
        uses[demo.triIndices[i]] += 1;
    }
    for (int i = 0; i < demo.stripCount; ++i) {
        for (int n = 0; n < demo.stripTable[i].count; ++n) {
            unsigned v = demo.stripTable[i].indices[n];
            ASSERT_LT(v, (unsigned)kVertexCount) << "entry " << i << " index " << n;
            uses[v] += 1;
        }
    }
    for (int k = 1; k <= 32; ++k) {
        EXPECT_EQ(0, uses[V(k, 0)]) << "south pole copy of column " << k;
        EXPECT_EQ(0, uses[V(k, 32)]) << "north pole copy of column " << k;
    }
    EXPECT_GT(uses[kSouthPole], 0);
    EXPECT_GT(uses[kNorthPole], 0);
}

// Outward: the face normal (b - a) x (c - a) points away from the centre.
bool FacesOutward(unsigned a, unsigned b, unsigned c)
{
    const VertexBlock* blk = demo.arrayBase;
    double p[3][3];
    unsigned idx[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p[i][j] = blk->positions[idx[i]][j];
    double u[3], w[3], n[3], centroid[3];
    for (int j = 0; j < 3; ++j) {
        u[j] = p[1][j] - p[0][j];
        w[j] = p[2][j] - p[0][j];
        centroid[j] = (p[0][j] + p[1][j] + p[2][j]) / 3;
    }
    n[0] = u[1] * w[2] - u[2] * w[1];
    n[1] = u[2] * w[0] - u[0] * w[2];
    n[2] = u[0] * w[1] - u[1] * w[0];
    return n[0] * centroid[0] + n[1] * centroid[1] + n[2] * centroid[2] > 0;
}

TEST_F(SphereMeshTest, EveryTriangleAndEveryFirstFanOrStripTriangleFacesOutward)
{
    CreateWindowOfClientSize(kView, kView);
    for (int i = 0; i + 2 < demo.triIndexCount; i += 3)
        EXPECT_TRUE(FacesOutward(demo.triIndices[i], demo.triIndices[i + 1], demo.triIndices[i + 2]))
            << "triangle " << i / 3;
    for (int i = 0; i < demo.stripCount; ++i) {
        const unsigned* v = demo.stripTable[i].indices;
        EXPECT_TRUE(FacesOutward(v[0], v[1], v[2])) << "entry " << i;
    }
}

// Decomposed with the winding GL gives each triangle, the fans and strips
// are exactly the triangle list.
TEST_F(SphereMeshTest, FansAndStripsDescribeTheTriangleList)
{
    CreateWindowOfClientSize(kView, kView);
    std::vector<Tri> fromTable, fromList;
    for (int i = 0; i < demo.stripCount; ++i) {
        const StripEntry& e = demo.stripTable[i];
        for (int n = 2; n < e.count; ++n) {
            const unsigned* v = e.indices;
            if (e.mode == GL_TRIANGLE_FAN)
                fromTable.push_back(Canonical(v[0], v[n - 1], v[n]));
            else if (n % 2 == 0)
                fromTable.push_back(Canonical(v[n - 2], v[n - 1], v[n]));
            else
                fromTable.push_back(Canonical(v[n - 1], v[n - 2], v[n]));
        }
    }
    for (int i = 0; i + 2 < demo.triIndexCount; i += 3)
        fromList.push_back(Canonical(demo.triIndices[i], demo.triIndices[i + 1], demo.triIndices[i + 2]));
    std::sort(fromTable.begin(), fromTable.end());
    std::sort(fromList.begin(), fromList.end());
    EXPECT_EQ(1984u, fromTable.size());
    EXPECT_TRUE(fromTable == fromList);
}

// The radius comes from the sphere count at the build and never again.
TEST_F(SphereMeshTest, SphereCountChangesLeaveMeshAndListsUntouched)
{
    CreateWindowOfClientSize(kView, kView);
    ASSERT_EQ(20, demo.settings.sphereCount);
    MeshCopy built = CopyMesh();
    Pixels before[3], after[3];
    GLuint lists[3] = {demo.listTextured, demo.listPlain, demo.listWire};
    for (int i = 0; i < 3; ++i)
        before[i] = RenderPixels(false, [&] { glCallList(lists[i]); });

    ChangeSphereCount(+3);
    ChangeSphereCount(-11);
    demo.settings.sphereCount = 32;
    CompileSphereList(demo.listPlain, 1, 0);
    AllocVertexBlocks();
    ExpectSameMesh(built, CopyMesh());

    for (int i = 0; i < 3; ++i) {
        after[i] = RenderPixels(false, [&] { glCallList(lists[i]); });
        EXPECT_GT(PixelsCovered(before[i]), 1000) << "list " << i;
        EXPECT_EQ(0, PixelsDiffering(before[i], after[i])) << "list " << i << " changed size";
    }
}

// A deliberately altered vertex survives later compiles and draws: nothing
// builds the mesh a second time.
TEST_F(SphereMeshTest, TheMeshIsBuiltOnce)
{
    CreateWindowOfClientSize(kView, kView);
    ASSERT_EQ(1, demo.meshBuilt);
    EXPECT_EQ(demo.systemBlock, demo.arrayBase);
    float saved = demo.arrayBase->positions[16][0];
    demo.arrayBase->positions[16][0] = 1.25f;
    MeshCopy altered = CopyMesh();

    GLuint list = glGenLists(1);
    CompileSphereList(list, 1, 1);
    RenderPixels(false, [] {
        BuildAndDrawSphere(1, 0);
        BuildAndDrawSphere(0, 0);
        DrawSphereArrays();
    });
    ExpectSameMesh(altered, CopyMesh());
    EXPECT_EQ(1.25f, demo.arrayBase->positions[16][0]);
    EXPECT_EQ(1, demo.meshBuilt);
    demo.arrayBase->positions[16][0] = saved;
}

// Without a vertex block (its allocation failed) there is no mesh: the
// paths emit nothing and nothing writes through the null pointer.
TEST_F(SphereMeshTest, WithoutABlockNothingIsBuiltOrDrawn)
{
    CreateWindowOfClientSize(kView, kView);
    demo.meshBuilt = 0;
    demo.systemBlock = nullptr;
    demo.varBlock = nullptr;
    demo.arrayBase = nullptr;
    demo.triIndexCount = 0;
    demo.stripCount = 0;
    memset(demo.triIndices, 0, sizeof demo.triIndices);
    SetUpPlainView();
    Feedback fb = CaptureFeedback([] {
        BuildAndDrawSphere(1, 0);
        BuildAndDrawSphere(1, 1);
        BuildAndDrawSphere(0, 0);
        DrawSphereArrays();
        SetPath(1, 0, 0, 1);
        DrawSphere();
        SetPath(0, 1, 1, 0);
        DrawSphere();
    });
    EXPECT_EQ(0u, fb.size());
    EXPECT_EQ(0, demo.meshBuilt);
    EXPECT_EQ(0, demo.triIndexCount);
    EXPECT_EQ(0, demo.stripCount);
    EXPECT_EQ(0u, demo.triIndices[1]);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

// ---------------------------------------------------------------- Drawing paths

TEST_F(SpherePathTest, EverySolidPathSendsTheSameTriangles)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpPlainView();
    std::vector<Tri> expected = ListTriangles();
    ASSERT_EQ(1984u, expected.size());
    struct { const char* path; int immediate, textured, strips; } cases[] = {
        {"immediate", 1, 0, 0},
        {"immediate textured", 1, 1, 0},
        {"arrays, fans and strips", 0, 0, 1},
        {"arrays, triangle list", 0, 0, 0},
    };
    for (const auto& c : cases) {
        demo.settings.arrayStrips = c.strips;
        Feedback fb = CaptureFeedback([&] {
            if (c.immediate)
                BuildAndDrawSphere(1, c.textured);
            else
                DrawSphereArrays();
        });
        EXPECT_EQ(1984, Count(fb, GL_POLYGON_TOKEN)) << c.path;
        EXPECT_EQ(fb.size(), (size_t)Count(fb, GL_POLYGON_TOKEN)) << c.path << ": only triangles";
        EXPECT_TRUE(TrianglesOf(fb) == expected) << c.path;
    }
}

// Lists are compared by their pixels: this Mesa cannot replay them in
// feedback mode. The textured pair also needs the same current texture
// coordinate, which the fans use.
TEST_F(SphereListTest, EachListDrawsWhatImmediateModeDraws)
{
    CreateWindowOfClientSize(kView, kView);
    struct { const char* name; GLuint list; int solid, textured; } cases[] = {
        {"plain", demo.listPlain, 1, 0},
        {"wire", demo.listWire, 0, 0},
        {"textured", demo.listTextured, 1, 1},
    };
    for (const auto& c : cases) {
        bool texturing = c.textured != 0;
        Pixels fromList = RenderPixels(texturing, [&] {
            glTexCoord2f(0.3f, 0.7f);
            glCallList(c.list);
        });
        Pixels immediate = RenderPixels(texturing, [&] {
            glTexCoord2f(0.3f, 0.7f);
            BuildAndDrawSphere(c.solid, c.textured);
        });
        EXPECT_GT(PixelsCovered(fromList), c.solid ? 20000 : 2000) << c.name;
        EXPECT_EQ(0, PixelsDiffering(fromList, immediate)) << c.name;
    }
    // The comparison sees texture coordinates: untextured strips look different.
    Pixels textured = RenderPixels(true, [] { glCallList(demo.listTextured); });
    Pixels plain = RenderPixels(true, [] { glCallList(demo.listPlain); });
    EXPECT_GT(PixelsDiffering(textured, plain), 1000);
}

TEST_F(SpherePathTest, WireframeIsSixtyThreeLineStripsOfThirtyThreeVertices)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpPlainView();
    Feedback fb = CaptureFeedback([] { BuildAndDrawSphere(0, 0); });
    int resets = Count(fb, GL_LINE_RESET_TOKEN);
    int lines = Count(fb, GL_LINE_TOKEN);
    EXPECT_EQ(fb.size(), (size_t)(resets + lines)) << "only lines";
    EXPECT_EQ(63 * 32, resets + lines) << "63 strips of 32 segments";


    int chains = 0;
    int vertices = 0;
    const FbPrimitive* previous = nullptr;
    for (const FbPrimitive& p : fb) {
        ASSERT_EQ(2u, p.vertices.size());
        int from = MeshClassAt(p.vertices[0]);
        int to = MeshClassAt(p.vertices[1]);
        EXPECT_TRUE(from >= 0 && to >= 0);
        if (!previous || MeshClassAt(previous->vertices[1]) != from) {
            chains += 1;
            vertices += 1;
        }
        vertices += 1;
        previous = &p;
    }
    EXPECT_EQ(63, chains);
    EXPECT_EQ(2079, vertices);
}

TEST_F(SpherePathTest, ArraysExchangeSAndTAndFansKeepTheCurrentCoordinate)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpPlainView();
    const float kS = 0.25f, kT = 0.75f;
    Feedback immediate = CaptureFeedback([&] {
        glTexCoord2f(kS, kT);
        BuildAndDrawSphere(1, 1);
    });
    // The fans come first and send no coordinate of their own.
    ASSERT_EQ(1984, Count(immediate, GL_POLYGON_TOKEN));
    for (int i = 0; i < 64; ++i)
        for (const FbVertex& f : immediate[i].vertices)
            ASSERT_TRUE(f.tex[0] == kS && f.tex[1] == kT) << "fan triangle " << i;
    // Vertex 1 and its seam copy 1057 share a place; the fan adds the current coordinate.
    EXPECT_EQ(TexSet({{0.0f, 0.03125f}, {1.0f, 0.03125f}, {kS, kT}}), TexCoordsAt(immediate, 1));
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, current);
    EXPECT_EQ(1.0f, current[0]);
    EXPECT_EQ(0.96875f, current[1]) << "left behind by the last strip vertex";

    demo.settings.textureMode = 1;
    for (int strips = 0; strips <= 1; ++strips) {
        demo.settings.arrayStrips = strips;
        Feedback arrays = CaptureFeedback([&] {
            glTexCoord2f(kS, kT);
            DrawSphereArrays();
        });
        EXPECT_EQ(TexSet({{0.03125f, 0.0f}, {0.03125f, 1.0f}}), TexCoordsAt(arrays, 1)) << strips;
        EXPECT_EQ(TexSet({{0.0f, 0.0f}}), TexCoordsAt(arrays, kSouthPole)) << strips;
    }
}

// The first flag that holds wins: arrays, then immediate mode, then the list.
TEST_F(SpherePathTest, DrawSphereTakesArraysThenImmediateModeThenTheList)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpPlainView();
    const float kS = 0.25f, kT = 0.75f;
    struct { const char* name; int arrays, immediate, wireframe, textureMode;
             int polygons, lines; TexSet atVertex1; } cases[] = {
        {"arrays over immediate", 1, 1, 0, 1, 1984, 0, {{0.03125f, 0}, {0.03125f, 1}}},
        {"arrays stay solid in wireframe", 1, 0, 1, 0, 1984, 0, {{kS, kT}}},
        {"immediate solid", 0, 1, 0, 0, 1984, 0, {{kS, kT}}},
        {"immediate sphere map sends coordinates", 0, 1, 0, 2, 1984, 0,
         {{0, 0.03125f}, {1, 0.03125f}, {kS, kT}}},
        {"immediate wireframe", 0, 1, 1, 1, 0, 63 * 32, {{kS, kT}}},
    };
    for (const auto& c : cases) {
        SetPath(c.arrays, c.immediate, c.wireframe, c.textureMode);
        Feedback fb = CaptureFeedback([&] {
            glTexCoord2f(kS, kT);
            DrawSphere();
        });
        EXPECT_EQ(c.polygons, Count(fb, GL_POLYGON_TOKEN)) << c.name;
        EXPECT_EQ(c.lines, Count(fb, GL_LINE_TOKEN) + Count(fb, GL_LINE_RESET_TOKEN)) << c.name;
        EXPECT_EQ(c.atVertex1, TexCoordsAt(fb, 1)) << c.name;
    }

    // Neither flag: the current list, seen in pixels. The wire list proves
    // the list was called (immediate mode would draw a solid sphere here),
    // and an empty current list draws nothing at all.
    SetPath(0, 0, 0, 0);
    demo.currentList = demo.listWire;
    Pixels called = RenderPixels(false, [] { DrawSphere(); });
    Pixels wire = RenderPixels(false, [] { BuildAndDrawSphere(0, 0); });
    EXPECT_GT(PixelsCovered(called), 2000);
    EXPECT_EQ(0, PixelsDiffering(called, wire));
    GLuint empty = glGenLists(1);
    glNewList(empty, GL_COMPILE);
    glEndList();
    demo.currentList = empty;
    EXPECT_EQ(0, PixelsCovered(RenderPixels(false, [] { DrawSphere(); })));
}

TEST_F(SpherePathTest, ArrayPathLeavesEveryClientArrayDisabled)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpPlainView();
    struct { int normals, textureMode, strips; bool normalsAlreadyOn; } cases[] = {
        {1, 0, 1, false}, {0, 0, 1, false}, {0, 0, 0, true},
        {1, 1, 1, false}, {0, 1, 0, true},  {1, 2, 1, false},
    };
    for (const auto& c : cases) {
        SetPath(1, 0, 0, c.textureMode);
        demo.settings.arrayNormals = c.normals;
        demo.settings.arrayStrips = c.strips;
        if (c.normalsAlreadyOn) {
            glNormalPointer(GL_FLOAT, 12, demo.arrayBase->normals);
            glEnableClientState(GL_NORMAL_ARRAY);
        }
        RenderPixels(false, [] { DrawSphere(); });
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << c.normals << c.textureMode << c.strips;
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY)) << c.normals << c.textureMode << c.strips;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << c.normals << c.textureMode << c.strips;
    }
}

// Without the normal array every vertex is lit with the current normal, so
// under one directional light all of them come out the same colour.
TEST_F(SpherePathTest, WithoutTheNormalArrayVerticesTakeTheCurrentNormal)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpPlainView();
    demo.settings.lightCount = 1;
    ApplyLightCount();
    SetPath(1, 0, 0, 0);
    for (int normals = 0; normals <= 1; ++normals) {
        demo.settings.arrayNormals = normals;
        Feedback fb = CaptureFeedback([] {
            glNormal3f(0, 0, 1);
            DrawSphere();
        });
        std::set<std::array<float, 4>> colours;
        for (const FbPrimitive& p : fb)
            for (const FbVertex& f : p.vertices)
                colours.insert({{f.color[0], f.color[1], f.color[2], f.color[3]}});
        if (normals)
            EXPECT_GT(colours.size(), 100u);
        else
            EXPECT_EQ(1u, colours.size());
    }
}

TEST(SphereListChoice, SelectSphereListFollowsWireframeThenTexture)
{
    ResetDemoState();
    demo.listTextured = 11;
    demo.listPlain = 22;
    demo.listWire = 33;
    struct { int wireframe, textureMode; GLuint expected; } cases[] = {
        {0, 0, 22}, {0, 1, 11}, {0, 2, 22},
        {1, 0, 33}, {1, 1, 33}, {1, 2, 33},
    };
    for (const auto& c : cases) {
        demo.settings.wireframe = c.wireframe;
        demo.settings.textureMode = c.textureMode;
        demo.currentList = 0;
        SelectSphereList();
        EXPECT_EQ(c.expected, demo.currentList) << c.wireframe << " " << c.textureMode;
    }
}

// Many spheres on every path, after one warm-up round; the counter sees
// every allocation the program's code could make.
TEST_F(SpherePathTest, NoDrawingPathAllocates)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpLitView(false);
    struct { int arrays, immediate, wireframe, textureMode, strips, normals; GLuint list; } paths[] = {
        {0, 0, 0, 0, 1, 1, demo.listPlain},   {0, 0, 0, 1, 1, 1, demo.listTextured},
        {0, 0, 1, 0, 1, 1, demo.listWire},    {0, 1, 0, 0, 1, 1, 0},
        {0, 1, 0, 1, 1, 1, 0},                {0, 1, 1, 0, 1, 1, 0},
        {1, 0, 0, 0, 1, 1, 0},                {1, 0, 0, 0, 0, 1, 0},
        {1, 0, 0, 1, 1, 1, 0},                {1, 0, 0, 0, 1, 0, 0},
    };
    auto drawAll = [&](int times) {
        for (const auto& p : paths) {
            SetPath(p.arrays, p.immediate, p.wireframe, p.textureMode);
            demo.settings.arrayStrips = p.strips;
            demo.settings.arrayNormals = p.normals;
            demo.currentList = p.list ? p.list : demo.listPlain;
            for (int i = 0; i < times; ++i)
                DrawSphere();
        }
    };
    drawAll(1);
    long drawing;
    long probe;
    {
        AllocationCounter counter;
        ASSERT_TRUE(counter.Hooked("malloc"));
        drawAll(10);
        drawing = counter.Calls();
        void* volatile block = malloc(1000);
        int* volatile number = new int(7);
        probe = counter.Calls() - drawing;
        delete number;
        free(block);
    }
    glFinish();
    EXPECT_EQ(0, drawing);
    EXPECT_EQ(2, probe) << "the counter sees malloc and new";
}

// ---------------------------------------------------------------- Lights

struct LightRow {
    GLfloat ambient[4], diffuse[4], specular[4], infinite[4], local[4], spot[3];
};

const LightRow kLights[4] = {
    {{0.3f, 0.3f, 0.3f, 1}, {0.8f, 0.8f, 0.8f, 1}, {1, 1, 1, 1}, {1, 1, 1, 0},
     {10, 10, 0, 1}, {-0.57735f, -0.57735f, -0.57735f}},
    {{0, 0, 0, 1}, {0.8f, 0, 0, 1}, {0.6f, 0, 0, 1}, {-1, 1, 1, 0},
     {-10, 10, -6, 1}, {0.57735f, -0.57735f, -0.57735f}},
    {{0, 0, 0, 1}, {0, 0, 0.8f, 1}, {0, 0, 0.6f, 1}, {1, -1, 1, 0},
     {10, -10, -12, 1}, {-0.57735f, 0.57735f, -0.57735f}},
    {{0, 0, 0, 1}, {0, 0.8f, 0, 1}, {0, 0.6f, 0, 1}, {-1, -1, 1, 0},
     {-10, -10, -18, 1}, {0.57735f, 0.57735f, -0.57735f}},
};

void ExpectLightParam(int n, GLenum pname, const GLfloat* expected, int count)
{
    GLfloat got[4] = {-7, -7, -7, -7};
    glGetLightfv(GL_LIGHT0 + n, pname, got);
    EXPECT_TRUE(SameFloats(expected, got, count))
        << "light " << n << " parameter 0x" << std::hex << pname << std::dec << ": " << got[0]
        << ", " << got[1] << ", " << got[2] << ", " << got[3];
}

GLfloat LightScalar(int n, GLenum pname)
{
    GLfloat value = -7;
    glGetLightfv(GL_LIGHT0 + n, pname, &value);
    return value;
}

void ExpectEnables(GLboolean lighting, int lightsOn)
{
    EXPECT_EQ(lighting, glIsEnabled(GL_LIGHTING));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(n < lightsOn ? GL_TRUE : GL_FALSE, glIsEnabled(GL_LIGHT0 + n)) << "light " << n;
}

void EnableAllLights()
{
    glEnable(GL_LIGHTING);
    for (int n = 0; n < 4; ++n)
        glEnable(GL_LIGHT0 + n);
}

void SetUpIdentityModelview()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

TEST_F(LightsTest, InitLoadsMaterialAndLightsAndLeavesOnlyLightZeroOn)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpIdentityModelview();
    ApplyLightKind(2);
    EnableAllLights();
    InitLightsAndMaterial();

    const GLfloat ones[4] = {1, 1, 1, 1};
    const GLenum materials[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    for (GLenum pname : materials) {
        GLfloat got[4] = {-7, -7, -7, -7};
        glGetMaterialfv(GL_FRONT, pname, got);
        EXPECT_TRUE(SameFloats(ones, got, 4)) << "material 0x" << std::hex << pname;
    }
    GLfloat shininess = -7;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(50.0f, shininess);

    for (int n = 0; n < 4; ++n) {
        ExpectLightParam(n, GL_AMBIENT, kLights[n].ambient, 4);
        ExpectLightParam(n, GL_DIFFUSE, kLights[n].diffuse, 4);
        ExpectLightParam(n, GL_SPECULAR, kLights[n].specular, 4);
        ExpectLightParam(n, GL_POSITION, kLights[n].infinite, 4);
    }
    // Light 0's cutoff is not reloaded: the spotlights' 60 stays until the next frame.
    EXPECT_EQ(60.0f, LightScalar(0, GL_SPOT_CUTOFF));
    for (int n = 1; n < 4; ++n)
        EXPECT_EQ(180.0f, LightScalar(n, GL_SPOT_CUTOFF)) << n;
    ExpectEnables(GL_FALSE, 1);
}

TEST_F(LightsTest, LightKindsPlaceSpotlightsAndInfiniteLights)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpIdentityModelview();
    ApplyLightKind(2);
    for (int n = 0; n < 4; ++n) {
        ExpectLightParam(n, GL_POSITION, kLights[n].local, 4);
        ExpectLightParam(n, GL_SPOT_DIRECTION, kLights[n].spot, 3);
        EXPECT_EQ(60.0f, LightScalar(n, GL_SPOT_CUTOFF)) << n;
        EXPECT_EQ(16.0f, LightScalar(n, GL_SPOT_EXPONENT)) << n;
    }
    ApplyLightKind(0);
    for (int n = 0; n < 4; ++n) {
        ExpectLightParam(n, GL_POSITION, kLights[n].infinite, 4);
        EXPECT_EQ(180.0f, LightScalar(n, GL_SPOT_CUTOFF)) << n;
        // Left behind, harmless under a cutoff of 180.
        EXPECT_EQ(16.0f, LightScalar(n, GL_SPOT_EXPONENT)) << n;
        ExpectLightParam(n, GL_SPOT_DIRECTION, kLights[n].spot, 3);
    }
}

TEST_F(LightsTest, LightCountSwitchesLightingAndTheFirstLights)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpIdentityModelview();
    // Down and up again, so every light is seen switching both ways.
    const int counts[] = {4, 3, 2, 1, 0, 1, 2, 3, 4, 0};
    for (int kind = 0; kind <= 2; kind += 2) {
        demo.settings.lightKind = kind;
        for (int count : counts) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", count " << count);
            demo.settings.lightCount = count;
            ApplyLightCount();
            ExpectEnables(count > 0 ? GL_TRUE : GL_FALSE, count);
            for (int n = 0; n < 4; ++n)
                ExpectLightParam(n, GL_POSITION, kind ? kLights[n].local : kLights[n].infinite, 4);
            EXPECT_EQ(kind ? 60.0f : 180.0f, LightScalar(3, GL_SPOT_CUTOFF));
        }
    }
}

// Compiling reloads the lights outside the list; calling a list then
// changes no light, material or enable.
TEST_F(LightsTest, ListsCarryNoLightState)
{
    CreateWindowOfClientSize(kView, kView);
    SetUpIdentityModelview();
    EnableAllLights();
    GLuint list = glGenLists(1);
    CompileSphereList(list, 1, 1);
    ExpectEnables(GL_FALSE, 1);

    const GLfloat dim[4] = {0.125f, 0.25f, 0.5f, 1};
    const GLfloat red[4] = {0.75f, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, dim);
    glLightfv(GL_LIGHT2, GL_POSITION, kLights[2].local);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT2);
    const GLuint lists[] = {list, demo.listTextured, demo.listPlain, demo.listWire};
    for (GLuint l : lists)
        glCallList(l);
    glFinish();

    ExpectLightParam(0, GL_DIFFUSE, dim, 4);
    ExpectLightParam(2, GL_POSITION, kLights[2].local, 4);
    ExpectLightParam(1, GL_POSITION, kLights[1].infinite, 4);
    GLfloat material[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    EXPECT_TRUE(SameFloats(red, material, 4));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
}

}  // namespace

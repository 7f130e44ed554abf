// The parts of the test support that need no window system.
#include "support/gl_fixture.h"

#include "state/tick_source.h"

// Lets tests swap the tick source for a hand-set clock, and read back and compare packed pixel
// colours.
Tick FakeClock::now = 0;

void UseFakeClock(Tick start)
{
    FakeClock::now = start;
    SetTickSource(&FakeClock::Now);
}

void UseRealClock()
{
    SetTickSource(nullptr);
}

unsigned ReadPixel(int x, int y, GLenum buffer)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Red lands in the low byte and alpha is dropped: 255, 128, 0 gives 0x0080FF.
    return rgba[0] | rgba[1] << 8 | rgba[2] << 16;
}

bool ColorNear(unsigned a, unsigned b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = (a >> shift) & 0xFF;
        int cb = (b >> shift) & 0xFF;
        // The limit is inclusive and per channel: with tolerance 2, 100 matches 102 but not 103.
        if (ca - cb > tolerance || cb - ca > tolerance)
            return false;
    }
    return true;
}

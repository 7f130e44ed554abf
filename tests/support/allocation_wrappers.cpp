// Wrappers the linker puts between the test program's own objects and the
// allocator (see tests/CMakeLists.txt): they count the calls and keep a
// table of the blocks handed out, so that the heap the program itself uses
// can be measured apart from the GL's, which allocates as it pleases.
#include "support/allocation_wrappers.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// Open addressing with linear probing; a power of two far above the blocks
// a test program holds at once.
const size_t kSlots = size_t(1) << 17;
const size_t kMask = kSlots - 1;

struct Slot {
    void* block;
    size_t size;
};

Slot table[kSlots];
size_t liveBytes = 0;
long calls = 0;
std::atomic_flag busy = ATOMIC_FLAG_INIT;

void Lock()
{
    while (busy.test_and_set(std::memory_order_acquire)) {
    }
}

void Unlock()
{
    busy.clear(std::memory_order_release);
}

size_t Home(const void* block)
{
    uint64_t v = (uint64_t)(uintptr_t)block;
    v ^= v >> 21;
    v *= 0x9E3779B97F4A7C15ull;
    return (size_t)(v >> 40) & kMask;
}

// Whether slot home lies in the cyclic range (after, upTo].
bool Between(size_t home, size_t after, size_t upTo)
{
    if (after <= upTo)
        return after < home && home <= upTo;
    return after < home || home <= upTo;
}

// One call of an allocator, and the block it handed out, if any.
void Remember(void* block, size_t size)
{
    Lock();
    calls += 1;
    if (!block) {
        Unlock();
        return;
    }
    size_t i = Home(block);
    for (size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) & kMask) {
        // A block a shared library freed behind the wrappers' back may come
        // round again: the entry is then taken over.
        if (table[i].block == block) {
            liveBytes -= table[i].size;
            table[i].size = size;
            liveBytes += size;
            break;
        }
        if (!table[i].block) {
            table[i].block = block;
            table[i].size = size;
            liveBytes += size;
            break;
        }
    }
    Unlock();
}

void Forget(void* block)
{
    if (!block)
        return;
    Lock();
    size_t i = Home(block);
    while (table[i].block && table[i].block != block)
        i = (i + 1) & kMask;
    if (table[i].block) {
        liveBytes -= table[i].size;
        // Backward-shift deletion keeps every later entry reachable.
        size_t hole = i;
        for (size_t j = (i + 1) & kMask; table[j].block; j = (j + 1) & kMask) {
            if (!Between(Home(table[j].block), hole, j)) {
                table[hole] = table[j];
                hole = j;
            }
        }
        table[hole].block = nullptr;
        table[hole].size = 0;
    }
    Unlock();
}

}  // namespace

long AllocatorCallsSoFar()
{
    Lock();
    long n = calls;
    Unlock();
    return n;
}

size_t ProgramBytesInUse()
{
    Lock();
    size_t n = liveBytes;
    Unlock();
    return n;
}

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
char* __real_strdup(const char* text);
void* __real__Znwm(size_t size);
void* __real__Znam(size_t size);
void* __real__ZnwmRKSt9nothrow_t(size_t size, const void* tag);
void* __real__ZnamRKSt9nothrow_t(size_t size, const void* tag);
void __real__ZdlPv(void* block);
void __real__ZdaPv(void* block);
void __real__ZdlPvm(void* block, size_t size);
void __real__ZdaPvm(void* block, size_t size);

void* __wrap_malloc(size_t size)
{
    void* block = __real_malloc(size);
    Remember(block, size);
    return block;
}

void* __wrap_calloc(size_t count, size_t size)
{
    void* block = __real_calloc(count, size);
    Remember(block, count * size);
    return block;
}

void* __wrap_realloc(void* old, size_t size)
{
    void* block = __real_realloc(old, size);
    if (block || size == 0)
        Forget(old);
    Remember(block, size);
    return block;
}

void __wrap_free(void* block)
{
    Forget(block);
    __real_free(block);
}

char* __wrap_strdup(const char* text)
{
    char* copy = __real_strdup(text);
    Remember(copy, copy ? strlen(copy) + 1 : 0);
    return copy;
}

void* __wrap__Znwm(size_t size)
{
    void* block = __real__Znwm(size);
    Remember(block, size);
    return block;
}

void* __wrap__Znam(size_t size)
{
    void* block = __real__Znam(size);
    Remember(block, size);
    return block;
}

void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const void* tag)
{
    void* block = __real__ZnwmRKSt9nothrow_t(size, tag);
    Remember(block, size);
    return block;
}

void* __wrap__ZnamRKSt9nothrow_t(size_t size, const void* tag)
{
    void* block = __real__ZnamRKSt9nothrow_t(size, tag);
    Remember(block, size);
    return block;
}

void __wrap__ZdlPv(void* block)
{
    Forget(block);
    __real__ZdlPv(block);
}

void __wrap__ZdaPv(void* block)
{
    Forget(block);
    __real__ZdaPv(block);
}

void __wrap__ZdlPvm(void* block, size_t size)
{
    Forget(block);
    __real__ZdlPvm(block, size);
}

void __wrap__ZdaPvm(void* block, size_t size)
{
    Forget(block);
    __real__ZdaPvm(block, size);
}
}

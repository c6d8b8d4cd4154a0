// The audio thread must never allocate, lock or wait. This executable replaces the global allocation
// functions and, at link time, wraps malloc and the pthread locking calls of everything linked into it
// (JUCE's modules and the plug-in's code are linked statically), and counts what the test thread calls
// while processBlock runs.

#include <gtest/gtest.h>

#include "engine/VossmereAudioProcessor.h"
#include "tests/support/FakePlayHead.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <utility>
#include <vector>

namespace
{
// The flag is thread_local, so only the thread inside a Watch counts anything; allocations and
// locks made on other threads at the same time leave both counters alone.
thread_local bool watching = false;
// The counters are atomic because the wrapped functions can be entered from any thread, even
// though only the watching thread increments them.
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void countAllocation() noexcept
{
    if (watching)
        ++allocations;
}

void countLock() noexcept
{
    if (watching)
        ++locks;
}

// Counts the call, then asks malloc for at least one byte so that a zero-size new still returns a
// distinct non-null pointer. On failure it throws bad_alloc, as the throwing forms of operator new
// must.
void* allocate (std::size_t size)
{
    countAllocation();

    if (auto* pointer = std::malloc (size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    const auto align = static_cast<std::size_t> (alignment);

    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up
    // first. For example, 100 bytes at alignment 64 becomes (100 + 63) / 64 * 64 = 128.
    if (auto* pointer = std::aligned_alloc (align, (size + align - 1) / align * align))
        return pointer;

    throw std::bad_alloc();
}
} // namespace

// These replacements route every form of new in the executable through the counter. Each
// replacement takes its memory from malloc or aligned_alloc, so every delete form below frees with
// std::free and ignores its size and alignment arguments.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms return malloc's result directly, so a failure yields null instead of an
// exception.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* pointer) noexcept { std::free (pointer); }
void operator delete[] (void* pointer) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }

// Link-time wrappers (see -Wl,--wrap in the CMake file).
extern "C"
{
// With the linker's --wrap option, each call to a name goes to its __wrap_ function and __real_
// reaches the original. Each wrapper therefore counts the call and passes its arguments and result
// through unchanged.
void* __real_malloc (std::size_t);
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);
int __real_pthread_mutex_lock (pthread_mutex_t*);
int __real_pthread_mutex_trylock (pthread_mutex_t*);
int __real_pthread_rwlock_rdlock (pthread_rwlock_t*);
int __real_pthread_rwlock_wrlock (pthread_rwlock_t*);
int __real_pthread_cond_wait (pthread_cond_t*, pthread_mutex_t*);
int __real_pthread_cond_timedwait (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);

void* __wrap_malloc (std::size_t size) { countAllocation(); return __real_malloc (size); }
void* __wrap_calloc (std::size_t count, std::size_t size) { countAllocation(); return __real_calloc (count, size); }
void* __wrap_realloc (void* pointer, std::size_t size) { countAllocation(); return __real_realloc (pointer, size); }
// A lock call counts whether or not it would have blocked, so even an uncontended trylock or an
// immediate condition wait on the audio path fails the test.
int __wrap_pthread_mutex_lock (pthread_mutex_t* m) { countLock(); return __real_pthread_mutex_lock (m); }
int __wrap_pthread_mutex_trylock (pthread_mutex_t* m) { countLock(); return __real_pthread_mutex_trylock (m); }
int __wrap_pthread_rwlock_rdlock (pthread_rwlock_t* l) { countLock(); return __real_pthread_rwlock_rdlock (l); }
int __wrap_pthread_rwlock_wrlock (pthread_rwlock_t* l) { countLock(); return __real_pthread_rwlock_wrlock (l); }
int __wrap_pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { countLock(); return __real_pthread_cond_wait (c, m); }
int __wrap_pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    countLock();
    return __real_pthread_cond_timedwait (c, m, t);
}
}

namespace
{
// Clearing the flag in the destructor ends the watch even when the watched function throws.
struct Watch
{
    Watch() { watching = true; }
    ~Watch() { watching = false; }
};

// Keeps the optimiser from dropping an allocation whose result is never used.
void* volatile sink = nullptr;

// Counts what one piece of code does under the watch.
template <typename Function>
std::pair<int, int> allocationsAndLocksOf (Function&& function)
{
    // Both counters restart for each measurement. They are read only after the Watch scope has
    // closed, so reading and returning them is never counted.
    allocations = 0;
    locks = 0;

    {
        Watch watch;
        function();
    }

    return { allocations.load(), locks.load() };
}

// Checks the probe itself. A vector, a MemoryBlock and an appended String must each register an
// allocation, and std::mutex and CriticalSection must each register a lock. Otherwise the zero
// totals of the next test would prove nothing.
TEST (AudioThread, TheProbeSeesAllocationsAndLocks)
{
    // Storing the data pointer in the volatile sink gives the allocation an observable use.
    EXPECT_GT (allocationsAndLocksOf ([] { std::vector<int> v (100); sink = v.data(); }).first, 0);
    EXPECT_GT (allocationsAndLocksOf ([] { juce::MemoryBlock block (100); sink = block.getData(); }).first, 0);
    EXPECT_GT (allocationsAndLocksOf ([] { juce::String text ("grows past the small-string size"); text << 42; }).first, 0);

    std::mutex mutex;
    EXPECT_GT (allocationsAndLocksOf ([&mutex] { const std::lock_guard<std::mutex> lock (mutex); }).second, 0);

    juce::CriticalSection section;
    EXPECT_GT (allocationsAndLocksOf ([&section] { const juce::ScopedLock lock (section); }).second, 0);
}

TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    // The processor, the play head and the parameter values are set up outside any watch; only the
    // block calls below are measured.
    VossmereAudioProcessor processor;
    FakePlayHead host;
    host.play (128.0, 0.0);
    processor.setPlayHead (&host);

    // Converts the plain value into the parameter's 0 to 1 range before notifying, as a host's
    // automation write would.
    auto set = [&processor] (const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    set ("sync", 1.0f);
    set ("analog", 1.0f);
    set ("areaLow", 150.0f);
    set ("areaHigh", 6000.0f);
    set ("areaSlope", 1.0f);
    set ("ripple", 0.7f);
    set ("scan", 0.4f);
    set ("gravity", 0.8f);

    // Module 1 gets shape 4 and modules 2 and 3 get shapes 2 and 3. All three run at rate 7 and
    // depth 0.8, so modulation is live in every block.
    for (int m = 1; m <= 3; ++m)
    {
        const auto prefix = "mod" + juce::String (m);
        set (prefix + "Shape", (float) (m == 1 ? 4 : m));
        set (prefix + "Rate", 7.0f);
        set (prefix + "Depth", 0.8f);
    }

    // The buffer is created at the largest block size, 2048, and resized each block with
    // avoidReallocating set. Its memory is therefore reused and never allocated again.
    juce::AudioBuffer<float> buffer (2, 2048);
    juce::MidiBuffer midi;
    juce::Random random (3);
    // Sizes such as 1, 33 and 100 do not divide by 32, so partial sub-blocks occur. Taken in turn
    // by block % 6, they never exceed the 2048 passed to prepareToPlay.
    const int blockSizes[] { 512, 1, 33, 2048, 128, 100 };

    processor.prepareToPlay (44100.0, 2048);
    int totalAllocations = 0, totalLocks = 0;

    // Over 300 blocks, freeze flips every 7 blocks and reverse every 11. Analog is off for 10 of
    // every 50 blocks, the transport stops for 10 of every 30, and bypass holds for 10 of every
    // 40. Each switch and its transitions therefore happen many times under the watch.
    for (int block = 0; block < 300; ++block)
    {
        // Parameter changes come from other threads in a host; here they come between the blocks.
        set ("freeze", (block / 7) % 2 == 0 ? 0.0f : 1.0f);
        set ("reverse", (block / 11) % 2 == 0 ? 0.0f : 1.0f);
        set ("width", (float) (block % 10) / 10.0f);
        set ("resonance", 2.0f + (float) (block % 5));
        set ("analog", block % 50 < 40 ? 1.0f : 0.0f);
        host.position->setIsPlaying (block % 30 < 20);

        const auto numSamples = blockSizes[block % 6];
        buffer.setSize (2, numSamples, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);

        // The host's bypass switches now and then, with a fade each way.
        const auto bypassed = block % 40 >= 30;
        const auto [blockAllocations, blockLocks] = allocationsAndLocksOf ([&]
        {
            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        });
        totalAllocations += blockAllocations;
        totalLocks += blockLocks;

        // Moves the fake play head on by the block's length, so the synced phase sees a running
        // transport.
        host.advance (numSamples, 44100.0);
    }

    // The counts are summed over all blocks, so one allocation or lock in any block fails the
    // test.
    EXPECT_EQ (totalAllocations, 0);
    EXPECT_EQ (totalLocks, 0);
}
} // namespace

/*
 * Runs work on the current stack while there is room, and otherwise on a 64 MiB mapped segment,
 * coming back to the stack it left. run asks nearEnd, which compares the frame address with the
 * thread-local limit; runOnSegment then moves limit to the segment, passes the segment to
 * segmentEntry through starting, and switches with ucontext. An exception cannot unwind from one
 * stack into the other, so it travels in the segment and is raised again after the switch back.
 * The sanitizer calls announce both switches, in step with the real ones.
 */
#include "interp/runtime/NativeStack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <exception>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define RPG_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RPG_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define RPG_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RPG_TSAN 1
#endif
#endif
#ifdef RPG_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef RPG_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Room kept free below the current frame for the native code one interpreted call runs
// (sanitized builds use several times the stack of a plain one).
constexpr std::size_t kReserve = 1024 * 1024;
constexpr std::size_t kSegmentSize = 64 * 1024 * 1024;
constexpr std::size_t kGuard = 64 * 1024;

// Null when the attributes cannot be read; nearEnd then answers false and work stays on the
// thread's own stack.
char* threadStackLimit() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
    void* low = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    return static_cast<char*>(low);
}

}  // namespace

// The lowest kGuard bytes of the mapping are inaccessible, so the usable stack starts at base +
// kGuard, which is the value limit takes while the segment runs.
struct NativeStack::Segment {
    Segment() {
        base = mmap(nullptr, kSegmentSize, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        // An overrun faults instead of writing over whatever lies below.
        mprotect(base, kGuard, PROT_NONE);
    }
    ~Segment() { munmap(base, kSegmentSize); }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    void* base;
    ucontext_t context{};
    ucontext_t caller{};
    const std::function<void()>* work = nullptr;
    std::exception_ptr failure;
#ifdef RPG_ASAN
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
#endif
#ifdef RPG_TSAN
    void* fiber = nullptr;
    void* callerFiber = nullptr;
#endif
};

namespace {

thread_local NativeStack::Segment* starting = nullptr;
// Lowest usable address of the stack this thread runs on now: its own, or a segment's.
thread_local char* limit = threadStackLimit();

}  // namespace

NativeStack::NativeStack() = default;

NativeStack::~NativeStack() = default;

// Stacks grow downwards: a frame 900 KiB above limit lies within the 1 MiB reserve and gives true,
// one 2 MiB above gives false.
bool NativeStack::nearEnd() const {
    auto* here = static_cast<char*>(__builtin_frame_address(0));
    return limit && here < limit + kReserve;
}

void NativeStack::run(const std::function<void()>& work) {
    if (!nearEnd()) return work();
    runOnSegment(work);
}

extern "C" {
static void segmentEntry() {
    NativeStack::Segment& segment = *starting;
#ifdef RPG_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &segment.callerBottom, &segment.callerSize);
#endif
    try {
        (*segment.work)();
    } catch (...) {
        // Nothing lies beneath this entry function to unwind into, so the failure is stored for
        // runOnSegment.
        segment.failure = std::current_exception();
    }
#ifdef RPG_ASAN
    // The null first argument tells the sanitizer that this fiber is finished, so its fake stack
    // can be released.
    __sanitizer_start_switch_fiber(nullptr, segment.callerBottom, segment.callerSize);
#endif
#ifdef RPG_TSAN
    __tsan_switch_to_fiber(segment.callerFiber, 0);
#endif
    // Resumes runOnSegment just after swapcontext. With a null uc_link, returning from here
    // instead would end the thread.
    setcontext(&segment.caller);
}
}

void NativeStack::runOnSegment(const std::function<void()>& work) {
    // Taking the spare out first leaves spare_ empty while work runs, so a nested switch maps its
    // own segment rather than overwriting this one.
    std::unique_ptr<Segment> segment = spare_ ? std::move(spare_) : std::make_unique<Segment>();
    getcontext(&segment->context);
    segment->context.uc_stack.ss_sp = segment->base;
    segment->context.uc_stack.ss_size = kSegmentSize;
    segment->context.uc_link = nullptr;
    makecontext(&segment->context, segmentEntry, 0);
    segment->work = &work;
    segment->failure = nullptr;
    char* outer = std::exchange(limit, static_cast<char*>(segment->base) + kGuard);
    starting = segment.get();
#ifdef RPG_TSAN
    segment->callerFiber = __tsan_get_current_fiber();
    segment->fiber = __tsan_create_fiber(0);
    __tsan_switch_to_fiber(segment->fiber, 0);
#endif
#ifdef RPG_ASAN
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, segment->base, kSegmentSize);
#endif
    swapcontext(&segment->caller, &segment->context);
#ifdef RPG_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
#ifdef RPG_TSAN
    __tsan_destroy_fiber(segment->fiber);
#endif
    // Restored before anything is raised, so nearEnd measures the calling stack again.
    limit = outer;
    std::exception_ptr failure = std::exchange(segment->failure, nullptr);
    // One segment is kept for a recursion that goes up and down across the boundary; the
    // rest give their memory back.
    if (!spare_) spare_ = std::move(segment);
    segment.reset();
    if (failure) std::rethrow_exception(failure);
}

#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Blocks of one size that a thread keeps once they are freed, for the small objects that loops
// make and drop on every iteration (references to elements, locals and fields): after the first
// iterations they cost no heap allocation. A block freed on another thread joins that thread's
// blocks; a thread gives its blocks back when it ends.
template <std::size_t Size>
class SpareBlocks {
  public:
    static void* take() {
        if (gone()) return ::operator new(Size);
        std::vector<void*>& blocks = keeper().blocks;
        if (blocks.empty()) return ::operator new(Size);
        void* block = blocks.back();
        blocks.pop_back();
        return block;
    }

    static void give(void* block) {
        if (gone()) return ::operator delete(block);
        std::vector<void*>& blocks = keeper().blocks;
        if (blocks.size() >= limit) return ::operator delete(block);
        blocks.push_back(block);
    }

    // Allocates single objects of T from the blocks; arrays come from the heap.
    template <typename T>
    struct Allocator {
        using value_type = T;
        Allocator() = default;
        template <typename U>
        Allocator(const Allocator<U>&) {}
        T* allocate(std::size_t n) {
            if (n != 1 || sizeof(T) > Size) return std::allocator<T>().allocate(n);
            return static_cast<T*>(take());
        }
        void deallocate(T* p, std::size_t n) {
            if (n != 1 || sizeof(T) > Size) return std::allocator<T>().deallocate(p, n);
            give(p);
        }
        template <typename U>
        bool operator==(const Allocator<U>&) const {
            return true;
        }
    };

  private:
    static constexpr std::size_t limit = 4096;

    struct Keeper {
        std::vector<void*> blocks;
        ~Keeper() {
            gone() = true;
            for (void* block : blocks) ::operator delete(block);
        }
    };
    static Keeper& keeper() {
        thread_local Keeper perThread;
        return perThread;
    }
    // Set once the thread's keeper is destroyed: later frees go to the heap.
    static bool& gone() {
        thread_local bool destroyed = false;
        return destroyed;
    }
};

// A shared object whose block comes from the thread's spare blocks.
template <typename T, typename... Args>
std::shared_ptr<T> makeSpare(Args&&... args) {
    // Room for the shared count beside the object.
    using Blocks = SpareBlocks<(sizeof(T) + 32 + 15) / 16 * 16>;
    return std::allocate_shared<T>(typename Blocks::template Allocator<T>(),
                                   std::forward<Args>(args)...);
}

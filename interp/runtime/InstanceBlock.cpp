#include "interp/runtime/InstanceBlock.h"

#include <functional>
#include <new>

#include "interp/runtime/Kestrum_Instance.h"

namespace {

// Hands the block's room to allocate_shared; the control block keeps the block alive.
template <typename T>
struct BlockAllocator {
    using value_type = T;
    explicit BlockAllocator(std::shared_ptr<InstanceBlock> b) : block(std::move(b)) {}
    template <typename U>
    BlockAllocator(const BlockAllocator<U>& other) : block(other.block) {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(block->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) { block->deallocate(p, n * sizeof(T), alignof(T)); }
    template <typename U>
    bool operator==(const BlockAllocator<U>& other) const {
        return block == other.block;
    }
    std::shared_ptr<InstanceBlock> block;
};

// Each instance with its shared count and the block's allocator, as allocate_shared lays
// them, and its fields.
std::size_t roomFor(std::size_t count, std::size_t fields) {
    constexpr std::size_t counted = sizeof(Kestrum_Instance) + 4 * sizeof(void*);
    return count * (counted + fields * sizeof(Kestrum_Instance::FieldSlot));
}

}  // namespace

InstanceBlock::InstanceBlock(std::size_t count, std::size_t fields)
    : data_(std::make_unique_for_overwrite<std::byte[]>(roomFor(count, fields))),
      size_(roomFor(count, fields)) {}

std::shared_ptr<Kestrum_Instance> InstanceBlock::make(const std::shared_ptr<InstanceBlock>& block,
                                                      ICLRType_Sharp* type, std::size_t fields) {
    auto made = std::allocate_shared<Kestrum_Instance>(BlockAllocator<Kestrum_Instance>(block),
                                                       type, block.get());
    made->Fields.reserve(fields);
    return made;
}

void* InstanceBlock::do_allocate(std::size_t bytes, std::size_t alignment) {
    // The block starts at new's alignment, so an offset of a smaller one is aligned as well.
    const std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
    if (sealed_ || alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__ || at + bytes > size_)
        return ::operator new(bytes, std::align_val_t(alignment));
    used_ = at + bytes;
    return data_.get() + at;
}

void InstanceBlock::do_deallocate(void* p, std::size_t, std::size_t alignment) {
    // The block's room is given back all at once, with the block.
    if (!inside(p)) ::operator delete(p, std::align_val_t(alignment));
}

bool InstanceBlock::inside(const void* p) const {
    const std::less<const void*> before;
    return !before(p, data_.get()) && before(p, data_.get() + size_);
}

#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>

class ICLRType_Sharp;
class Kestrum_Instance;

// Room for the elements of a structure array, taken in one allocation: the instances and their
// fields come from it one after another, and it goes when the last instance made in it goes.
// What does not fit, and what an instance asks for once the block is sealed, comes from the
// heap as usual.
class InstanceBlock : public std::pmr::memory_resource {
  public:
    // Room for count instances of the type with all of their fields.
    InstanceBlock(std::size_t count, std::size_t fields);

    // A default instance of the type, made in the block.
    static std::shared_ptr<Kestrum_Instance> make(const std::shared_ptr<InstanceBlock>& block,
                                                  ICLRType_Sharp* type, std::size_t fields);
    // Nothing more is taken from the block: the array is made and its elements may move to
    // any thread.
    void seal() { sealed_ = true; }

  private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
    bool inside(const void* p) const;

    std::unique_ptr<std::byte[]> data_;
    std::size_t size_;
    std::size_t used_ = 0;
    bool sealed_ = false;
};

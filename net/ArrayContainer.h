#pragma once

#include <cstdint>
#include <memory>
#include <utility>

// A growable array addressed by index; small growths double the shortfall, large ones add half.
template <typename T>
class ArrayContainer {
  public:
    static constexpr std::uint32_t DOUBLE_ALLOC_COUNT = 16;

    // The slot, or none at or beyond Count.
    T* Get(std::uint32_t index) { return index < Count ? &arrDatas[index] : nullptr; }
    const T* Get(std::uint32_t index) const { return index < Count ? &arrDatas[index] : nullptr; }
    void Set(std::uint32_t index, T data) {
        EnsureSize(index);
        arrDatas[index] = std::move(data);
        if (index >= Count) Count = index + 1;
    }
    void Append(T data) { Set(Count, std::move(data)); }
    // Empties the used slots; the capacity stays.
    void Clear() {
        for (std::uint32_t i = 0; i < Count; ++i) arrDatas[i] = T{};
        Count = 0;
    }
    void EnsureSize(std::uint32_t index) {
        if (index < capacity) return;
        const std::uint32_t need = index + 1 - capacity;
        const std::uint32_t grown =
            capacity + (need < DOUBLE_ALLOC_COUNT ? 2 * need : need + need / 2);
        auto larger = std::make_unique<T[]>(grown);
        for (std::uint32_t i = 0; i < Count; ++i) larger[i] = std::move(arrDatas[i]);
        arrDatas = std::move(larger);
        capacity = grown;
    }
    std::uint32_t Capacity() const { return capacity; }

    std::uint32_t Count = 0;

  private:
    std::unique_ptr<T[]> arrDatas;
    std::uint32_t capacity = 0;
};

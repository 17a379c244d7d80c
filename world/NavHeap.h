#pragma once

#include <vector>

class Cell;

// Negative when the first goes before the second.
using HeapCompare = int (*)(const Cell* a, const Cell* b);

// A fixed-capacity min-heap of cells stored from index 1, holding at most size - 1 elements.
// Ties keep their insertion side: an element equal to its parent stays below it.
class NavHeap {
  public:
    NavHeap(int size, HeapCompare compare);

    // False, changing nothing, when full.
    bool Put(Cell* obj);
    Cell* Pop();
    Cell* Peek() const { return m_count > 0 ? m_heap[1] : nullptr; }
    bool Contains(const Cell* obj) const;
    void Clear();
    int MaxSize() const { return m_size; }
    int count() const { return m_count; }

    // Orders by identity when no ordering is given.
    static int DefaultCmp(const Cell* a, const Cell* b);

  private:
    HeapCompare m_compare;
    int m_count = 0;
    std::vector<Cell*> m_heap;
    int m_size;
};

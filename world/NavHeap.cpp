/*
 * Keeps cells in a binary heap ordered by the caller's function: a new cell climbs from the end,
 * and removal sinks the last cell from the top. Slot 0 stays unused, which makes i / 2 the parent
 * of i. Slots past the count hold null.
 */
#include "world/NavHeap.h"

#include <algorithm>
#include <functional>
#include <utility>

NavHeap::NavHeap(int size, HeapCompare compare)
    : m_compare(compare ? compare : &NavHeap::DefaultCmp),
      m_heap(static_cast<std::size_t>(std::max(size, 0)) + 1, nullptr),
      m_size(std::max(size, 0)) {}

bool NavHeap::Put(Cell* obj) {
    // With a size of 4 the fourth cell is refused, since 3 + 1 >= 4.
    if (m_count + 1 >= m_size) return false;
    int i = ++m_count;
    m_heap[i] = obj;
    while (i > 1 && m_compare(m_heap[i], m_heap[i / 2]) < 0) {
        std::swap(m_heap[i], m_heap[i / 2]);
        i /= 2;
    }
    return true;
}

Cell* NavHeap::Pop() {
    if (m_count == 0) return nullptr;
    Cell* root = m_heap[1];
    m_heap[1] = m_heap[m_count];
    m_heap[m_count--] = nullptr;
    int i = 1;
    while (2 * i <= m_count) {
        int child = 2 * i;
        // On a tie the left child is compared next.
        if (child + 1 <= m_count && m_compare(m_heap[child], m_heap[child + 1]) > 0) ++child;
        if (m_compare(m_heap[i], m_heap[child]) <= 0) break;
        std::swap(m_heap[i], m_heap[child]);
        i = child;
    }
    return root;
}

bool NavHeap::Contains(const Cell* obj) const {
    return std::find(m_heap.begin() + 1, m_heap.begin() + 1 + m_count, obj) !=
           m_heap.begin() + 1 + m_count;
}

void NavHeap::Clear() {
    std::fill(m_heap.begin(), m_heap.begin() + 1 + m_count, nullptr);
    m_count = 0;
}

int NavHeap::DefaultCmp(const Cell* a, const Cell* b) {
    // std::less orders unrelated pointers consistently, which a plain < does not guarantee.
    std::less<const Cell*> before;
    return before(a, b) ? -1 : before(b, a) ? 1 : 0;
}

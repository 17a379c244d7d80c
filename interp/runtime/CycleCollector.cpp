#include "interp/runtime/CycleCollector.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "interp/runtime/BoundDelegate.h"
#include "interp/runtime/Collectable.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDelegate.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/Kestrum_Instance.h"

struct CycleCollector::Heap {
    // Taken by the owning thread to link, collect and unlink, and by any thread that destroys
    // one of the objects.
    std::mutex lock;
    Collectable* first = nullptr;
    std::size_t count = 0;
    std::size_t madeSinceCollection = 0;
    std::size_t keptByCollection = 0;
    // The thread ended; the list goes with its last object.
    bool orphaned = false;
};

namespace {

// Fewer objects made than this never make a collection due.
constexpr std::size_t dueAtLeast = 4096;

// The thread's list, made on first use; null once the thread is ending.
CycleCollector::Heap* localHeap() {
    // Objects made on the thread once its list ended are not tracked.
    thread_local bool ended = false;
    struct Owner {
        CycleCollector::Heap* heap = new CycleCollector::Heap;
        ~Owner() {
            bool empty;
            {
                std::lock_guard<std::mutex> guard(heap->lock);
                empty = heap->count == 0;
                heap->orphaned = !empty;
            }
            if (empty) delete heap;
            ended = true;
        }
    };
    if (ended) return nullptr;
    thread_local Owner owner;
    return owner.heap;
}

// The collectable object whose count the pointer holds; null for another control block (an
// aliasing pointer) or another kind of object.
template <typename T>
Collectable* counted(const std::shared_ptr<T>& pointer, Collectable* object) {
    if (!object) return nullptr;
    std::weak_ptr<Collectable> own = object->weak_from_this();
    return pointer.owner_before(own) || own.owner_before(pointer) ? nullptr : object;
}

Collectable* referenced(const HostObject& value) {
    if (auto* i = value.get<std::shared_ptr<Kestrum_Instance>>()) return counted(*i, i->get());
    if (auto* a = value.get<std::shared_ptr<HostArray>>()) return counted(*a, a->get());
    if (auto* l = value.get<std::shared_ptr<HostList>>()) return counted(*l, l->get());
    if (auto* d = value.get<std::shared_ptr<HostDictionary>>()) return counted(*d, d->get());
    if (auto* o = value.get<std::shared_ptr<LibraryObject>>())
        return counted(*o, dynamic_cast<HostDelegate*>(o->get()));
    if (auto* c = value.get<std::shared_ptr<engine::Callable>>())
        return counted(*c, dynamic_cast<BoundDelegate*>(c->get()));
    return nullptr;
}

// Calls f with the object as its own kind.
template <typename F>
void asKind(Collectable& object, F&& f) {
    switch (object.collectableKind()) {
        case Collectable::Kind::Instance:
            return f(static_cast<Kestrum_Instance&>(object));
        case Collectable::Kind::Array:
            return f(static_cast<HostArray&>(object));
        case Collectable::Kind::List:
            return f(static_cast<HostList&>(object));
        case Collectable::Kind::Dictionary:
            return f(static_cast<HostDictionary&>(object));
        case Collectable::Kind::Delegate:
            return f(static_cast<HostDelegate&>(object));
        case Collectable::Kind::BoundDelegate:
            return f(static_cast<BoundDelegate&>(object));
    }
}

template <typename F>
void forEachReference(Collectable& object, F&& f) {
    asKind(object, [&f](auto& kind) { kind.forEachReference(f); });
}

}  // namespace

void CycleCollector::track(Collectable& object) {
    Heap* heap = localHeap();
    if (!heap) return;
    std::lock_guard<std::mutex> guard(heap->lock);
    object.heap_ = heap;
    object.next_ = heap->first;
    if (heap->first) heap->first->previous_ = &object;
    heap->first = &object;
    ++heap->count;
    ++heap->madeSinceCollection;
}

void CycleCollector::untrack(Collectable& object) {
    Heap* heap = object.heap_;
    if (!heap) return;
    bool last;
    {
        std::lock_guard<std::mutex> guard(heap->lock);
        (object.previous_ ? object.previous_->next_ : heap->first) = object.next_;
        if (object.next_) object.next_->previous_ = object.previous_;
        object.heap_ = nullptr;
        last = --heap->count == 0 && heap->orphaned;
    }
    if (last) delete heap;
}

std::size_t CycleCollector::tracked() {
    Heap* heap = localHeap();
    if (!heap) return 0;
    std::lock_guard<std::mutex> guard(heap->lock);
    return heap->count;
}

std::size_t CycleCollector::collectIfDue() {
    Heap* heap = localHeap();
    if (!heap) return 0;
    {
        std::lock_guard<std::mutex> guard(heap->lock);
        if (heap->madeSinceCollection < std::max(dueAtLeast, heap->keptByCollection)) return 0;
    }
    return collect();
}

std::size_t CycleCollector::collect() {
    Heap* heap = localHeap();
    if (!heap) return 0;
    std::vector<std::shared_ptr<Collectable>> garbage;
    {
        std::lock_guard<std::mutex> guard(heap->lock);
        // The object of this thread that a value counts, when this collection scans it.
        auto scanned = [heap](const HostObject& value) -> Collectable* {
            Collectable* object = referenced(value);
            return object && object->heap_ == heap && object->mark_ != Collectable::Mark::Unseen
                       ? object
                       : nullptr;
        };
        // An object without a count is going, or is not held through shared pointers: it is
        // left out, and what it references counts as referenced from outside.
        for (Collectable* c = heap->first; c; c = c->next_) {
            c->refs_ = c->weak_from_this().use_count();
            c->mark_ = c->refs_ > 0 ? Collectable::Mark::Scanned : Collectable::Mark::Unseen;
        }
        for (Collectable* c = heap->first; c; c = c->next_) {
            if (c->mark_ == Collectable::Mark::Unseen) continue;
            forEachReference(*c, [&](const HostObject& value) {
                if (Collectable* target = scanned(value)) --target->refs_;
            });
        }
        // What keeps a count from outside is live, and so is all it reaches.
        std::vector<Collectable*> reached;
        for (Collectable* c = heap->first; c; c = c->next_) {
            if (c->mark_ != Collectable::Mark::Scanned || c->refs_ <= 0) continue;
            c->mark_ = Collectable::Mark::Reachable;
            reached.push_back(c);
        }
        while (!reached.empty()) {
            Collectable* c = reached.back();
            reached.pop_back();
            forEachReference(*c, [&](const HostObject& value) {
                Collectable* target = scanned(value);
                if (!target || target->mark_ == Collectable::Mark::Reachable) return;
                target->mark_ = Collectable::Mark::Reachable;
                reached.push_back(target);
            });
        }
        for (Collectable* c = heap->first; c; c = c->next_) {
            if (c->mark_ != Collectable::Mark::Scanned) continue;
            if (std::shared_ptr<Collectable> held = c->weak_from_this().lock())
                garbage.push_back(std::move(held));
        }
        heap->madeSinceCollection = 0;
        heap->keptByCollection = heap->count - garbage.size();
    }
    // Held here while their references go, so that none is destroyed in the middle of this.
    for (const std::shared_ptr<Collectable>& object : garbage)
        asKind(*object, [](auto& kind) { kind.dropReferences(); });
    std::size_t freed = garbage.size();
    garbage.clear();
    return freed;
}

#pragma once

#include <memory>
#include <span>
#include <vector>

#include "interp/runtime/Collectable.h"
#include "interp/runtime/HostObject.h"
#include "interp/runtime/LibraryObject.h"

class IMethod;

// A delegate of a core-library delegate type (Action, Func, Predicate...): the methods it
// calls in order, each with its target; combination and removal make new delegates.
class HostDelegate : public LibraryObject, public Collectable {
  public:
    struct Entry {
        HostObject target;
        std::shared_ptr<IMethod> method;
    };
    HostDelegate(const NativeType& type, std::vector<Entry> entries);
    ~HostDelegate() override { untrack(); }

    // Runs every method; the result is the last one's, in the delegate's result type.
    HostObject invoke(std::span<const HostObject> args) const;
    const std::vector<Entry>& entries() const { return entries_; }
    bool equals(const LibraryObject& other) const override;
    std::size_t hash() const override;

    static HostObject combine(const HostObject& a, const HostObject& b);
    static HostObject remove(const HostObject& from, const HostObject& what);

    // What the cycle collector follows, and lets go of once the delegate is unreachable.
    template <typename F>
    void forEachReference(F&& f) const {
        for (const Entry& entry : entries_) f(entry.target);
    }
    void dropReferences() { entries_.clear(); }

  private:
    std::vector<Entry> entries_;
    // The result type of the delegate type's Invoke; null for none.
    const NativeType* result_ = nullptr;
};

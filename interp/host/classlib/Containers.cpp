/*
 * Supplies the native side of the generic hash set, queue, stack, sorted dictionary, linked list
 * and default comparers. addContainers defines each type and binds its members to lambdas, which
 * cast the receiver to a state object such as Set, Line, SortedMap or Chain and work on that.
 * Values given to the adding members are coerced to the element type before they are stored.
 * GetEnumerator copies the contents and remembers a change counter, so code that changes a
 * container's structure must also advance its counter, or a running enumerator cannot notice the
 * change.
 */
#include <deque>
#include <map>

#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/Sequences.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;
using Params = ClassLibrary::Params;

// A set: the slots of a dictionary whose keys are its elements.
class Set : public LibraryObject {
  public:
    Set(const NativeType& type, HostObject comparer)
        : LibraryObject(type), table(type), comparer(std::move(comparer)) {}
    // With no comparer the element itself is the key. Otherwise the key is a ComparedKey that
    // carries the comparer along with the value. Lookups, insertions and removals must all come
    // through here, because a bare value and a wrapped one are different kinds of key.
    HostObject keyOf(const HostObject& v) const {
        return comparer.isNull() ? v : make<ComparedKey>(type(), v, comparer);
    }
    // The slot's value stays null since the key alone carries the element. The result of put is
    // passed on and becomes the result of the bound Add.
    bool add(const HostObject& v) { return table.put(keyOf(v), HostObject(), false); }
    bool contains(const HostObject& v) { return table.find(keyOf(v)) != nullptr; }
    bool remove(const HostObject& v) { return table.erase(keyOf(v)); }
    // Returns a copy, so callers can remove elements while looping over the result. Slots not in
    // use are skipped, and a wrapped key is opened again so that the original value comes out and
    // not the ComparedKey.
    std::vector<HostObject> items() const {
        std::vector<HostObject> out;
        for (const auto& e : table.slots())
            if (e.used) out.push_back(comparer.isNull() ? e.key : as<ComparedKey>(e.key).value);
        return out;
    }
    // Also provides the set's change counter through table.version(), which is why Set has no
    // version field like the other containers.
    HostDictionary table;
    // Fixed for the life of the set: keyOf and items both test it to decide whether keys are
    // wrapped, so a change halfway would mix the two forms in one table.
    const HostObject comparer;
};

// A queue or a stack: the items in the order they enumerate.
class Line : public LibraryObject {
  public:
    using LibraryObject::LibraryObject;
    // The front is the next item out for both kinds. A queue adds at the back and a stack adds at
    // the front, so removal, peeking and enumeration need no case of their own.
    std::deque<HostObject> items;
    // Advanced by each push, pop and clear; enumeratorOver compares it with the value it saw at
    // the start.
    uint64_t version = 0;
};

// Strict "less than" for std::map. Two keys count as the same when neither sorts before the other,
// so a comparer that returns 0 for "a" and "A" makes them one entry. The comparer may be a null
// object, which is what the parameterless constructor passes.
struct ByOrder {
    HostObject comparer;
    bool operator()(const HostObject& a, const HostObject& b) const {
        return compareWith(comparer, a, b) < 0;
    }
};

// State of a sorted dictionary. The map keeps its entries in key order, so enumeration and the key
// and value listings come out sorted with no further work.
class SortedMap : public LibraryObject {
  public:
    SortedMap(const NativeType& type, HostObject comparer)
        : LibraryObject(type), entries(ByOrder{std::move(comparer)}) {}
    std::map<HostObject, HostObject, ByOrder> entries;
    uint64_t version = 0;
};

// Declared early because Node keeps a pointer to its chain while Chain's own code needs the full
// Node.
class Chain;

class Node : public LibraryObject {
  public:
    Node(const NativeType& type, HostObject value) : LibraryObject(type), value(std::move(value)) {}
    HostObject value;
    // Weak on purpose of ownership: next already owns the following node, and a strong link back
    // would form a cycle that keeps both nodes alive for good.
    std::weak_ptr<LibraryObject> previous;
    std::shared_ptr<LibraryObject> next;
    // The chain the node is linked into, or null once it is unlinked. It serves as an identity to
    // compare in nodeOf and is not followed.
    Chain* owner = nullptr;
};

// A linked list: its first node and count; nodes link to each other.
class Chain : public LibraryObject {
  public:
    using LibraryObject::LibraryObject;
    // Both are null for an empty chain, and both point to the same node when there is one. Only
    // link and unlink change the ends, the count and the version, which keeps the four in step.
    std::shared_ptr<LibraryObject> first, last;
    int32_t count = 0;
    uint64_t version = 0;

    // Walks the next links from first and copies the values, giving the enumerator a list that
    // later relinking cannot disturb.
    std::vector<HostObject> values() const {
        std::vector<HostObject> out;
        for (auto n = first; n; n = static_cast<Node&>(*n).next)
            out.push_back(static_cast<Node&>(*n).value);
        return out;
    }
};

// Gate for members that take a node from the caller. It refuses null, and it refuses a node of
// another list or one already removed, whose owner is null. Without the owner test, linking or
// unlinking would rewire one list while changing the count of another.
Node& nodeOf(const HostObject& v, const Chain* owner) {
    if (v.isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "node");
    Node& n = as<Node>(v);
    if (n.owner != owner)
        fail(HostErrorKind::InvalidOperation,
             "The LinkedList node does not belong to current LinkedList.");
    return n;
}

// Turns a missing neighbour, end or search result into a null object for the interpreted program.
HostObject nodeObject(const std::shared_ptr<LibraryObject>& n) {
    return n ? HostObject(n) : HostObject();
}

// Joins the neighbours of n to each other, moving first or last when n sits at an end. In A, B, C,
// unlinking B sets A.next to C and C.previous to A; unlinking a lone node leaves both ends null.
// The node must belong to c, since c's count goes down without a check.
void unlink(Chain& c, Node& n) {
    auto previous = n.previous.lock();
    if (previous)
        static_cast<Node&>(*previous).next = n.next;
    else
        c.first = n.next;
    if (n.next)
        static_cast<Node&>(*n.next).previous = previous;
    else
        c.last = previous;
    // Cleared only after the neighbours are joined, because that step reads these links. A caller
    // that still holds the node then sees no neighbours, and the null owner lets nodeOf reject it.
    n.next.reset();
    n.previous.reset();
    n.owner = nullptr;
    --c.count;
    ++c.version;
}

// Links a new node after the given one (before the first when after is null).
HostObject link(Chain& c, const NativeType& nodeType, const HostObject& value,
                const std::shared_ptr<LibraryObject>& after) {
    auto made = std::make_shared<Node>(nodeType, value);
    made->owner = &c;
    // Read before any link changes: once the predecessor points to the new node, its old successor
    // could no longer be reached from it.
    std::shared_ptr<LibraryObject> next = after ? static_cast<Node&>(*after).next : c.first;
    made->previous = after;
    made->next = next;
    // AddLast passes c.last itself as the reference after, so this must come before c.last is
    // assigned below. Afterwards the same reference would name the new node, which would then be
    // linked to itself.
    if (after)
        static_cast<Node&>(*after).next = made;
    else
        c.first = made;
    if (next)
        static_cast<Node&>(*next).previous = made;
    else
        c.last = made;
    ++c.count;
    ++c.version;
    return HostObject(std::shared_ptr<LibraryObject>(made));
}

// Gets the shared pointer out of a value so that nodes can be linked and containers watched. The
// value must hold a library object, as the result of get is dereferenced without a test.
std::shared_ptr<LibraryObject> sharedOf(const HostObject& v) {
    return *v.get<std::shared_ptr<LibraryObject>>();
}

// Searches from the front by default equality. With last unset it stops at the first match; with
// last set it goes on and keeps the latest one. For 1, 2, 1 and the value 1 that gives the first
// or the third node. No match gives a null pointer.
std::shared_ptr<LibraryObject> findNode(const Chain& c, const HostObject& value, bool last) {
    std::shared_ptr<LibraryObject> found;
    for (auto n = c.first; n; n = static_cast<Node&>(*n).next)
        if (equal(static_cast<Node&>(*n).value, value)) {
            found = n;
            if (!last) break;
        }
    return found;
}

// Does not return, so callers can go straight on to read the front item. A queue yields the
// message "Queue empty."
[[noreturn]] void empty(const char* what) {
    fail(HostErrorKind::InvalidOperation, std::string(what) + " empty.");
}

// Shared by the containers that have a version field. The items are a copy, and the callback
// returns true once the owner's version differs from the one captured here. self and owner must be
// the same object, because the callback casts the object held by self to T.
template <typename T>
HostObject enumeratorOver(const HostObject& self, const NativeType& type,
                          std::vector<HostObject> items, T& owner) {
    std::shared_ptr<LibraryObject> held = sharedOf(self);
    uint64_t version = owner.version;
    // The weak reference keeps the enumerator from prolonging the container's life. Once the
    // container is gone the callback returns false, and the copied items remain usable.
    return make<SequenceEnumerator>(type, std::move(items), [weak = std::weak_ptr(held), version] {
        auto o = weak.lock();
        return o && static_cast<T&>(*o).version != version;
    });
}

// Builds an array of the given element type that is exactly as long as the values.
HostObject arrayWith(const NativeType& element, std::vector<HostObject> values) {
    auto array = std::make_shared<HostArray>(element, values.size());
    array->assign(values);
    return HostObject(array);
}

}  // namespace

// Registers the containers in dependency order: each enumerator definition comes before its
// container, and the node definition before the linked list. The callback given to defineGeneric
// receives a type with its actual type arguments and attaches the members to it.
void ClassLibrary::addContainers() {
    // The callbacks capture this copy by value, so they do not depend on the object addContainers
    // was called on.
    ClassLibrary lib = *this;
    const NativeType& objectType = object();
    const NativeType& valueType = core("System.ValueType");
    const NativeType& sequence = core("System.Collections.Generic.IEnumerable`1");
    // Defines the nested enumerator value type of a container. The element index chooses which
    // type argument the enumerator yields; with one argument it is 0.
    auto enumeratorOf = [this, &valueType](const char* owner, int arity, int element) {
        return &defineGeneric(Kind::ValueType, "System.Collections.Generic",
                              std::string(owner) + "+Enumerator", &valueType, arity,
                              [element](const NativeType& t) {
                                  addEnumeratorMembers(t, *t.genericArguments()[element]);
                              });
    };

    const NativeType* setEnumerator = enumeratorOf("HashSet`1", 1, 0);
    defineGeneric(
        Kind::Class, "System.Collections.Generic", "HashSet`1", &objectType, 1,
        [lib, setEnumerator, &sequence](const NativeType& t) {
            const NativeType& item = *t.genericArguments()[0];
            const NativeType* self = &t;
            const NativeType& items = lib.types().instantiate(sequence, {&item});
            const NativeType& comparer =
                lib.generic("System.Collections.Generic.IEqualityComparer`1", {&item});
            const NativeType& boolean = lib.boolean();
            const NativeType& none = lib.none();
            setInterfaces(
                t, {&items, &lib.generic("System.Collections.Generic.ICollection`1", {&item}),
                    &lib.core("System.Collections.IEnumerable")});
            // Common body of the four constructors. A null "with" means default equality and a
            // null "from" starts the set empty. Repeats in the source need no care, as add's
            // result is ignored: 1, 1, 2 gives a set of two.
            auto made = [self, &item](const HostObject& from, const HostObject& with) {
                HostObject set = make<Set>(*self, with);
                if (!from.isNull())
                    for (const HostObject& v : elementsOf(from)) as<Set>(set).add(item.coerce(v));
                return set;
            };
            constructor(t, {}, [made](const HostObject&, Args&) {
                return made(HostObject(), HostObject());
            });
            constructor(t, {&items}, [made](const HostObject&, Args& a) {
                if (a[0].isNull())
                    fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "collection");
                return made(a[0], HostObject());
            });
            constructor(t, {&comparer},
                        [made](const HostObject&, Args& a) { return made(HostObject(), a[0]); });
            constructor(t, {&items, &comparer},
                        [made](const HostObject&, Args& a) { return made(a[0], a[1]); });
            // item is itself a reference, so capturing it by reference binds the lambda to the
            // type object and not to a local of this callback. That type must outlive the bound
            // members, and the same holds for the other captures of this form.
            method(t, "Add", {&item}, &boolean, [&item](const HostObject& s, Args& a) {
                return HostObject(as<Set>(s).add(item.coerce(a[0])));
            });
            method(t, "Contains", {&item}, &boolean, [](const HostObject& s, Args& a) {
                return HostObject(as<Set>(s).contains(a[0]));
            });
            method(t, "Remove", {&item}, &boolean, [](const HostObject& s, Args& a) {
                return HostObject(as<Set>(s).remove(a[0]));
            });
            method(t, "get_Count", {}, &lib.int32(), [](const HostObject& s, Args&) {
                return HostObject(static_cast<int32_t>(as<Set>(s).table.size()));
            });
            method(t, "Clear", {}, &none, [](const HostObject& s, Args&) {
                as<Set>(s).table.clear();
                return HostObject();
            });
            method(t, "UnionWith", {&items}, &none, [&item](const HostObject& s, Args& a) {
                for (const HostObject& v : elementsOf(a[0])) as<Set>(s).add(item.coerce(v));
                return HostObject();
            });
            method(t, "ExceptWith", {&items}, &none, [](const HostObject& s, Args& a) {
                for (const HostObject& v : elementsOf(a[0])) as<Set>(s).remove(v);
                return HostObject();
            });
            // Gathers the argument into a temporary set with the same comparer, so both sides
            // agree on what equal means, then drops what is missing there. For 1, 2, 3 against 2,
            // 3, 3, 4 only 1 is removed.
            method(t, "IntersectWith", {&items}, &none, [self](const HostObject& s, Args& a) {
                Set& set = as<Set>(s);
                HostObject other = make<Set>(*self, set.comparer);
                for (const HostObject& v : elementsOf(a[0])) as<Set>(other).add(v);
                // items() gives a copy, so removing from the table does not upset the loop.
                for (const HostObject& v : set.items())
                    if (!as<Set>(other).contains(v)) set.remove(v);
                return HostObject();
            });
            // Tests whether every element of one side is in the other. The argument first becomes
            // a set with this set's comparer, which merges its repeats and makes lookups follow
            // the same equality. An empty smaller side gives true.
            auto relation = [self](const HostObject& s, const HostObject& with, bool superset) {
                Set& set = as<Set>(s);
                HostObject other = make<Set>(*self, set.comparer);
                for (const HostObject& v : elementsOf(with)) as<Set>(other).add(v);
                // The flag only swaps roles: for a superset test the argument must fit inside this
                // set, otherwise this set must fit inside the argument.
                Set& small = superset ? as<Set>(other) : set;
                Set& big = superset ? set : as<Set>(other);
                for (const HostObject& v : small.items())
                    if (!big.contains(v)) return false;
                return true;
            };
            method(t, "IsSupersetOf", {&items}, &boolean, [relation](const HostObject& s, Args& a) {
                return HostObject(relation(s, a[0], true));
            });
            method(t, "IsSubsetOf", {&items}, &boolean, [relation](const HostObject& s, Args& a) {
                return HostObject(relation(s, a[0], false));
            });
            method(t, "Overlaps", {&items}, &boolean, [](const HostObject& s, Args& a) {
                for (const HostObject& v : elementsOf(a[0]))
                    if (as<Set>(s).contains(v)) return HostObject(true);
                return HostObject(false);
            });
            // Equal means each side contains the other. Repeats do not matter: 1, 2 equals 1, 2,
            // 2, while 1, 2 against 1, 2, 3 fails the superset half.
            method(t, "SetEquals", {&items}, &boolean, [relation](const HostObject& s, Args& a) {
                return HostObject(relation(s, a[0], true) && relation(s, a[0], false));
            });
            method(t, "RemoveWhere", {&lib.generic("System.Predicate`1", {&item})}, &lib.int32(),
                   [](const HostObject& s, Args& a) {
                       int32_t removed = 0;
                       // Runs over a copy because the predicate is the program's own code and may
                       // change the set. An element counts only if remove succeeds, so one the
                       // predicate has already taken out is not counted.
                       for (const HostObject& v : as<Set>(s).items())
                           if (truth(invokeFunction(a[0], {v}, "match")) && as<Set>(s).remove(v))
                               ++removed;
                       return HostObject(removed);
                   });
            const NativeType& typed = lib.types().instantiate(*setEnumerator, {&item});
            method(t, "GetEnumerator", {}, &typed, [&typed](const HostObject& s, Args&) {
                Set& set = as<Set>(s);
                // The counter lives in the table, not in a version field, so enumeratorOver does
                // not fit and the same check is written out here.
                uint64_t version = set.table.version();
                return make<SequenceEnumerator>(
                    typed, set.items(), [weak = std::weak_ptr(sharedOf(s)), version] {
                        auto o = weak.lock();
                        return o && static_cast<Set&>(*o).table.version() != version;
                    });
            });
        });

    // Queue and Stack: one line of items, taken from the front.
    for (bool isQueue : {true, false}) {
        // Chosen for each pass of the loop; the callbacks capture isQueue by value because the
        // loop variable is gone by the time the members run.
        const char* name = isQueue ? "Queue`1" : "Stack`1";
        const NativeType* lineEnumerator = enumeratorOf(name, 1, 0);
        defineGeneric(
            Kind::Class, "System.Collections.Generic", name, &objectType, 1,
            [lib, lineEnumerator, &sequence, isQueue](const NativeType& t) {
                const NativeType& item = *t.genericArguments()[0];
                const NativeType* self = &t;
                const NativeType& items = lib.types().instantiate(sequence, {&item});
                setInterfaces(t, {&items, &lib.core("System.Collections.IEnumerable")});
                constructor(t, {}, [self](const HostObject&, Args&) { return make<Line>(*self); });
                // The capacity is only checked for being negative. The deque grows as items
                // arrive, so the number is not kept.
                constructor(t, {&lib.int32()}, [self](const HostObject&, Args& a) {
                    if (integer(a[0]) < 0) outOfRange("capacity");
                    return make<Line>(*self);
                });
                // Adds in source order, as repeated Enqueue or Push would. From 1, 2, 3 a queue
                // enumerates 1, 2, 3 and a stack 3, 2, 1, with 3 on top.
                constructor(t, {&items}, [self, &item, isQueue](const HostObject&, Args& a) {
                    HostObject line = make<Line>(*self);
                    for (const HostObject& v : elementsOf(a[0]))
                        isQueue ? as<Line>(line).items.push_back(item.coerce(v))
                                : as<Line>(line).items.push_front(item.coerce(v));
                    return line;
                });
                method(t, isQueue ? "Enqueue" : "Push", {&item}, &lib.none(),
                       [&item, isQueue](const HostObject& s, Args& a) {
                           Line& l = as<Line>(s);
                           isQueue ? l.items.push_back(item.coerce(a[0]))
                                   : l.items.push_front(item.coerce(a[0]));
                           ++l.version;
                           return HostObject();
                       });
                method(t, isQueue ? "Dequeue" : "Pop", {}, &item,
                       [isQueue](const HostObject& s, Args&) {
                           Line& l = as<Line>(s);
                           if (l.items.empty()) empty(isQueue ? "Queue" : "Stack");
                           // Copied out first, because pop_front destroys the element in the
                           // deque.
                           HostObject front = l.items.front();
                           l.items.pop_front();
                           ++l.version;
                           return front;
                       });
                method(t, "Peek", {}, &item, [isQueue](const HostObject& s, Args&) {
                    Line& l = as<Line>(s);
                    if (l.items.empty()) empty(isQueue ? "Queue" : "Stack");
                    return l.items.front();
                });
                method(t, "get_Count", {}, &lib.int32(), [](const HostObject& s, Args&) {
                    return HostObject(static_cast<int32_t>(as<Line>(s).items.size()));
                });
                method(t, "Contains", {&item}, &lib.boolean(), [](const HostObject& s, Args& a) {
                    for (const HostObject& v : as<Line>(s).items)
                        if (equal(v, a[0])) return HostObject(true);
                    return HostObject(false);
                });
                method(t, "Clear", {}, &lib.none(), [](const HostObject& s, Args&) {
                    as<Line>(s).items.clear();
                    ++as<Line>(s).version;
                    return HostObject();
                });
                // Follows enumeration order, so a stack's array starts with its top item.
                method(t, "ToArray", {}, &lib.arrayOf(item), [&item](const HostObject& s, Args&) {
                    auto& line = as<Line>(s).items;
                    return arrayWith(item, std::vector<HostObject>(line.begin(), line.end()));
                });
                const NativeType& typed = lib.types().instantiate(*lineEnumerator, {&item});
                method(t, "GetEnumerator", {}, &typed, [&typed](const HostObject& s, Args&) {
                    auto& line = as<Line>(s).items;
                    return enumeratorOver(
                        s, typed, std::vector<HostObject>(line.begin(), line.end()), as<Line>(s));
                });
            });
    }

    const NativeType& keyValue = core("System.Collections.Generic.KeyValuePair`2");
    const NativeType* sortedEnumerator = &defineGeneric(
        Kind::ValueType, "System.Collections.Generic", "SortedDictionary`2+Enumerator", &valueType,
        2, [lib, &keyValue](const NativeType& t) {
            addEnumeratorMembers(t, lib.types().instantiate(keyValue, t.genericArguments()));
        });
    defineGeneric(
        Kind::Class, "System.Collections.Generic", "SortedDictionary`2", &objectType, 2,
        [lib, sortedEnumerator, &keyValue, &sequence](const NativeType& t) {
            const NativeType& k = *t.genericArguments()[0];
            const NativeType& v = *t.genericArguments()[1];
            const NativeType* self = &t;
            const NativeType& pair = lib.types().instantiate(keyValue, {&k, &v});
            setInterfaces(t, {&lib.types().instantiate(sequence, {&pair}),
                              &lib.core("System.Collections.IEnumerable")});
            // Rejects a null key before it can reach the comparer. It returns its own parameter by
            // reference, which is sound because the callers pass an argument slot that outlives
            // the call.
            auto checked = [](const HostObject& key) -> const HostObject& {
                if (key.isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "key");
                return key;
            };
            constructor(t, {}, [self](const HostObject&, Args&) {
                return make<SortedMap>(*self, HostObject());
            });
            constructor(
                t, {&lib.generic("System.Collections.Generic.IComparer`1", {&k})},
                [self](const HostObject&, Args& a) { return make<SortedMap>(*self, a[0]); });
            method(t, "Add", {&k, &v}, &lib.none(), [=, &k, &v](const HostObject& s, Args& a) {
                SortedMap& m = as<SortedMap>(s);
                // emplace leaves an existing entry as it was and reports false. The failure is
                // raised before the version moves, so a refused Add does not disturb running
                // enumerators.
                if (!m.entries.emplace(k.coerce(checked(a[0])), v.coerce(a[1])).second)
                    fail(HostErrorKind::Argument,
                         "An item with the same key has already been added.");
                ++m.version;
                return HostObject();
            });
            method(t, "set_Item", {&k, &v}, &lib.none(), [=, &k, &v](const HostObject& s, Args& a) {
                SortedMap& m = as<SortedMap>(s);
                // Inserts or overwrites. The right side of an assignment is evaluated first since
                // C++17, so if coercing the value throws, no entry with an empty value is left
                // behind. The version moves in both cases, so overwriting also counts as a change.
                m.entries[k.coerce(checked(a[0]))] = v.coerce(a[1]);
                ++m.version;
                return HostObject();
            });
            method(t, "get_Item", {&k}, &v, [=](const HostObject& s, Args& a) {
                auto& e = as<SortedMap>(s).entries;
                auto it = e.find(checked(a[0]));
                if (it == e.end())
                    fail(HostErrorKind::KeyNotFound,
                         "The given key was not present in the dictionary.");
                return it->second;
            });
            method(t, "TryGetValue", {&k, &lib.byRefOf(v)}, &lib.boolean(),
                   [=, &v](const HostObject& s, Args& a) {
                       auto& e = as<SortedMap>(s).entries;
                       auto it = e.find(checked(a[0]));
                       // Writes the result into the by-reference argument's slot. A missing key
                       // stores the default of the value type, so the slot is set on both paths.
                       a[1] = it == e.end() ? v.defaultValue() : it->second;
                       return HostObject(it != e.end());
                   });
            method(t, "ContainsKey", {&k}, &lib.boolean(), [=](const HostObject& s, Args& a) {
                return HostObject(as<SortedMap>(s).entries.count(checked(a[0])) > 0);
            });
            // Values are not indexed, so this scans the entries in key order and stops at the
            // first equal one.
            method(t, "ContainsValue", {&v}, &lib.boolean(), [](const HostObject& s, Args& a) {
                for (auto& [key, value] : as<SortedMap>(s).entries)
                    if (equal(value, a[0])) return HostObject(true);
                return HostObject(false);
            });
            method(t, "Remove", {&k}, &lib.boolean(), [=](const HostObject& s, Args& a) {
                SortedMap& m = as<SortedMap>(s);
                bool removed = m.entries.erase(checked(a[0])) > 0;
                // Adds 1 when an entry was erased and 0 when not, so removing an absent key does
                // not count as a change.
                m.version += removed;
                return HostObject(removed);
            });
            method(t, "get_Count", {}, &lib.int32(), [](const HostObject& s, Args&) {
                return HostObject(static_cast<int32_t>(as<SortedMap>(s).entries.size()));
            });
            method(t, "Clear", {}, &lib.none(), [](const HostObject& s, Args&) {
                as<SortedMap>(s).entries.clear();
                ++as<SortedMap>(s).version;
                return HostObject();
            });
            // Copies the entries in key order: side 0 takes keys, side 1 values, and any other
            // side builds key and value pairs. pairType matters only in that last case.
            auto snapshot = [](const HostObject& s, int side, const NativeType& pairType) {
                std::vector<HostObject> out;
                for (auto& [key, value] : as<SortedMap>(s).entries)
                    out.push_back(side == 0   ? key
                                  : side == 1 ? value
                                              : make<KeyValue>(pairType, key, value));
                return out;
            };
            const NativeType& typed = lib.types().instantiate(*sortedEnumerator, {&k, &v});
            method(t, "GetEnumerator", {}, &typed, [=, &typed, &pair](const HostObject& s, Args&) {
                return enumeratorOver(s, typed, snapshot(s, 2, pair), as<SortedMap>(s));
            });
            for (bool keys : {true, false}) {
                const NativeType& side = lib.types().instantiate(
                    lib.core(keys
                                 ? "System.Collections.Generic.SortedDictionary`2+KeyCollection"
                                 : "System.Collections.Generic.SortedDictionary`2+ValueCollection"),
                    {&k, &v});
                method(t, keys ? "get_Keys" : "get_Values", {}, &side,
                       [=, &side, &pair](const HostObject& s, Args&) {
                           // The collection is a copy made at the time of the call. No change
                           // callback is passed, so later edits to the dictionary neither show up
                           // in it nor are reported.
                           return make<SequenceEnumerator>(side, snapshot(s, keys ? 0 : 1, pair),
                                                           nullptr);
                       });
            }
        });

    // Defined with an empty callback because the node's members are attached by the LinkedList
    // callback below. A node type therefore gets its members when the list type with the same
    // element is set up.
    const NativeType& nodeDefinition =
        defineGeneric(Kind::Class, "System.Collections.Generic", "LinkedListNode`1", &objectType, 1,
                      [](const NativeType&) {});
    const NativeType* chainEnumerator = enumeratorOf("LinkedList`1", 1, 0);
    defineGeneric(
        Kind::Class, "System.Collections.Generic", "LinkedList`1", &objectType, 1,
        [lib, chainEnumerator, &nodeDefinition, &sequence](const NativeType& t) {
            const NativeType& item = *t.genericArguments()[0];
            const NativeType* self = &t;
            const NativeType& node = lib.types().instantiate(nodeDefinition, {&item});
            const NativeType* nodeType = &node;
            setInterfaces(t, {&lib.types().instantiate(sequence, {&item}),
                              &lib.core("System.Collections.IEnumerable")});
            method(node, "get_Value", {}, &item,
                   [](const HostObject& n, Args&) { return as<Node>(n).value; });
            // Replacing a value leaves the version alone, since the links stay the same. A running
            // enumerator goes on with the values it copied.
            method(node, "set_Value", {&item}, &lib.none(), [&item](const HostObject& n, Args& a) {
                as<Node>(n).value = item.coerce(a[0]);
                return HostObject();
            });
            method(node, "get_Next", {}, &node,
                   [](const HostObject& n, Args&) { return nodeObject(as<Node>(n).next); });
            // Locking the weak link gives null for the first node and for a detached one, which
            // nodeObject turns into a null object.
            method(node, "get_Previous", {}, &node, [](const HostObject& n, Args&) {
                return nodeObject(as<Node>(n).previous.lock());
            });
            constructor(t, {}, [self](const HostObject&, Args&) { return make<Chain>(*self); });
            method(t, "AddFirst", {&item}, &node, [nodeType, &item](const HostObject& s, Args& a) {
                return link(as<Chain>(s), *nodeType, item.coerce(a[0]), nullptr);
            });
            method(t, "AddLast", {&item}, &node, [nodeType, &item](const HostObject& s, Args& a) {
                Chain& c = as<Chain>(s);
                // On an empty list last is null, so link treats this as an insertion at the front,
                // and the new node becomes both ends.
                return link(c, *nodeType, item.coerce(a[0]), c.last);
            });
            method(t, "AddAfter", {&node, &item}, &node,
                   [nodeType, &item](const HostObject& s, Args& a) {
                       Chain& c = as<Chain>(s);
                       // Called for its checks alone. It runs before link, so a foreign or null
                       // node leaves the list untouched.
                       nodeOf(a[0], &c);
                       return link(c, *nodeType, item.coerce(a[1]), sharedOf(a[0]));
                   });
            method(t, "AddBefore", {&node, &item}, &node,
                   [nodeType, &item](const HostObject& s, Args& a) {
                       Chain& c = as<Chain>(s);
                       // Inserting before a node is inserting after its predecessor. The first
                       // node has none, and the null passed then makes link put the new node at
                       // the front.
                       return link(c, *nodeType, item.coerce(a[1]),
                                   nodeOf(a[0], &c).previous.lock());
                   });
            method(t, "Remove", {&item}, &lib.boolean(), [](const HostObject& s, Args& a) {
                Chain& c = as<Chain>(s);
                // The local pointer keeps the node alive while unlink drops the list's own
                // references to it.
                auto found = findNode(c, a[0], false);
                if (found) unlink(c, static_cast<Node&>(*found));
                return HostObject(found != nullptr);
            });
            // Overload that takes a node: it needs no search, and it raises an error for a node
            // that is not in this list, where the overload above returns false.
            method(t, "Remove", {&node}, &lib.none(), [](const HostObject& s, Args& a) {
                Chain& c = as<Chain>(s);
                unlink(c, nodeOf(a[0], &c));
                return HostObject();
            });
            for (bool front : {true, false})
                method(t, front ? "RemoveFirst" : "RemoveLast", {}, &lib.none(),
                       [front](const HostObject& s, Args&) {
                           Chain& c = as<Chain>(s);
                           // A copy of the pointer, not a reference to the end field, so the node
                           // survives while unlink moves that field on.
                           auto end = front ? c.first : c.last;
                           if (!end)
                               fail(HostErrorKind::InvalidOperation, "The LinkedList is empty.");
                           unlink(c, static_cast<Node&>(*end));
                           return HostObject();
                       });
            method(t, "get_First", {}, &node,
                   [](const HostObject& s, Args&) { return nodeObject(as<Chain>(s).first); });
            method(t, "get_Last", {}, &node,
                   [](const HostObject& s, Args&) { return nodeObject(as<Chain>(s).last); });
            method(t, "get_Count", {}, &lib.int32(),
                   [](const HostObject& s, Args&) { return HostObject(as<Chain>(s).count); });
            method(t, "Find", {&item}, &node, [](const HostObject& s, Args& a) {
                return nodeObject(findNode(as<Chain>(s), a[0], false));
            });
            method(t, "FindLast", {&item}, &node, [](const HostObject& s, Args& a) {
                return nodeObject(findNode(as<Chain>(s), a[0], true));
            });
            method(t, "Contains", {&item}, &lib.boolean(), [](const HostObject& s, Args& a) {
                return HostObject(findNode(as<Chain>(s), a[0], false) != nullptr);
            });
            method(t, "Clear", {}, &lib.none(), [](const HostObject& s, Args&) {
                Chain& c = as<Chain>(s);
                while (c.first) unlink(c, static_cast<Node&>(*c.first));
                return HostObject();
            });
            const NativeType& typed = lib.types().instantiate(*chainEnumerator, {&item});
            method(t, "GetEnumerator", {}, &typed, [&typed](const HostObject& s, Args&) {
                return enumeratorOver(s, typed, as<Chain>(s).values(), as<Chain>(s));
            });
        });

    // Comparer<T>.Default and EqualityComparer<T>.Default: the default order and equality.
    for (bool ordering : {true, false})
        defineGeneric(
            Kind::Class, "System.Collections.Generic",
            ordering ? "Comparer`1" : "EqualityComparer`1", &objectType, 1,
            [lib, ordering](const NativeType& t) {
                const NativeType& item = *t.genericArguments()[0];
                // Made once for each constructed type and held by the lambda, so get_Default
                // returns the same object on every call. It needs no state because its members
                // work on their arguments alone.
                HostObject shared = make<LibraryObject>(t);
                staticMethod(t, "get_Default", {}, &t,
                             [shared](const HostObject&, Args&) { return shared; });
                if (ordering) {
                    method(t, "Compare", {&item, &item}, &lib.int32(),
                           [](const HostObject&, Args& a) {
                               return HostObject(static_cast<int32_t>(compare(a[0], a[1])));
                           });
                    // Ends the setup of the ordering type here, so Equals and GetHashCode are
                    // attached only to the equality comparer.
                    return;
                }
                method(t, "Equals", {&item, &item}, &lib.boolean(),
                       [](const HostObject&, Args& a) { return HostObject(equal(a[0], a[1])); });
                method(t, "GetHashCode", {&item}, &lib.int32(),
                       [](const HostObject&, Args& a) { return HostObject(hashOf(a[0])); });
            });
}

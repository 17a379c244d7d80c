/*
 * Implements the collection interfaces, List`1 and Dictionary`2 for interpreted code on top of
 * HostList and HostDictionary. addInterfaces declares interface members that pass a call on to the
 * receiver's own class, and addCollections defines the classes, their enumerators and the key and
 * value collections. Members of a generic type are built by a callback per instance, which
 * captures the type arguments so that incoming values can be coerced to them. List edits go
 * through changing, which marks the list so that an enumerator's version check can notice; reads
 * go through items. Predicates, comparers and foreign sequences are reached by calling their
 * members by name.
 */
#include <algorithm>

#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/Sequences.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

// Equality as the dictionary's comparer sees it: the comparer of this key is asked, and that of
// the other key is not consulted. An object of another class gives a null cast and so counts as
// different.
bool ComparedKey::equals(const LibraryObject& other) const {
    const auto* k = dynamic_cast<const ComparedKey*>(&other);
    return k && truth(callMember(comparer, "Equals", {value, k->value}));
}

std::size_t ComparedKey::hash() const {
    // A negative hash code becomes a large unsigned number, which is harmless since equal codes
    // still convert alike. The comparer must return equal codes for keys its Equals accepts, or
    // lookups miss them.
    return static_cast<std::size_t>(integer(callMember(comparer, "GetHashCode", {value})));
}

std::string KeyValue::toText() const {
    return "[" + textOf(key) + ", " + textOf(value) + "]";
}

// Both halves must match, compared with the library's default equality and not with a dictionary's
// comparer.
bool KeyValue::equals(const LibraryObject& other) const {
    const auto* kv = dynamic_cast<const KeyValue*>(&other);
    return kv && equal(key, kv->key) && equal(value, kv->value);
}

std::size_t KeyValue::hash() const {
    // The factor makes the order of the halves count: hashes 1 and 2 give 33, while 2 and 1 give
    // 63. The arithmetic is unsigned, so overflow wraps.
    return static_cast<std::size_t>(hashOf(key)) * 31 + static_cast<std::size_t>(hashOf(value));
}

namespace {

using Args = std::vector<HostObject>;
using Params = ClassLibrary::Params;

// Returns the live vector, not a copy, and leaves the version alone, so it suits reading members.
std::vector<HostObject>& items(const HostObject& self) {
    return held<HostList>(self).items();
}

// The items of a list about to change: enumerations under way see the change.
std::vector<HostObject>& changing(const HostObject& self) {
    HostList& list = held<HostList>(self);
    // The mark is set before the caller edits through the returned reference. A member that
    // changes a list's contents should fetch the vector here and not through items.
    list.changed();
    return list.items();
}

// Converts an index to a position below limit, which is itself excluded. For three items, get_Item
// passes 3 and accepts 0 to 2, while Insert passes 4 so that 3, the end, is allowed too.
std::size_t at(const HostObject& index, std::size_t limit, const char* param = "index") {
    int64_t i = integer(index);
    // The sign is tested first, because a negative number cast to unsigned would no longer look
    // negative.
    if (i < 0 || static_cast<uint64_t>(i) >= limit)
        fail(HostErrorKind::ArgumentOutOfRange,
             "Index was out of range. Must be non-negative and less than the size of the "
             "collection.",
             param);
    return static_cast<std::size_t>(i);
}

void checkRange(int64_t from, int64_t count, std::size_t size) {
    if (from < 0) outOfRange("index");
    if (count < 0) outOfRange("count");
    // Both numbers are known to be non-negative here, so the cast keeps their sum. A range may end
    // exactly at the size: with 5 items, from 3 and count 2 pass, while count 3 fails. An empty
    // range at the very end passes too.
    if (static_cast<std::size_t>(from + count) > size)
        fail(HostErrorKind::Argument,
             "Offset and length were out of bounds for the array or count is greater than the "
             "number of elements from index to the end of the source collection.");
}

// Passes the key through by reference after refusing null, so it can wrap an argument in place.
// The reference lives no longer than the argument.
const HostObject& key(const HostObject& k) {
    if (k.isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "key");
    return k;
}

// Sorting by a comparison delegate, a comparer object or the default order.
void sortItems(std::vector<HostObject>& v, std::size_t from, std::size_t count,
               const HostObject& comparer) {
    // Items that compare equal keep their order. The predicate has to be a strict "less than", so
    // a comparison result of 0 must give false. The range is not checked here; callers pass bounds
    // within v.
    std::stable_sort(
        v.begin() + from, v.begin() + from + count,
        [&](const HostObject& a, const HostObject& b) { return compareWith(comparer, a, b) < 0; });
}

HostObject invoke(const HostObject& function, std::vector<HostObject> args) {
    return invokeFunction(function, std::move(args), "match");
}

HostObject arrayWith(const NativeType& element, const std::vector<HostObject>& values) {
    // The array is created at its full length first, then filled from the values in order.
    auto array = std::make_shared<HostArray>(element, values.size());
    array->assign(values);
    return array;
}

}  // namespace

namespace classlib {

bool truth(const HostObject& v) {
    // Calls into interpreted or library code may hand back a Boolean in either form: a bool is
    // taken as it is, and otherwise a non-zero integer counts as true.
    if (const bool* b = v.get<bool>()) return *b;
    return integer(v) != 0;
}

HostObject invokeFunction(const HostObject& function, std::vector<HostObject> args,
                          const char* param) {
    // Null is refused before the call, so the error can name the parameter the interpreted caller
    // passed.
    if (function.isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", param);
    return callMember(function, "Invoke", std::move(args));
}

// Gives an enumerator type its members, all working on a SequenceEnumerator receiver. The element
// type affects just the declared result of get_Current; the values come from the enumerator as
// they are stored.
void addEnumeratorMembers(const NativeType& type, const NativeType& element) {
    const NativeTypes& types = type.types();
    ClassLibrary::method(type, "MoveNext", {}, types.number(NumberType::BOOL),
                         [](const HostObject& self, Args&) {
                             return HostObject(as<SequenceEnumerator>(self).moveNext());
                         });
    ClassLibrary::method(type, "get_Current", {}, &element, [](const HostObject& self, Args&) {
        return as<SequenceEnumerator>(self).current();
    });
    ClassLibrary::method(type, "Reset", {}, &types.voidType(), [](const HostObject& self, Args&) {
        as<SequenceEnumerator>(self).reset();
        return HostObject();
    });
    // There is nothing to release, but the member must exist so that code disposing of its
    // enumerator finds it. The empty HostObject stands for a void result.
    ClassLibrary::method(type, "Dispose", {}, &types.voidType(),
                         [](const HostObject&, Args&) { return HostObject(); });
}

int compareWith(const HostObject& comparer, const HostObject& a, const HostObject& b) {
    // A null comparer means the library's default order.
    if (comparer.isNull()) return compare(a, b);
    // Delegates and comparer objects share this path: a delegate is called through Invoke, an
    // object through Compare. The sign of the result gives the order, and 0 means equal.
    return static_cast<int>(
        integer(callMember(comparer, callableByInvoke(comparer) ? "Invoke" : "Compare", {a, b})));
}

// Returns a vector of its own, never a view of the source. Callers rely on this when source and
// target are the same list, since they may change the target while walking the result.
std::vector<HostObject> elementsOf(const HostObject& source) {
    // Host arrays and lists are copied directly, without a member call per element. The second
    // test skips a held pointer that is null.
    if (auto* a = source.get<std::shared_ptr<HostArray>>(); a && *a) return (*a)->values();
    if (auto* l = source.get<std::shared_ptr<HostList>>(); l && *l) return (*l)->items();
    if (source.isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "collection");
    std::vector<HostObject> out;
    // Any other source is enumerated through its own members, so this runs interpreted code and
    // ends when MoveNext returns false. An endless sequence would not return.
    HostObject enumerator = callMember(source, "GetEnumerator", {});
    while (truth(callMember(enumerator, "MoveNext", {})))
        out.push_back(callMember(enumerator, "get_Current", {}));
    return out;
}

}  // namespace classlib

namespace {

// An interface member that the receiver's own class answers (an interpreted object reaches its
// own method before this one).
void forward(const NativeType& on, const char* name, ClassLibrary::Params params,
             const NativeType& result) {
    // The call is looked up again by name on the actual receiver. The callback keeps the pointer
    // name itself, so callers must pass a string literal or other text that lives as long as the
    // method.
    ClassLibrary::method(
        on, name, std::move(params), &result,
        [name](const HostObject& self, Args& a) { return callMemberWith(self, name, a); });
}

}  // namespace

void ClassLibrary::addInterfaces() {
    // Callbacks stored below run after this function has returned, so they capture this copy
    // instead of the object behind this.
    ClassLibrary lib = *this;
    const NativeType& generic = core("System.Collections.Generic.IEnumerable`1");
    const NativeType* enumerable = &core("System.Collections.IEnumerable");
    const NativeType& objectType = object();
    const NativeType& int32 = this->int32();
    const NativeType& boolean = this->boolean();
    const NativeType& none = this->none();
    // Defined before IList and IDictionary, which both list it as the interface they extend.
    const NativeType& collection =
        define(Kind::Interface, "System.Collections", "ICollection", nullptr);
    setInterfaces(collection, {enumerable});
    forward(collection, "get_Count", {}, int32);
    const NativeType& list = define(Kind::Interface, "System.Collections", "IList", nullptr);
    setInterfaces(list, {&collection});
    forward(list, "get_Item", {&int32}, objectType);
    forward(list, "set_Item", {&int32, &objectType}, none);
    forward(list, "Contains", {&objectType}, boolean);
    const NativeType& dictionary =
        define(Kind::Interface, "System.Collections", "IDictionary", nullptr);
    setInterfaces(dictionary, {&collection});
    forward(dictionary, "get_Item", {&objectType}, objectType);
    forward(dictionary, "set_Item", {&objectType, &objectType}, none);
    forward(define(Kind::Interface, "System", "IComparable", nullptr), "CompareTo", {&objectType},
            int32);

    // In these callbacks t is one instance, so its type argument gives the signatures: for an
    // instance over Int32, Compare takes two Int32 values and returns Int32.
    defineGeneric(Kind::Interface, "System.Collections.Generic", "IComparer`1", nullptr, 1,
                  [lib](const NativeType& t) {
                      const NativeType* item = t.genericArguments()[0];
                      forward(t, "Compare", {item, item}, lib.int32());
                  });
    defineGeneric(Kind::Interface, "System.Collections.Generic", "IEqualityComparer`1", nullptr, 1,
                  [lib](const NativeType& t) {
                      const NativeType* item = t.genericArguments()[0];
                      forward(t, "Equals", {item, item}, lib.boolean());
                      forward(t, "GetHashCode", {item}, lib.int32());
                  });
    defineGeneric(Kind::Interface, "System", "IComparable`1", nullptr, 1,
                  [lib](const NativeType& t) {
                      forward(t, "CompareTo", {t.genericArguments()[0]}, lib.int32());
                  });
    defineGeneric(Kind::Interface, "System", "IEquatable`1", nullptr, 1,
                  [lib](const NativeType& t) {
                      forward(t, "Equals", {t.genericArguments()[0]}, lib.boolean());
                  });
    // The collection interfaces: what each adds to the one it extends.
    struct Shape {
        const char* name;
        const char* extends;
    };
    // The four shapes share one callback, which picks members by name. Its interfaces are looked
    // up on instantiation, so the order of the shapes in this list does not matter.
    for (Shape shape :
         {Shape{"IReadOnlyCollection`1", nullptr}, Shape{"ICollection`1", nullptr},
          Shape{"IReadOnlyList`1", "IReadOnlyCollection`1"}, Shape{"IList`1", "ICollection`1"}}) {
        std::string name = shape.name;
        const char* extends = shape.extends;
        // generic is already a reference, so capturing it by reference binds to the type and not
        // to a local that ends with this function. name and extends belong to the loop and are
        // copied.
        defineGeneric(Kind::Interface, "System.Collections.Generic", name, nullptr, 1,
                      [lib, &generic, name, extends](const NativeType& t) {
                          const NativeType* item = t.genericArguments()[0];
                          std::vector<const NativeType*> bases{
                              &lib.types().instantiate(generic, t.genericArguments())};
                          // IList`1 over Int32, for example, extends IEnumerable`1 over Int32 and
                          // then ICollection`1 over Int32; the two collection interfaces at the
                          // root have no second base.
                          if (extends)
                              bases.push_back(&lib.generic(
                                  std::string("System.Collections.Generic.") + extends, {item}));
                          setInterfaces(t, bases);
                          const NativeType& int32 = lib.int32();
                          // Declared at the roots alone; the list interfaces reach get_Count
                          // through the interface they extend.
                          if (name == "IReadOnlyCollection`1" || name == "ICollection`1")
                              forward(t, "get_Count", {}, int32);
                          if (name == "ICollection`1") {
                              forward(t, "Add", {item}, lib.none());
                              forward(t, "Clear", {}, lib.none());
                              forward(t, "Contains", {item}, lib.boolean());
                              forward(t, "Remove", {item}, lib.boolean());
                              forward(t, "CopyTo", {&lib.arrayOf(*item), &int32}, lib.none());
                          }
                          if (name == "IReadOnlyList`1" || name == "IList`1")
                              forward(t, "get_Item", {&int32}, *item);
                          // What follows needs positions as well as writing, which IList`1 alone
                          // among the four offers.
                          if (name != "IList`1") return;
                          forward(t, "set_Item", {&int32, item}, lib.none());
                          forward(t, "IndexOf", {item}, int32);
                          forward(t, "Insert", {&int32, item}, lib.none());
                          forward(t, "RemoveAt", {&int32}, lib.none());
                      });
    }
    // KeyValuePair`2 is defined by addCollections, which runs later. That works because the lookup
    // waits for an instance, so IDictionary`2 must not be instantiated before then.
    defineGeneric(Kind::Interface, "System.Collections.Generic", "IDictionary`2", nullptr, 2,
                  [lib](const NativeType& t) {
                      const NativeType* k = t.genericArguments()[0];
                      const NativeType* v = t.genericArguments()[1];
                      const NativeType& pair =
                          lib.generic("System.Collections.Generic.KeyValuePair`2", {k, v});
                      // A dictionary counts as a collection of its pairs, so get_Count, Clear and
                      // the like come from ICollection`1 over KeyValuePair`2.
                      setInterfaces(
                          t, {&lib.generic("System.Collections.Generic.ICollection`1", {&pair})});
                      forward(t, "get_Item", {k}, *v);
                      forward(t, "set_Item", {k, v}, lib.none());
                      forward(t, "ContainsKey", {k}, lib.boolean());
                      // The second parameter is by reference, which lets the receiver hand the
                      // value back through it.
                      forward(t, "TryGetValue", {k, &lib.byRefOf(*v)}, lib.boolean());
                      forward(t, "Add", {k, v}, lib.none());
                      forward(t, "Remove", {k}, lib.boolean());
                      forward(t, "get_Keys", {},
                              lib.generic("System.Collections.Generic.ICollection`1", {k}));
                      forward(t, "get_Values", {},
                              lib.generic("System.Collections.Generic.ICollection`1", {v}));
                  });
    // The interfaces of the core types defined before the interfaces themselves.
    const NativeType& comparable = core("System.IComparable");
    // Instantiates IComparable`1 and IEquatable`1, so it can be used only after both are defined
    // above. For Int32 it yields IComparable, IComparable`1 over Int32 and IEquatable`1 over
    // Int32. The explicit this is needed because a local named generic hides the method.
    auto valueInterfaces = [&](const NativeType& t) -> Params {
        return {&comparable, &this->generic("System.IComparable`1", {&t}),
                &this->generic("System.IEquatable`1", {&t})};
    };
    // Text is also a sequence of characters, so the plain and the typed enumerable are added. The
    // list is completed before setInterfaces, which replaces what was there.
    Params textInterfaces = valueInterfaces(text());
    textInterfaces.push_back(enumerable);
    textInterfaces.push_back(&types().instantiate(generic, {&number(NumberType::CHAR)}));
    setInterfaces(text(), textInterfaces);
    for (NumberType n :
         {NumberType::BOOL, NumberType::CHAR, NumberType::SBYTE, NumberType::BYTE,
          NumberType::INT16, NumberType::UINT16, NumberType::INT32, NumberType::UINT32,
          NumberType::INT64, NumberType::UINT64, NumberType::FLOAT, NumberType::DOUBLE})
        setInterfaces(number(n), valueInterfaces(number(n)));
    setInterfaces(core("System.Enum"), {&comparable});
    // The non-generic interfaces apply to arrays of whatever element type, so they sit on the
    // common base.
    setInterfaces(core("System.Array"), {enumerable, &collection, &list});
}

void ClassLibrary::addCollections() {
    ClassLibrary lib = *this;
    const NativeType& generic = core("System.Collections.Generic.IEnumerable`1");
    const NativeType* enumerable = &core("System.Collections.IEnumerable");
    const NativeType& enumerator = core("System.Collections.Generic.IEnumerator`1");
    const NativeType& valueType = core("System.ValueType");
    const NativeType& objectType = this->object();

    auto enumeratorMembers = [](const NativeType& type, const NativeType& element) {
        addEnumeratorMembers(type, element);
    };
    // Reflection names write a nested type after a plus sign. The nested type takes the type
    // argument of its owner, so one instance goes with one List`1 instance.
    const NativeType& listEnumerator =
        defineGeneric(Kind::ValueType, "System.Collections.Generic", "List`1+Enumerator",
                      &valueType, 1, [enumeratorMembers](const NativeType& t) {
                          enumeratorMembers(t, *t.genericArguments()[0]);
                      });
    const NativeType& keyValue = defineGeneric(
        Kind::ValueType, "System.Collections.Generic", "KeyValuePair`2", &valueType, 2,
        [lib](const NativeType& t) {
            // The constructor callback needs the instance type to label the pairs it makes. It
            // keeps a pointer because t is a parameter that ends with this callback, while the
            // type it refers to stays.
            const NativeType* self = &t;
            constructor(
                t, {t.genericArguments()[0], t.genericArguments()[1]},
                [self](const HostObject&, Args& a) { return make<KeyValue>(*self, a[0], a[1]); });
            method(t, "get_Key", {}, t.genericArguments()[0],
                   [](const HostObject& self, Args&) { return as<KeyValue>(self).key; });
            method(t, "get_Value", {}, t.genericArguments()[1],
                   [](const HostObject& self, Args&) { return as<KeyValue>(self).value; });
            method(t, "ToString", {}, &lib.text(),
                   [](const HostObject& self, Args&) { return HostObject::text(self.toText()); });
        });

    const NativeType* list = nullptr;
    // Runs once for a given instance and registers the members for that item type. References to
    // types are captured by reference, which binds to the types themselves; other locals must be
    // copied, since the member callbacks run long after this one.
    const NativeType& listDefinition = defineGeneric(
        Kind::Class, "System.Collections.Generic", "List`1", &objectType, 1,
        [lib, &listEnumerator, &generic, &enumerator](const NativeType& t) {
            const NativeType& item = *t.genericArguments()[0];
            const NativeType* self = &t;
            const NativeType& int32 = lib.int32();
            const NativeType& boolean = lib.boolean();
            const NativeType& none = lib.none();
            const NativeType& sequence = lib.types().instantiate(generic, {&item});
            // Looked up here and not when List`1 is defined, because addDelegates runs after
            // addCollections.
            const NativeType& predicate = lib.generic("System.Predicate`1", {&item});
            const NativeType& itemArray = lib.arrayOf(item);
            setInterfaces(t, {&sequence, &lib.core("System.Collections.IEnumerable"),
                              &lib.generic("System.Collections.Generic.IList`1", {&item}),
                              &lib.generic("System.Collections.Generic.IReadOnlyList`1", {&item}),
                              &lib.core("System.Collections.IList"),
                              &lib.core("System.Collections.ICollection")});
            constructor(t, {}, [self](const HostObject&, Args&) {
                return HostObject(std::make_shared<HostList>(*self));
            });
            constructor(t, {&int32}, [self](const HostObject&, Args& a) {
                // Checked before the cast, which would turn a negative capacity into an enormous
                // one. The capacity just reserves room; the new list is still empty.
                if (integer(a[0]) < 0) outOfRange("capacity");
                auto l = std::make_shared<HostList>(*self);
                l->items().reserve(static_cast<std::size_t>(integer(a[0])));
                return HostObject(l);
            });
            constructor(t, {&sequence}, [self, &item](const HostObject&, Args& a) {
                auto l = std::make_shared<HostList>(*self);
                // Values are coerced on the way in, so the stored items have the form the item
                // type expects and reading members can return them unchanged.
                for (const HostObject& v : elementsOf(a[0])) l->items().push_back(item.coerce(v));
                return HostObject(l);
            });
            method(t, "Add", {&item}, &none, [&item](const HostObject& self, Args& a) {
                changing(self).push_back(item.coerce(a[0]));
                return HostObject();
            });
            method(t, "AddRange", {&sequence}, &none, [&item](const HostObject& self, Args& a) {
                // elementsOf returns a separate vector, so adding a list to itself works: items 1,
                // 2 become 1, 2, 1, 2. Items go in one by one, so a failing coercion leaves the
                // earlier ones in place.
                for (const HostObject& v : elementsOf(a[0]))
                    changing(self).push_back(item.coerce(v));
                return HostObject();
            });
            method(t, "Insert", {&int32, &item}, &none, [&item](const HostObject& self, Args& a) {
                auto& v = changing(self);
                // The limit is one past the size so that inserting at the end is allowed, which
                // also makes index 0 valid for an empty list.
                v.insert(v.begin() + at(a[0], v.size() + 1), item.coerce(a[1]));
                return HostObject();
            });
            method(t, "InsertRange", {&int32, &sequence}, &none,
                   [&item](const HostObject& self, Args& a) {
                       auto& v = changing(self);
                       std::size_t where = at(a[0], v.size() + 1);
                       // The new items are gathered aside first. If one cannot be coerced, nothing
                       // has been inserted, and vector::insert never gets a range that points into
                       // the vector itself, which it does not allow.
                       std::vector<HostObject> added;
                       for (const HostObject& e : elementsOf(a[1])) added.push_back(item.coerce(e));
                       v.insert(v.begin() + where, added.begin(), added.end());
                       return HostObject();
                   });
            method(t, "get_Count", {}, &int32, [](const HostObject& self, Args&) {
                return HostObject(static_cast<int32_t>(items(self).size()));
            });
            method(t, "get_Capacity", {}, &int32, [](const HostObject& self, Args&) {
                // This is the vector's own capacity, so its growth follows the C++ library in use.
                return HostObject(static_cast<int32_t>(items(self).capacity()));
            });
            method(t, "set_Capacity", {&int32}, &none, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                // A capacity below the item count is refused, which also catches negative values
                // before the cast. reserve never shrinks the storage, and the items stay as they
                // are, so the list is not marked as changed.
                if (integer(a[0]) < static_cast<int64_t>(v.size())) outOfRange("value");
                v.reserve(static_cast<std::size_t>(integer(a[0])));
                return HostObject();
            });
            method(t, "get_Item", {&int32}, &item, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                return v[at(a[0], v.size())];
            });
            method(t, "set_Item", {&int32, &item}, &none, [&item](const HostObject& self, Args& a) {
                auto& v = changing(self);
                v[at(a[0], v.size())] = item.coerce(a[1]);
                return HostObject();
            });
            method(t, "RemoveAt", {&int32}, &none, [](const HostObject& self, Args& a) {
                auto& v = changing(self);
                v.erase(v.begin() + at(a[0], v.size()));
                return HostObject();
            });
            method(t, "RemoveRange", {&int32, &int32}, &none, [](const HostObject& self, Args& a) {
                auto& v = changing(self);
                // Must come before the iterator arithmetic, which is undefined outside the vector.
                // Removing 2 items from index 1 of a, b, c, d leaves a, d.
                checkRange(integer(a[0]), integer(a[1]), v.size());
                v.erase(v.begin() + integer(a[0]), v.begin() + integer(a[0]) + integer(a[1]));
                return HostObject();
            });
            method(t, "Remove", {&item}, &boolean, [](const HostObject& self, Args& a) {
                auto& v = changing(self);
                // Takes out the first equal item alone; later duplicates stay.
                auto it = std::find_if(v.begin(), v.end(),
                                       [&](const HostObject& e) { return equal(e, a[0]); });
                if (it == v.end()) return HostObject(false);
                v.erase(it);
                return HostObject(true);
            });
            method(t, "RemoveAll", {&predicate}, &int32, [](const HostObject& self, Args& a) {
                auto& v = changing(self);
                // The size is kept from before the removal because the result is the number
                // removed: 5 items of which 2 match leave 3, and 5 - 3 = 2 is returned.
                std::size_t before = v.size();
                std::erase_if(v, [&](const HostObject& e) { return truth(invoke(a[0], {e})); });
                return HostObject(static_cast<int32_t>(before - v.size()));
            });
            method(t, "Clear", {}, &none, [](const HostObject& self, Args&) {
                changing(self).clear();
                return HostObject();
            });
            method(t, "Contains", {&item}, &boolean, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                return HostObject(std::any_of(v.begin(), v.end(),
                                              [&](const HostObject& e) { return equal(e, a[0]); }));
            });
            method(t, "IndexOf", {&item}, &int32, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                auto it = std::find_if(v.begin(), v.end(),
                                       [&](const HostObject& e) { return equal(e, a[0]); });
                // The distance from the start is the index, and -1 means no equal item, as it does
                // for an empty list.
                return HostObject(it == v.end() ? -1 : static_cast<int32_t>(it - v.begin()));
            });
            method(t, "LastIndexOf", {&item}, &int32, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                // The test comes before the decrement, so with 3 items i runs through 2, 1, 0. An
                // empty list skips the body, and the unsigned counter is never used after
                // wrapping.
                for (std::size_t i = v.size(); i-- > 0;)
                    if (equal(v[i], a[0])) return HostObject(static_cast<int32_t>(i));
                return HostObject(-1);
            });
            method(t, "Find", {&predicate}, &item, [&item](const HostObject& self, Args& a) {
                for (const HostObject& e : items(self))
                    if (truth(invoke(a[0], {e}))) return e;
                // No match gives the item type's default, which a caller cannot tell apart from a
                // found item of that same value.
                return item.defaultValue();
            });
            method(t, "FindLast", {&predicate}, &item, [&item](const HostObject& self, Args& a) {
                auto& v = items(self);
                for (std::size_t i = v.size(); i-- > 0;)
                    if (truth(invoke(a[0], {v[i]}))) return v[i];
                return item.defaultValue();
            });
            method(t, "FindIndex", {&predicate}, &int32, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                // The size is read again in each round, so the index stays within the list even
                // when the predicate changes its length.
                for (std::size_t i = 0; i < v.size(); ++i)
                    if (truth(invoke(a[0], {v[i]}))) return HostObject(static_cast<int32_t>(i));
                return HostObject(-1);
            });
            method(t, "FindAll", {&predicate}, self, [self](const HostObject& me, Args& a) {
                // The result has the receiver's own instance type, so its items need no further
                // coercion. Here self is that type, while me is the list the member was called on.
                auto found = std::make_shared<HostList>(*self);
                for (const HostObject& e : items(me))
                    if (truth(invoke(a[0], {e}))) found->items().push_back(e);
                return HostObject(found);
            });
            method(t, "Exists", {&predicate}, &boolean, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                // Stops at the first match, so the predicate may not see the later items. An empty
                // list gives false.
                return HostObject(std::any_of(v.begin(), v.end(), [&](const HostObject& e) {
                    return truth(invoke(a[0], {e}));
                }));
            });
            method(t, "TrueForAll", {&predicate}, &boolean, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                // Stops at the first item that fails the predicate. An empty list gives true.
                return HostObject(std::all_of(v.begin(), v.end(), [&](const HostObject& e) {
                    return truth(invoke(a[0], {e}));
                }));
            });
            method(t, "ForEach", {&lib.generic("System.Action`1", {&item})}, &none,
                   [](const HostObject& self, Args& a) {
                       // The action runs over a copy, so it may add or remove items without
                       // invalidating the loop; it still sees the items as they were at the start.
                       std::vector<HostObject> snapshot = items(self);
                       for (const HostObject& e : snapshot) invoke(a[0], {e});
                       return HostObject();
                   });
            method(t, "Sort", {}, &none, [](const HostObject& self, Args&) {
                auto& v = changing(self);
                // The empty HostObject is a null comparer, which selects the default order.
                sortItems(v, 0, v.size(), HostObject());
                return HostObject();
            });
            // This overload and the next differ in their declared parameter alone. compareWith
            // finds out at run time whether it was given a delegate or a comparer object.
            method(t, "Sort", {&lib.generic("System.Comparison`1", {&item})}, &none,
                   [](const HostObject& self, Args& a) {
                       auto& v = changing(self);
                       sortItems(v, 0, v.size(), a[0]);
                       return HostObject();
                   });
            method(t, "Sort", {&lib.generic("System.Collections.Generic.IComparer`1", {&item})},
                   &none, [](const HostObject& self, Args& a) {
                       auto& v = changing(self);
                       sortItems(v, 0, v.size(), a[0]);
                       return HostObject();
                   });
            // The list must already be sorted in the default order, the one Sort without arguments
            // produces. Among several equal items, whichever the halving meets first is reported.
            method(t, "BinarySearch", {&item}, &int32, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                std::size_t lo = 0, hi = v.size();
                // The answer lies in the half-open range from lo to hi. Items before lo are
                // smaller than the value, and items from hi onward are greater.
                while (lo < hi) {
                    std::size_t mid = (lo + hi) / 2;
                    int c = compare(v[mid], a[0]);
                    if (c == 0) return HostObject(static_cast<int32_t>(mid));
                    if (c < 0)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                // A miss returns the complement of the insertion point, which is negative even for
                // 0. Looking for 25 in 10, 20, 30: mid 1 moves lo to 2, mid 2 moves hi to 2, and
                // ~2 gives -3. The caller complements it again to get 2.
                return HostObject(static_cast<int32_t>(~lo));
            });
            method(t, "Reverse", {}, &none, [](const HostObject& self, Args&) {
                auto& v = changing(self);
                std::reverse(v.begin(), v.end());
                return HostObject();
            });
            method(t, "GetRange", {&int32, &int32}, self, [self](const HostObject& me, Args& a) {
                auto& v = items(me);
                checkRange(integer(a[0]), integer(a[1]), v.size());
                auto range = std::make_shared<HostList>(*self);
                // The range is copied into a list of the same type, so later edits to either list
                // do not show in the other.
                range->items().assign(v.begin() + integer(a[0]),
                                      v.begin() + integer(a[0]) + integer(a[1]));
                return HostObject(range);
            });
            method(t, "CopyTo", {&itemArray, &int32}, &none, [](const HostObject& self, Args& a) {
                auto& v = items(self);
                if (a[0].isNull())
                    fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "array");
                HostArray& target = held<HostArray>(a[0]);
                int64_t at = integer(a[1]);
                // Tested before the first write, so a target that is too short is left untouched.
                // Three items fit an array of 5 from index 2, as 2 + 3 = 5, but not from index 3.
                // A negative index is caught before the cast.
                if (at < 0 || static_cast<std::size_t>(at) + v.size() > target.size())
                    fail(HostErrorKind::Argument, "Destination array was not long enough.");
                for (std::size_t i = 0; i < v.size(); ++i)
                    target.set(at + static_cast<int64_t>(i), v[i]);
                return HostObject();
            });
            method(t, "ToArray", {}, &itemArray,
                   [&item](const HostObject& self, Args&) { return arrayWith(item, items(self)); });
            // The result type depends on the method's own type argument, so the method is built
            // when that argument is known. Instantiating List`1 for it here, and not while the
            // members are registered, also keeps one list type from pulling in others.
            genericMethod(t, "ConvertAll", false, 1, 1,
                          [self, lib, &item](std::span<const NativeType* const> out) {
                              const NativeType& result =
                                  lib.types().instantiate(*self->genericDefinition(), {out[0]});
                              const NativeType& converter =
                                  lib.generic("System.Converter`2", {&item, out[0]});
                              // Copied out of the span, which is just a view and may not outlive
                              // this call, while the callback below does.
                              const NativeType* to = out[0];
                              return std::make_shared<const NativeMethod>(
                                  *self, "ConvertAll", false, Params{&converter}, &result,
                                  [&result, to](const HostObject& me, Args& a) {
                                      auto l = std::make_shared<HostList>(result);
                                      for (const HostObject& e : items(me))
                                          l->items().push_back(to->coerce(invoke(a[0], {e})));
                                      return HostObject(l);
                                  });
                          });
            const NativeType& typedEnumerator = lib.types().instantiate(listEnumerator, {&item});
            auto getEnumerator = [&typedEnumerator](const HostObject& self, Args&) {
                // The result is not used. The call comes before get is dereferenced on the next
                // line, which needs self to hold a list.
                held<HostList>(self);
                std::shared_ptr<HostList> list = *self.get<std::shared_ptr<HostList>>();
                // Taken at the start and kept by value. The check handed to the enumerator reports
                // true once the list's version differs from this one.
                uint64_t version = list->version();
                // The enumerator holds its list, as the core library's does, so MoveNext reads
                // the version without taking the list from a weak reference each time.
                return make<SequenceEnumerator>(typedEnumerator, list->items(), [list, version] {
                    return list->version() != version;
                });
            };
            method(t, "GetEnumerator", {}, &typedEnumerator, getEnumerator);
        });
    // The enumerator takes the dictionary's two type arguments, but its element is the single
    // KeyValuePair`2 built from them.
    const NativeType& pairEnumerator = defineGeneric(
        Kind::ValueType, "System.Collections.Generic", "Dictionary`2+Enumerator", &valueType, 2,
        [enumeratorMembers, &keyValue, lib](const NativeType& t) {
            enumeratorMembers(t, lib.types().instantiate(keyValue, t.genericArguments()));
        });
    // Keys and Values: a snapshot of one side, enumerated like a list.
    for (const char* owner : {"Dictionary`2", "SortedDictionary`2"})
        for (bool keys : {true, false}) {
            std::string name = std::string(owner) + (keys ? "+KeyCollection" : "+ValueCollection");
            const NativeType& sideEnumerator =
                defineGeneric(Kind::ValueType, "System.Collections.Generic", name + "+Enumerator",
                              &valueType, 2, [enumeratorMembers, keys](const NativeType& t) {
                                  enumeratorMembers(t, *t.genericArguments()[keys ? 0 : 1]);
                              });
            defineGeneric(
                Kind::Class, "System.Collections.Generic", name, &objectType, 2,
                [lib, &sideEnumerator, &generic, keys](const NativeType& t) {
                    // The collection has both type arguments of its owner, though it holds just
                    // one side: the first argument for keys, the second for values.
                    const NativeType& element = *t.genericArguments()[keys ? 0 : 1];
                    setInterfaces(t, {&lib.types().instantiate(generic, {&element})});
                    const NativeType& typed =
                        lib.types().instantiate(sideEnumerator, t.genericArguments());
                    // The collection object is itself a SequenceEnumerator, used as a holder of
                    // the snapshot. Its size is the count at the moment the snapshot was made.
                    method(t, "get_Count", {}, &lib.int32(), [](const HostObject& self, Args&) {
                        return HostObject(
                            static_cast<int32_t>(as<SequenceEnumerator>(self).size()));
                    });
                    method(t, "GetEnumerator", {}, &typed, [&typed](const HostObject& self, Args&) {
                        // A fresh enumerator is made for each call, so several loops over one
                        // collection do not disturb one another. The null stands where the change
                        // check would go: a snapshot has no list or dictionary to watch.
                        return make<SequenceEnumerator>(typed, as<SequenceEnumerator>(self).items(),
                                                        nullptr);
                    });
                });
        }
    defineGeneric(
        Kind::Class, "System.Collections.Generic", "Dictionary`2", &objectType, 2,
        [lib, &pairEnumerator, &keyValue, &generic](const NativeType& t) {
            const NativeType& k = *t.genericArguments()[0];
            const NativeType& v = *t.genericArguments()[1];
            const NativeType* self = &t;
            const NativeType& int32 = lib.int32();
            const NativeType& boolean = lib.boolean();
            const NativeType& none = lib.none();
            const NativeType& pair = lib.types().instantiate(keyValue, {&k, &v});
            setInterfaces(t, {&lib.types().instantiate(generic, {&pair}),
                              &lib.core("System.Collections.IEnumerable")});
            auto map = [](const HostObject& self) -> HostDictionary& {
                return held<HostDictionary>(self);
            };
            // A dictionary made with an equality comparer keeps its keys under it.
            auto keyOf = [self](const HostObject& dictionary, const HostObject& k) {
                const HostObject& comparer = held<HostDictionary>(dictionary).comparer;
                return comparer.isNull() ? key(k) : make<ComparedKey>(*self, key(k), comparer);
            };
            // The reverse of keyOf: interpreted code must receive the key it stored, not the
            // wrapper.
            auto plainKey = [](const HostObject& k) {
                auto* compared = objectOrNull<ComparedKey>(k);
                return compared ? compared->value : k;
            };
            constructor(t, {}, [self](const HostObject&, Args&) {
                return HostObject(std::make_shared<HostDictionary>(*self));
            });
            constructor(t, {&int32}, [self](const HostObject&, Args& a) {
                if (integer(a[0]) < 0) outOfRange("capacity");
                auto d = std::make_shared<HostDictionary>(*self);
                d->reserve(static_cast<std::size_t>(integer(a[0])));
                return HostObject(d);
            });
            const NativeType& comparer =
                lib.generic("System.Collections.Generic.IEqualityComparer`1", {&k});
            constructor(t, {&comparer}, [self](const HostObject&, Args& a) {
                auto d = std::make_shared<HostDictionary>(*self);
                // Set while the dictionary is still empty. Changing it later would strand keys
                // already stored in the other form. Null is accepted and means plain keys.
                d->comparer = a[0];
                return HostObject(d);
            });
            constructor(t, {&int32, &comparer}, [self](const HostObject&, Args& a) {
                if (integer(a[0]) < 0) outOfRange("capacity");
                auto d = std::make_shared<HostDictionary>(*self);
                d->reserve(static_cast<std::size_t>(integer(a[0])));
                d->comparer = a[1];
                return HostObject(d);
            });
            // k and v are named in the capture list because the default copy would copy the types
            // they refer to; the small helpers are copied. The same holds for the other callbacks
            // that coerce.
            method(t, "Add", {&k, &v}, &none, [=, &k, &v](const HostObject& self, Args& a) {
                // Null is refused before the key is coerced. The last argument false makes put
                // keep an existing entry and return false, which becomes the error.
                if (!map(self).put(keyOf(self, k.coerce(key(a[0]))), v.coerce(a[1]), false))
                    fail(HostErrorKind::Argument,
                         "An item with the same key has already been added.");
                return HostObject();
            });
            method(t, "get_Count", {}, &int32, [=](const HostObject& self, Args&) {
                return HostObject(static_cast<int32_t>(map(self).size()));
            });
            method(t, "get_Item", {&k}, &v, [=](const HostObject& self, Args& a) {
                // find gives a pointer into the dictionary, or null when the key is absent. The
                // value is copied out on return.
                HostObject* found = map(self).find(keyOf(self, a[0]));
                if (!found)
                    fail(HostErrorKind::KeyNotFound,
                         "The given key was not present in the dictionary.");
                return *found;
            });
            method(t, "set_Item", {&k, &v}, &none, [=, &k, &v](const HostObject& self, Args& a) {
                // Passing true lets put overwrite the value of an existing key, which is the
                // difference from Add.
                map(self).put(keyOf(self, k.coerce(key(a[0]))), v.coerce(a[1]), true);
                return HostObject();
            });
            method(t, "ContainsKey", {&k}, &boolean, [=](const HostObject& self, Args& a) {
                return HostObject(map(self).find(keyOf(self, a[0])) != nullptr);
            });
            method(t, "ContainsValue", {&v}, &boolean, [=](const HostObject& self, Args& a) {
                // Values are not indexed, so this walks the slots and its cost grows with the
                // dictionary. Slots not in use must be skipped, as their contents are not entries.
                for (const auto& e : map(self).slots())
                    if (e.used && equal(e.value, a[0])) return HostObject(true);
                return HostObject(false);
            });
            method(t, "Remove", {&k}, &boolean, [=](const HostObject& self, Args& a) {
                return HostObject(map(self).erase(keyOf(self, a[0])));
            });
            method(t, "TryGetValue", {&k, &lib.byRefOf(v)}, &boolean,
                   [=, &v](const HostObject& self, Args& a) {
                       HostObject* found = map(self).find(keyOf(self, a[0]));
                       // The by-reference argument is answered by writing into the argument list.
                       // It is written on a miss too, with the value type's default, so the
                       // caller's variable is set either way.
                       a[1] = found ? *found : v.defaultValue();
                       return HostObject(found != nullptr);
                   });
            method(t, "Clear", {}, &none, [=](const HostObject& self, Args&) {
                map(self).clear();
                return HostObject();
            });
            // Copies one view of the entries: side 0 gives the keys, 1 the values and 2 the pairs.
            // Keys are unwrapped on the way out. pairType matters for side 2 alone, but the other
            // callers must still pass it.
            auto snapshot = [=](const HostObject& self, int side, const NativeType& pairType) {
                std::vector<HostObject> out;
                for (const auto& e : map(self).slots())
                    if (e.used)
                        out.push_back(side == 0 ? plainKey(e.key)
                                      : side == 1
                                          ? e.value
                                          : make<KeyValue>(pairType, plainKey(e.key), e.value));
                return out;
            };
            const NativeType& typed = lib.types().instantiate(pairEnumerator, {&k, &v});
            method(t, "GetEnumerator", {}, &typed,
                   [=, &typed, &pair](const HostObject& self, Args&) {
                       // Shared ownership keeps the dictionary alive for as long as the enumerator
                       // may ask for its version.
                       std::shared_ptr<HostDictionary> watched =
                           *self.get<std::shared_ptr<HostDictionary>>();
                       uint64_t version = watched->version();
                       return make<SequenceEnumerator>(
                           typed, snapshot(self, 2, pair),
                           [watched, version] { return watched->version() != version; });
                   });
            // The collection types are found by name, which works because they were defined above
            // before a dictionary could be instantiated. Each get_Keys or get_Values call copies
            // that side again, so a collection obtained earlier does not show later additions.
            for (bool keys : {true, false}) {
                const NativeType& side = lib.types().instantiate(
                    lib.core(keys ? "System.Collections.Generic.Dictionary`2+KeyCollection"
                                  : "System.Collections.Generic.Dictionary`2+ValueCollection"),
                    {&k, &v});
                method(t, keys ? "get_Keys" : "get_Values", {}, &side,
                       [=, &side, &pair](const HostObject& self, Args&) {
                           return make<SequenceEnumerator>(side, snapshot(self, keys ? 0 : 1, pair),
                                                           nullptr);
                       });
            }
        });
    (void)list;
    (void)listDefinition;
    (void)enumerable;
    (void)enumerator;
}

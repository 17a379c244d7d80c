/*
 * Registers the members of System.Array, plain and generic, and the constructor and cell access of
 * multi-dimensional array types. A multi-dimensional array is a Grid: a list of lengths over one
 * flat HostArray. Member bodies receive self and the arguments as HostObjects, have the array
 * unwrapped to a HostArray whichever kind it is, and hand it to shared routines for range checks,
 * copying, sorting and searching. Bad arguments end in host exceptions through fail and
 * outOfRange. Generic members are built from a list of type arguments, by functions that derive
 * their parameter and result types.
 */
#include <algorithm>

#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/Sequences.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/RefObj.h"
#include "interp/runtime/StackFrame.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;
using Params = ClassLibrary::Params;
using Types = std::vector<const NativeType*>;

// A multi-dimensional array: its lengths and its cells row by row.
class Grid : public LibraryObject {
  public:
    // In the initializer cells is the parameter, a number of cells, and the member becomes an
    // array of that size. The number must be the product of the lengths, because index computes
    // its positions on that assumption.
    Grid(const NativeType& type, std::vector<int64_t> lengths, std::size_t cells)
        : LibraryObject(type),
          lengths(std::move(lengths)),
          cells(std::make_shared<HostArray>(*type.element(), cells)) {}

    // Reads only the first count values of a, since Set passes the new value behind its indexes.
    // In a 2 by 3 grid the indexes (1, 2) give 0 * 2 + 1 = 1, then 1 * 3 + 2 = 5, the last of six
    // cells. Each index is held against its own length: (0, 3) is refused although position 3
    // exists.
    int32_t index(const Args& a, std::size_t count) const {
        int64_t flat = 0;
        for (std::size_t d = 0; d < count; ++d) {
            int64_t i = integer(a[d]);
            if (i < 0 || i >= lengths[d])
                fail(HostErrorKind::IndexOutOfRange, "Index was outside the bounds of the array.");
            flat = flat * lengths[d] + i;
        }
        return static_cast<int32_t>(flat);
    }

    // The shape is fixed for the object's life, and cells is never pointed at another array; its
    // elements are changed in place.
    const std::vector<int64_t> lengths;
    const std::shared_ptr<HostArray> cells;
};

// A Grid is answered with its flat cells, so a 2 by 3 grid looks like six elements in row order.
// Null and a value that is no array fail differently. The result refers into what value holds, so
// value has to outlive its use.
HostArray& array(const HostObject& value, const char* param = "array") {
    const auto* a = value.get<std::shared_ptr<HostArray>>();
    if (a && *a) return **a;
    if (Grid* grid = objectOrNull<Grid>(value)) return *grid->cells;
    if (value.isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", param);
    fail(HostErrorKind::InvalidCast, "Specified cast is not valid.");
}

std::vector<int64_t> lengthsOf(const HostObject& value) {
    if (Grid* grid = objectOrNull<Grid>(value)) return grid->lengths;
    return {static_cast<int64_t>(array(value).size())};
}

int64_t dimension(const HostObject& self, const HostObject& d) {
    std::vector<int64_t> lengths = lengthsOf(self);
    int64_t i = integer(d);
    // Dimensions count from zero: a 2 by 3 grid answers 2 for 0 and 3 for 1, and fails for 2. A
    // one-dimensional array knows only dimension 0.
    if (i < 0 || i >= static_cast<int64_t>(lengths.size()))
        fail(HostErrorKind::IndexOutOfRange, "Index was outside the bounds of the array.");
    return lengths[i];
}

void checkRange(const HostArray& a, int64_t from, int64_t count) {
    if (from < 0) outOfRange("index");
    if (count < 0) outOfRange("length");
    // An empty range at the end passes: with size 4, from 4 and count 0 is accepted, while from 3
    // and count 2 reaches 5 and fails. The cast relies on the two sign checks above.
    if (static_cast<uint64_t>(from + count) > a.size())
        fail(HostErrorKind::Argument,
             "Offset and length were out of bounds for the array or count is greater than the "
             "number of elements from "
             "index to the end of the source collection.");
}

HostObject call(const HostObject& function, std::vector<HostObject> args, const char* param) {
    return invokeFunction(function, std::move(args), param);
}

// Sorts positions instead of elements, so that one order serves both arrays. Keys 3, 1, 2 give the
// order 1, 2, 0; items c, a, b then become a, b, c. Equal keys keep their order. Only keys is
// range-checked, so the caller must make sure that items covers the same range.
void sortRange(HostArray& keys, HostArray* items, int64_t from, int64_t count,
               const HostObject& comparer) {
    checkRange(keys, from, count);
    std::vector<std::size_t> order(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = from + i;
    // The comparer can run interpreted code that changes the array, so it is asked about this
    // copy. The sorted values are written only after the sort has ended; a comparer that fails
    // prevents that.
    const std::vector<HostObject> k = keys.values();
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return compareWith(comparer, k[x], k[y]) < 0;
    });
    // Items are gathered first and written afterwards, since writing in place would overwrite some
    // that are still to be read.
    std::vector<HostObject> sortedItems;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (items) sortedItems.push_back(items->item(order[i]));
        keys.put(from + i, k[order[i]]);
    }
    for (std::size_t i = 0; i < sortedItems.size(); ++i) items->put(from + i, sortedItems[i]);
}

// A negative count stands for the rest of the array: size 5 and from 2 search 3 elements. from may
// equal the size, which finds nothing and gives -1. The result counts from the start of the array.
int32_t indexOf(const HostArray& a, const HostObject& value, int64_t from, int64_t count) {
    if (from < 0 || from > static_cast<int64_t>(a.size())) outOfRange("startIndex");
    if (count < 0) count = static_cast<int64_t>(a.size()) - from;
    if (from + count > static_cast<int64_t>(a.size())) outOfRange("count");
    for (int64_t i = from; i < from + count; ++i)
        if (equal(a.item(i), value)) return static_cast<int32_t>(i);
    return -1;
}

// The array must already be sorted in the comparer's order. A miss returns the complement of the
// insertion position: looking for 25 in 10, 20, 30 ends with lo at 2 and returns ~2 = -3, and an
// empty array gives ~0 = -1, so a miss is negative even at position 0. Among equal elements the
// one that halving meets first is returned, which need not be the lowest.
int32_t binarySearch(const HostArray& a, const HostObject& value, const HostObject& comparer) {
    int64_t lo = 0, hi = static_cast<int64_t>(a.size()) - 1;
    while (lo <= hi) {
        int64_t mid = lo + (hi - lo) / 2;
        int c = compareWith(comparer, a.item(mid), value);
        if (c == 0) return static_cast<int32_t>(mid);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return static_cast<int32_t>(~lo);
}

void copy(const HostObject& source, int64_t from, const HostObject& target, int64_t to,
          int64_t count) {
    HostArray& s = array(source, "sourceArray");
    HostArray& t = array(target, "destinationArray");
    // One argument is reported when several are negative: the length first, then the source index,
    // then the target's.
    if (from < 0 || to < 0 || count < 0)
        outOfRange(count < 0 ? "length" : from < 0 ? "srcIndex" : "dstIndex");
    if (static_cast<uint64_t>(from + count) > s.size() ||
        static_cast<uint64_t>(to + count) > t.size())
        fail(HostErrorKind::Argument,
             "Destination array was not long enough. Check destIndex and length, and the array's "
             "lower bounds.");
    // Reading everything before the first write makes overlapping copies work: 3 elements of 1, 2,
    // 3, 4 copied from index 0 to index 1 give 1, 1, 2, 3 instead of 1, 1, 1, 1.
    std::vector<HostObject> moved;
    // Structures are values: the target's elements are copies.
    for (int64_t i = from; i < from + count; ++i) moved.push_back(StackFrame::valueCopy(s.item(i)));
    for (std::size_t i = 0; i < moved.size(); ++i) t.set(to + static_cast<int64_t>(i), moved[i]);
}

// The index of the first element whose match is wanted, each read as the calls before left the
// array (with the element in found); size() where there is none.
std::size_t firstWhere(const HostArray& a, const HostObject& match, bool wanted,
                       HostObject* found = nullptr) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Held apart from the array, so that found receives what match was asked about even if
        // match has replaced the element.
        HostObject v = a.item(i);
        if (truth(call(match, {v}, "match")) != wanted) continue;
        if (found) *found = std::move(v);
        return i;
    }
    return a.size();
}

}  // namespace

namespace classlib {

// objectOrNull is tested first, so a value that is no library object answers false without
// reaching as.
bool callableByInvoke(const HostObject& value) {
    return objectOrNull<LibraryObject>(value) &&
           as<LibraryObject>(value).type().kind() == NativeType::Kind::Delegate;
}

}  // namespace classlib

// Unlike array, this gives null instead of failing for a value that is neither kind of array. The
// caller shares the cells themselves, not a copy.
std::shared_ptr<HostArray> ClassLibrary::cellsOf(const HostObject& value) {
    if (const auto* a = value.get<std::shared_ptr<HostArray>>()) return *a;
    Grid* grid = objectOrNull<Grid>(value);
    return grid ? grid->cells : nullptr;
}

// Works on one grid type and its rank. For rank 2 the constructor, Get and Address take two INT32
// values, and Set takes two and the element. The constructor's lambda refers to grid itself, so
// the type must outlive it.
void ClassLibrary::addGridMembers(const NativeType& grid, int rank) {
    const NativeTypes& types = grid.types();
    const NativeType& int32 = *types.number(NumberType::INT32);
    const NativeType& element = *grid.element();
    Params indexes(static_cast<std::size_t>(rank), &int32);
    constructor(grid, indexes, [&grid, rank](const HostObject&, Args& a) {
        std::vector<int64_t> lengths;
        // Starts at 1 as the neutral value of the product: lengths 2, 3, 4 give 24 cells, and a
        // length of 0 gives a grid without cells.
        std::size_t cells = 1;
        for (int d = 0; d < rank; ++d) {
            int64_t n = integer(a[d]);
            if (n < 0)
                fail(HostErrorKind::Overflow, "Arithmetic operation resulted in an overflow.");
            lengths.push_back(n);
            cells *= static_cast<std::size_t>(n);
        }
        return make<Grid>(grid, std::move(lengths), cells);
    });
    method(grid, "Get", indexes, &element, [rank](const HostObject& self, Args& a) {
        Grid& g = as<Grid>(self);
        return g.cells->get(g.index(a, rank));
    });
    Params set = indexes;
    set.push_back(&element);
    method(grid, "Set", set, &types.voidType(), [rank](const HostObject& self, Args& a) {
        Grid& g = as<Grid>(self);
        // The value follows the indexes, so for rank 2 it is a[2].
        g.cells->set(g.index(a, rank), a[rank]);
        return HostObject();
    });
    method(grid, "Address", indexes, &types.byRefOf(element),
           [rank](const HostObject& self, Args& a) {
               Grid& g = as<Grid>(self);
               // The reference is made from the shared cells and the flat position, not from a
               // copy of the element.
               return HostObject(std::make_shared<RefObj>(g.cells, g.index(a, rank)));
           });
}

void ClassLibrary::addArrays() {
    // The lambdas below are stored and can run after this call has returned, so they capture this
    // copy instead of the this pointer.
    ClassLibrary lib = *this;
    const NativeType& arrayType = core("System.Array");
    const NativeType* arrays = &arrayType;
    const NativeType& int32 = this->int32();
    const NativeType* i32 = &int32;
    const NativeType& boolean = this->boolean();
    const NativeType* obj = &object();
    // Interpreted calls fill the array themselves; the member only has to resolve.
    staticMethod(core("System.Runtime.CompilerServices.RuntimeHelpers"), "InitializeArray",
                 {arrays, &core("System.RuntimeFieldHandle")}, &none(),
                 [](const HostObject&, Args&) { return HostObject(); });

    // What foreach over a multi-dimensional array and any array seen as a sequence call.
    const NativeType& enumerator = define(Kind::Class, "System", "Array+Enumerator", &object());
    setInterfaces(enumerator,
                  {&core("System.Collections.IEnumerator"), &core("System.IDisposable")});
    addEnumeratorMembers(enumerator, object());
    method(arrayType, "GetEnumerator", {}, &core("System.Collections.IEnumerator"),
           [&enumerator](const HostObject& self, Args&) {
               return make<SequenceEnumerator>(enumerator, array(self).values(), nullptr);
           });
    // Counts all cells of a grid: 6 for 2 by 3, where GetLength gives 2 and 3.
    method(arrayType, "get_Length", {}, i32, [](const HostObject& self, Args&) {
        return HostObject(static_cast<int32_t>(array(self).size()));
    });
    method(arrayType, "get_LongLength", {}, &number(NumberType::INT64),
           [](const HostObject& self, Args&) {
               return HostObject(static_cast<int64_t>(array(self).size()));
           });
    method(arrayType, "get_Rank", {}, i32, [](const HostObject& self, Args&) {
        return HostObject(static_cast<int32_t>(lengthsOf(self).size()));
    });
    method(arrayType, "GetLength", {i32}, i32, [](const HostObject& self, Args& a) {
        return HostObject(static_cast<int32_t>(dimension(self, a[0])));
    });
    // A dimension of length 0 has the upper bound -1, so a loop running up to it does nothing.
    method(arrayType, "GetUpperBound", {i32}, i32, [](const HostObject& self, Args& a) {
        return HostObject(static_cast<int32_t>(dimension(self, a[0]) - 1));
    });
    method(arrayType, "GetLowerBound", {i32}, i32, [](const HostObject& self, Args& a) {
        // Called only for its range check; the lower bound of a valid dimension is 0.
        dimension(self, a[0]);
        return HostObject(0);
    });
    method(arrayType, "Clone", {}, obj, [](const HostObject& self, Args&) -> HostObject {
        if (Grid* g = objectOrNull<Grid>(self)) {
            HostObject copy = make<Grid>(g->type(), g->lengths, g->cells->size());
            *as<Grid>(copy).cells = *g->cells;
            return copy;
        }
        auto copy = std::make_shared<HostArray>(array(self));
        // object gives null where there is nothing to replace. Other elements go through
        // valueCopy, so that changing a structure in the copy leaves the source's alone.
        for (std::size_t i = 0; i < copy->size(); ++i)
            if (HostObject* element = copy->object(i)) *element = StackFrame::valueCopy(*element);
        return HostObject(std::move(copy));
    });
    method(arrayType, "CopyTo", {arrays, i32}, &none(), [](const HostObject& self, Args& a) {
        copy(self, 0, a[0], integer(a[1]), static_cast<int64_t>(array(self).size()));
        return HostObject();
    });
    staticMethod(arrayType, "Copy", {arrays, arrays, i32}, &none(), [](const HostObject&, Args& a) {
        copy(a[0], 0, a[1], 0, integer(a[2]));
        return HostObject();
    });
    staticMethod(arrayType, "Copy", {arrays, i32, arrays, i32, i32}, &none(),
                 [](const HostObject&, Args& a) {
                     copy(a[0], integer(a[1]), a[2], integer(a[3]), integer(a[4]));
                     return HostObject();
                 });
    staticMethod(arrayType, "Clear", {arrays, i32, i32}, &none(), [](const HostObject&, Args& a) {
        HostArray& target = array(a[0]);
        checkRange(target, integer(a[1]), integer(a[2]));
        target.clear(integer(a[1]), integer(a[2]));
        return HostObject();
    });
    // Shared by the plain and generic forms; the empty HostObject lets them pass the call on as
    // their void result. Reversing 2 elements from index 1 turns 1, 2, 3, 4 into 1, 3, 2, 4.
    auto reverse = [](HostArray& a, int64_t from, int64_t count) {
        checkRange(a, from, count);
        a.reverse(from, count);
        return HostObject();
    };
    staticMethod(arrayType, "Reverse", {arrays}, &none(), [reverse](const HostObject&, Args& a) {
        return reverse(array(a[0]), 0, static_cast<int64_t>(array(a[0]).size()));
    });
    staticMethod(arrayType, "Reverse", {arrays, i32, i32}, &none(),
                 [reverse](const HostObject&, Args& a) {
                     return reverse(array(a[0]), integer(a[1]), integer(a[2]));
                 });
    staticMethod(arrayType, "IndexOf", {arrays, obj}, i32, [](const HostObject&, Args& a) {
        return HostObject(indexOf(array(a[0]), a[1], 0, -1));
    });
    staticMethod(arrayType, "Sort", {arrays}, &none(), [](const HostObject&, Args& a) {
        HostArray& keys = array(a[0]);
        sortRange(keys, nullptr, 0, static_cast<int64_t>(keys.size()), HostObject());
        return HostObject();
    });

    // The generic forms the compiler picks; their parameters follow from the type arguments.
    using Shape = std::function<Params(const Types&)>;
    using Body = std::function<HostObject(const Types&, Args&)>;
    // arity is the number of type arguments, count that of the parameters. For Resize with INT32
    // as T, shape gives a reference to an INT32 array and an INT32, and result gives the void
    // type. result returns a list just to share the type Shape; its first entry is used, so the
    // list must not be empty.
    auto generic = [&arrayType](std::string name, int arity, int count, Shape shape, Shape result,
                                Body body) {
        genericMethod(
            arrayType, name, true, arity, count,
            [&arrayType, name, shape, result, body](std::span<const NativeType* const> t) {
                // The span is borrowed for this call, while the body needs the types on later
                // ones, so they are copied into a vector.
                Types types(t.begin(), t.end());
                return std::make_shared<const NativeMethod>(
                    arrayType, name, true, shape(types), result(types).front(),
                    [types, body](const HostObject&, Args& a) { return body(types, a); });
            });
    };
    auto of = [lib](const NativeType* t) { return &lib.arrayOf(*t); };
    Shape nothing = [lib](const Types&) { return Params{&lib.none()}; };
    Shape yields = [i32](const Types&) { return Params{i32}; };
    Shape flag = [&boolean](const Types&) { return Params{&boolean}; };
    Shape predicate = [lib, of](const Types& t) {
        return Params{of(t[0]), &lib.generic("System.Predicate`1", {t[0]})};
    };

    generic(
        "Empty", 1, 0, [](const Types&) { return Params{}; },
        [of](const Types& t) { return Params{of(t[0])}; },
        [](const Types& t, Args&) { return HostObject(std::make_shared<HostArray>(*t[0], 0)); });
    generic(
        "Reverse", 1, 1, [of](const Types& t) { return Params{of(t[0])}; }, nothing,
        [reverse](const Types&, Args& a) {
            return reverse(array(a[0]), 0, static_cast<int64_t>(array(a[0]).size()));
        });
    generic(
        "Reverse", 1, 3,
        [of, i32](const Types& t) {
            return Params{of(t[0]), i32, i32};
        },
        nothing,
        [reverse](const Types&, Args& a) {
            return reverse(array(a[0]), integer(a[1]), integer(a[2]));
        });
    generic(
        "Resize", 1, 2,
        [lib, of, i32](const Types& t) {
            return Params{&lib.byRefOf(*of(t[0])), i32};
        },
        nothing,
        [](const Types& t, Args& a) {
            int64_t size = integer(a[1]);
            if (size < 0) outOfRange("newSize");
            auto resized = std::make_shared<HostArray>(*t[0], static_cast<std::size_t>(size));
            // A null argument counts as an empty array. Going from 3 to 5 elements copies 3 and
            // leaves the other two as the new array made them; going to 2 copies 2.
            if (!a[0].isNull()) {
                HostArray& old = array(a[0]);
                for (std::size_t i = 0; i < std::min(old.size(), resized->size()); ++i)
                    resized->put(i, old.item(i));
            }
            // The argument now refers to the new array; whoever else holds the old one still sees
            // its old length.
            a[0] = HostObject(resized);
            return HostObject();
        });
    generic(
        "IndexOf", 1, 2,
        [of](const Types& t) {
            return Params{of(t[0]), t[0]};
        },
        yields,
        [](const Types&, Args& a) { return HostObject(indexOf(array(a[0]), a[1], 0, -1)); });
    generic(
        "IndexOf", 1, 3,
        [of, i32](const Types& t) {
            return Params{of(t[0]), t[0], i32};
        },
        yields,
        [](const Types&, Args& a) {
            return HostObject(indexOf(array(a[0]), a[1], integer(a[2]), -1));
        });
    generic(
        "LastIndexOf", 1, 2,
        [of](const Types& t) {
            return Params{of(t[0]), t[0]};
        },
        yields,
        [](const Types&, Args& a) {
            HostArray& arr = array(a[0]);
            // i is unsigned, so it is compared with 0 before it is lowered: the body sees size - 1
            // down to 0, and an empty array ends at once.
            for (std::size_t i = arr.size(); i-- > 0;)
                if (equal(arr.item(i), a[1])) return HostObject(static_cast<int32_t>(i));
            return HostObject(-1);
        });
    generic(
        "Sort", 1, 1, [of](const Types& t) { return Params{of(t[0])}; }, nothing,
        [](const Types&, Args& a) {
            HostArray& keys = array(a[0]);
            sortRange(keys, nullptr, 0, static_cast<int64_t>(keys.size()), HostObject());
            return HostObject();
        });
    // Sort<T>(T[], IComparer<T>) and Sort<T>(T[], Comparison<T>) share a shape: the argument tells.
    generic(
        "Sort", 1, 2,
        [of, obj](const Types& t) {
            return Params{of(t[0]), obj};
        },
        nothing,
        [](const Types&, Args& a) {
            HostArray& keys = array(a[0]);
            sortRange(keys, nullptr, 0, static_cast<int64_t>(keys.size()), a[1]);
            return HostObject();
        });
    generic(
        "Sort", 1, 3,
        [of, i32](const Types& t) {
            return Params{of(t[0]), i32, i32};
        },
        nothing,
        [](const Types&, Args& a) {
            // Elements outside the range keep their places: 4, 3, 2, 1 with index 1 and length 2
            // becomes 4, 2, 3, 1.
            sortRange(array(a[0]), nullptr, integer(a[1]), integer(a[2]), HostObject());
            return HostObject();
        });
    generic(
        "Sort", 1, 4,
        [of, i32, obj](const Types& t) {
            return Params{of(t[0]), i32, i32, obj};
        },
        nothing,
        [](const Types&, Args& a) {
            sortRange(array(a[0]), nullptr, integer(a[1]), integer(a[2]), a[3]);
            return HostObject();
        });
    generic(
        "Sort", 2, 2,
        [of](const Types& t) {
            return Params{of(t[0]), of(t[1])};
        },
        nothing,
        [](const Types&, Args& a) {
            HostArray& keys = array(a[0], "keys");
            HostArray* items = a[1].isNull() ? nullptr : &array(a[1], "items");
            // With 3 keys and 5 items the first 3 items move and the last 2 stay. Fewer items than
            // keys are refused, since sortRange would read past their end. Null items sort the
            // keys alone.
            if (items && items->size() < keys.size())
                fail(HostErrorKind::Argument, "Array lengths differ.");
            sortRange(keys, items, 0, static_cast<int64_t>(keys.size()), HostObject());
            return HostObject();
        });
    generic(
        "BinarySearch", 1, 2,
        [of](const Types& t) {
            return Params{of(t[0]), t[0]};
        },
        yields,
        [](const Types&, Args& a) {
            // No comparer is given, so the array must be in the order that Sort without a comparer
            // leaves.
            return HostObject(binarySearch(array(a[0]), a[1], HostObject()));
        });
    generic(
        "BinarySearch", 1, 3,
        [of, obj](const Types& t) {
            return Params{of(t[0]), t[0], obj};
        },
        yields,
        [](const Types&, Args& a) { return HostObject(binarySearch(array(a[0]), a[1], a[2])); });
    generic("Exists", 1, 2, predicate, flag, [](const Types&, Args& a) {
        HostArray& arr = array(a[0]);
        return HostObject(firstWhere(arr, a[1], true) < arr.size());
    });
    generic("TrueForAll", 1, 2, predicate, flag, [](const Types&, Args& a) {
        HostArray& arr = array(a[0]);
        // Looks for the first element that does not match. Finding none gives size() and so true,
        // which is also the answer for an empty array.
        return HostObject(firstWhere(arr, a[1], false) == arr.size());
    });
    generic(
        "Find", 1, 2, predicate, [](const Types& t) { return Params{t[0]}; },
        [](const Types& t, Args& a) {
            HostArray& arr = array(a[0]);
            HostObject found;
            // Without a match the result is the default of T, so for INT32 a found 0 and no match
            // look the same.
            return firstWhere(arr, a[1], true, &found) < arr.size() ? found : t[0]->defaultValue();
        });
    generic("FindIndex", 1, 2, predicate, yields, [](const Types&, Args& a) {
        HostArray& arr = array(a[0]);
        const std::size_t i = firstWhere(arr, a[1], true);
        return HostObject(i < arr.size() ? static_cast<int32_t>(i) : -1);
    });
    generic("FindLastIndex", 1, 2, predicate, yields, [](const Types&, Args& a) {
        HostArray& arr = array(a[0]);
        // Walks backwards, so match is asked about the last element first and about nothing before
        // the hit.
        for (std::size_t i = arr.size(); i-- > 0;)
            if (truth(call(a[1], {arr.item(i)}, "match")))
                return HostObject(static_cast<int32_t>(i));
        return HostObject(-1);
    });
    generic(
        "FindAll", 1, 2, predicate, [of](const Types& t) { return Params{of(t[0])}; },
        [](const Types& t, Args& a) {
            HostArray& arr = array(a[0]);
            std::vector<HostObject> found;
            for (std::size_t i = 0; i < arr.size(); ++i)
                if (HostObject v = arr.item(i); truth(call(a[1], {v}, "match"))) found.push_back(v);
            // The number of matches is known only now, so the array starts empty and takes over
            // the gathered elements in source order.
            auto out = std::make_shared<HostArray>(*t[0], 0);
            out->assign(found);
            return HostObject(out);
        });
    generic(
        "ConvertAll", 2, 2,
        [lib, of](const Types& t) {
            return Params{of(t[0]), &lib.generic("System.Converter`2", {t[0], t[1]})};
        },
        [of](const Types& t) { return Params{of(t[1])}; },
        [](const Types& t, Args& a) {
            HostArray& source = array(a[0]);
            // The element type is the second type argument and the length is the source's. An
            // empty source gives an empty array without a call to the converter.
            auto out = std::make_shared<HostArray>(*t[1], source.size());
            for (std::size_t i = 0; i < source.size(); ++i)
                out->set(static_cast<int64_t>(i), call(a[1], {source.item(i)}, "converter"));
            return HostObject(out);
        });
}

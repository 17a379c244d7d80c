/*
 * Keeps a delegate as a list of method and target pairs, and registers the System delegate types
 * whose calls run such lists. Combine and Remove build new delegates from the lists of old ones,
 * with null standing for a delegate that has nothing left to call. A call to Invoke on one of
 * these types reaches HostDelegate::invoke, which runs the entries in list order and returns the
 * last result. The types defined here get their constructor and Invoke from one shared helper, and
 * a new HostDelegate looks up that Invoke to learn its result type.
 */
#include <algorithm>

#include "interp/host/Delegate_Binder.h"
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/HostDelegate.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

using namespace classlib;

// The result type comes from the Invoke registered on the type, so the type must already have its
// members when a delegate of it is made.
HostDelegate::HostDelegate(const NativeType& type, std::vector<Entry> entries)
    : LibraryObject(type), Collectable(Kind::Delegate), entries_(std::move(entries)) {
    for (const auto& m : type.methods())
        if (m->name() == "Invoke") result_ = m->returnType();
}

HostObject HostDelegate::invoke(std::span<const HostObject> args) const {
    HostObject last;
    for (const Entry& e : entries_) {
        HostObject result = e.method->Invoke(ThreadContext::activeContext(), e.target, args);
        // Each turn overwrites last, so the results of earlier entries are dropped. When result_
        // is null the raw result passes through unconverted. An exception from one entry leaves
        // the loop, and the entries after it do not run.
        last = result_ ? Delegate_Binder::ResultAs(*result_, result) : result;
        // The plain value is taken out of the box before UnUseResult gives up the raw result,
        // since the box may depend on it. Keep this order.
        if (VBox* box = last.box()) last = box->BoxDefine();
        ValueOnStack::UnUseResult(result);
    }
    return last;
}

// Order counts: [A, B] is not equal to [B, A]. The sizes are compared first because the loop uses
// one index for both lists.
bool HostDelegate::equals(const LibraryObject& other) const {
    const auto* d = dynamic_cast<const HostDelegate*>(&other);
    if (!d || d->entries_.size() != entries_.size()) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].method != d->entries_[i].method ||
            !entries_[i].target.sameAs(d->entries_[i].target))
            return false;
    return true;
}

// Equal delegates share their first method, so hashing that alone agrees with equals. Delegates
// that differ only in target or in later entries collide, and equals tells them apart.
std::size_t HostDelegate::hash() const {
    return entries_.empty() ? 0 : std::hash<const void*>()(entries_.front().method.get());
}

// A null side yields the other side itself, not a copy. Otherwise [A] and [B, C] give a new [A, B,
// C], and both sources stay as they were.
HostObject HostDelegate::combine(const HostObject& a, const HostObject& b) {
    if (a.isNull()) return b;
    if (b.isNull()) return a;
    const HostDelegate& left = as<HostDelegate>(a);
    const HostDelegate& right = as<HostDelegate>(b);
    // Types are compared by address, which relies on one NativeType object standing for one type.
    if (&left.type() != &right.type())
        fail(HostErrorKind::Argument, "Delegates must be of the same type.");
    std::vector<Entry> all = left.entries_;
    all.insert(all.end(), right.entries_.begin(), right.entries_.end());
    return make<HostDelegate>(left.type(), std::move(all));
}

HostObject HostDelegate::remove(const HostObject& from, const HostObject& what) {
    if (from.isNull() || what.isNull()) return from;
    const HostDelegate& source = as<HostDelegate>(from);
    const auto& part = as<HostDelegate>(what).entries_;
    const auto& all = source.entries_;
    // The last occurrence of the whole invocation list goes.
    for (std::size_t i = all.size(); i-- > 0;) {
        // Skips starts where the part would run past the end, which keeps std::equal inside the
        // list. Removing [A, B] from [A, B, A, B] skips i = 3, matches at i = 2 and leaves the
        // first [A, B].
        if (i + part.size() > all.size()) continue;
        bool match = std::equal(part.begin(), part.end(), all.begin() + i,
                                [](const Entry& x, const Entry& y) {
                                    return x.method == y.method && x.target.sameAs(y.target);
                                });
        if (!match) continue;
        std::vector<Entry> rest(all.begin(), all.begin() + i);
        rest.insert(rest.end(), all.begin() + i + part.size(), all.end());
        // Removing the last entry gives null, the same value combine accepts as an empty side.
        if (rest.empty()) return HostObject();
        return make<HostDelegate>(source.type(), std::move(rest));
    }
    return from;
}

namespace {

using Args = std::vector<HostObject>;

}  // namespace

void ClassLibrary::addDelegates() {
    // The lambdas below capture this copy by value, so the type builders do not depend on the
    // current object when they run.
    ClassLibrary lib = *this;
    const NativeType& multicast = core("System.MulticastDelegate");
    const NativeType& delegate = core("System.Delegate");
    // The constructor only has to resolve: the wrapper makes the delegate itself.
    auto members = [lib](const NativeType& t, Params in, const NativeType* result) {
        constructor(t, {&lib.object(), &lib.number(NumberType::INTPTR)},
                    [](const HostObject&, Args&) -> HostObject {
                        fail(HostErrorKind::NotImplemented, "delegates are made by the wrapper");
                    });
        method(t, "Invoke", std::move(in), result,
               [](const HostObject& self, Args& a) { return as<HostDelegate>(self).invoke(a); });
    };
    // The first n type arguments are the parameters; a result type argument comes last.
    auto shaped = [members, lib](std::size_t n, bool returns) {
        // For Func`3 with arguments A, B, R and n = 2, the parameters are A and B and the result
        // is R. For Action`2 both arguments are parameters and the result is none.
        return [members, lib, n, returns](const NativeType& t) {
            const auto& args = t.genericArguments();
            members(t, Params(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(n)),
                    returns ? args.back() : &lib.none());
        };
    };
    members(define(Kind::Delegate, "System", "Action", &multicast), {}, &none());
    for (int n = 1; n <= 4; ++n)
        defineGeneric(Kind::Delegate, "System", "Action`" + std::to_string(n), &multicast, n,
                      shaped(n, false));
    // The name counts the result as well, so n = 0 defines Func`1, which takes no parameters.
    for (int n = 0; n <= 4; ++n)
        defineGeneric(Kind::Delegate, "System", "Func`" + std::to_string(n + 1), &multicast, n + 1,
                      shaped(n, true));
    defineGeneric(Kind::Delegate, "System", "Predicate`1", &multicast, 1,
                  [members, lib](const NativeType& t) {
                      members(t, {t.genericArguments()[0]}, &lib.boolean());
                  });
    defineGeneric(Kind::Delegate, "System", "Comparison`1", &multicast, 1,
                  [members, lib](const NativeType& t) {
                      members(t, {t.genericArguments()[0], t.genericArguments()[0]}, &lib.int32());
                  });
    defineGeneric(Kind::Delegate, "System", "Converter`2", &multicast, 2, shaped(1, true));
    staticMethod(delegate, "Combine", {&delegate, &delegate}, &delegate,
                 [](const HostObject&, Args& a) { return HostDelegate::combine(a[0], a[1]); });
    staticMethod(delegate, "Remove", {&delegate, &delegate}, &delegate,
                 [](const HostObject&, Args& a) { return HostDelegate::remove(a[0], a[1]); });
    for (bool same : {true, false})
        staticMethod(multicast, same ? "op_Equality" : "op_Inequality", {&multicast, &multicast},
                     &lib.boolean(), [same](const HostObject&, Args& a) {
                         // Nulls are settled before equal is asked: two nulls match, one does not.
                         // Comparing eq with same then turns the answer round for op_Inequality.
                         bool eq = a[0].isNull() || a[1].isNull() ? a[0].isNull() && a[1].isNull()
                                                                  : equal(a[0], a[1]);
                         return HostObject(eq == same);
                     });
}

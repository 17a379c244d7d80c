/*
 * Looks up the members of a registered type and runs them. Lookups start at the type itself and
 * follow its base links depth first through the registry, so derived members come before inherited
 * ones and an unregistered base contributes none. Calls and constructions score each candidate
 * against the arguments and run the best; fields are found by name alone. A ReflectionError thrown
 * while a member runs is rethrown with the type and member name in front. Links are resolved at
 * each lookup, not stored.
 */
#include "engine/reflect/TypeInfo.h"

#include <algorithm>
#include <set>

#include "engine/reflect/ReflectionError.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueTraits.h"

namespace engine {
namespace {

// 3 for an exact fit, less for a conversion, -1 when the value cannot be passed.
int argumentScore(const ParamType& param, const Value& arg) {
    // Also true for an Object value whose target is destroyed, so such an argument is scored as
    // null.
    bool null = arg.isNull();
    switch (param.kind) {
        case ParamKind::Any:
            // Scores low so that a typed parameter wins: an Int argument gives 3 for Int, 2 for
            // Float and 1 for Any.
            return 1;
        case ParamKind::Bool:
            return arg.kind() == ValueKind::Bool ? 3 : -1;
        case ParamKind::Int:
            if (arg.kind() == ValueKind::Int) return 3;
            if (arg.kind() == ValueKind::Float) {
                double d = arg.asFloat();
                // Accepts a float that survives the round trip through an integer: 3.0 scores 1,
                // while 3.5 becomes 3 and is refused.
                return d == static_cast<double>(static_cast<std::int64_t>(d)) ? 1 : -1;
            }
            return -1;
        case ParamKind::Float:
            if (arg.kind() == ValueKind::Float) return 3;
            return arg.kind() == ValueKind::Int ? 2 : -1;
        case ParamKind::Text:
            if (arg.kind() == ValueKind::Text) return 3;
            // Null is accepted here but ranks last, so an overload with a nullable object or
            // function, which scores 1, is preferred.
            return null ? 0 : -1;
        case ParamKind::Array:
            if (arg.kind() == ValueKind::Array) return 3;
            return null ? 0 : -1;
        case ParamKind::Function:
            if (arg.kind() == ValueKind::Function) return 3;
            return null && param.nullable ? 1 : -1;
        case ParamKind::Object: {
            // Null is settled before the type is read, since a null argument has no live object to
            // compare.
            if (null) return param.nullable ? 1 : -1;
            if (arg.kind() != ValueKind::Object) return -1;
            const TypeInfo* type = arg.asObject().type();
            // A cppType of void stands for an object of any type and counts as an exact fit.
            if (param.cppType == typeid(void) || type->cppType() == param.cppType) return 3;
            // The distance to the base makes no difference: parent and grandparent both score 2,
            // and the tie is settled by candidate order.
            return type->isA(param.cppType) ? 2 : -1;
        }
        case ParamKind::Void:
            return -1;
    }
    return -1;
}

std::string describeArgument(const Value& arg) {
    // Names the registered type instead of just the kind, so a message shows which class failed to
    // match.
    if (arg.kind() == ValueKind::Object)
        return arg.isNull() ? "destroyed object" : arg.asObject().type()->qualifiedName();
    return valueKindName(arg.kind());
}

std::string describeList(std::span<const ParamType> params, const TypeRegistry& registry) {
    std::string out = "(";
    for (std::size_t i = 0; i < params.size(); ++i)
        out += (i ? ", " : "") + params[i].describe(registry);
    return out + ")";
}

}  // namespace

std::string ParamType::describe(const TypeRegistry& registry) const {
    switch (kind) {
        case ParamKind::Any:
            return "any";
        case ParamKind::Bool:
            return "bool";
        case ParamKind::Int:
            // An Int parameter can carry a C++ type of its own, which is then named in place of
            // "int".
            return cppType == typeid(void) ? "int" : reflect::typeName(registry, cppType);
        case ParamKind::Float:
            return "float";
        case ParamKind::Text:
            return "text";
        case ParamKind::Array:
            return "array";
        case ParamKind::Function:
            return "function";
        case ParamKind::Void:
            return "void";
        case ParamKind::Object:
            return cppType == typeid(void) ? "object" : reflect::typeName(registry, cppType);
    }
    return "?";
}

// Adds up the scores of the arguments, and one that does not fit rejects the whole list. For
// parameters (Float, Any) and arguments (Int, Text) the total is 2 + 1 = 3. An empty list matched
// by no arguments scores 0, which is still a fit; only -1 means refusal.
int overloadScore(std::span<const ParamType> params, std::span<const Value> args) {
    // Counts must be equal; there are no default or optional parameters.
    if (params.size() != args.size()) return -1;
    int total = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        int score = argumentScore(params[i], args[i]);
        if (score < 0) return -1;
        total += score;
    }
    return total;
}

TypeInfo::TypeInfo(const TypeRegistry& registry, TypeKind kind, std::string name, std::string ns,
                   std::type_index cppType)
    : registry_(&registry),
      kind_(kind),
      name_(std::move(name)),
      ns_(std::move(ns)),
      qualifiedName_(ns_.empty() ? name_ : ns_ + "." + name_),
      cppType_(cppType) {}

// Null both when the class has no base and when its base is not registered.
const TypeInfo* TypeInfo::base() const {
    return hasBase_ ? registry_->find(bases_.front().type) : nullptr;
}

std::vector<const TypeInfo*> TypeInfo::interfaces() const {
    std::vector<const TypeInfo*> out;
    // The first link is the base class when there is one, so interfaces start behind it.
    for (std::size_t i = hasBase_ ? 1 : 0; i < bases_.size(); ++i)
        if (const TypeInfo* info = registry_->find(bases_[i].type)) out.push_back(info);
    return out;
}

bool TypeInfo::isA(std::type_index type) const {
    if (cppType_ == type) return true;
    for (const BaseLink& link : bases_) {
        // Compared before the registry is asked, so a directly linked base counts even when it is
        // not registered itself.
        if (link.type == type) return true;
        const TypeInfo* base = registry_->find(link.type);
        if (base && base->isA(type)) return true;
    }
    return false;
}

void* TypeInfo::upcastToBase(void* object, std::type_index target) const {
    for (const BaseLink& link : bases_) {
        // Each link expects the address of its own type, so the search must go on with the
        // adjusted pointer. With offsets of 8 and then 16 bytes, the target is found at object +
        // 24.
        void* adjusted = link.upcast(object);
        if (link.type == target) return adjusted;
        const TypeInfo* base = registry_->find(link.type);
        if (void* found = base ? base->upcast(adjusted, target) : nullptr) return found;
    }
    return nullptr;
}

void TypeInfo::collectMethods(std::string_view name, std::vector<const MethodInfo*>& out) const {
    // Remembers how much was collected before this type. Only those entries can hide a method
    // here, so overloads of the same type never hide each other. It is an index because push_back
    // may invalidate iterators.
    std::size_t inherited = out.size();
    for (const MethodInfo& m : methods_) {
        if (m.name != name) continue;
        // The same name with equal parameters counts as an override: with f(int) in the derived
        // class and f(int), f(text) in the base, the base adds just f(text). This also drops a
        // method reached a second time through a shared base.
        bool hidden = std::any_of(out.begin(), out.begin() + inherited,
                                  [&](const MethodInfo* o) { return o->params == m.params; });
        if (!hidden) out.push_back(&m);
    }
    for (const BaseLink& link : bases_)
        if (const TypeInfo* base = registry_->find(link.type)) base->collectMethods(name, out);
}

std::vector<const MethodInfo*> TypeInfo::findMethods(std::string_view name) const {
    std::vector<const MethodInfo*> out;
    collectMethods(name, out);
    return out;
}

std::map<std::string, std::vector<const MethodInfo*>, std::less<>> TypeInfo::allMethods() const {
    // Names are gathered first and each is then resolved by findMethods(), so hiding works exactly
    // as in a call. The set absorbs names from types visited twice.
    std::set<std::string, std::less<>> names;
    std::vector<const TypeInfo*> pending{this};
    while (!pending.empty()) {
        const TypeInfo* type = pending.back();
        pending.pop_back();
        for (const MethodInfo& m : type->methods_) names.insert(m.name);
        for (const BaseLink& link : type->bases_)
            if (const TypeInfo* base = registry_->find(link.type)) pending.push_back(base);
    }
    std::map<std::string, std::vector<const MethodInfo*>, std::less<>> out;
    for (const std::string& name : names) out.emplace(name, findMethods(name));
    return out;
}

// The type's own fields come first, so a derived field hides an inherited one of the same name.
const FieldInfo* TypeInfo::findField(std::string_view name) const {
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    for (const BaseLink& link : bases_) {
        const TypeInfo* base = registry_->find(link.type);
        if (const FieldInfo* f = base ? base->findField(name) : nullptr) return f;
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::set<std::string, std::less<>> names;
    std::vector<const TypeInfo*> pending{this};
    while (!pending.empty()) {
        const TypeInfo* type = pending.front();
        pending.erase(pending.begin());
        for (const FieldInfo& f : type->fields_) names.insert(f.name);
        for (const BaseLink& link : type->bases_)
            if (const TypeInfo* base = registry_->find(link.type)) pending.push_back(base);
    }
    std::vector<const FieldInfo*> out;
    // The result is sorted by name, not by declaration. findField() cannot fail here, since each
    // name came from a type it also searches.
    for (const std::string& name : names) out.push_back(findField(name));
    return out;
}

const EnumValue* TypeInfo::findEnumValue(std::string_view name) const {
    for (const EnumValue& v : enumValues_)
        if (v.name == name) return &v;
    return nullptr;
}

// Returns null when no candidate accepts the arguments.
const MethodInfo* TypeInfo::pickOverload(std::span<const MethodInfo* const> overloads,
                                         std::span<const Value> args) {
    const MethodInfo* best = nullptr;
    int bestScore = -1;
    for (const MethodInfo* m : overloads) {
        int score = overloadScore(m->params, args);
        // Strictly greater, so the earlier candidate wins a tie. findMethods() lists derived types
        // first, which makes the derived method win over an equally good inherited one.
        if (score > bestScore) {
            best = m;
            bestScore = score;
        }
    }
    return best;
}

std::string TypeInfo::memberError(std::string_view member, std::string_view message) const {
    return qualifiedName_ + "." + std::string(member) + ": " + std::string(message);
}

// Lists the argument types and then each parameter list, ending for example in "candidates: (int)
// (float, text)".
std::string TypeInfo::noOverloadMessage(std::string_view member,
                                        std::span<const std::vector<ParamType>* const> candidates,
                                        std::span<const Value> args) const {
    std::string message = "no overload takes (";
    for (std::size_t i = 0; i < args.size(); ++i)
        message += (i ? ", " : "") + describeArgument(args[i]);
    message += "); candidates:";
    for (const auto* params : candidates) message += " " + describeList(*params, *registry_);
    return memberError(member, message);
}

Value TypeInfo::copyValue(const Value& object) const {
    if (!copy_) throw ReflectionError(memberError("copy", "not a value type"));
    return copy_(object);
}

// Scores this type's own constructors only; unlike methods, they are not looked up in bases.
Value TypeInfo::construct(std::span<const Value> args) const {
    const ConstructorInfo* best = nullptr;
    int bestScore = -1;
    for (const ConstructorInfo& c : constructors_) {
        int score = overloadScore(c.params, args);
        if (score > bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    if (!best) {
        std::vector<const std::vector<ParamType>*> candidates;
        for (const ConstructorInfo& c : constructors_) candidates.push_back(&c.params);
        // A type without constructors gets a message of its own, as there are no candidates to
        // list.
        if (candidates.empty()) throw ReflectionError(memberError("New", "no public constructor"));
        throw ReflectionError(noOverloadMessage("New", candidates, args));
    }
    try {
        return best->invoke(args);
    } catch (const ReflectionError& e) {
        // Prefixes add up when reflected calls are nested, giving a path such as "A.New: B.f:
        // object is destroyed". Exceptions of other types pass through unchanged.
        throw ReflectionError(memberError("New", e.what()));
    }
}

Value TypeInfo::invoke(std::string_view method, const Value& self,
                       std::span<const Value> args) const {
    std::vector<const MethodInfo*> overloads = findMethods(method);
    if (overloads.empty()) throw ReflectionError(memberError(method, "no such method"));
    // The choice depends on the arguments alone. self is checked later by the chosen invoker, so
    // unsuitable arguments are reported before a null or destroyed object.
    const MethodInfo* chosen = pickOverload(overloads, args);
    if (!chosen) {
        std::vector<const std::vector<ParamType>*> candidates;
        for (const MethodInfo* m : overloads) candidates.push_back(&m->params);
        throw ReflectionError(noOverloadMessage(method, candidates, args));
    }
    try {
        return chosen->invoke(self, args);
    } catch (const ReflectionError& e) {
        throw ReflectionError(memberError(method, e.what()));
    }
}

Value TypeInfo::get(std::string_view field, const Value& self) const {
    const FieldInfo* f = findField(field);
    if (!f) throw ReflectionError(memberError(field, "no such field or property"));
    try {
        return f->get(self);
    } catch (const ReflectionError& e) {
        throw ReflectionError(memberError(field, e.what()));
    }
}

void TypeInfo::set(std::string_view field, const Value& self, const Value& value) const {
    const FieldInfo* f = findField(field);
    if (!f) throw ReflectionError(memberError(field, "no such field or property"));
    // Must come before the call below: ClassBuilder assigns no setter for const members, constants
    // and properties with just a getter.
    if (f->readOnly()) throw ReflectionError(memberError(field, "is read-only"));
    try {
        f->set(self, value);
    } catch (const ReflectionError& e) {
        throw ReflectionError(memberError(field, e.what()));
    }
}

}  // namespace engine

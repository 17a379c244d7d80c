/*
 * Presents one interpreted type definition to the runtime and answers its questions about members,
 * bases, interfaces and static state. The constructor resolves the enumeration's carrier, the base
 * and the interfaces through the environment, and later lookups walk the definition's lists or
 * climb the interpreted bases. Exact lookups, virtual dispatch and object overrides share
 * findMethod, whose hits are wrapped as methods of the type they were found on. Static state is
 * made on first use, while the class constructor waits behind a flag until InvokeCCtor is called.
 */
#include "interp/runtime/Type_Common_Kestrum.h"

#include <algorithm>
#include <climits>
#include <set>

#include "interp/metadata/IlFieldDef.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlParameter.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/runtime/Field_Common_Kestrum.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType_System.h"
#include "interp/runtime/ICrossBind.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/Method_Common_Kestrum.h"
#include "interp/runtime/NativeTypes.h"

namespace {

// Both constants are masks tested against IlMethodDef::attributes(). This one decides whether a
// virtual member continues the base's slot or starts another, and kFinal marks a member that
// nothing below may override.
constexpr uint16_t kNewSlot = 0x100;
constexpr uint16_t kFinal = 0x20;

// Despite its name this rejects static methods, because a static member cannot fill an interface
// or virtual slot.
bool anyMethod(const IlMethodDef& m) {
    return !m.isStatic();
}

// A member marked new hides the base's member of that name instead of overriding it.
bool overridesBase(const IlMethodDef& m) {
    return !m.isStatic() && m.isVirtual() && !(m.attributes() & kNewSlot);
}

// Gives null for a null or native type, since dynamic_cast accepts a null pointer. Callers use
// that result as the test for an interpreted type.
const IlTypeDef* definitionOf(const ICLRType* type) {
    auto* sharp = dynamic_cast<const ICLRType_Sharp*>(type);
    return sharp ? &sharp->type_Kestrum() : nullptr;
}

// Wrappers of one definition may be made again (nested types), so the definition decides.
bool sameType(const ICLRType* a, const Type_Common_Kestrum& b) {
    // A null or native a yields false, because definitionOf then returns null, which never equals
    // the address of a definition.
    return a == &b || definitionOf(a) == &b.type_Kestrum();
}

// The definition is asked first because an interpreted interface reports the shared instance class
// as its TypeForSystem, which would not reveal that it is an interface.
bool isInterface(const ICLRType* type) {
    if (const IlTypeDef* def = definitionOf(type)) return def->isInterface();
    return type && type->TypeForSystem() && type->TypeForSystem()->isInterface();
}

void replaceAll(std::string& text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
}

bool hasClassConstructor(const IlTypeDef& type) {
    return std::any_of(type.methods().begin(), type.methods().end(),
                       [](const IlMethodDef* m) { return m->name() == ".cctor"; });
}

// Takes the logger method as a member pointer so that one null check serves every level. Without a
// logger the text is dropped.
void log(IKestrum_Environment& env, void (IKestrum_Logger::*line)(const std::string&),
         const std::string& text) {
    if (IKestrum_Logger* logger = env.logger()) (logger->*line)(text);
}

// The types whose wrappers are being made on this thread: an interface naming the type itself
// (IComparable<T> of T) must not make a second wrapper of it.
thread_local std::set<const IlTypeDef*> building;

// Keeps the definition in the set for the lifetime of a constructor call. The destructor also runs
// when that constructor throws, so a failed type does not stay blocked on this thread.
struct Building {
    explicit Building(const IlTypeDef& type) : type(&type) { building.insert(this->type); }
    ~Building() { building.erase(type); }
    const IlTypeDef* type;
};

}  // namespace

Type_Common_Kestrum::Type_Common_Kestrum(IKestrum_Environment& env, const IlTypeDef& type)
    : env_(&env), type_(&type), isEnum_(type.isEnum()), valueType_(type.isValueType()) {
    // Must precede the first GetType call, because resolving a base or interface can lead back to
    // this type, and GetNestType checks the set to avoid a second wrapper.
    Building guard(type);
    if (isEnum_) {
        // The named members of an enumeration are static fields, so the instance field is the one
        // that holds the value. For an enumeration over byte this makes the carrier System.Byte.
        for (const IlFieldDef* field : type.fields())
            if (!field->isStatic() && field->fieldType())
                enumCarrier_ = env.GetType(field->fieldType()->fullName());
        // Falls back to a 32-bit integer when no instance field gave a usable type. TypeForSystem
        // and FullNameWithAssembly dereference the carrier without a check.
        if (!enumCarrier_) enumCarrier_ = env.GetType(*env.nativeTypes().number(NumberType::INT32));
    }
    // A definition without a base type, such as an interface, skips both steps and keeps a null
    // base and an absent interface list.
    if (type.baseType()) {
        readBase();
        readInterfaces();
    }
    // Only records that a class constructor exists. It is not run here, while the type is still
    // being made.
    needCCtor_ = hasClassConstructor(type);
}

void Type_Common_Kestrum::readBase() {
    ICLRType* base = env_->GetType(type_->baseType()->fullName());
    // An unresolved base also takes this branch, since the cast of null is null, and it leaves
    // baseType_ null.
    if (!dynamic_cast<ICLRType_System*>(base)) {
        baseType_ = base;
        return;
    }
    const NativeTypes& types = env_->nativeTypes();
    const NativeType* carrier = base->TypeForSystem();
    // The three roots are recognised by descriptor address. Returning here leaves baseType_ null,
    // which is what ends each walk up the interpreted bases.
    if (carrier == &types.object() || carrier == types.find("System.ValueType") ||
        carrier == types.find("System.Enum"))
        return;
    log(*env_, &IKestrum_Logger::Log_Error,
        "ScriptType:" + Name() + " Based On a SystemType:" + base->Name());
    hasSysBase_ = true;
    // Thrown out of the constructor, so no wrapper of such a type comes into being. The log entry
    // above is written first and names both types.
    throw HostException(HostErrorKind::Exception,
                        "不得继承系统类型，脚本类型系统和脚本类型系统是隔离的");
}

void Type_Common_Kestrum::readInterfaces() {
    if (!type_->hasInterfaces()) return;
    // From here the list is present even if every interface below is skipped, so an empty list
    // differs from an absent one.
    interfaces_.emplace();
    bool warn = true;
    for (const IlTypeRef* reference : type_->interfaces()) {
        // An interface over the type itself cannot be made before the type is registered; it
        // is left out, as an interface the environment does not know is.
        ICLRType* it = nullptr;
        // Only HostException is treated as an interface to leave out. Another kind of exception
        // ends the construction.
        try {
            it = env_->GetType(reference->fullName());
        } catch (const HostException&) {
            continue;
        }
        if (!it) continue;
        if (dynamic_cast<ICLRType_System*>(it)) {
            const NativeType& t = *it->TypeForSystem();
            if (warn && !env_->GetCrossBind(t)) {
                if (t.isInterface())
                    for (const NativeType* inherited : t.interfaces())
                        if (env_->GetCrossBind(*inherited)) {
                            warn = false;
                            break;
                        }
                if (warn)
                    log(*env_, &IKestrum_Logger::Log_Warning,
                        "警告:没有CrossBind的情况下直接继承\nScriptType:" + Name() +
                            " Based On a SystemInterface:" + it->Name());
            }
            // Set for each native interface whether or not a CrossBind exists. A missing one leads
            // at most to a warning, and the interface is still listed.
            hasSysBase_ = true;
        }
        interfaces_->push_back(it);
    }
}

std::string Type_Common_Kestrum::Name() const {
    return type_->name();
}

std::string Type_Common_Kestrum::FullName() const {
    return type_->fullName();
}

std::string Type_Common_Kestrum::FullNameWithAssembly() const {
    // An enumeration is named as its carrier here, so one over byte gives the name of System.Byte,
    // while FullName still gives the enumeration's own name.
    return isEnum_ ? enumCarrier_->FullNameWithAssembly() : FullName();
}

const NativeType* Type_Common_Kestrum::TypeForSystem() const {
    // Every interpreted type that is not an enumeration returns this same descriptor, so it cannot
    // tell two such types apart.
    return isEnum_ ? enumCarrier_->TypeForSystem() : &env_->nativeTypes().kestrumInstance();
}

ICLRType* Type_Common_Kestrum::parameterType(const IlMethodDef& method, std::size_t i) const {
    // A failed lookup becomes null, which findMethod and GetMethodOverloaded both treat as a
    // mismatch. One unresolvable parameter thus rules out its own overload without ending the
    // search.
    try {
        return env_->GetType(method.parameters()[i].type()->fullName());
    } catch (const std::exception&) {
        return nullptr;
    }
}

const IlMethodDef* Type_Common_Kestrum::findMethod(const std::string& name,
                                                   const MethodParamList& types,
                                                   bool (*accept)(const IlMethodDef&)) const {
    // An exact match first, so that an overload on an enumeration is not taken for the one on
    // its underlying integer, nor the other way round; then an enumeration by its integer.
    for (bool lenient : {false, true}) {
        for (const IlMethodDef* method : type_->methods()) {
            if (method->name() != name || method->parameters().size() != types.Count()) continue;
            // The filter runs before the parameter types are resolved, so a rejected method costs
            // no GetType calls.
            if (accept && !accept(*method)) continue;
            bool match = true;
            for (std::size_t i = 0; i < types.Count() && match; ++i) {
                ICLRType* pt = parameterType(*method, i);
                ICLRType* arg = types[i];
                // Types are compared by wrapper address. An unresolved type on either side is a
                // mismatch, even when both are null.
                match = pt && arg &&
                        (pt == arg ||
                         (lenient && pt->IsEnum() && pt->TypeForSystem() == arg->TypeForSystem()));
            }
            if (match) return method;
        }
    }
    return nullptr;
}

std::shared_ptr<IMethod> Type_Common_Kestrum::wrap(const IlMethodDef* method) {
    // Passes null through, so the result of a finder can be handed over unchecked. Each call makes
    // a new wrapper, so two lookups of one method give different pointers.
    return method ? std::make_shared<Method_Common_Kestrum>(*this, method) : nullptr;
}

std::shared_ptr<IMethod> Type_Common_Kestrum::GetMethod(const std::string& funcname,
                                                        const MethodParamList& types) {
    // No filter is given, so static methods and constructors are found too. InvokeCCtor depends on
    // this to reach the static .cctor.
    return wrap(findMethod(funcname, types, nullptr));
}

std::vector<std::shared_ptr<IMethod>> Type_Common_Kestrum::GetMethods(const std::string& funcname) {
    std::vector<std::shared_ptr<IMethod>> out;
    for (const IlMethodDef* method : type_->methods())
        if (method->name() == funcname) out.push_back(wrap(method));
    return out;
}

std::vector<std::shared_ptr<IMethod>> Type_Common_Kestrum::GetAllMethods() {
    std::vector<std::shared_ptr<IMethod>> out;
    for (const IlMethodDef* method : type_->methods()) out.push_back(wrap(method));
    return out;
}

std::vector<std::string> Type_Common_Kestrum::GetMethodNames() {
    std::vector<std::string> out;
    for (const IlMethodDef* method : type_->methods()) out.push_back(method->name());
    return out;
}

// Candidates need the right name and parameter count, and each argument must be assignable to its
// parameter. Each survivor gets one distance per parameter, where 0 is an exact fit.
std::shared_ptr<IMethod> Type_Common_Kestrum::GetMethodOverloaded(const std::string& funcname,
                                                                  const MethodParamList& types) {
    const IlMethodDef* best = nullptr;
    std::vector<int32_t> bestDistances;
    for (const IlMethodDef* method : type_->methods()) {
        if (method->name() != funcname || method->parameters().size() != types.Count()) continue;
        std::vector<int32_t> distances;
        bool stays = true;
        for (std::size_t i = 0; i < types.Count() && stays; ++i) {
            ICLRType* pt = parameterType(*method, i);
            ICLRType* arg = types[i];
            stays = pt && arg;
            if (!stays) break;
            // Distances are taken between carriers. Two interpreted classes share one carrier and
            // are therefore at distance 0 from each other.
            const NativeType& want = *pt->TypeForSystem();
            const NativeType& have = *arg->TypeForSystem();
            if (pt->IsEnum()) {
                // The enumeration itself is closer than another of the same carrier.
                stays = &want == &have;
                distances.push_back(pt == arg ? 0 : 1);
                continue;
            }
            // For a Color argument carried as Int32, an int parameter gets 0 + 1 = 1 and a Color
            // parameter gets 0, so the enumeration's own overload is nearer. The test against
            // INT32_MAX below keeps the added step from overflowing.
            stays = want.isAssignableFrom(have);
            int32_t distance = GetInheritanceDistance(want, have);
            // An enumeration argument is one step further from its carrier than the carrier.
            distances.push_back(arg->IsEnum() && distance < INT32_MAX ? distance + 1 : distance);
        }
        if (!stays) continue;
        if (!best) {
            best = method;
            bestDistances = std::move(distances);
            continue;
        }
        for (std::size_t p = 0; p < distances.size() && p < bestDistances.size(); ++p)
            if (distances[p] < bestDistances[p]) {
                best = method;
                bestDistances = std::move(distances);
                break;
            }
    }
    return wrap(best);
}

int32_t Type_Common_Kestrum::GetInheritanceDistance(const NativeType& baseClass,
                                                    const NativeType& subClass) {
    if (&baseClass == &subClass) return 0;
    // INT32_MAX stands for unrelated types, so callers must test for it before adding to the
    // result.
    if (!baseClass.isAssignableFrom(subClass)) return INT32_MAX;
    // An interface is never met on the chain of bases: it counts as one step past the root.
    int32_t steps = 0;
    // For Derived, Base and Object the distances from Derived are 0, 1 and 2. An interface of
    // Derived runs off the end of the chain and gets 3, making it farther than Object.
    for (const NativeType* t = &subClass; t; t = t->base(), ++steps)
        if (t == &baseClass) return steps;
    return steps;
}

const IlMethodDef* Type_Common_Kestrum::findOverride(const IMethod& base) const {
    const ICLRType* declaring = base.DeclaringType();
    // For a class member only a virtual method that does not open a new slot counts. For an
    // interface member any instance method will do, as the implementation need not override
    // anything.
    if (!isInterface(declaring)) return findMethod(base.Name(), base.ParamList(), overridesBase);
    // Explicit implementations carry the interface's name; the compiler joins nested names with
    // a dot, the reader with "/", so both spellings are tried before the plain name.
    std::string readerName = declaring->FullName();
    std::string dotted = readerName;
    replaceAll(dotted, '/', '.');
    // For Area of Outer/IShape the names tried are Outer/IShape.Area, Outer.IShape.Area and then
    // Area. The explicit names come first so that a public Area with the same parameters does not
    // take their place.
    for (const std::string& prefix : {readerName, dotted})
        if (const IlMethodDef* m =
                findMethod(prefix + "." + base.Name(), base.ParamList(), anyMethod))
            return m;
    return findMethod(base.Name(), base.ParamList(), anyMethod);
}

Type_Common_Kestrum* Type_Common_Kestrum::baseKestrum() const {
    // Null at a native root, which is the end condition of the loops that climb the bases.
    return dynamic_cast<Type_Common_Kestrum*>(baseType_);
}

bool Type_Common_Kestrum::listsInterfaceOf(const ICLRType* type) const {
    if (listsInterface(type)) return true;
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    return native && interfaces_ &&
           std::any_of(interfaces_->begin(), interfaces_->end(),
                       [&](const ICLRType* it) { return it->TypeForSystem() == native; });
}

// Finds the method that runs when _base is called on an object of this type. An interface member
// is first mapped to an implementing method and then to its deepest override. A class member goes
// straight to the override search.
std::shared_ptr<IMethod> Type_Common_Kestrum::GetVMethod(const IMethod& _base) {
    const ICLRType* declaring = _base.DeclaringType();
    if (isInterface(declaring)) {
        // The most derived class that lists the interface maps it; a class below that only
        // hides the member with new does not take the interface over, an override does.
        Type_Common_Kestrum* lister = this;
        while (lister && !lister->listsInterfaceOf(declaring)) lister = lister->baseKestrum();
        // The class that lists the interface may inherit the implementation. If B lists it but
        // only its base A declares the method, the first round misses on B and the second finds it
        // on A.
        for (Type_Common_Kestrum* cur = lister; cur; cur = cur->baseKestrum()) {
            const IlMethodDef* method = cur->findOverride(_base);
            if (!method) continue;
            // A final or non-virtual implementation cannot be overridden, so the search below it
            // is skipped. The search uses the found method's own name, which for an explicit
            // implementation includes the interface's name.
            if (method->isVirtual() && !(method->attributes() & kFinal))
                if (std::shared_ptr<IMethod> over =
                        overrideBelow(method->name(), _base.ParamList(), cur))
                    return over;
            // Wrapped by cur rather than this, so that the method belongs to the class that
            // declares it.
            return cur->wrap(method);
        }
    } else if (std::shared_ptr<IMethod> over = overrideBelow(_base, declaring)) {
        return over;
    }
    // The caller already holds _base: hand it back without taking ownership.
    return std::shared_ptr<IMethod>(std::shared_ptr<IMethod>(), const_cast<IMethod*>(&_base));
}

std::shared_ptr<IMethod> Type_Common_Kestrum::overrideBelow(const IMethod& method,
                                                            const ICLRType* owner) {
    return overrideBelow(method.Name(), method.ParamList(), owner);
}

std::shared_ptr<IMethod> Type_Common_Kestrum::overrideBelow(const std::string& name,
                                                            const MethodParamList& params,
                                                            const ICLRType* owner) {
    // The most derived override of the owner's slot; a new virtual member between them opens
    // a slot of its own, and what overrides below it overrides that one.
    Type_Common_Kestrum* found = nullptr;
    const IlMethodDef* chosen = nullptr;
    // Climbs from this type and stops before the owner, whose own method is not an override. With
    // a native owner such as System.Object no interpreted type matches, so the whole chain is
    // searched.
    for (Type_Common_Kestrum* cur = this; cur && !sameType(owner, *cur); cur = cur->baseKestrum()) {
        const IlMethodDef* m = cur->findMethod(name, params, anyMethod);
        if (!m || !m->isVirtual()) continue;
        // Suppose A declares virtual F, B overrides it, C declares a new virtual F and D overrides
        // that. Called on D with owner A, D.F is chosen, dropped at C, and B.F is chosen and
        // returned.
        if (m->attributes() & kNewSlot) {
            found = nullptr;
            chosen = nullptr;
        } else if (!chosen) {
            found = cur;
            chosen = m;
        }
    }
    return chosen ? found->wrap(chosen) : nullptr;
}

std::shared_ptr<IMethod> Type_Common_Kestrum::ObjectOverride(const std::string& name) {
    auto it = objectOverrides_.find(name);
    // A stored null also counts as an answer, so a type without an override is not searched again.
    if (it != objectOverrides_.end()) return it->second;
    std::shared_ptr<IMethod> found;
    ICLRType* root = env_->GetType("System.Object");
    std::vector<ICLRType*> params;
    // Overloads are matched by parameter types, so Equals needs its one object parameter. Other
    // names are looked up without parameters.
    if (name == "Equals") params.push_back(root);
    std::shared_ptr<IMethod> base =
        root ? root->GetMethod(name, MethodParamList::Make(std::move(params))) : nullptr;
    if (base) {
        found = GetVMethod(*base);
        // GetVMethod returns the address of base itself when nothing overrides it. That pointer
        // owns nothing and base is local, so it must become null before it is cached.
        if (found.get() == base.get()) found = nullptr;
    }
    objectOverrides_.emplace(name, found);
    return found;
}

std::shared_ptr<IField> Type_Common_Kestrum::GetField(const std::string& name) {
    for (const IlFieldDef* field : type_->fields())
        if (field->name() == name) return std::make_shared<Field_Common_Kestrum>(*this, *field);
    return nullptr;
}

std::vector<std::string> Type_Common_Kestrum::GetFieldNames() {
    std::vector<std::string> out;
    for (const IlFieldDef* field : type_->fields()) out.push_back(field->name());
    return out;
}

HostObject Type_Common_Kestrum::InitObj() {
    return HostObject(std::make_shared<Kestrum_Instance>(this));
}

bool Type_Common_Kestrum::listsInterface(const ICLRType* type) const {
    if (!interfaces_) return false;
    // Null for a native interface, which is then matched by address alone. An interpreted one is
    // also matched by definition, since a nested interface may have several wrappers.
    auto* wanted = dynamic_cast<const Type_Common_Kestrum*>(type);
    return std::any_of(interfaces_->begin(), interfaces_->end(), [&](const ICLRType* it) {
        return it == type || (wanted && sameType(it, *wanted));
    });
}

bool Type_Common_Kestrum::IsInst(const HostObject& obj) {
    const auto* instance = obj.get<std::shared_ptr<Kestrum_Instance>>();
    // Values not carried as an instance give false, which includes enumeration values because they
    // travel as integers.
    if (!instance || !*instance) return false;
    for (auto* cur = dynamic_cast<Type_Common_Kestrum*>((*instance)->type()); cur;
         cur = dynamic_cast<Type_Common_Kestrum*>(cur->baseType_))
        if (sameType(cur, *this) || cur->listsInterface(this)) return true;
    return false;
}

ICLRType* Type_Common_Kestrum::GetNestType(IKestrum_Environment* env, const std::string& fullname) {
    IKestrum_Environment& target = env ? *env : *env_;
    for (const IlTypeDef* nested : type_->nestedTypes()) {
        // A definition still being made on this thread is passed over, so a request for it ends in
        // null instead of endless recursion.
        if (nested->name() != fullname || building.count(nested)) continue;
        auto type = std::make_shared<Type_Common_Kestrum>(target, *nested);
        // Taken before the move, which leaves type empty. Ownership goes to RegType and the caller
        // gets a plain pointer.
        ICLRType* made = type.get();
        target.RegType(std::move(type));
        return made;
    }
    return nullptr;
}

bool Type_Common_Kestrum::ContainBase(const NativeType& t) const {
    // What a base class lists, and the interfaces those derive from, hold for this class too.
    for (const Type_Common_Kestrum* cur = this; cur; cur = cur->baseKestrum()) {
        if (cur->baseType_ && cur->baseType_->TypeForSystem() == &t) return true;
        if (cur->interfaces_ &&
            std::any_of(cur->interfaces_->begin(), cur->interfaces_->end(),
                        [&](const ICLRType* it) {
                            const NativeType* n = it->TypeForSystem();
                            // Covers inherited native interfaces: a class that lists IList also
                            // answers true for IEnumerable.
                            return n && (n == &t || (t.isInterface() && t.isAssignableFrom(*n)));
                        }))
            return true;
    }
    return false;
}

std::shared_ptr<Kestrum_Instance> Type_Common_Kestrum::staticInstance() {
    // Called for its effect of making the instance on first use. The returned reference is not
    // needed.
    statics();
    return staticInstance_;
}

// The reference holds no share of the instance, so it must not be kept across ResetStaticInstace,
// which releases this type's share.
Kestrum_Instance& Type_Common_Kestrum::statics() {
    if (!staticInstance_) staticInstance_ = std::make_shared<Kestrum_Instance>(this);
    return *staticInstance_;
}

void Type_Common_Kestrum::InvokeCCtor(ThreadContext& context) {
    // Cleared first, so that resolving this type inside its class constructor does not rerun it.
    needCCtor_ = false;
    if (auto cctor = GetMethod(".cctor", MethodParamList::constEmpty()))
        cctor->Invoke(&context, HostObject(staticInstance()), {});
}

void Type_Common_Kestrum::ResetStaticInstace() {
    // Code that still holds the shared pointer keeps the old values, while the next access here
    // makes a new instance. The flag is set again so that the class constructor can fill it.
    staticInstance_.reset();
    needCCtor_ = hasClassConstructor(*type_);
}

/*
 * Gives an interpreted object the text, equality, hash and delegates that native code asks of it.
 * ToText, Equals and HashCode first try the class's own override through callOverride, then fall
 * back to the type's name, the object's identity or, for structures, the field values. Fields are
 * matched by the pointers KeyOf hands out, so a key made any other way would not be found.
 */
#include "interp/runtime/Kestrum_Instance.h"

#include <functional>
#include <mutex>
#include <unordered_set>

#include "interp/metadata/IlTypeDef.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"

Kestrum_Instance::FieldKey Kestrum_Instance::KeyOf(const std::string& name) {
    // Types load on any thread; the set's nodes never move, so the keys stay valid.
    static std::mutex lock;
    static std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> guard(lock);
    // insert leaves an existing entry in place and returns it, so equal names give the same
    // address.
    return &*names.insert(name).first;
}

// The clone's fields take the default memory resource, whatever block the original used. An object
// without a delegate cache is cloned without one.
Kestrum_Instance::Kestrum_Instance(const Kestrum_Instance& other)
    : Collectable(other),
      Fields(other.Fields.begin(), other.Fields.end()),
      type_(other.type_),
      structure_(other.structure_),
      delegates_(other.delegates_ ? std::make_unique<Delegates>(*other.delegates_) : nullptr) {}

const HostObject& Kestrum_Instance::system_base() const {
    // Held once for every object, which keeps none of its own.
    static const HostObject absent;
    return absent;
}

std::optional<HostObject> Kestrum_Instance::callOverride(const std::string& name,
                                                         std::span<const HostObject> args) {
    ThreadContext* context = ThreadContext::activeContext();
    // Without a type or an active context there is nothing to run the override on, so the caller
    // uses its fallback.
    std::shared_ptr<IMethod> method = type_ && context ? type_->ObjectOverride(name) : nullptr;
    if (!method) return std::nullopt;
    // ObjectOverride has already picked the method, so virtual dispatch is off; the last argument
    // asks for a dump to be logged on failure.
    HostObject result = method->Invoke(context, shared_from_this(), args, false, true);
    if (VBox* box = result.box()) return box->BoxDefine();
    return result;
}

std::string Kestrum_Instance::ToText() {
    if (std::optional<HostObject> text = callOverride("ToString", {}))
        return text->isNull() ? std::string() : text->toText();
    return type_ ? type_->FullName() : std::string();
}

bool Kestrum_Instance::Equals(const HostObject& other) {
    HostObject args[] = {other};
    if (std::optional<HostObject> same = callOverride("Equals", args)) {
        // The override may leave its answer as a 32-bit integer: 1 counts as true, 0 as false, and
        // a result of another kind as false.
        const bool* b = same->get<bool>();
        return b ? *b : same->is<int32_t>() && *same->get<int32_t>() != 0;
    }
    const auto* instance = other.get<std::shared_ptr<Kestrum_Instance>>();
    if (!instance || !*instance) return false;
    if (instance->get() == this) return true;
    // A structure without its own Equals compares its fields, as the core library does.
    if (!isStructure() || (*instance)->type_ != type_ ||
        (*instance)->Fields.size() != Fields.size())
        return false;
    // The counts are equal, so finding each name in the other object suffices; the order in which
    // the fields were first set does not matter.
    for (const auto& [name, value] : Fields) {
        const HostObject* theirs = (*instance)->FindField(name);
        if (!theirs || !HostDictionary::KeyEqual()(value, *theirs)) return false;
    }
    return true;
}

void Kestrum_Instance::setType(ICLRType_Sharp* type) {
    type_ = type;
    structure_ = type_ && type_->IsValueType();
}

int32_t Kestrum_Instance::HashCode() {
    if (std::optional<HostObject> hash = callOverride("GetHashCode", {})) {
        const int32_t* value = hash->get<int32_t>();
        return value ? *value : 0;
    }
    if (!isStructure()) return static_cast<int32_t>(std::hash<const void*>()(this));
    // Names are hashed by text and values by the partner of the KeyEqual used in Equals, so
    // structures with equal fields get equal hashes.
    std::size_t hash = 0;
    for (const auto& [name, value] : Fields)  // order-free: fields are stored as first set
        hash += std::hash<std::string>()(*name) ^ HostDictionary::KeyHash()(value);
    return static_cast<int32_t>(hash);
}

HostObject Kestrum_Instance::GetDelegate(ThreadContext*, const NativeType& deleType,
                                         const std::shared_ptr<IMethod>& method,
                                         const DelegateMaker& makeDelegate) {
    // The cache is keyed by method alone: deleType matters on the first call for a method, and
    // later calls get that same delegate.
    if (!delegates_) delegates_ = std::make_unique<Delegates>();
    auto it = delegates_->find(method);
    if (it != delegates_->end()) return it->second;
    // The maker runs before anything is stored, so a failure leaves no entry and the next call
    // tries again.
    HostObject made = makeDelegate(deleType, *this, *method);
    delegates_->emplace(method, made);
    return made;
}

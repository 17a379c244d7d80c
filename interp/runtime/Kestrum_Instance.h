#pragma once

#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/runtime/Collectable.h"
#include "interp/runtime/HostObject.h"

class ICLRType_Sharp;
class IMethod;
class NativeType;
class ThreadContext;

// An object of an interpreted class or structure: field values by name and the native
// delegates bound to it. A field's slot is its name, so a class and its base share a slot.
class Kestrum_Instance : public Collectable {
  public:
    // The delegate binder: makes a native delegate of a type over this object and a method.
    using DelegateMaker =
        std::function<HostObject(const NativeType& deleType, Kestrum_Instance&, IMethod&)>;

    // The fields take their room from the resource (a structure array's block, or the heap).
    explicit Kestrum_Instance(ICLRType_Sharp* type,
                              std::pmr::memory_resource* room = std::pmr::get_default_resource())
        : Collectable(Kind::Instance), Fields(room) {
        setType(type);
    }
    // MemberwiseClone: the fields, on the heap, and the delegates made so far.
    Kestrum_Instance(const Kestrum_Instance& other);
    Kestrum_Instance& operator=(const Kestrum_Instance&) = delete;
    ~Kestrum_Instance() { untrack(); }

    std::shared_ptr<Kestrum_Instance> shared_from_this() {
        return std::static_pointer_cast<Kestrum_Instance>(Collectable::shared_from_this());
    }

    ICLRType_Sharp* type() const { return type_; }
    void setType(ICLRType_Sharp* type);
    // The native base object; nothing assigns it, so it stays absent.
    const HostObject& system_base() const;

    // A field's slot is found by its name made unique (KeyOf): an object has few fields, so a
    // scan of pointers beats hashing the text on every access.
    using FieldKey = const std::string*;
    static FieldKey KeyOf(const std::string& name);
    struct FieldSlot {
        FieldKey name;
        HostObject value;
    };
    std::pmr::vector<FieldSlot> Fields;
    // Null when nothing was stored under the name.
    const HostObject* FindField(FieldKey name) const {
        for (const FieldSlot& slot : Fields)
            if (slot.name == name) return &slot.value;
        return nullptr;
    }
    // The slot, added empty when nothing was stored yet.
    HostObject& FieldAt(FieldKey name) {
        for (FieldSlot& slot : Fields)
            if (slot.name == name) return slot.value;
        return Fields.emplace_back(FieldSlot{name, HostObject()}).value;
    }

    // What native code (texts, concatenation, collections) sees of the object: the class's
    // ToString, Equals and GetHashCode overrides, run on the thread's context; without one,
    // the type's name and the object's identity, or a structure's field values.
    std::string ToText();
    bool Equals(const HostObject& other);
    int32_t HashCode();

    // Made once per method wrapper: the wrappers come from per-token caches, so one instruction
    // always gets the same delegate. The cache holds the wrapper, so its key is never reused.
    HostObject GetDelegate(ThreadContext* context, const NativeType& deleType,
                           const std::shared_ptr<IMethod>& method,
                           const DelegateMaker& makeDelegate);

    // An object of a structure of the assembly: assignment, passing and boxing copy it.
    bool isStructure() const { return structure_; }

    // What the cycle collector follows, and lets go of once the object is unreachable.
    template <typename F>
    void forEachReference(F&& f) const {
        for (const FieldSlot& slot : Fields) f(slot.value);
        if (delegates_)
            for (const auto& made : *delegates_) f(made.second);
    }
    void dropReferences() {
        Fields.clear();
        delegates_.reset();
    }

  private:
    // The override's result, or nothing when the class has none or no context runs here.
    std::optional<HostObject> callOverride(const std::string& name,
                                           std::span<const HostObject> args);

    ICLRType_Sharp* type_ = nullptr;
    // Read on every store of the object, so known from the type once.
    bool structure_ = false;
    // Made with the first delegate: most objects, and every structure element, have none.
    using Delegates = std::unordered_map<std::shared_ptr<IMethod>, HostObject>;
    std::unique_ptr<Delegates> delegates_;
};

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interp/runtime/NativeField.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/NativeType.h"

class HostArray;
class NativeTypes;

// The core library as interpreted code calls it: declares its classes and members in the
// reflection service, one area of the library per source file.
class ClassLibrary {
  public:
    using Kind = NativeType::Kind;
    using Args = std::vector<HostObject>;
    using Call = NativeMethod::Call;
    using Params = std::vector<const NativeType*>;
    // The members of one instance of a generic definition, added when it is instantiated.
    using InstanceMembers = std::function<void(const NativeType& instance)>;

    explicit ClassLibrary(NativeTypes& types) : types_(&types) {}

    // Every class and member; the reflection service calls it once, after its own core types.
    void addAll();
    // The members of a multi-dimensional array type of its element and rank.
    static void addGridMembers(const NativeType& grid, int rank);
    // The cells of a one- or multi-dimensional array, row by row; null for anything else.
    static std::shared_ptr<HostArray> cellsOf(const HostObject& array);

    const NativeTypes& types() const { return *types_; }
    // A core-library type by full name; it must exist.
    const NativeType& core(std::string_view fullName) const;
    NativeType& define(Kind kind, std::string ns, std::string name, const NativeType* base);
    NativeType& defineGeneric(Kind kind, std::string ns, std::string name, const NativeType* base,
                              int arity, InstanceMembers members);
    // An enumeration whose constants take the values 0, 1, 2... in order.
    NativeType& defineEnum(std::string ns, std::string name, std::vector<std::string> constants);
    static void setInterfaces(const NativeType& type, std::vector<const NativeType*> interfaces);
    // The default of a value type whose values are objects of the library.
    static void setDefault(const NativeType& type, std::function<HostObject()> make);
    // The instance of a core generic definition ("System.Action`1") for these arguments.
    const NativeType& generic(std::string_view definition, Params arguments) const;

    const NativeType& number(NumberType type) const;
    const NativeType& object() const;
    const NativeType& text() const;
    const NativeType& none() const;
    const NativeType& boolean() const { return number(NumberType::BOOL); }
    const NativeType& int32() const { return number(NumberType::INT32); }
    const NativeType& arrayOf(const NativeType& element) const;
    const NativeType& byRefOf(const NativeType& element) const;

    static void method(const NativeType& on, std::string name, Params params,
                       const NativeType* result, Call call);
    static void staticMethod(const NativeType& on, std::string name, Params params,
                             const NativeType* result, Call call);
    static void constructor(const NativeType& on, Params params, Call call);
    // A generic method definition whose instance the function makes for its type arguments.
    static void genericMethod(const NativeType& on, std::string name, bool isStatic, int arity,
                              int paramCount, NativeMethod::Instantiate instantiate);
    static void staticField(const NativeType& on, std::string name, const NativeType& type,
                            NativeField::Getter get);

  private:
    void addInterfaces();
    void addObjects();
    void addStrings();
    void addStringBuilder();
    void addNumbers();
    void addMath();
    void addConversions();
    void addCharacters();
    void addValues();
    void addEnums();
    void addTimes();
    void addArrays();
    void addCollections();
    void addContainers();
    void addDelegates();
    void addExceptions();
    void addThreading();
    void addCultures();

    NativeTypes* types_;
};

/*
 * Builds the names of types once, in the constructors or setNames(), so the accessors only hand
 * back stored text. A type made from others copies their names at that moment and keeps raw
 * pointers to them. The parts must therefore have their final names first, and must outlive it.
 */
#include "interp/metadata/IlTypeRef.h"

#include "interp/metadata/IlMethodRef.h"

namespace {

std::string qualified(const std::string& nameSpace, const std::string& name,
                      const IlTypeRef* declaring) {
    // A nested type takes its prefix from the enclosing type, and its own namespace is left out of
    // the full name.
    if (declaring) return declaring->fullName() + "/" + name;
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

}  // namespace

IlTypeRef::IlTypeRef(std::string nameSpace, std::string name, const IlTypeRef* declaring)
    : kind_(Kind::Reference) {
    setNames(std::move(nameSpace), std::move(name), declaring);
}

void IlTypeRef::setNames(std::string nameSpace, std::string name, const IlTypeRef* declaring) {
    nameSpace_ = std::move(nameSpace);
    name_ = std::move(name);
    declaring_ = declaring;
    fullName_ = qualified(nameSpace_, name_, declaring_);
}

IlTypeRef::IlTypeRef(Kind kind, const IlTypeRef* element) : kind_(kind), element_(element) {
    // Any kind other than the three tested gets the sentinel's "...".
    const char* suffix = kind == Kind::ByReference ? "&"
                         : kind == Kind::Pointer   ? "*"
                         : kind == Kind::Pinned    ? " pinned"
                                                   : "...";
    name_ = element->name() + suffix;
    nameSpace_ = element->nameSpace();
    fullName_ = element->fullName() + suffix;
}

IlTypeRef::IlTypeRef(Kind kind, const IlTypeRef* element, const IlTypeRef* modifier)
    : kind_(kind), element_(element), modifier_(modifier) {
    std::string suffix = std::string(kind == Kind::RequiredModifier ? " modreq(" : " modopt(") +
                         modifier->fullName() + ")";
    name_ = element->name() + suffix;
    nameSpace_ = element->nameSpace();
    fullName_ = element->fullName() + suffix;
}

// Only full names go into the list, even for the short name: name() of a List`1 instance is
// "List`1<System.Int32>".
IlTypeRef::IlTypeRef(const IlTypeRef* genericType, std::vector<const IlTypeRef*> arguments)
    : kind_(Kind::GenericInstance), element_(genericType), arguments_(std::move(arguments)) {
    std::string list = "<";
    for (size_t i = 0; i < arguments_.size(); ++i) {
        if (i) list += ",";
        list += arguments_[i]->fullName();
    }
    list += ">";
    name_ = genericType->name() + list;
    nameSpace_ = genericType->nameSpace();
    fullName_ = genericType->fullName() + list;
}

IlTypeRef::IlTypeRef(const IlTypeRef* element, bool isVector, std::vector<Dimension> dimensions)
    : kind_(Kind::Array),
      element_(element),
      dimensions_(std::move(dimensions)),
      isVector_(isVector) {
    std::string suffix = "[";
    for (size_t i = 0; i < dimensions_.size(); ++i) {
        if (i) suffix += ",";
        const auto& dimension = dimensions_[i];
        // A dimension with neither bound nor size adds only its comma, so two of them give "[,]".
        if (!dimension.lowerBound && !dimension.size) continue;
        // Widened to 64 bits so that adding the unsigned size cannot overflow. The upper bound is
        // inclusive: lower bound 1 and size 3 give "1...3", and a missing size leaves "1...".
        int64_t lower = dimension.lowerBound.value_or(0);
        suffix += std::to_string(lower) + "...";
        if (dimension.size) suffix += std::to_string(lower + *dimension.size - 1);
    }
    suffix += "]";
    name_ = element->name() + suffix;
    nameSpace_ = element->nameSpace();
    fullName_ = element->fullName() + suffix;
}

IlTypeRef::IlTypeRef(uint32_t position, bool ofMethod)
    : kind_(Kind::GenericParameter), ofMethod_(ofMethod), position_(position) {
    // Position 0 gives "!!0" for a method and "!0" for a type.
    name_ = (ofMethod ? "!!" : "!") + std::to_string(position);
    fullName_ = name_;
}

// Reads the return type and parameters at once, so the signature must be complete before this
// runs.
IlTypeRef::IlTypeRef(const IlMethodRef* signature)
    : kind_(Kind::FunctionPointer), signature_(signature) {
    std::string text = "method " + signature->returnType()->fullName() + " *(";
    for (size_t i = 0; i < signature->parameters().size(); ++i) {
        if (i) text += ",";
        text += signature->parameters()[i].type()->fullName();
    }
    name_ = fullName_ = text + ")";
}

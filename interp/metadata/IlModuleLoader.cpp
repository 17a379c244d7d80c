/*
 * Turns the metadata tables of an assembly image into linked type, field, method and body objects
 * owned by the module. load() first creates the objects row by row, so that later passes can point
 * at them, then fills in signatures, references, names and data, and decodes the bodies last,
 * since their tokens resolve through the finished lists. Table rows count from 1 and the module's
 * vectors from 0, hence the row - 1 in the lookups. Types that may be needed before their turn are
 * built on demand, with a state per row that exposes cycles. Defects found here throw
 * IlFormatError through refuse().
 */
#include "interp/metadata/IlModuleLoader.h"

#include <openssl/evp.h>

#include <algorithm>
#include <unordered_set>

#include "interp/metadata/IlFieldDef.h"
#include "interp/metadata/IlFormatError.h"
#include "interp/metadata/IlGenericInstanceMethod.h"
#include "interp/metadata/IlMethodBodyReader.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlModule.h"
#include "interp/metadata/IlSignatureReader.h"
#include "interp/metadata/IlTypeDef.h"

namespace {

using T = MetadataTables;
// Limits recursion rather than nesting as such. The checks use >, so depths 0 to 64 pass and one
// descent can build 65 rows; rows already done return before the check and cost no depth.
constexpr int kMaxNesting = 64;
// kBusy marks a row whose construction is still under way further up the stack, so meeting it
// again means the row depends on itself. The state arrays are indexed by row directly and leave
// slot 0 unused.
enum State : uint8_t { kNew, kBusy, kDone };

const char* primitiveName(uint8_t element) {
    switch (element) {
        case 0x01:
            return "Void";
        case 0x02:
            return "Boolean";
        case 0x03:
            return "Char";
        case 0x04:
            return "SByte";
        case 0x05:
            return "Byte";
        case 0x06:
            return "Int16";
        case 0x07:
            return "UInt16";
        case 0x08:
            return "Int32";
        case 0x09:
            return "UInt32";
        case 0x0A:
            return "Int64";
        case 0x0B:
            return "UInt64";
        case 0x0C:
            return "Single";
        case 0x0D:
            return "Double";
        case 0x0E:
            return "String";
        case 0x16:
            return "TypedReference";
        case 0x18:
            return "IntPtr";
        case 0x19:
            return "UIntPtr";
        case 0x1C:
            return "Object";
        default:
            return nullptr;
    }
}

// Matches by full name, so a reference to System.Int32 and the built-in primitive both give 4. A
// type not listed gives 0.
uint32_t primitiveSize(const std::string& name) {
    static const std::pair<const char*, uint32_t> sizes[] = {
        {"System.Boolean", 1}, {"System.SByte", 1},  {"System.Byte", 1},   {"System.Char", 2},
        {"System.Int16", 2},   {"System.UInt16", 2}, {"System.Int32", 4},  {"System.UInt32", 4},
        {"System.Single", 4},  {"System.Int64", 8},  {"System.UInt64", 8}, {"System.Double", 8},
    };
    for (const auto& [primitive, size] : sizes)
        if (name == primitive) return size;
    return 0;
}

// The token of a full public key: the last 8 bytes of its SHA-1, reversed.
std::vector<uint8_t> keyToken(std::span<const uint8_t> key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha1(), nullptr);
    // SHA-1 gives 20 bytes, so this takes digest[12] to digest[19]; after the reversal digest[19]
    // comes first.
    std::vector<uint8_t> token(digest + length - 8, digest + length);
    std::reverse(token.begin(), token.end());
    return token;
}

}  // namespace

std::string IlModuleLoader::hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string IlModuleLoader::refusal(const std::string& label) {
    return "bad assembly: " + label;
}

void IlModuleLoader::refuse(const std::string& defect) {
    throw IlFormatError(refusal(defect));
}

// Each member is built from the one before it. Members are initialized in the order of their
// declaration, so the header must keep module_, pe_, heaps_, tables_ in that order.
IlModuleLoader::IlModuleLoader(IlModule& module)
    : module_(module), pe_(module.image_), heaps_(pe_.metadata()), tables_(heaps_.tableStream()) {}

void IlModuleLoader::load() {
    readModule();
    readAssemblyRefs();
    createTypes();
    createMembers();
    readSignatures();
    readMemberRefs();
    readMethodSpecs();
    readGenericParams();
    // Has to follow readSignatures() and readGenericParams(), because two methods are compared by
    // parameter types and by number of generic parameters.
    refuseTwinMethods();
    readLayoutAndData();
    readBodies();
}

std::string IlModuleLoader::string(Table table, uint32_t row, int column, const char* what) const {
    std::string label =
        std::string(T::tableName(table)) + " row " + std::to_string(row) + " " + what;
    return heaps_.string(cell(table, row, column), label.c_str());
}

// Returns the half-open range of target rows that belong to one owner row. A list ends where the
// next owner's begins, and the last owner's runs to the end of the table. With 5 methods and two
// types starting at 1 and 4, the ranges are [1,4) and [4,6).
std::pair<uint32_t, uint32_t> IlModuleLoader::listRange(Table owner, uint32_t row, int column,
                                                        Table target) const {
    uint32_t limit = tables_.rows(target) + 1;
    uint32_t first = cell(owner, row, column);
    uint32_t end = row < tables_.rows(owner) ? cell(owner, row + 1, column) : limit;
    // Row 1 must start at 1, or the leading target rows would have no owner. As each end is also
    // the next start, walking all owners in order then visits each target row exactly once.
    if (first == 0 || first > end || end > limit || (row == 1 && first != 1 && limit > 1))
        refuse(std::string(T::tableName(owner)) + " row " + std::to_string(row) + ": " +
               T::tableName(target) + " list " + std::to_string(first) + ".." +
               std::to_string(end) + " out of order or range (" + std::to_string(limit - 1) +
               " rows)");
    return {first, end};
}

void IlModuleLoader::readModule() {
    if (tables_.rows(T::Module) != 1) refuse("the Module table must hold one row");
    module_.name_ = string(T::Module, 1, 1, "name");
    module_.mvid_ = heaps_.guid(cell(T::Module, 1, 2), "Module mvid");
    // An image without an Assembly row is accepted and keeps an empty assembly name.
    if (tables_.rows(T::Assembly)) module_.assemblyName_ = string(T::Assembly, 1, 7, "name");
}

void IlModuleLoader::readAssemblyRefs() {
    for (uint32_t row = 1; row <= tables_.rows(T::AssemblyRef); ++row) {
        std::array<uint16_t, 4> version{};
        for (int i = 0; i < 4; ++i)
            version[i] = static_cast<uint16_t>(cell(T::AssemblyRef, row, i));
        auto key = heaps_.blob(cell(T::AssemblyRef, row, 5), "AssemblyRef public key");
        bool fullKey = cell(T::AssemblyRef, row, 4) & 1;
        // Bit 0 of the flags says that the blob is a full public key, which is hashed down to its
        // token. Otherwise the blob is taken as the token itself, and an empty blob gives an empty
        // token.
        std::vector<uint8_t> token =
            fullKey && !key.empty() ? keyToken(key) : std::vector<uint8_t>(key.begin(), key.end());
        module_.assemblyRefs_.emplace_back(string(T::AssemblyRef, row, 6, "name"), version,
                                           string(T::AssemblyRef, row, 7, "culture"),
                                           std::move(token));
    }
}

void IlModuleLoader::createTypes() {
    uint32_t count = tables_.rows(T::TypeDef);
    // Holds the enclosing type's row for each type row, with 0 for a top-level type. If row 5 is
    // nested in row 2, enclosing_[5] is 2. A nonzero entry found while filling therefore means a
    // second encloser.
    enclosing_.assign(count + 1, 0);
    for (uint32_t row = 1; row <= tables_.rows(T::NestedClass); ++row) {
        uint32_t nested = cell(T::NestedClass, row, 0);
        uint32_t outer = cell(T::NestedClass, row, 1);
        if (nested == 0 || nested > count || outer == 0 || outer > count || nested == outer)
            refuse("NestedClass row " + std::to_string(row) + ": bad type rows " +
                   std::to_string(nested) + " in " + std::to_string(outer));
        if (enclosing_[nested])
            refuse("NestedClass row " + std::to_string(row) + ": type row " +
                   std::to_string(nested) + " nested twice");
        enclosing_[nested] = outer;
    }
    // All type objects exist before any is named, because an enclosing type may stand in a later
    // row than the types nested in it. The token is the table number in the top byte plus the row,
    // so row 3 becomes 0x02000003.
    for (uint32_t row = 1; row <= count; ++row) {
        auto type = std::make_unique<IlTypeDef>(0x02000000 | row);
        type->attributes_ = cell(T::TypeDef, row, 0);
        module_.typeDefs_.push_back(std::move(type));
    }
    typeState_.assign(count + 1, kNew);
    for (uint32_t row = 1; row <= count; ++row) nameType(row, 0);
    for (uint32_t row = 1; row <= count; ++row) {
        IlTypeDef* type = module_.typeDefs_[row - 1].get();
        module_.allTypes_.push_back(type);
        if (enclosing_[row])
            module_.typeDefs_[enclosing_[row] - 1]->nested_.push_back(type);
        else
            module_.types_.push_back(type);
    }

    uint32_t refs = tables_.rows(T::TypeRef);
    // Sized up front, since typeRef() may fill a later slot before an earlier one when a scope
    // points forward.
    module_.typeRefs_.resize(refs);
    refState_.assign(refs + 1, kNew);
    for (uint32_t row = 1; row <= refs; ++row) typeRef(row, 0);
    // Only the slots are made here. A TypeSpec is decoded when something first refers to it, so
    // one that nothing uses is never decoded.
    module_.typeSpecs_.assign(tables_.rows(T::TypeSpec), nullptr);
    specState_.assign(tables_.rows(T::TypeSpec) + 1, kNew);
}

void IlModuleLoader::nameType(uint32_t row, int depth) {
    if (typeState_[row] == kDone) return;
    if (typeState_[row] == kBusy || depth > kMaxNesting)
        refuse("TypeDef row " + std::to_string(row) + ": nesting cycle or nesting too deep");
    typeState_[row] = kBusy;
    const IlTypeRef* outer = nullptr;
    // The encloser is named first, because setNames() is handed the outer type. Later calls for
    // that encloser return at once through kDone.
    if (enclosing_[row]) {
        nameType(enclosing_[row], depth + 1);
        outer = module_.typeDefs_[enclosing_[row] - 1].get();
    }
    module_.typeDefs_[row - 1]->setNames(string(T::TypeDef, row, 2, "namespace"),
                                         string(T::TypeDef, row, 1, "name"), outer);
    typeState_[row] = kDone;
}

const IlTypeRef* IlModuleLoader::typeRef(uint32_t row, int depth) {
    if (refState_[row] == kDone) return module_.typeRefs_[row - 1].get();
    if (refState_[row] == kBusy || depth > kMaxNesting)
        refuse("TypeRef row " + std::to_string(row) +
               ": resolution scope cycle or nesting too deep");
    refState_[row] = kBusy;
    auto scope = tables_.decode(T::Coded::ResolutionScope, cell(T::TypeRef, row, 0),
                                "TypeRef resolution scope");
    const IlTypeRef* outer = nullptr;
    // Only a TypeRef scope makes this a nested type. Any other scope, or row 0, leaves outer null,
    // and the scope itself is not kept.
    if (scope.table == T::TypeRef && scope.row) outer = typeRef(scope.row, depth + 1);
    module_.typeRefs_[row - 1] = std::make_unique<IlTypeRef>(
        string(T::TypeRef, row, 2, "namespace"), string(T::TypeRef, row, 1, "name"), outer);
    refState_[row] = kDone;
    return module_.typeRefs_[row - 1].get();
}

// Decodes a TypeSpec once and caches the result. The signature reader can come back here through
// typeDefOrRefOrSpec(), which takes no depth, so the depth is counted in the member specDepth_
// instead of being passed as in typeRef().
const IlTypeRef* IlModuleLoader::typeSpec(uint32_t row) {
    if (specState_[row] == kDone) return module_.typeSpecs_[row - 1];
    if (specState_[row] == kBusy || specDepth_ > kMaxNesting)
        refuse("TypeSpec row " + std::to_string(row) + " refers to itself or nests too deep");
    specState_[row] = kBusy;
    ++specDepth_;
    auto blob = heaps_.blob(cell(T::TypeSpec, row, 0), "TypeSpec signature");
    const IlTypeRef* type =
        IlSignatureReader(*this, blob, "TypeSpec row " + std::to_string(row) + " signature")
            .typeSpec();
    --specDepth_;
    module_.typeSpecs_[row - 1] = type;
    specState_[row] = kDone;
    return type;
}

const IlTypeRef* IlModuleLoader::typeDefOrRefOrSpec(MetadataTables::Reference ref,
                                                    const char* what) {
    // Row 0 means that no type is named. Callers decide what that is worth: a TypeDef may have no
    // base, while typeToken() and the InterfaceImpl pass refuse it.
    if (ref.row == 0) return nullptr;
    if (ref.row > tables_.rows(ref.table))
        refuse(std::string(what) + ": " + T::tableName(ref.table) + " row " +
               std::to_string(ref.row) + " out of range");
    switch (ref.table) {
        case T::TypeDef:
            return module_.typeDefs_[ref.row - 1].get();
        case T::TypeRef:
            return typeRef(ref.row, 0);
        case T::TypeSpec:
            return typeSpec(ref.row);
        default:
            refuse(std::string(what) + ": not a type");
    }
}

// Makes one shared object per element code on first use. The code must be one that primitiveName()
// knows, as its result goes straight into the new type.
const IlTypeRef* IlModuleLoader::primitive(uint8_t element) {
    if (!primitives_[element]) {
        primitives_[element] =
            own(std::make_unique<IlTypeRef>("System", primitiveName(element), nullptr));
    }
    return primitives_[element];
}

// The vector holds unique_ptrs, so when it grows only the pointers move and the returned address
// stays good for the module's lifetime.
const IlTypeRef* IlModuleLoader::own(std::unique_ptr<IlTypeRef> type) {
    module_.builtTypes_.push_back(std::move(type));
    return module_.builtTypes_.back().get();
}

// Returns the same object whenever the same generic type is given the same arguments. The key is
// the generic followed by its arguments, as pointers, so a pair type over Int32 and String has a
// key of three entries.
const IlTypeRef* IlModuleLoader::genericInstance(const IlTypeRef* generic,
                                                 std::vector<const IlTypeRef*> arguments) {
    std::vector<const IlTypeRef*> key{generic};
    key.insert(key.end(), arguments.begin(), arguments.end());
    // This refers to the map's own slot, which is null for a new key, so the assignment below also
    // fills the cache. The key holds a copy of the arguments, which leaves them free to be moved
    // into the new type.
    const IlTypeRef*& made = instances_[std::move(key)];
    if (!made) made = own(std::make_unique<IlTypeRef>(generic, std::move(arguments)));
    return made;
}

IlMethodRef* IlModuleLoader::ownSignature(std::unique_ptr<IlMethodRef> method) {
    module_.methodRefs_.push_back(std::move(method));
    return module_.methodRefs_.back().get();
}

void IlModuleLoader::createMembers() {
    uint32_t types = tables_.rows(T::TypeDef);
    // With no types the loop below never runs and listRange() checks nothing, so members without
    // an owner must be caught here.
    if (types == 0 && (tables_.rows(T::Field) || tables_.rows(T::MethodDef)))
        refuse("fields or methods without any type");
    for (uint32_t row = 1; row <= types; ++row) {
        IlTypeDef* owner = module_.typeDefs_[row - 1].get();
        auto [firstField, endField] = listRange(T::TypeDef, row, 4, T::Field);
        for (uint32_t f = firstField; f < endField; ++f) {
            auto field = std::make_unique<IlFieldDef>(0x04000000 | f,
                                                      static_cast<uint16_t>(cell(T::Field, f, 0)),
                                                      string(T::Field, f, 1, "name"), owner);
            owner->fields_.push_back(field.get());
            // The raw pointer is stored above, before the move empties field. Since the ranges
            // follow each other without gaps, fields land in row order and fields_[f - 1] is row
            // f. Later passes depend on this, and the methods below work the same way.
            module_.fields_.push_back(std::move(field));
        }
        auto [firstMethod, endMethod] = listRange(T::TypeDef, row, 5, T::MethodDef);
        for (uint32_t m = firstMethod; m < endMethod; ++m) {
            auto method = std::make_unique<IlMethodDef>(
                0x06000000 | m, static_cast<uint16_t>(cell(T::MethodDef, m, 2)),
                static_cast<uint16_t>(cell(T::MethodDef, m, 1)), string(T::MethodDef, m, 3, "name"),
                owner);
            method->rva_ = cell(T::MethodDef, m, 0);
            owner->methods_.push_back(method.get());
            module_.methods_.push_back(std::move(method));
        }
    }
}

void IlModuleLoader::readSignatures() {
    for (uint32_t row = 1; row <= tables_.rows(T::TypeDef); ++row) {
        auto base =
            tables_.decode(T::Coded::TypeDefOrRef, cell(T::TypeDef, row, 3), "TypeDef extends");
        // By now all definitions and TypeRefs exist, so a base may stand in any row. A null base
        // is stored as it is.
        module_.typeDefs_[row - 1]->base_ = typeDefOrRefOrSpec(base, "TypeDef extends");
    }
    for (uint32_t row = 1; row <= tables_.rows(T::InterfaceImpl); ++row) {
        uint32_t owner = cell(T::InterfaceImpl, row, 0);
        auto ref =
            tables_.decode(T::Coded::TypeDefOrRef, cell(T::InterfaceImpl, row, 1), "InterfaceImpl");
        if (owner == 0 || owner > tables_.rows(T::TypeDef) || ref.row == 0)
            refuse("InterfaceImpl row " + std::to_string(row) + ": bad class or interface");
        module_.typeDefs_[owner - 1]->interfaces_.push_back(
            typeDefOrRefOrSpec(ref, "InterfaceImpl"));
    }
    for (uint32_t row = 1; row <= tables_.rows(T::Field); ++row) {
        auto blob = heaps_.blob(cell(T::Field, row, 2), "Field signature");
        module_.fields_[row - 1]->type_ =
            IlSignatureReader(*this, blob, "signature of field " + hex(0x04000000 | row)).field();
    }
    for (uint32_t row = 1; row <= tables_.rows(T::MethodDef); ++row) {
        IlMethodDef& method = *module_.methods_[row - 1];
        auto blob = heaps_.blob(cell(T::MethodDef, row, 4), "MethodDef signature");
        // The signature must be read before the lines below: it sets the calling convention that
        // hasThis() tests and the parameters that readParameters() names.
        IlSignatureReader(*this, blob, "signature of method " + hex(method.token())).method(method);
        if (method.hasThis())
            method.thisParameter_.emplace(-1, std::string(), method.declaringType());
        readParameters(method, row);
    }
}

// Gives the parameters their names. Sequence numbers count from 1, so sequence 2 names
// parameters_[1]. Param rows may be missing, which leaves that parameter's name untouched; if two
// rows carry the same sequence, the later one wins.
void IlModuleLoader::readParameters(IlMethodDef& method, uint32_t row) {
    auto [first, end] = listRange(T::MethodDef, row, 5, T::Param);
    for (uint32_t p = first; p < end; ++p) {
        uint32_t sequence = cell(T::Param, p, 1);
        if (sequence == 0) continue;  // the return value
        if (sequence > method.parameters_.size())
            refuse("Param row " + std::to_string(p) + ": sequence " + std::to_string(sequence) +
                   " beyond the " + std::to_string(method.parameters_.size()) +
                   " parameters of method " + hex(method.token()));
        method.parameters_[sequence - 1].name_ = string(T::Param, p, 2, "name");
    }
}

void IlModuleLoader::readMemberRefs() {
    uint32_t count = tables_.rows(T::MemberRef);
    // Both lists have a slot for each MemberRef row, and each row fills just one of them. The null
    // in the other is how isFieldReference() and methodToken() tell the two kinds apart.
    module_.memberRefFields_.assign(count, nullptr);
    module_.memberRefMethods_.assign(count, nullptr);
    for (uint32_t row = 1; row <= count; ++row) {
        std::string what = "MemberRef row " + std::to_string(row);
        auto parent =
            tables_.decode(T::Coded::MemberRefParent, cell(T::MemberRef, row, 0), what.c_str());
        if (parent.row == 0) refuse("MemberRef row " + std::to_string(row) + " has no parent");
        const IlTypeRef* declaring = nullptr;
        // A reference whose parent is a method definition takes that method's type as its own
        // declaring type.
        if (parent.table == T::MethodDef)
            declaring = module_.methods_[parent.row - 1]->declaringType();
        else if (parent.table == T::ModuleRef)
            refuse("MemberRef row " + std::to_string(row) +
                   ": members of other modules are not supported");
        else
            declaring = typeDefOrRefOrSpec(parent, what.c_str());
        std::string name = string(T::MemberRef, row, 1, "name");
        auto blob = heaps_.blob(cell(T::MemberRef, row, 2), "MemberRef signature");
        IlSignatureReader signature(*this, blob, what + " signature");
        if (signature.isFieldSignature()) {
            module_.fieldRefs_.push_back(
                std::make_unique<IlFieldRef>(name, declaring, signature.field()));
            module_.memberRefFields_[row - 1] = module_.fieldRefs_.back().get();
        } else {
            // The module takes ownership first and the signature is then read into the object in
            // place, so the pointer stored below is already the final one.
            IlMethodRef* method = ownSignature(
                std::make_unique<IlMethodRef>(IlMethodRef::Kind::Reference, name, declaring));
            signature.method(*method);
            module_.memberRefMethods_[row - 1] = method;
        }
    }
}

void IlModuleLoader::readMethodSpecs() {
    for (uint32_t row = 1; row <= tables_.rows(T::MethodSpec); ++row) {
        std::string what = "MethodSpec row " + std::to_string(row);
        auto ref =
            tables_.decode(T::Coded::MethodDefOrRef, cell(T::MethodSpec, row, 0), what.c_str());
        const IlMethodRef* element = nullptr;
        if (ref.row && ref.table == T::MethodDef) element = module_.methods_[ref.row - 1].get();
        if (ref.row && ref.table == T::MemberRef) element = module_.memberRefMethods_[ref.row - 1];
        // Reached for row 0 and also for a MemberRef that turned out to be a field, whose slot in
        // memberRefMethods_ is null.
        if (!element) refuse("MethodSpec row " + std::to_string(row) + " names no method");
        auto blob = heaps_.blob(cell(T::MethodSpec, row, 1), "MethodSpec instantiation");
        auto arguments = IlSignatureReader(*this, blob, what + " instantiation").instantiation();
        module_.methodSpecs_.push_back(
            std::make_unique<IlGenericInstanceMethod>(element, std::move(arguments)));
    }
}

void IlModuleLoader::readGenericParams() {
    uint32_t count = tables_.rows(T::GenericParam);
    for (uint32_t row = 1; row <= count; ++row) {
        uint32_t number = cell(T::GenericParam, row, 0);
        auto owner = tables_.decode(T::Coded::TypeOrMethodDef, cell(T::GenericParam, row, 2),
                                    "GenericParam owner");
        // An owner with n parameters needs n rows, so a valid number is below the size of the
        // whole table. With 3 rows, number 3 is refused; this also bounds the resize below.
        if (owner.row == 0 || number >= count)
            refuse("GenericParam row " + std::to_string(row) + ": bad owner or number");
        auto& names = owner.table == T::TypeDef
                          ? module_.typeDefs_[owner.row - 1]->genericParameters_
                          : module_.methods_[owner.row - 1]->genericParameters_;
        // Rows may come in any order, so the list grows to the highest number seen. A number that
        // no row supplies stays as an empty name.
        if (names.size() <= number) names.resize(number + 1);
        names[number] = string(T::GenericParam, row, 3, "name");
    }
}

// An explicit class size on a definition takes precedence, even if it is 0; otherwise the size
// comes from the primitive table. A type with neither gives 0.
uint32_t IlModuleLoader::dataSize(const IlTypeRef* type) const {
    if (type->isDefinition()) {
        auto size = static_cast<const IlTypeDef*>(type)->classSize();
        if (size) return *size;
    }
    return primitiveSize(type->fullName());
}

void IlModuleLoader::readLayoutAndData() {
    // Class sizes go in before the field data is cut out, because dataSize() reads them. A field
    // whose type has class size 12 takes 12 bytes at its address, an Int32 field 4.
    for (uint32_t row = 1; row <= tables_.rows(T::ClassLayout); ++row) {
        uint32_t parent = cell(T::ClassLayout, row, 2);
        if (parent == 0 || parent > tables_.rows(T::TypeDef))
            refuse("ClassLayout row " + std::to_string(row) + ": type row out of range");
        module_.typeDefs_[parent - 1]->classSize_ = cell(T::ClassLayout, row, 1);
    }
    for (uint32_t row = 1; row <= tables_.rows(T::FieldRva); ++row) {
        uint32_t rva = cell(T::FieldRva, row, 0);
        uint32_t fieldRow = cell(T::FieldRva, row, 1);
        if (fieldRow == 0 || fieldRow > tables_.rows(T::Field))
            refuse("FieldRVA row " + std::to_string(row) + ": field row out of range");
        IlFieldDef& field = *module_.fields_[fieldRow - 1];
        field.data_ = pe_.slice(rva, dataSize(field.fieldType()), "field initial data");
        field.hasData_ = true;
    }
}

void IlModuleLoader::refuseTwinMethods() const {
    for (const auto& type : module_.typeDefs_) {
        std::unordered_set<std::string> seen;
        // The key is the full text plus the generic parameter count, so F(System.Int32) and
        // F<A>(System.Int32) end in `0 and `1 and may coexist. The return type is part of the text
        // too, so methods that differ only in it are not twins.
        for (const IlMethodDef* method : type->methods())
            if (!seen.insert(method->fullText() + "`" +
                             std::to_string(method->genericParameters().size()))
                     .second)
                refuse("type " + type->fullName() + " defines " + method->fullText() + " twice");
    }
}

void IlModuleLoader::readBodies() {
    for (auto& method : module_.methods_) {
        // No address means no body. The low two implementation bits give the kind of code, and
        // anything but 0 is not IL, so it must not be decoded.
        if (method->rva_ == 0 || (method->implAttributes() & 3) != 0) continue;
        std::string what = "body of method " + hex(method->token()) + " (" +
                           method->declaringType()->fullName() + "::" + method->name() + ")";
        // The body's length is known only once its header is decoded, so the reader gets
        // everything up to the section's end.
        auto bytes = pe_.sliceToSectionEnd(method->rva_, "method body");
        method->body_ = IlMethodBodyReader::read(*this, *method, bytes, what);
    }
}

namespace {

// Splits a token into table number and row or heap offset: 0x0A000005 gives table 0x0A and row 5.
std::pair<uint8_t, uint32_t> split(uint32_t token) {
    return {token >> 24, token & 0x00FFFFFF};
}

}  // namespace

const IlTypeRef* IlModuleLoader::typeToken(uint32_t token, const char* what) {
    auto [table, row] = split(token);
    if (table != T::TypeDef && table != T::TypeRef && table != T::TypeSpec)
        refuse(std::string(what) + ": token " + hex(token) + " is not a type");
    // Row 0 is turned into null here, so it ends in the null token error below. A row past the
    // table's end is refused inside typeDefOrRefOrSpec().
    const IlTypeRef* type =
        row ? typeDefOrRefOrSpec({static_cast<Table>(table), row}, what) : nullptr;
    if (!type) refuse(std::string(what) + ": null type token");
    return type;
}

bool IlModuleLoader::isFieldReference(uint32_t token) const {
    auto [table, row] = split(token);
    // The test for a nonzero row has to come before the lookup, since row - 1 would wrap around
    // for row 0.
    return table == T::MemberRef && row && row <= module_.memberRefFields_.size() &&
           module_.memberRefFields_[row - 1];
}

const IlFieldRef* IlModuleLoader::fieldToken(uint32_t token, const char* what) {
    auto [table, row] = split(token);
    if (table == T::Field && row && row <= module_.fields_.size())
        return module_.fields_[row - 1].get();
    if (isFieldReference(token)) return module_.memberRefFields_[row - 1];
    refuse(std::string(what) + ": token " + hex(token) + " is not a field");
}

// Accepts a definition, a reference or a generic instance. A MemberRef that names a field has a
// null slot and so falls through to the refusal, as do row 0 and rows out of range.
const IlMethodRef* IlModuleLoader::methodToken(uint32_t token, const char* what) {
    auto [table, row] = split(token);
    if (row) {
        if (table == T::MethodDef && row <= module_.methods_.size())
            return module_.methods_[row - 1].get();
        if (table == T::MemberRef && row <= module_.memberRefMethods_.size() &&
            module_.memberRefMethods_[row - 1])
            return module_.memberRefMethods_[row - 1];
        if (table == T::MethodSpec && row <= module_.methodSpecs_.size())
            return module_.methodSpecs_[row - 1].get();
    }
    refuse(std::string(what) + ": token " + hex(token) + " is not a method");
}

const std::string* IlModuleLoader::userString(uint32_t token, const char* what) {
    auto [table, offset] = split(token);
    if (table != 0x70)
        refuse(std::string(what) + ": token " + hex(token) + " is not a user string");
    // Strings are cached by heap offset, so equal tokens give the same pointer. Elements of an
    // unordered_map stay in place when it grows, which keeps pointers handed out earlier valid.
    auto found = module_.userStrings_.find(offset);
    if (found == module_.userStrings_.end())
        found = module_.userStrings_.emplace(offset, heaps_.userString(offset)).first;
    return &found->second;
}

const IlMethodRef* IlModuleLoader::callSite(uint32_t token, const char* what) {
    auto [table, row] = split(token);
    if (table != T::StandAloneSig || row == 0 || row > tables_.rows(T::StandAloneSig))
        refuse(std::string(what) + ": token " + hex(token) + " is not a stand-alone signature");
    // Sizes the list on the first call; later calls ask for the same size and change nothing.
    module_.callSites_.resize(tables_.rows(T::StandAloneSig), nullptr);
    if (!module_.callSites_[row - 1]) {
        auto blob = heaps_.blob(cell(T::StandAloneSig, row, 0), "StandAloneSig");
        IlMethodRef* site =
            ownSignature(std::make_unique<IlMethodRef>(IlMethodRef::Kind::CallSite, "", nullptr));
        IlSignatureReader(*this, blob, std::string(what) + ": call site signature").method(*site);
        // Stored only after the signature has been read in full. Later uses of the row then get
        // this same object, and their what text is not used.
        module_.callSites_[row - 1] = site;
    }
    return module_.callSites_[row - 1];
}

// Nothing is cached here, unlike in callSite(): each call decodes the blob again and returns a new
// list.
std::vector<const IlTypeRef*> IlModuleLoader::localSignature(uint32_t token, const char* what) {
    auto [table, row] = split(token);
    if (table != T::StandAloneSig || row == 0 || row > tables_.rows(T::StandAloneSig))
        refuse(std::string(what) + ": local signature token " + hex(token) + " out of range");
    auto blob = heaps_.blob(cell(T::StandAloneSig, row, 0), "StandAloneSig");
    return IlSignatureReader(*this, blob, std::string(what) + ": local signature").locals();
}

/*
 * Turns the bytes of one signature blob into types obtained from the loader. The public readers
 * check the leading byte where their form has one, then read types through type(), which puts a
 * depth and a name length check around element(). For nested parts element() calls type() again,
 * and methodAt() for function pointers. They share one reader_, so reads must follow the order of
 * the blob, and an instance decodes its blob once, from the front. Defects go to fail(), which
 * does not return.
 */
#include "interp/metadata/IlSignatureReader.h"

#include <memory>

#include "interp/metadata/IlMethodRef.h"
#include "interp/metadata/IlModule.h"
#include "interp/metadata/IlModuleLoader.h"
#include "interp/metadata/IlTypeRef.h"

namespace {

// Depth 64 still passes and 65 is refused. Fields, locals and type specs start at depth 0, the
// types of a method signature at 1.
constexpr int kMaxDepth = 64;
// A signature holds at most as many parameters as bytes; this bounds hostile counts.
constexpr uint32_t kMaxDimensions = 32;

enum Element : uint8_t {
    kVoid = 0x01,
    kTypedByRef = 0x16,
    kIntPtr = 0x18,
    kUIntPtr = 0x19,
    kObject = 0x1C,
    kPtr = 0x0F,
    kByRef = 0x10,
    kValueType = 0x11,
    kClass = 0x12,
    kVar = 0x13,
    kArray = 0x14,
    kGenericInst = 0x15,
    kFnPtr = 0x1B,
    kSzArray = 0x1D,
    kMVar = 0x1E,
    kCModReqd = 0x1F,
    kCModOpt = 0x20,
    kSentinel = 0x41,
    kPinned = 0x45,
};

// The range also takes in the codes 0x02 to 0x0E, which have no enumerator above.
bool isPrimitive(uint8_t element) {
    return (element >= kVoid && element <= 0x0E) || element == kTypedByRef || element == kIntPtr ||
           element == kUIntPtr || element == kObject;
}

}  // namespace

// The bytes are held twice: reader_ moves through them, while blob_ lets isFieldSignature() and
// methodAt() look at a byte without consuming it.
IlSignatureReader::IlSignatureReader(IlModuleLoader& loader, std::span<const uint8_t> blob,
                                     const std::string& what)
    : loader_(loader), blob_(blob), what_(what), reader_(blob, IlModuleLoader::refusal(what)) {}

// Leaves the reader where it is, so field() or method() can still be called afterwards. An empty
// blob gives false.
bool IlSignatureReader::isFieldSignature() const {
    return !blob_.empty() && blob_[0] == 0x06;
}

// The low two bits of the number pick the table and the rest is the row: 9 is binary 1001, so tag
// 1 selects TypeRef and 9 >> 2 gives row 2. Callers refuse a null result.
const IlTypeRef* IlSignatureReader::typeToken(const char* what) {
    uint32_t coded = reader_.compressed();
    static constexpr MetadataTables::Table tables[] = {
        MetadataTables::TypeDef, MetadataTables::TypeRef, MetadataTables::TypeSpec};
    // The table list has three entries, so tag 3 must be refused before it serves as an index.
    if ((coded & 3) == 3) fail(std::string("invalid ") + what + " type token tag");
    return loader_.typeDefOrRefOrSpec({tables[coded & 3], coded >> 2}, what_.c_str());
}

// Names of generic instances and function pointers join the names of their parts, so
// TypeSpec rows that refer to each other can double a name at every level.
void IlSignatureReader::checkNameLength(size_t length) const {
    size_t limit = IlModule::maxNameLength();
    if (length > limit)
        fail("type name of " + std::to_string(length) + " characters passes the limit of " +
             std::to_string(limit));
}

// The length check runs when the full name is already built, so forms that join many names also
// check while they add up the parts.
const IlTypeRef* IlSignatureReader::type(int depth) {
    if (depth > kMaxDepth) fail("type nested deeper than " + std::to_string(kMaxDepth));
    const IlTypeRef* built = element(depth);
    checkNameLength(built->fullName().size());
    return built;
}

const IlTypeRef* IlSignatureReader::element(int depth) {
    uint8_t element = reader_.u8();
    if (isPrimitive(element)) return loader_.primitive(element);
    switch (element) {
        case kPtr:
        case kByRef:
        case kPinned:
        case kSentinel: {
            auto kind = element == kPtr      ? IlTypeRef::Kind::Pointer
                        : element == kByRef  ? IlTypeRef::Kind::ByReference
                        : element == kPinned ? IlTypeRef::Kind::Pinned
                                             : IlTypeRef::Kind::Sentinel;
            return loader_.own(std::make_unique<IlTypeRef>(kind, type(depth + 1)));
        }
        case kCModReqd:
        case kCModOpt: {
            // The modifier token precedes the modified type in the blob. Reading it in its own
            // statement fixes that order, which the evaluation of call arguments would not
            // guarantee.
            const IlTypeRef* modifier = typeToken("modifier");
            if (!modifier) fail("null modifier token");
            auto kind = element == kCModReqd ? IlTypeRef::Kind::RequiredModifier
                                             : IlTypeRef::Kind::OptionalModifier;
            return loader_.own(std::make_unique<IlTypeRef>(kind, type(depth + 1), modifier));
        }
        case kValueType:
        case kClass: {
            const IlTypeRef* named = typeToken("class");
            if (!named) fail("null class token");
            return named;
        }
        case kVar:
        case kMVar:
            return loader_.own(std::make_unique<IlTypeRef>(reader_.compressed(), element == kMVar));
        case kSzArray:
            // The single empty dimension gives the name the plain suffix "[]".
            return loader_.own(std::make_unique<IlTypeRef>(type(depth + 1), true,
                                                           std::vector<IlTypeRef::Dimension>{{}}));
        case kArray: {
            const IlTypeRef* elementType = type(depth + 1);
            uint32_t rank = reader_.compressed();
            // The rank sizes the vector below and need not be matched by bytes in the blob, so it
            // has a limit of its own.
            if (rank == 0 || rank > kMaxDimensions) fail("array rank " + std::to_string(rank));
            std::vector<IlTypeRef::Dimension> dimensions(rank);
            // Sizes and lower bounds may cover fewer dimensions than the rank; the rest stay
            // unset. Rank 2 with one size of 3 and one lower bound of 0 gives the suffix
            // "[0...2,]".
            uint32_t sizes = reader_.compressed();
            if (sizes > rank) fail("more array sizes than ranks");
            for (uint32_t i = 0; i < sizes; ++i) dimensions[i].size = reader_.compressed();
            uint32_t bounds = reader_.compressed();
            if (bounds > rank) fail("more array lower bounds than ranks");
            for (uint32_t i = 0; i < bounds; ++i)
                dimensions[i].lowerBound = reader_.compressedSigned();
            return loader_.own(
                std::make_unique<IlTypeRef>(elementType, false, std::move(dimensions)));
        }
        case kGenericInst: {
            uint8_t kind = reader_.u8();
            if (kind != kClass && kind != kValueType) fail("generic instance of a non-class");
            const IlTypeRef* generic = typeToken("generic");
            if (!generic) fail("null generic type token");
            uint32_t count = reader_.compressed();
            // An argument takes at least one byte, so a count above the remaining bytes can never
            // be met.
            if (count == 0 || count > reader_.remaining())
                fail("generic argument count " + std::to_string(count));
            std::vector<const IlTypeRef*> arguments;
            // Adds up the name before it is joined: the generic name, "<", then each argument with
            // its comma or the closing ">". For "List`1<System.Int32>" that is 6 + 1 + 12 + 1 =
            // 20.
            size_t length = generic->fullName().size() + 1;
            for (uint32_t i = 0; i < count; ++i) {
                arguments.push_back(type(depth + 1));
                length += arguments.back()->fullName().size() + 1;
                checkNameLength(length);
            }
            return loader_.genericInstance(generic, std::move(arguments));
        }
        case kFnPtr: {
            auto signature =
                std::make_unique<IlMethodRef>(IlMethodRef::Kind::CallSite, "", nullptr);
            // The loader takes ownership because the new type keeps only a raw pointer to the
            // signature. methodAt() must fill it before the IlTypeRef constructor reads the return
            // type and parameters for the name.
            IlMethodRef* held = loader_.ownSignature(std::move(signature));
            methodAt(*held, depth + 1);
            // This sum leaves out the fixed text around the names; type() checks the finished
            // name.
            size_t length = held->returnType()->fullName().size();
            for (const auto& parameter : held->parameters()) {
                length += parameter.type()->fullName().size() + 1;
                checkNameLength(length);
            }
            return loader_.own(std::make_unique<IlTypeRef>(held));
        }
        default:
            fail("unknown element type " + IlModuleLoader::hex(element) + " at offset " +
                 std::to_string(reader_.position() - 1));
    }
}

void IlSignatureReader::method(IlMethodRef& target) {
    methodAt(target, 0);
}

void IlSignatureReader::methodAt(IlMethodRef& target, int depth) {
    uint8_t convention = reader_.u8();
    // The low four bits give the kind of signature. Values from 0x06 up are other forms, such as
    // the 0x06 that starts a field.
    if ((convention & 0x0F) > 0x05)
        fail("not a method signature (" + IlModuleLoader::hex(convention) + ")");
    target.callingConvention_ = convention;
    // With bit 0x10 set, one more number stands before the parameter count; leaving it unread
    // would shift all later reads.
    if (convention & 0x10) target.genericCount_ = reader_.compressed();
    uint32_t count = reader_.compressed();
    // Checked before reserve(), so the count cannot ask for more entries than the blob has bytes.
    if (count > reader_.remaining())
        fail("parameter count " + std::to_string(count) + " exceeds the blob");
    target.returnType_ = type(depth + 1);
    target.parameters_.clear();
    target.parameters_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The sentinel marks where the variable arguments of a call site begin.
        if (reader_.remaining() && blob_[reader_.position()] == kSentinel) reader_.skip(1);
        // A skipped sentinel uses up no index, so variable arguments go on counting from the fixed
        // ones. The blob carries no names, hence the empty string.
        target.parameters_.emplace_back(static_cast<int>(i), std::string(), type(depth + 1));
    }
}

const IlTypeRef* IlSignatureReader::field() {
    if (reader_.u8() != 0x06) fail("not a field signature");
    return type(0);
}

// Unlike instantiation(), this accepts a count of zero and returns an empty list.
std::vector<const IlTypeRef*> IlSignatureReader::locals() {
    if (reader_.u8() != 0x07) fail("not a local variable signature");
    uint32_t count = reader_.compressed();
    if (count > reader_.remaining())
        fail("local count " + std::to_string(count) + " exceeds the blob");
    std::vector<const IlTypeRef*> result;
    result.reserve(count);
    for (uint32_t i = 0; i < count; ++i) result.push_back(type(0));
    return result;
}

std::vector<const IlTypeRef*> IlSignatureReader::instantiation() {
    if (reader_.u8() != 0x0A) fail("not a generic method instantiation");
    uint32_t count = reader_.compressed();
    if (count == 0 || count > reader_.remaining())
        fail("type argument count " + std::to_string(count));
    std::vector<const IlTypeRef*> result;
    for (uint32_t i = 0; i < count; ++i) result.push_back(type(0));
    return result;
}

// This form has no leading marker byte; the type starts at once.
const IlTypeRef* IlSignatureReader::typeSpec() {
    return type(0);
}

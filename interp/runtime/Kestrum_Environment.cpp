/*
 * Turns type names into type wrappers and keeps them in one registry for interpreted and native
 * types alike. Loading a module first lists its definitions as pending and then makes their
 * wrappers; a lookup arriving in between can make a pending type early. A lookup by name tries
 * pending definitions, registered wrappers, arrays and references, nested types and at last the
 * native reflection service, calling itself for elements, outer types and generic arguments.
 * Referenced and search assemblies must be recorded before a lookup that depends on them.
 */
#include "interp/runtime/Kestrum_Environment.h"

#include <algorithm>

#include "interp/metadata/IlAssemblyRef.h"
#include "interp/metadata/IlModule.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/metadata/SymbolReader.h"
#include "interp/metadata/SymbolReaderProvider.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/HostLayer.h"
#include "interp/runtime/ICrossBind.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/Type_Common_Kestrum.h"
#include "interp/runtime/Type_Common_System.h"

namespace {

// The segments of a nested name, split at the "/" outside generic argument lists.
std::vector<std::string> nestedSegments(const std::string& name) {
    // Starts with one empty segment, so the result has at least one entry; "A/B<C/D>" gives "A"
    // and "B<C/D>".
    std::vector<std::string> segments(1);
    int depth = 0;
    for (char c : name) {
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == '/' && depth == 0)
            segments.emplace_back();
        else
            segments.back() += c;
    }
    return segments;
}

// The bytes are copied, so the module does not depend on the caller's buffer.
std::unique_ptr<IlModule> readModule(std::span<const uint8_t> dllStream) {
    return IlModule::read(std::vector<uint8_t>(dllStream.begin(), dllStream.end()));
}

}  // namespace

Kestrum_Environment::Kestrum_Environment(IKestrum_Logger* logger,
                                         const engine::TypeRegistry& registry)
    : logger_(logger), types_(registry) {
    if (logger_) logger_->Log_Warning("Kestrum interpreter " + version() + " initialised");
    hostlayer::addCrossBinds(*this);
}

// Defined here because destroying modules_ needs the complete IlModule, which the header only
// declares.
Kestrum_Environment::~Kestrum_Environment() = default;

void Kestrum_Environment::LoadModule(std::span<const uint8_t> dllStream) {
    LoadModule(dllStream, {}, nullptr);
}

// A repeated name keeps its first position, and findNative tries the references in this order.
void Kestrum_Environment::addReference(const std::string& name) {
    if (std::find(moduleref_.begin(), moduleref_.end(), name) == moduleref_.end())
        moduleref_.push_back(name);
}

void Kestrum_Environment::LoadModule(std::span<const uint8_t> dllStream,
                                     std::span<const uint8_t> pdbStream,
                                     const SymbolReaderProvider* debugInfoLoader) {
    std::unique_ptr<IlModule> module = readModule(dllStream);
    if (!pdbStream.empty() && debugInfoLoader)
        module->readSymbols(debugInfoLoader->getSymbolReader(*module, pdbStream));
    for (const IlAssemblyRef& reference : module->assemblyReferences()) {
        addReference(reference.name());
        addReference(reference.fullName());
    }
    // The environment takes the module first, because pending_ holds plain pointers to definitions
    // inside it.
    const IlModule& loaded = *modules_.emplace_back(std::move(module));
    for (const IlTypeDef* type : loaded.types()) pending_[type->fullName()] = type;
    for (const IlTypeDef* type : loaded.types()) {
        // Nothing erased means that makePending already took this definition for another type;
        // making it again would replace a wrapper that others may hold.
        if (!pending_.erase(type->fullName())) continue;
        try {
            registerAs(type->fullName(), std::make_shared<Type_Common_Kestrum>(*this, *type));
        } catch (const std::exception& error) {
            // The failed type is neither pending nor registered now, so an earlier wrapper of that
            // name stays in use.
            if (logger_)
                logger_->Log_Error("ScriptType:" + type->fullName() +
                                   " not loaded: " + error.what());
        }
    }
    pending_.clear();
}

// The module itself is dropped on return; the recorded names serve findNative as assemblies to
// search.
void Kestrum_Environment::LoadModule_OnlyName(std::span<const uint8_t> dllStream) {
    std::unique_ptr<IlModule> module = readModule(dllStream);
    addReference(module->name());
    for (const IlAssemblyRef& reference : module->assemblyReferences())
        addReference(reference.name());
}

void Kestrum_Environment::AddSerachAssembly(const std::string& assembly) {
    if (!assemblylist_) assemblylist_.emplace();
    assemblylist_->push_back(assembly);
}

// A new key also joins order_, so GetAllTypes lists a name once, at its first registration,
// however often its wrapper is replaced.
ICLRType* Kestrum_Environment::registerAs(const std::string& key, std::shared_ptr<ICLRType> type) {
    auto& slot = mapType_[key];
    if (slot)
        replaced_.push_back(std::move(slot));
    else
        order_.push_back(key);
    slot = std::move(type);
    return slot.get();
}

void Kestrum_Environment::RegType(std::shared_ptr<ICLRType> type) {
    std::string key = type->FullName();
    registerAs(key, std::move(type));
}

void Kestrum_Environment::RegCrossBind(std::shared_ptr<ICrossBind> bind) {
    // Read before the move empties bind. A later binding for the same native type replaces the
    // former.
    const NativeType* type = bind->Type();
    crossBind_[type] = std::move(bind);
}

ICrossBind* Kestrum_Environment::GetCrossBind(const NativeType& type) const {
    auto it = crossBind_.find(&type);
    return it == crossBind_.end() ? nullptr : it->second.get();
}

// The registry is asked by full name, so an earlier wrapper under that name is reused whichever
// way it got there.
ICLRType* Kestrum_Environment::GetType(const NativeType& systemType) {
    auto it = mapType_.find(systemType.fullName());
    if (it != mapType_.end()) return it->second.get();
    return registerAs(systemType.fullName(),
                      std::make_shared<Type_Common_System>(*this, systemType));
}

// Inner lookups come back through here, so a failure deep inside a generic name is wrapped once
// per level. A plain unknown name gives null instead.
ICLRType* Kestrum_Environment::GetType(const std::string& name) {
    try {
        return lookUp(name);
    } catch (const std::exception& error) {
        throw HostException(HostErrorKind::Exception, "Error in getType:" + name,
                            HostException::from(error));
    }
}

ICLRType* Kestrum_Environment::makePending(const std::string& name) {
    auto it = pending_.find(name);
    if (it == pending_.end()) return nullptr;
    const IlTypeDef* type = it->second;
    // Removed before the wrapper is made, so a lookup of the same name during construction does
    // not start making it again.
    pending_.erase(it);
    return registerAs(name, std::make_shared<Type_Common_Kestrum>(*this, *type));
}

// Walks inwards: "A/B/C" resolves "A", then "A/B", then "A/B/C". A missing last segment gives
// null; a missing middle one throws on the next step.
std::optional<ICLRType*> Kestrum_Environment::nestedType(const std::vector<std::string>& segments) {
    ICLRType* result = GetType(segments[0]);
    if (!dynamic_cast<ICLRType_Sharp*>(result)) return std::nullopt;
    std::string prefix = segments[0];
    for (std::size_t i = 1; i < segments.size(); ++i) {
        if (!result)
            throw HostException(HostErrorKind::NullReference,
                                "Object reference not set to an instance of an object.");
        prefix += "/" + segments[i];
        // A nested type registered before keeps its wrapper, and with it its static fields.
        auto known = mapType_.find(prefix);
        result =
            known != mapType_.end() ? known->second.get() : result->GetNestType(this, segments[i]);
    }
    return result;
}

ICLRType* Kestrum_Environment::lookUp(const std::string& name) {
    // A module being loaded replaces earlier wrappers of its names, so its own come first.
    if (ICLRType* made = makePending(name)) return made;
    auto known = mapType_.find(name);
    if (known != mapType_.end()) return known->second.get();
    // A name without a "/" outside its argument lists is not nested, "<>" or not; splitting it
    // would only look the same name up again.
    // An array of or a reference to a nested type is composed of the nested type.
    if (ICLRType* composed = composedOfInterpreted(name)) return composed;
    std::vector<std::string> segments = nestedSegments(name);
    // A null from nestedType is still an answer; only an outer type that is not interpreted lets
    // the native search go on.
    if (segments.size() > 1)
        if (std::optional<ICLRType*> nested = nestedType(segments)) return *nested;
    std::vector<ICLRType*> argTypes;
    std::string native = nativeName(name, argTypes);
    // Native names join nested types with "+", so "Outer/Inner" becomes "Outer+Inner".
    std::replace(native.begin(), native.end(), '/', '+');
    const NativeType* found = findNative(native);
    // The unknown name is not registered, so it can still be found after another assembly is
    // added.
    if (!found) return nullptr;
    // Generic types over different interpreted classes share one native form, with
    // Kestrum_Instance as the argument. Keying them by the requested name keeps their argument
    // types apart.
    if (found->fullName().find("Kestrum.Kestrum_Instance") != std::string::npos)
        return registerAs(name, std::make_shared<Type_Common_System>(*this, *found, argTypes));
    // Other native types are keyed by their own full name, so different spellings of one type
    // share a wrapper.
    auto it = mapType_.find(found->fullName());
    if (it != mapType_.end()) return it->second.get();
    return registerAs(found->fullName(),
                      std::make_shared<Type_Common_System>(*this, *found, argTypes));
}

namespace {

// An interpreted type, or an array of or a reference to one.
bool ofInterpreted(const ICLRType* type) {
    if (dynamic_cast<const ICLRType_Sharp*>(type)) return true;
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    // Follows element types inwards: "A[]&" leads to "A[]" and then to A.
    return native && (native->isArray() || native->isByRef()) && !type->SubTypes().empty() &&
           ofInterpreted(type->SubTypes().front());
}

}  // namespace

ICLRType* Kestrum_Environment::composedOfInterpreted(const std::string& name) {
    bool array = name.ends_with("[]");
    if (!array && !name.ends_with("&")) return nullptr;
    // Only the last suffix is cut off, and GetType handles the rest: "A[]&" asks for "A[]", which
    // asks for "A".
    std::string elementName = name.substr(0, name.size() - (array ? 2 : 1));
    ICLRType* element = GetType(elementName);
    if (!ofInterpreted(element) || !element->TypeForSystem()) return nullptr;
    // Arrays and references of interpreted types share the native form of their element; each
    // gets its own wrapper under the requested name, as generic instances over them do.
    const NativeType& native = array ? types_.arrayOf(*element->TypeForSystem())
                                     : types_.byRefOf(*element->TypeForSystem());
    return registerAs(
        name, std::make_shared<Type_Common_System>(*this, native, std::vector<ICLRType*>{element}));
}

// Resolves one generic argument, appends its wrapper to argTypes in argument order and returns the
// name to put in the native form. An interpreted enumeration keeps its own name.
std::string Kestrum_Environment::argumentName(const std::string& argument,
                                              std::vector<ICLRType*>& argTypes) {
    ICLRType* type = GetType(argument);
    if (!type) throw HostException(HostErrorKind::Exception, "type can't find:" + argument);
    argTypes.push_back(type);
    // Objects of interpreted classes are carried natively as Kestrum_Instance.
    if (dynamic_cast<ICLRType_Sharp*>(type) && !type->IsEnum())
        return GetType(types_.kestrumInstance())->FullNameWithAssembly();
    return type->FullNameWithAssembly();
}

// Rewrites a generic name in the reflection service's form: "D`2<A,B>" becomes "D`2[[a],[b]]",
// where a and b come from argumentName. Argument text is not copied during the scan but cut out
// whole at its comma or closing ">", so inner lists are left to the nested GetType call.
std::string Kestrum_Environment::nativeName(const std::string& name,
                                            std::vector<ICLRType*>& argTypes) {
    if (name.find('<') == std::string::npos) return name;
    std::string native;
    int depth = 0, brackets = 0;
    // Position of the "<" or "," just before the current argument.
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // "<>" in compiler-generated names opens no argument list.
        if (name.compare(i, 2, "<>") == 0) {
            // Within an argument the pair is skipped here, as substr takes it later with the rest.
            if (depth == 0) native += "<>";
            ++i;
        } else if (c == '<' && i != 0 && ++depth == 1) {
            native += '[';
            start = i;
        } else if (c == '>') {
            --depth;
            if (depth == 0) {
                native +=
                    "[" + argumentName(name.substr(start + 1, i - start - 1), argTypes) + "]]";
                start = i;
            } else if (depth < 0) {
                // A ">" without an open list belongs to the name, as in "<Run>d", whose leading
                // "<" opens none either. Resetting depth lets the following text be copied.
                native += '>';
                depth = 0;
            }
        } else if ((c == '[' || c == ']') && depth > 0) {
            // A native argument name brackets its own arguments and assembly, commas included.
            brackets += c == '[' ? 1 : -1;
        } else if (c == ',' && depth == 1 && brackets == 0) {
            native += "[" + argumentName(name.substr(start + 1, i - start - 1), argTypes) + "],";
            start = i;
        } else if (depth == 0) {
            native += c;
        }
    }
    return native;
}

// The first match wins: the registry, then search assemblies in the order added, then each
// reference as "name,reference".
const NativeType* Kestrum_Environment::findNative(const std::string& name) const {
    if (const NativeType* type = types_.find(name)) return type;
    if (assemblylist_)
        for (const std::string& assembly : *assemblylist_)
            if (const NativeType* type = types_.findIn(name, assembly)) return type;
    for (const std::string& reference : moduleref_)
        if (const NativeType* type = types_.find(name + "," + reference)) return type;
    return nullptr;
}

/*
 * Reads the fixture assemblies from disk and finds types and methods in a loaded module by name.
 * The hot-fix module is built once and shared, so the references handed out stay usable across
 * tests. A failed lookup throws with the name, which spares the tests a null check.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlModule.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/metadata/SymbolReaderProvider.h"

// Helpers over the mcs-built fixture assemblies.
namespace ilfixture {

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Only a file that cannot be opened throws; an empty one gives an empty vector.
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline const std::vector<uint8_t>& hotFixBytes() {
    static const std::vector<uint8_t> bytes = readFile(RPG_IL_HOTFIX);
    return bytes;
}

inline const std::vector<uint8_t>& hotFixSymbolBytes() {
    static const std::vector<uint8_t> bytes = readFile(RPG_IL_HOTFIX_SYMBOLS);
    return bytes;
}

// The hot-fix fixture with its symbols attached, loaded once.
inline const IlModule& hotFix() {
    static const std::unique_ptr<IlModule> module = [] {
        auto loaded = IlModule::read(hotFixBytes());
        // Symbols come second because their reader is made from the module already loaded.
        loaded->readSymbols(SymbolReaderProvider().getSymbolReader(*loaded, hotFixSymbolBytes()));
        return loaded;
    }();
    return *module;
}

inline const IlTypeDef& type(const IlModule& module, std::string_view fullName) {
    for (const IlTypeDef* type : module.allTypes())
        if (type->fullName() == fullName) return *type;
    throw std::runtime_error("no type " + std::string(fullName));
}

inline const IlMethodDef& method(const IlModule& module, std::string_view typeName,
                                 std::string_view name) {
    // Returns the first method of that name and does not tell overloads apart.
    for (const IlMethodDef* method : type(module, typeName).methods())
        if (method->name() == name) return *method;
    throw std::runtime_error("no method " + std::string(name));
}

}  // namespace ilfixture

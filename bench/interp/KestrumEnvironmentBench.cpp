/*
 * Times two lookups on an environment that holds one loaded module: a type by its name, and a
 * method by the token of a call instruction. Each benchmark builds its own fixture, which reads
 * the module image and loads it, and does every lookup once before the timing loop. The loops
 * therefore measure repeated lookups, not the loading or the first resolution.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/metadata/IlInstruction.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/Type_Common_Kestrum.h"

namespace {

std::vector<uint8_t> kinds() {
    std::ifstream in(RPG_IL_KINDS, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Resolution only: nothing here runs a body.
struct ResolvingContext : ThreadContext {
    using ThreadContext::ThreadContext;
    HostObject ExecuteFunc(IMethod_Sharp&, const HostObject&,
                           std::span<const HostObject>) override {
        return {};
    }
    std::string Dump() const override { return {}; }
};

struct Loaded {
    // The registry is declared before the environment that refers to it, so it is built first and
    // destroyed last.
    Loaded() : env(nullptr, registry) { env.LoadModule(kinds()); }
    engine::TypeRegistry registry;
    Kestrum_Environment env;
};

// Interpreted, native, nested and interpreted-generic names, each resolved once before timing.
void BM_GetTypeOfRegisteredNames(benchmark::State& state) {
    Loaded loaded;
    const std::vector<std::string> names = {"Kinds.Animal", "System.Int32", "Kinds.Outer/Inner",
                                            "System.Collections.Generic.List`1<Kinds.Animal>"};
    for (const auto& name : names) loaded.env.GetType(name);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loaded.env.GetType(names[i]));
        // The index runs 0, 1, 2, 3, 0, so the reported time is the mean over the four names.
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_GetTypeOfRegisteredNames);

// A call instruction's method token served from the context's cache.
void BM_GetMethodThroughTheTokenCache(benchmark::State& state) {
    Loaded loaded;
    ResolvingContext context(loaded.env);
    // The reference cast throws std::bad_cast if the type is of another kind.
    auto& bodies = dynamic_cast<Type_Common_Kestrum&>(*loaded.env.GetType("Kinds.Bodies"));
    // The scan doesn't stop at a match, so the last Callvirt in a method named Calls wins. The
    // module needs at least one, or the token stays null.
    const IlMethodRef* token = nullptr;
    for (const IlMethodDef* m : bodies.type_Kestrum().methods())
        if (m->name() == "Calls")
            for (const IlInstruction& i : m->body()->instructions())
                if (i.code() == CodeEx::Callvirt) token = *i.operandAs<const IlMethodRef*>();
    context.GetMethod(token);
    for (auto _ : state) benchmark::DoNotOptimize(context.GetMethod(token));
}
BENCHMARK(BM_GetMethodThroughTheTokenCache);

}  // namespace

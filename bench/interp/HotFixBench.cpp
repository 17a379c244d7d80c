/*
 * Times the two ways native code enters interpreted code here: through a native std::function
 * wrapped round an interpreted method, and through the script host's hook call. Both load their
 * assembly and check an answer before the loop, which also warms the box pool, and then report how
 * many boxes the timed calls created. The first keeps its environment local, while the second
 * works on process-wide state and clears it afterwards.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/codec/Md5.h"
#include "engine/reflect/ClassBuilder.h"
#include "interp/host/Delegate_Binder.h"
#include "interp/host/ScriptManager.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/ValueOnStack.h"
#include "resources/FileVersionManager.h"
#include "sdk/SDKInterface.h"

namespace {

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Native code calling a delegate over an interpreted static method: the argument goes in as
// a native value, the interpreted bool comes back in the delegate's result type.
void NativeToInterpretedDelegateCall(benchmark::State& state) {
    engine::TypeRegistry registry;
    // Registered before the environment is built on this registry. The later lookup of "Api.IsBig"
    // joins the two names given here and is dereferenced unchecked, so they must agree.
    registry.defineCallback<std::function<bool(int32_t)>>("IsBig", "Api");
    Kestrum_Environment env(nullptr, registry);
    env.LoadModule(readFile(RPG_IL_EXEC));
    ThreadContext context(env);
    const NativeType& type = *env.nativeTypes().find("Api.IsBig");
    // The target is null because the method is static.
    HostObject made = Delegate_Binder::MakeDelegate(
        type, nullptr, env.GetType("Exec.Callbacks")->GetMethods("IsBig").front());
    auto isBig = engine::reflect::ValueTraits<std::function<bool(int32_t)>>::from(
        env.nativeTypes().toValue(made), registry);
    if (!isBig(12) || isBig(3)) return state.SkipWithError("wrong answers");
    uint64_t created = ValueOnStack::poolCounters().created;
    int32_t v = 0;
    // The mask runs the argument through 1 to 31 and then 0, so both true and false answers occur.
    for (auto _ : state) benchmark::DoNotOptimize(isBig(++v & 31));
    state.counters["boxes_created"] =
        static_cast<double>(ValueOnStack::poolCounters().created - created);
}
BENCHMARK(NativeToInterpretedDelegateCall);

// The SDK facade's question to the hot-fix code, with the class and method looked up each
// time as the host does.
void HackSdkFunctionRoundTrip(benchmark::State& state) {
    std::vector<uint8_t> dll = readFile(RPG_IL_HOST), pdb = readFile(RPG_IL_HOST_SYMBOLS);
    // Enters the MD5 of both files in the local version list under the names used for the hot-fix
    // code and its symbols. This comes before loadAllComplete, so the list already matches the
    // bytes handed over.
    for (auto [name, bytes] : {std::pair{"hotfix", &dll}, std::pair{"hotfixpdb", &pdb}}) {
        AutoUpdateVo vo;
        vo.file = name;
        vo.md5 = engine::Md5::hex(*bytes);
        FileVersionManager::addFileToLocalDic(vo);
    }
    ScriptManager& host = ScriptManager::Instance();
    host.loadAllComplete(dll, pdb);
    if (!host.Inited()) return state.SkipWithError("hot-fix not loaded");
    SDKInterface::tempArgs = SDKInterface::Args{};
    // There is no return here: after SkipWithError the loop makes no iterations, and the cleanup
    // below still runs.
    if (!host.HackSdkFunction("HackLogin")) state.SkipWithError("hook declined");
    uint64_t created = ValueOnStack::poolCounters().created;
    for (auto _ : state) benchmark::DoNotOptimize(host.HackSdkFunction("HackLogin"));
    state.counters["boxes_created"] =
        static_cast<double>(ValueOnStack::poolCounters().created - created);
    // Arguments, host and version list outlive this function, so they are cleared for whatever
    // runs next in the process.
    SDKInterface::tempArgs.reset();
    ScriptManager::Install(nullptr);
    FileVersionManager::reset();
}
BENCHMARK(HackSdkFunctionRoundTrip);

}  // namespace

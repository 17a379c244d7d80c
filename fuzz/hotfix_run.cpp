/*
 * Loads the input as a module, walks the type names the environment lists and invokes the static
 * methods it finds. One thread context serves the whole input, so the budget is refilled before
 * each type lookup and each call. An exception from a lookup or a call is dropped on the spot and
 * the walk goes on, while one from loading ends the input.
 */
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/ThreadContext.h"

namespace {

struct QuietLogger : IKestrum_Logger {
    void Log(const std::string&) override {}
    void Log_Warning(const std::string&) override {}
    void Log_Error(const std::string&) override {}
};

// Each call may run this many instructions; a body that runs out has failed cleanly.
constexpr int64_t kBudget = 20000;

void runStatics(ThreadContext& context, ICLRType_Sharp& type) {
    // Names are gathered in a set because GetMethods answers a name with a list: without it, three
    // overloads of one name would be asked for three times and run nine times.
    std::unordered_set<std::string> names;
    for (const IlMethodDef* method : type.type_Kestrum().methods())
        if (method->isStatic() && method->name() != ".cctor") names.insert(method->name());
    for (const std::string& name : names) {
        std::vector<std::shared_ptr<IMethod>> methods;
        try {
            methods = type.GetMethods(name);
        } catch (const std::exception&) {
            continue;
        }
        for (const std::shared_ptr<IMethod>& method : methods) {
            // An instance method can share the name, and there is no object here to run it on.
            if (!method || !method->isStatic()) continue;
            try {
                std::vector<HostObject> args(method->ParamList().Count());
                context.InstructionBudget = kBudget;
                method->Invoke(&context, nullptr, args);
            } catch (const std::exception&) {
            }
            // Reached after a throw as well, so the next call does not start on values the last
            // one left.
            context.TruncateStacks(0);
        }
    }
}

}  // namespace

// A mutated hot-fix assembly loaded into the environment, every static method of its types run
// with empty arguments and a bounded number of instructions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly([&] {
        QuietLogger logger;
        Kestrum_Environment env(&logger);
        env.LoadModule(std::vector<std::uint8_t>(data, data + size));
        ThreadContext context(env);
        context.MaxDepth = 2000;
        for (const std::string& name : env.GetAllTypes()) {
            ICLRType* type = nullptr;
            try {
                context.InstructionBudget = kBudget;
                type = context.GetType(name);
            } catch (const std::exception&) {
                continue;
            }
            // A null type or one of another kind fails the cast and is passed over.
            if (auto* sharp = dynamic_cast<ICLRType_Sharp*>(type)) runStatics(context, *sharp);
        }
    });
}

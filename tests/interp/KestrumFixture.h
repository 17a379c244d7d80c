/*
 * Sets up an environment for the interpreter tests together with doubles that record what reaches
 * them. Loaded wires registry, logger and environment together and, unless told otherwise, loads
 * the kinds module with its symbols. RecordingContext takes the place of real execution:
 * ExecuteFunc notes the call and returns a preset answer, so no method body runs.
 */
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/metadata/SymbolReaderProvider.h"
#include "interp/runtime/ICrossBind.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/IMethod_Sharp.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/Type_Common_Kestrum.h"
#include "tests/interp/IlFixture.h"

namespace kestrum {

struct RecordingLogger : IKestrum_Logger {
    std::vector<std::string> lines, warnings, errors;
    void Log(const std::string& s) override { lines.push_back(s); }
    void Log_Warning(const std::string& s) override { warnings.push_back(s); }
    void Log_Error(const std::string& s) override { errors.push_back(s); }
};

// A context whose "execution" records the method and receiver and answers a set value, so that
// the call roads can be checked before the dispatch loop exists.
struct RecordingContext : ThreadContext {
    using ThreadContext::ThreadContext;
    struct Call {
        // The type is the one that declares the method, which can differ from the receiver's own
        // type when the method is inherited.
        std::string type, method;
        HostObject receiver;
    };
    std::vector<Call> calls;
    // By method name; other methods answer result.
    std::map<std::string, HostObject> answers;
    HostObject result;
    bool fail = false;

    HostObject ExecuteFunc(IMethod_Sharp& method, const HostObject& _this,
                           std::span<const HostObject>) override {
        // Recorded before the failure is raised, so a call that throws still shows up in calls.
        calls.push_back({method.DeclaringType()->FullName(), method.Name(), _this});
        if (fail) throw std::runtime_error("body failed");
        auto answer = answers.find(method.Name());
        return answer == answers.end() ? result : answer->second;
    }
    std::string Dump() const override { return "DUMP"; }
};

// Stands for a native interface; its proxy is a text naming the instance's type.
struct TextCrossBind : ICrossBind {
    explicit TextCrossBind(const NativeType& type) : type(&type) {}
    const NativeType* type;
    const NativeType* Type() const override { return type; }
    HostObject CreateBind(Kestrum_Instance& inst) override {
        return HostObject::text("proxy of " + inst.type()->FullName());
    }
};

inline const std::vector<uint8_t>& kindsBytes() {
    // Read on the first call and kept until the program ends, so later callers share one copy and
    // the reference stays valid.
    static const std::vector<uint8_t> bytes = ilfixture::readFile(RPG_IL_KINDS);
    return bytes;
}

inline const std::vector<uint8_t>& kindsSymbolBytes() {
    static const std::vector<uint8_t> bytes = ilfixture::readFile(RPG_IL_KINDS_SYMBOLS);
    return bytes;
}

// The type-shape fixture loaded with its symbols into a fresh environment.
class Loaded {
  public:
    explicit Loaded(bool load = true) : env(&logger, registry) {
        if (load) env.LoadModule(kindsBytes(), kindsSymbolBytes(), &symbols);
    }

    Type_Common_Kestrum& type(const std::string& name) {
        // One cast covers two failures: an unknown name gives null, and a native type isn't a
        // Type_Common_Kestrum, so both end in the exception.
        auto* t = dynamic_cast<Type_Common_Kestrum*>(env.GetType(name));
        if (!t) throw std::runtime_error("not an interpreted type: " + name);
        return *t;
    }
    ICLRType* native(const std::string& name) { return env.GetType(name); }
    std::shared_ptr<Kestrum_Instance> instance(const std::string& name) {
        // The name must belong to a type whose InitObj makes a Kestrum_Instance; the shared
        // pointer is copied out before the temporary HostObject ends.
        return *type(name).InitObj().get<std::shared_ptr<Kestrum_Instance>>();
    }

    engine::TypeRegistry registry;
    RecordingLogger logger;
    SymbolReaderProvider symbols;
    // Must come after registry and logger, since its constructor takes both and members are built
    // in the order they are declared.
    Kestrum_Environment env;
};

}  // namespace kestrum

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/metadata/CodeEx.h"
#include "interp/metadata/IlInstruction.h"
#include "interp/runtime/FastOp.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/NumberType.h"
#include "interp/runtime/StackFrame.h"

class ICLRType;
class ICLRType_Sharp;
class IField;
class IKestrum_Environment;
class IMethod;
class IlMethodBody;
class IlMethodDef;
class Method_Common_Kestrum;
class ThreadContext;

// The prepared form of one interpreted method's body: instructions with their operands resolved
// to the interpreter's objects, the offset map and the source lines. Prepared once, then shared.
class CodeBody {
  public:
    class OpCode {
      public:
        OpCode() = default;
        // Stores the operand decoded; operands that name members need a context.
        void InitToken(ThreadContext* context, const CodeBody& body,
                       const IlInstruction::Operand& operand);
        // "IL_001A Ldloc_0".
        std::string ToString() const;

        int32_t addr = 0;
        CodeEx code = CodeEx::Nop;
        int32_t debugline = -1;
        IlInstruction::Operand tokenUnknown;
        int32_t tokenAddr_Index = 0;
        std::vector<int32_t> tokenAddr_Switch;
        ICLRType* tokenType = nullptr;
        std::shared_ptr<IField> tokenField;
        // Weak: the context's method cache owns the wrapper. Held strongly, a method that calls
        // itself would keep its own wrapper and body alive for ever. `method` gives it back,
        // resolved again through the cache if it went.
        std::weak_ptr<IMethod> tokenMethod;
        const IlMethodRef* tokenMethodRef = nullptr;
        // The core-library member a call names, found once here rather than per call.
        StackFrame::CallShape callShape;
        std::shared_ptr<IMethod> method(ThreadContext& context) const;
        int32_t tokenI32 = 0;
        int64_t tokenI64 = 0;
        float tokenR32 = 0;
        double tokenR64 = 0;
        std::shared_ptr<const std::string> tokenStr;
    };

    // Prepares the body with the calling thread's active context; failures reach the caller.
    CodeBody(IKestrum_Environment& env, const IlMethodDef& method);
    void Init(IKestrum_Environment& env);
    const IlMethodBody& bodyNative() const;
    // An invalid-program failure for a body that stores a number into a structure local.
    void refuseNumbersInStructures() const;
    // The position of the instruction at an offset; a missing key is a host failure.
    int32_t positionOf(uint32_t offset) const;

    // Null when the body declares no locals.
    std::unique_ptr<MethodParamList> typelistForLoc;
    // Each local's starting number, of type IsNotNumber where the local holds no number box.
    std::vector<VBox> localZeros;
    const IlMethodDef* method;
    bool bInited = false;
    // Each source document with the start line of the first sequence point met in it.
    std::map<std::string, int32_t> debugDoc;
    std::vector<OpCode> opCodes;
    // The typed form of each instruction, by position, and a None after the last; None where
    // only the handler runs it.
    std::vector<FastOp> fastOps;
    // The steps of the Int32Statement forms in fastOps.
    std::vector<FastStep> fastSteps;
    // The locals (from 0) and arguments (from position 0) that typed forms read as Int32
    // numbers: FastRun finds their boxes once per run.
    int32_t int32Locals = 0;
    int32_t int32Args = 0;
    // Whether the typed path runs a call of this body without a frame: it has instructions,
    // no exception clauses and number locals only. -1 until FastRun finds it, with the
    // window its evaluation stack takes there.
    mutable int8_t lightCalls = -1;
    mutable uint32_t fastHeight = 0;
    std::unordered_map<int32_t, int32_t> addr;
    std::string doc;

    // What a call instruction keeps between runs for the context that filled it (by serial):
    // the method it names, held by that context's method cache, and the interpreted method
    // that each receiver type seen last dispatches to, held by the named method's overrides.
    // A body runs on one thread at a time, as its methods' override caches already assume.
    struct CallSite {
        uint64_t context = 0;
        IMethod* named = nullptr;
        Method_Common_Kestrum* interpreted = nullptr;
        StackFrame::ResultShape result;
        // All parameters and the result are numbers (or there is no result).
        bool numbersOnly = false;
        // The named method's parameters, its receiver apart.
        uint32_t params = 0;
        struct Seen {
            const ICLRType_Sharp* type = nullptr;
            Method_Common_Kestrum* runs = nullptr;
        };
        // Enough for a site that meets a few receiver types in turn, replaced round the ring.
        static constexpr uint8_t seenTypes = 4;
        Seen seen[seenTypes];
        uint8_t nextSeen = 0;
        // What the site found for a receiver of the type before; null where it has not met it.
        Method_Common_Kestrum* remembered(const ICLRType_Sharp* type) const {
            for (const Seen& one : seen)
                if (type && one.type == type) return one.runs;
            return nullptr;
        }
        // The last delegate target found to take and give the same numbers as the site.
        const Method_Common_Kestrum* sameNumbers = nullptr;
        // The body of the static method the site names, once the typed path has run it as a
        // light call with no single-precision parameter: later calls enter it without the
        // look-ups (FastRun::enterDirect).
        const CodeBody* direct = nullptr;
    };
    // The site of the call, callvirt or newobj at position pos; null for other instructions.
    CallSite* callSite(int32_t pos) const {
        const auto at = static_cast<std::size_t>(pos);
        return at < siteOf_.size() && siteOf_[at] >= 0 ? &callSites_[siteOf_[at]] : nullptr;
    }

    // The site that a Call form's index names.
    CallSite& site(int32_t index) const { return callSites_[static_cast<std::size_t>(index)]; }

  private:
    std::vector<int32_t> siteOf_;
    mutable std::vector<CallSite> callSites_;
};

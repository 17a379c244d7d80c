/*
 * Follows the height of the evaluation stack along the roads through a method body and reports the
 * first broken rule. Walk fills a worklist with the method's entry and its exception handlers.
 * step() then takes one instruction, asks effectOf() for its pops, pushes and flow, and hands the
 * new height to reach() for the instructions that can come next. reach() records a height and
 * queues the instruction only on the first visit, so loops come to an end. Once defect_ is set,
 * the walk stops.
 */
#include "interp/metadata/IlStackHeights.h"

#include <vector>

#include "interp/metadata/IlExceptionClause.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlOpCodes.h"
#include "interp/metadata/IlTypeRef.h"

namespace {

using C = CodeEx;

// What happens after an instruction.
enum class Flow { Next, Branch, Conditional, Switch, Leave, Return, End };

// Flow defaults to Next, so {1, 0} reads as pop one value and fall through.
struct Effect {
    int pops = 0;
    int pushes = 0;
    Flow flow = Flow::Next;
};

// Compares enumerator order, so the ranges in effectOf() hold only while CodeEx keeps the
// instructions of each range together.
bool between(C code, C first, C last) {
    return code >= first && code <= last;
}

// A missing return type counts as no value, like System.Void.
bool returnsValue(const IlMethodRef& method) {
    return method.returnType() && method.returnType()->fullName() != "System.Void";
}

// An instance call with two parameters and a result pops 3 and pushes 1.
Effect callEffect(const IlInstruction& instruction) {
    const IlMethodRef* const* callee = instruction.operandAs<const IlMethodRef*>();
    if (!callee || !*callee) return {0, 0, Flow::End};
    const IlMethodRef& m = **callee;
    int args = static_cast<int>(m.parameters().size());
    // Newobj creates the object itself, so the constructor's receiver is not popped; the new
    // object is the one value pushed.
    if (instruction.code() == C::Newobj) return {args, 1};
    return {args + (m.hasThis() ? 1 : 0), returnsValue(m) ? 1 : 0};
}

// The test for unsupported codes comes first and so overrides the ranges and cases below.
Effect effectOf(const IlInstruction& instruction) {
    C code = instruction.code();
    // Instructions that always fail end the road like a throw.
    if (IlOpCodes::unsupported(code)) return {0, 0, Flow::End};
    if (between(code, C::Ldarg_0, C::Ldloc_3) || between(code, C::Ldnull, C::Ldc_R8)) return {0, 1};
    if (between(code, C::Stloc_0, C::Stloc_3)) return {1, 0};
    if (between(code, C::Beq_S, C::Blt_Un_S) || between(code, C::Beq, C::Blt_Un))
        return {2, 0, Flow::Conditional};
    if (between(code, C::Ldind_I1, C::Ldind_Ref)) return {1, 1};
    if (between(code, C::Stind_Ref, C::Stind_R8)) return {2, 0};
    if (between(code, C::Add, C::Shr_Un) || between(code, C::Ceq, C::Clt_Un)) return {2, 1};
    if (between(code, C::Neg, C::Conv_U8) || between(code, C::Conv_Ovf_I1, C::Conv_Ovf_U8))
        return {1, 1};
    if (between(code, C::Ldelem_I1, C::Ldelem_Ref)) return {2, 1};
    if (between(code, C::Stelem_I, C::Stelem_Ref)) return {3, 0};
    switch (code) {
        case C::Nop:
        case C::Volatile:
        case C::Constrained:
            return {0, 0};
        case C::Ldarg_S:
        case C::Ldarga_S:
        case C::Ldloc_S:
        case C::Ldloca_S:
        case C::Ldarg:
        case C::Ldarga:
        case C::Ldloc:
        case C::Ldloca:
            return {0, 1};
        case C::Starg_S:
        case C::Stloc_S:
        case C::Starg:
        case C::Stloc:
        case C::Pop:
        case C::Stsfld:
        case C::Initobj:
            return {1, 0};
        case C::Dup:
            return {1, 2};
        case C::Call:
        case C::Callvirt:
        case C::Newobj:
            return callEffect(instruction);
        // Pops nothing here, because step() compares the height itself with what the method
        // returns.
        case C::Ret:
            return {0, 0, Flow::Return};
        case C::Br_S:
        case C::Br:
            return {0, 0, Flow::Branch};
        case C::Brfalse_S:
        case C::Brtrue_S:
        case C::Brfalse:
        case C::Brtrue:
            return {1, 0, Flow::Conditional};
        case C::Switch:
            return {1, 0, Flow::Switch};
        case C::Ldobj:
        case C::Castclass:
        case C::Isinst:
        case C::Conv_R_Un:
        case C::Unbox:
        case C::Unbox_Any:
        case C::Ldfld:
        case C::Ldflda:
        case C::Box:
        case C::Newarr:
        case C::Ldlen:
        case C::Ckfinite:
        case C::Conv_U2:
        case C::Conv_U1:
        case C::Conv_I:
        case C::Conv_Ovf_I:
        case C::Conv_Ovf_U:
        case C::Conv_U:
        case C::Ldvirtftn:
            return {1, 1};
        case C::Ldstr:
        case C::Ldsfld:
        case C::Ldsflda:
        case C::Ldtoken:
        case C::Ldftn:
            return {0, 1};
        case C::Stobj:
        case C::Stfld:
            return {2, 0};
        case C::Ldelema:
        case C::Ldelem_Any:
            return {2, 1};
        case C::Stelem_Any:
            return {3, 0};
        case C::Throw:
            return {1, 0, Flow::End};
        case C::Rethrow:
        case C::Endfinally:
            return {0, 0, Flow::End};
        case C::Leave:
        case C::Leave_S:
            return {0, 0, Flow::Leave};
        // A code without a case ends the road; what follows it is checked only if another road
        // leads there.
        default:
            return {0, 0, Flow::End};
    }
}

class Walk {
  public:
    // A height of -1 marks an instruction not reached yet. Real heights stay at 0 or above because
    // step() refuses an underflow before it subtracts.
    Walk(const IlMethodDef& method, const IlMethodBody& body)
        : method_(method), body_(body), heights_(body.instructions().size(), -1) {}

    std::string run() {
        const auto& code = body_.instructions();
        if (code.empty()) return "";
        enter(0, 0);
        // Handlers are entered by the runtime rather than by a branch, so they need starting
        // heights of their own: 1 where the exception is on the stack, otherwise 0. A filter has
        // two such entries, its filter block and its handler.
        for (const IlExceptionClause& clause : body_.exceptionClauses()) {
            bool catches = clause.kind() == IlExceptionClause::Kind::Catch ||
                           clause.kind() == IlExceptionClause::Kind::Filter;
            enter(clause.handlerStart(), catches ? 1 : 0);
            if (clause.kind() == IlExceptionClause::Kind::Filter) enter(clause.filterStart(), 1);
        }
        while (defect_.empty() && !work_.empty()) {
            std::size_t i = work_.back();
            work_.pop_back();
            step(i);
        }
        return defect_;
    }

  private:
    // Pointer subtraction, valid only for an instruction stored in this body's vector, so branch
    // targets must point into it.
    std::size_t indexOf(const IlInstruction* instruction) const {
        return static_cast<std::size_t>(instruction - body_.instructions().data());
    }

    // If instructionAt() finds nothing, the entry is skipped without a defect.
    void enter(uint32_t offset, int height) {
        const IlInstruction* at = body_.instructionAt(offset);
        if (at) reach(indexOf(at), height);
    }

    void reach(std::size_t i, int height) {
        if (!defect_.empty()) return;
        // Falling through from the last instruction arrives here with i equal to the size.
        if (i >= heights_.size()) {
            defect_ = "the code runs past its end";
            return;
        }
        // A road that agrees adds no work, which is what stops a backward branch. With 1 recorded,
        // a road arriving with 2 sets the defect below.
        if (heights_[i] == height) return;
        if (heights_[i] >= 0) {
            defect_ = "stack height at " + IlInstruction::label(body_.instructions()[i].offset()) +
                      " differs between the roads into it (" + std::to_string(heights_[i]) +
                      " and " + std::to_string(height) + ")";
            return;
        }
        heights_[i] = height;
        work_.push_back(i);
    }

    void step(std::size_t i) {
        const IlInstruction& instruction = body_.instructions()[i];
        Effect effect = effectOf(instruction);
        int height = heights_[i];
        std::string at = IlInstruction::label(instruction.offset());
        // Pops are tested apart from the net change: dup pops 1 and pushes 2, so it gains a value,
        // yet at height 0 it is an underflow.
        if (effect.pops > height) {
            defect_ = "stack underflow at " + at;
            return;
        }
        height += effect.pushes - effect.pops;
        switch (effect.flow) {
            case Flow::Next:
                return reach(i + 1, height);
            case Flow::Branch:
                return target(instruction, height);
            case Flow::Conditional:
                target(instruction, height);
                return reach(i + 1, height);
            case Flow::Switch:
                if (const auto* targets = instruction.operandAs<IlInstruction::Targets>())
                    for (const IlInstruction* t : *targets) reach(indexOf(t), height);
                // This is the road taken when the value selects none of the targets.
                return reach(i + 1, height);
            case Flow::Leave:
                // Leave empties the stack, so its target starts at 0 whatever the height is here.
                return target(instruction, 0);
            case Flow::Return:
                if (height != (returnsValue(method_) ? 1 : 0))
                    defect_ = "return at " + at + " with " + std::to_string(height) +
                              " values on the stack";
                return;
            case Flow::End:
                return;
        }
    }

    // Without a target in the operand, no road is followed and no defect is set.
    void target(const IlInstruction& instruction, int height) {
        if (const IlInstruction* const* t = instruction.operandAs<const IlInstruction*>(); t && *t)
            reach(indexOf(*t), height);
    }

    const IlMethodDef& method_;
    const IlMethodBody& body_;
    std::vector<int> heights_;
    std::vector<std::size_t> work_;
    std::string defect_;
};

}  // namespace

std::string IlStackHeights::check(const IlMethodDef& method, const IlMethodBody& body) {
    return Walk(method, body).run();
}

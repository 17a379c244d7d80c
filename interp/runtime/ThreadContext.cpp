#include "interp/runtime/ThreadContext.h"

#include <utility>

#include "interp/metadata/IlDocument.h"
#include "interp/metadata/IlExceptionClause.h"
#include "interp/metadata/IlFieldDef.h"
#include "interp/metadata/IlGenericInstanceMethod.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlMethodRef.h"
#include "interp/metadata/IlParameter.h"
#include "interp/metadata/IlSequencePoint.h"
#include "interp/metadata/IlTypeRef.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IField.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/IMethod_Sharp.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/Method_Common_Kestrum.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/StackFrame.h"
#include "interp/runtime/VBox.h"

namespace {

thread_local ThreadContext* active = nullptr;

[[noreturn]] void notImplemented(const std::string& message = "") {
    throw HostException(HostErrorKind::NotImplemented, message);
}

std::string withoutBounds(std::string name) {
    for (std::size_t at = name.find("0..."); at != std::string::npos; at = name.find("0..."))
        name.erase(at, 4);
    return name;
}

struct TokenTypeName {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(int8_t) const { return "System.SByte"; }
    std::string operator()(uint8_t) const { return "System.Byte"; }
    std::string operator()(int32_t) const { return "System.Int32"; }
    std::string operator()(int64_t) const { return "System.Int64"; }
    std::string operator()(float) const { return "System.Single"; }
    std::string operator()(double) const { return "System.Double"; }
    std::string operator()(const std::string*) const { return "System.String"; }
    std::string operator()(const IlInstruction*) const { return "Instruction"; }
    std::string operator()(const IlInstruction::Targets&) const { return "Instruction[]"; }
    std::string operator()(const IlTypeRef* t) const {
        return t && t->isDefinition() ? "TypeDefinition" : "TypeReference";
    }
    std::string operator()(const IlFieldRef* f) const {
        return f && f->isDefinition() ? "FieldDefinition" : "FieldReference";
    }
    std::string operator()(const IlMethodRef* m) const {
        if (!m) return "MethodReference";
        if (m->kind() == IlMethodRef::Kind::Definition) return "MethodDefinition";
        if (m->kind() == IlMethodRef::Kind::GenericInstance) return "GenericInstanceMethod";
        return "MethodReference";
    }
    std::string operator()(const IlParameter*) const { return "ParameterDefinition"; }
    std::string operator()(const IlLocal*) const { return "VariableDefinition"; }
};

[[noreturn]] void unresolvedType(const IlInstruction::Operand& operand) {
    const IlTypeRef* const* token = std::get_if<const IlTypeRef*>(&operand);
    throw HostException(HostErrorKind::Exception,
                        "type can't find:" + (token && *token ? (*token)->fullName() : "?"));
}

// The instruction's type, or a failure naming the type that did not resolve.
ICLRType* resolvedType(const CodeBody::OpCode& op) {
    if (op.tokenType && op.tokenType->TypeForSystem()) return op.tokenType;
    unresolvedType(op.tokenUnknown);
}

[[noreturn]] void unhandledToken(const IlInstruction::Operand& token) {
    notImplemented("不可处理的token" + std::visit(TokenTypeName{}, token));
}

}  // namespace

ThreadContext::ThreadContext(IKestrum_Environment& environment, int32_t debugLevel)
    : DebugLevel(debugLevel), environment_(&environment), previous_(active) {
    if (active)
        if (IKestrum_Logger* logger = environment.logger())
            logger->Log_Error("在同一线程上多次创建ThreadContext");
    active = this;
}

ThreadContext::~ThreadContext() {
    if (active == this) active = previous_;
}

ThreadContext* ThreadContext::activeContext() {
    return active;
}

ThreadContext& ThreadContext::current(ThreadContext* given) {
    if (given) return *given;
    if (active) return *active;
    throw HostException(HostErrorKind::Exception, "这个线程上没有Kestrum:ThreadContext");
}

ICLRType* ThreadContext::GetType(const std::string& fullname) {
    ICLRType* type = environment_->GetType(fullname);
    auto* sharp = dynamic_cast<ICLRType_Sharp*>(type);
    if (sharp && sharp->NeedCCtor()) sharp->InvokeCCtor(*this);
    return type;
}

ICLRType* ThreadContext::GetType(const IlTypeRef* token) {
    if (!token) notImplemented();
    return GetType(token->fullName());
}

std::shared_ptr<IMethod> ThreadContext::GetMethod(const IlMethodRef* token) {
    auto hit = methodCache_.find(token);
    if (hit != methodCache_.end()) return hit->second;
    std::shared_ptr<IMethod> method;
    try {
        if (!token) notImplemented();
        method = resolveMethod(*token);
    } catch (const std::exception& error) {
        throw HostException(HostErrorKind::Exception,
                            "Error GetMethod==<这意味着这个函数无法被Kestrum找到>" +
                                (token ? token->fullText() : std::string("null")),
                            HostException::from(error));
    }
    methodCache_.emplace(token, method);
    return method;
}

std::shared_ptr<IMethod> ThreadContext::resolveMethod(const IlMethodRef& token) {
    if (token.kind() == IlMethodRef::Kind::CallSite || !token.declaringType()) notImplemented();
    MethodParamList params = MethodParamList::fromMethodRef(*environment_, token);
    std::string typeName = token.declaringType()->fullName();
    ICLRType* type = GetType(typeName);
    if (!type) {
        typeName = withoutBounds(typeName);
        type = GetType(typeName);
    }
    if (!type) throw HostException(HostErrorKind::Exception, "type can't find:" + typeName);
    // A definition of the module names one method exactly, where a lookup by parameter types
    // could take an overload on an enumeration for the one on its integer.
    if (token.kind() == IlMethodRef::Kind::Definition && dynamic_cast<ICLRType_Sharp*>(type))
        for (const std::shared_ptr<IMethod>& method : type->GetMethods(token.name()))
            if (auto* own = dynamic_cast<Method_Common_Kestrum*>(method.get());
                own && &own->method_Kestrum() == &token)
                return method;
    if (token.kind() != IlMethodRef::Kind::GenericInstance)
        return type->GetMethod(token.name(), params);
    MethodParamList typeArguments = MethodParamList::fromGenericInstance(
        *environment_, static_cast<const IlGenericInstanceMethod&>(token));
    return type->GetMethodT(token.name(), typeArguments, params);
}

std::shared_ptr<IField> ThreadContext::GetField(const IlFieldRef* token) {
    auto hit = fieldCache_.find(token);
    if (hit != fieldCache_.end()) return hit->second;
    if (!token || !token->declaringType()) unhandledToken(token);
    const std::string& typeName = token->declaringType()->fullName();
    ICLRType* type = GetType(typeName);
    if (!type) throw HostException(HostErrorKind::Exception, "type can't find:" + typeName);
    std::shared_ptr<IField> field = type->GetField(token->name());
    fieldCache_.emplace(token, field);
    return field;
}

ThreadContext::TokenValue ThreadContext::GetToken(const IlInstruction::Operand& token) {
    if (auto* field = std::get_if<const IlFieldRef*>(&token); field && *field) {
        if ((*field)->isDefinition() && (*field)->name().starts_with("$"))
            return static_cast<const IlFieldDef*>(*field)->initialData();
        return GetField(*field);
    }
    if (auto* type = std::get_if<const IlTypeRef*>(&token); type && *type) return GetType(*type);
    unhandledToken(token);
}

int32_t ThreadContext::GetParamPos(const IlInstruction::Operand& token) {
    if (auto* b = std::get_if<uint8_t>(&token)) return *b;
    if (auto* s = std::get_if<int8_t>(&token)) return *s;
    if (auto* i = std::get_if<int32_t>(&token)) return *i;
    if (auto* p = std::get_if<const IlParameter*>(&token); p && *p) return (*p)->index();
    notImplemented();
}

void ThreadContext::log(const std::string& line) const {
    if (IKestrum_Logger* logger = environment_->logger()) logger->Log(line);
}

void ThreadContext::TruncateStacks(std::size_t depth) {
    for (; stacks.size() > depth; stacks.pop_back()) stacks.back()->Release();
}

void ThreadContext::dropCaughtFrames() {
    if (running_ >= stacks.size() || stacks[running_]->Propagating()) return;
    TruncateStacks(running_ + 1);
}

HostObject ThreadContext::ExecuteFunc(IMethod_Sharp& method, const HostObject& _this,
                                      std::span<const HostObject> _params) {
    if (stacks.size() >= MaxDepth) throw HostException(HostErrorKind::Exception, "stack overflow");
    HostObject result;
    nativeStack_.run([&] { result = executeHere(method, _this, _params); });
    return result;
}

HostObject ThreadContext::executeHere(IMethod_Sharp& method, const HostObject& _this,
                                      std::span<const HostObject> _params) {
    if (DebugLevel > 8) {
        ICLRType* type = method.DeclaringType();
        log("<Call>::" + (type ? type->FullName() : std::string()) + "::" + method.Name());
    }
    bool isCtor = method.Name() == ".ctor";
    dropCaughtFrames();
    std::size_t depth = stacks.size();
    stacks.push_back(std::make_unique<StackFrame>(method.Name(), method.isStatic()));
    StackFrame& frame = *stacks.back();
    struct Running {
        std::size_t& running;
        std::size_t caller;
        ~Running() { running = caller; }
    } restore{running_, std::exchange(running_, depth)};
    if (isCtor || !method.isStatic()) {
        std::vector<HostObject> withThis;
        withThis.reserve(_params.size() + 1);
        withThis.push_back(_this);
        withThis.insert(withThis.end(), _params.begin(), _params.end());
        frame.SetParams(withThis, true, &method.ParamList());
    } else {
        frame.SetParams(_params, !_params.empty(), &method.ParamList());
    }
    if (std::shared_ptr<const CodeBody> body = method.body()) {
        frame.Init(body);
        frame.SetCodePos(0);
        frame._codepos = 0;
        if (body->bodyNative().exceptionClauses().empty() || SetNoTry)
            RunCode(frame, *body);
        else
            RunCodeWithTry(*body, frame);
    }
    if (DebugLevel > 8) log("<CallEnd>");
    HostObject result = frame.Return();
    TruncateStacks(depth);
    return isCtor ? _this : result;
}

void ThreadContext::RunCode(StackFrame& frame, const CodeBody& body) {
    for (;;) {
        if (frame._codepos < 0 || static_cast<std::size_t>(frame._codepos) >= body.opCodes.size())
            throw HostException(HostErrorKind::IndexOutOfRange,
                                "Index was outside the bounds of the array.");
        if (InstructionBudget == 0)
            throw HostException(HostErrorKind::Exception, "instruction budget exhausted");
        if (InstructionBudget > 0) --InstructionBudget;
        const CodeBody::OpCode& op = body.opCodes[frame._codepos];
        if (DebugLevel > 8) log(op.ToString());
        if (op.code == CodeEx::Ret) return frame.Ret();
        dispatch(frame, op);
    }
}

void ThreadContext::RunCodeWithTry(const CodeBody& body, StackFrame& frame) {
    // A caught failure goes on in this loop, so a method that catches in a loop stays flat.
    for (;;) {
        try {
            return RunCode(frame, body);
        } catch (const std::exception& error) {
            if (frame.escaping || InstructionBudget == 0) {
                frame.escaping = false;
                throw;
            }
            if (!JumpToErr(body, frame, HostException::from(error))) throw;
        }
    }
}

int32_t ThreadContext::GetBaseCount(const NativeType* now, const NativeType* base) {
    if (now == base) return 0;
    if (!now || !base || !base->isAssignableFrom(*now)) return -1;
    int32_t steps = GetBaseCount(now->base(), base);
    return steps < 0 ? -1 : steps + 1;
}

bool ThreadContext::JumpToErr(const CodeBody& body, StackFrame& frame,
                              const std::shared_ptr<const HostException>& err) {
    const IlInstruction* code = frame.GetCode();
    if (!code) return false;
    uint32_t at = code->offset();
    const NativeType& errType = environment_->nativeTypes().exception(err->kind());
    const IlExceptionClause* chosen = nullptr;
    int32_t chosenDistance = 0;
    for (const IlExceptionClause& clause : body.bodyNative().exceptionClauses()) {
        if (clause.kind() != IlExceptionClause::Kind::Catch) continue;
        if (at < clause.tryStart() || at >= clause.tryEnd()) continue;
        ICLRType* type = GetType(clause.catchType());
        int32_t distance = type ? GetBaseCount(&errType, type->TypeForSystem()) : -1;
        if (distance < 0) continue;
        bool first = !chosen;
        bool inner = chosen &&
                     (clause.tryStart() > chosen->tryStart() || clause.tryEnd() < chosen->tryEnd());
        bool same = chosen && clause.tryStart() == chosen->tryStart() &&
                    clause.tryEnd() == chosen->tryEnd();
        if (first || inner || (same && distance < chosenDistance)) {
            chosen = &clause;
            chosenDistance = distance;
        }
    }
    std::vector<const IlExceptionClause*> blocks;
    for (const IlExceptionClause& clause : body.bodyNative().exceptionClauses()) {
        bool cleanup = clause.kind() == IlExceptionClause::Kind::Finally ||
                       clause.kind() == IlExceptionClause::Kind::Fault;
        if (!cleanup || at < clause.tryStart() || at >= clause.tryEnd()) continue;
        if (chosen &&
            (clause.tryStart() < chosen->tryStart() || clause.tryEnd() > chosen->tryEnd() ||
             (clause.tryStart() == chosen->tryStart() && clause.tryEnd() == chosen->tryEnd())))
            continue;
        blocks.push_back(&clause);
    }
    if (!chosen && blocks.empty()) return false;
    frame.Unwind(std::move(blocks), chosen, err);
    return true;
}

namespace {

// Initial data travels as a byte array.
HostObject tokenObject(const ThreadContext::TokenValue& token, const NativeTypes& natives) {
    if (ICLRType* const* type = std::get_if<ICLRType*>(&token)) return *type;
    if (const auto* field = std::get_if<std::shared_ptr<IField>>(&token)) return *field;
    const auto& data = std::get<std::span<const uint8_t>>(token);
    auto bytes = std::make_shared<HostArray>(*natives.number(NumberType::BYTE), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) bytes->items()[i] = data[i];
    return bytes;
}

std::string valueText(const HostObject& v) {
    if (v.is<std::shared_ptr<VBox>>()) return "Kestrum.VBox";
    if (v.is<std::shared_ptr<Kestrum_Instance>>()) return "Kestrum.Kestrum_Instance";
    return v.toText();
}

std::string numbered(const char* prefix, std::size_t i) {
    std::string digits = std::to_string(i);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return std::string("        ") + prefix + digits;
}

std::string sourceLine(const StackFrame& frame) {
    const CodeBody* body = frame.codebody();
    const IlInstruction* code = frame.GetCode();
    if (body && code) {
        const auto& instructions = body->bodyNative().instructions();
        for (std::size_t i = static_cast<std::size_t>(frame._codepos) + 1; i-- > 0;) {
            const IlSequencePoint* point = instructions[i].sequencePoint();
            if (!point) continue;
            std::string path = point->document() ? point->document()->url() : std::string();
            return path + "(" + std::to_string(point->startLine()) + ")\n";
        }
    }
    return "!no pdb info,no code filename(no line)!\n";
}

}  // namespace

std::string ThreadContext::Dump() const {
    std::string text;
    for (auto frame = stacks.rbegin(); frame != stacks.rend(); ++frame) {
        text += sourceLine(**frame);
        const IlInstruction* code = (*frame)->GetCode();
        if (!code) continue;
        text += "    IL " + code->toString() + "\n";
        if (const auto& params = (*frame)->_params) {
            text += "    ===Params(" + std::to_string(params->size()) + ")===\n";
            for (std::size_t j = 0; j < params->size(); ++j)
                text += numbered("param", j) + valueText((*params)[j]) + "\n";
        }
        const MySlotVar& slots = *(*frame)->slotVar;
        text += "    ===VarSlots(" + std::to_string(slots.Count()) + ")===\n";
        for (std::size_t i = 0; i < slots.Count(); ++i)
            text += numbered("var", i) + valueText(slots[i]) + "\n";
    }
    return text;
}

void ThreadContext::dispatch(StackFrame& frame, const CodeBody::OpCode& op) {
    using C = CodeEx;
    using A = StackFrame::Arith;
    using P = StackFrame::Compare;
    const int32_t s = frame.isStatic() ? 0 : 1;
    const int32_t index = static_cast<int32_t>(op.code);
    switch (op.code) {
        case C::Nop:
            return frame.Nop();
        case C::Ldarg_0:
        case C::Ldarg_1:
        case C::Ldarg_2:
        case C::Ldarg_3:
            return frame.Ldarg(index - static_cast<int32_t>(C::Ldarg_0));
        case C::Ldloc_0:
        case C::Ldloc_1:
        case C::Ldloc_2:
        case C::Ldloc_3:
            return frame.Ldloc(index - static_cast<int32_t>(C::Ldloc_0));
        case C::Stloc_0:
        case C::Stloc_1:
        case C::Stloc_2:
        case C::Stloc_3:
            return frame.Stloc(index - static_cast<int32_t>(C::Stloc_0));
        case C::Ldarg_S:
        case C::Ldarg:
            return frame.Ldarg(op.tokenI32 + s);
        case C::Ldarga_S:
        case C::Ldarga:
            return frame.Ldarga(op.tokenI32 + s);
        case C::Starg_S:
        case C::Starg:
            return frame.Starg(op.tokenI32 + s);
        case C::Ldloc_S:
        case C::Ldloc:
            return frame.Ldloc(op.tokenI32);
        case C::Ldloca_S:
        case C::Ldloca:
            return frame.Ldloca(op.tokenI32);
        case C::Stloc_S:
        case C::Stloc:
            return frame.Stloc(op.tokenI32);
        case C::Ldnull:
            return frame.Ldnull();
        case C::Ldc_I4_M1:
        case C::Ldc_I4_0:
        case C::Ldc_I4_1:
        case C::Ldc_I4_2:
        case C::Ldc_I4_3:
        case C::Ldc_I4_4:
        case C::Ldc_I4_5:
        case C::Ldc_I4_6:
        case C::Ldc_I4_7:
        case C::Ldc_I4_8:
        case C::Ldc_I4_S:
        case C::Ldc_I4:
            return frame.Ldc_I4(op.tokenI32);
        case C::Ldc_I8:
            return frame.Ldc_I8(op.tokenI64);
        case C::Ldc_R4:
            return frame.Ldc_R4(op.tokenR32);
        case C::Ldc_R8:
            return frame.Ldc_R8(op.tokenR64);
        case C::Dup:
            return frame.Dup();
        case C::Pop:
            return frame.Pop();
        case C::Call:
            return frame.Call(*this, op.method(*this), false);
        case C::Callvirt:
            return frame.Call(*this, op.method(*this), true);
        case C::Newobj:
            return frame.NewObj(*this, op.method(*this));
        case C::Ldftn:
            return frame.Ldftn(op.method(*this));
        case C::Ldvirtftn:
            return frame.Ldvirtftn(op.method(*this));
        case C::Br_S:
        case C::Br:
            return frame.Br(op.tokenAddr_Index);
        case C::Brfalse_S:
        case C::Brfalse:
            return frame.Brfalse(op.tokenAddr_Index);
        case C::Brtrue_S:
        case C::Brtrue:
            return frame.Brtrue(op.tokenAddr_Index);
        case C::Beq_S:
        case C::Beq:
            return frame.BranchIf(P::Eq, op.tokenAddr_Index);
        case C::Bge_S:
        case C::Bge:
            return frame.BranchIf(P::Ge, op.tokenAddr_Index);
        case C::Bgt_S:
        case C::Bgt:
            return frame.BranchIf(P::Gt, op.tokenAddr_Index);
        case C::Ble_S:
        case C::Ble:
            return frame.BranchIf(P::Le, op.tokenAddr_Index);
        case C::Blt_S:
        case C::Blt:
            return frame.BranchIf(P::Lt, op.tokenAddr_Index);
        case C::Bne_Un_S:
        case C::Bne_Un:
            return frame.BranchIf(P::NeUn, op.tokenAddr_Index);
        case C::Bge_Un_S:
        case C::Bge_Un:
            return frame.BranchIf(P::GeUn, op.tokenAddr_Index);
        case C::Bgt_Un_S:
        case C::Bgt_Un:
            return frame.BranchIf(P::GtUn, op.tokenAddr_Index);
        case C::Ble_Un_S:
        case C::Ble_Un:
            return frame.BranchIf(P::LeUn, op.tokenAddr_Index);
        case C::Blt_Un_S:
        case C::Blt_Un:
            return frame.BranchIf(P::LtUn, op.tokenAddr_Index);
        case C::Switch:
            return frame.Switch(op.tokenAddr_Switch);
        case C::Leave:
        case C::Leave_S:
            return frame.Leave(op.tokenAddr_Index);
        case C::Endfinally:
            return frame.Endfinally();
        case C::Throw:
            return frame.Throw();
        case C::Rethrow:
            return frame.Rethrow();
        case C::Ldstr:
            return frame.Ldstr(op.tokenStr);
        case C::Add:
            return frame.Binary(A::Add);
        case C::Sub:
            return frame.Binary(A::Sub);
        case C::Mul:
            return frame.Binary(A::Mul);
        case C::Div:
            return frame.Binary(A::Div);
        case C::Div_Un:
            return frame.Binary(A::DivUn);
        case C::Rem:
            return frame.Binary(A::Rem);
        case C::Rem_Un:
            return frame.Binary(A::RemUn);
        case C::And:
            return frame.Binary(A::And);
        case C::Or:
            return frame.Binary(A::Or);
        case C::Xor:
            return frame.Binary(A::Xor);
        case C::Shl:
            return frame.Binary(A::Shl);
        case C::Shr:
            return frame.Binary(A::Shr);
        case C::Shr_Un:
            return frame.Binary(A::ShrUn);
        case C::Neg:
            return frame.Neg();
        case C::Not:
            return frame.Not();
        case C::Ceq:
            return frame.Cmp(P::Eq);
        case C::Cgt:
            return frame.Cmp(P::Gt);
        case C::Cgt_Un:
            return frame.Cmp(P::GtUn);
        case C::Clt:
            return frame.Cmp(P::Lt);
        case C::Clt_Un:
            return frame.Cmp(P::LtUn);
        case C::Conv_I1:
            return frame.Conv(NumberType::SBYTE);
        case C::Conv_I2:
            return frame.Conv(NumberType::INT16);
        case C::Conv_I4:
            return frame.Conv(NumberType::INT32);
        case C::Conv_I8:
            return frame.Conv(NumberType::INT64);
        case C::Conv_R4:
            return frame.Conv(NumberType::FLOAT);
        case C::Conv_R8:
            return frame.Conv(NumberType::DOUBLE);
        case C::Conv_R_Un:
            return frame.Conv_R_Un();
        case C::Conv_U1:
            return frame.Conv(NumberType::BYTE);
        case C::Conv_U2:
            return frame.Conv(NumberType::UINT16);
        case C::Conv_U4:
            return frame.Conv(NumberType::UINT32);
        case C::Conv_U8:
            return frame.Conv(NumberType::UINT64);
        case C::Ldfld:
            return frame.Ldfld(op.tokenField);
        case C::Ldflda:
            return frame.Ldflda(op.tokenField);
        case C::Stfld:
            return frame.Stfld(op.tokenField);
        case C::Ldsfld:
            return frame.Ldsfld(op.tokenField);
        case C::Ldsflda:
            return frame.Ldsflda(op.tokenField);
        case C::Stsfld:
            return frame.Stsfld(op.tokenField);
        case C::Box:
            return frame.Box(resolvedType(op));
        case C::Unbox:
        case C::Unbox_Any:
            return frame.Unbox();
        case C::Isinst:
            return frame.Isinst(op.tokenType);
        case C::Castclass:
            return frame.Castclass(op.tokenType);
        case C::Initobj:
            return frame.Initobj(resolvedType(op));
        case C::Ldtoken: {
            TokenValue token = GetToken(op.tokenUnknown);
            if (ICLRType* const* type = std::get_if<ICLRType*>(&token); type && !*type)
                unresolvedType(op.tokenUnknown);
            return frame.Ldtoken(tokenObject(token, environment_->nativeTypes()));
        }
        case C::Newarr:
            return frame.NewArr(resolvedType(op));
        case C::Ldlen:
            return frame.LdLen();
        case C::Ldelema:
            return frame.Ldelema();
        case C::Ldelem_I1:
            return frame.Ldelem(NumberType::SBYTE);
        case C::Ldelem_U1:
            return frame.Ldelem(NumberType::BYTE);
        case C::Ldelem_I2:
            return frame.Ldelem(NumberType::INT16);
        case C::Ldelem_U2:
            return frame.Ldelem(NumberType::UINT16);
        case C::Ldelem_I4:
        case C::Ldelem_I:
            return frame.Ldelem(NumberType::INT32);
        case C::Ldelem_U4:
            return frame.Ldelem(NumberType::UINT32);
        case C::Ldelem_I8:
            return frame.Ldelem(NumberType::INT64);
        case C::Ldelem_R4:
            return frame.Ldelem(NumberType::FLOAT);
        case C::Ldelem_R8:
            return frame.Ldelem(NumberType::DOUBLE);
        case C::Ldelem_Ref:
        case C::Ldelem_Any:
            return frame.Ldelem_Ref();
        case C::Stelem_I1:
            return frame.Stelem(NumberType::SBYTE);
        case C::Stelem_I2:
            return frame.Stelem(NumberType::INT16);
        case C::Stelem_I4:
        case C::Stelem_I:
            return frame.Stelem(NumberType::INT32);
        case C::Stelem_I8:
            return frame.Stelem(NumberType::INT64);
        case C::Stelem_R4:
            return frame.Stelem(NumberType::FLOAT);
        case C::Stelem_R8:
            return frame.Stelem(NumberType::DOUBLE);
        case C::Stelem_Ref:
        case C::Stelem_Any:
            return frame.Stelem_Ref();
        case C::Ldind_I1:
            return frame.Ldind("Ldind_I1");
        case C::Ldind_U1:
            return frame.Ldind("Ldind_U1");
        case C::Ldind_I2:
            return frame.Ldind("Ldind_I2");
        case C::Ldind_U2:
            return frame.Ldind("Ldind_U2");
        case C::Ldind_I4:
            return frame.Ldind("Ldind_I4");
        case C::Ldind_U4:
            return frame.Ldind("Ldind_U4");
        case C::Ldind_I8:
            return frame.Ldind("Ldind_I8");
        case C::Ldind_I:
            return frame.Ldind("Ldind_I");
        case C::Ldind_R4:
            return frame.Ldind("Ldind_R4");
        case C::Ldind_R8:
            return frame.Ldind("Ldind_R8");
        case C::Ldind_Ref:
            return frame.Ldind_Ref();
        case C::Stind_Ref:
        case C::Stind_I1:
        case C::Stind_I2:
        case C::Stind_I4:
        case C::Stind_I8:
        case C::Stind_R4:
        case C::Stind_R8:
        case C::Stobj:
            return frame.Stind();
        case C::Ldobj:
            return frame.Ldobj();
        case C::Conv_I:
            return frame.Conv(NumberType::INT32);
        case C::Conv_U:
            return frame.Conv(NumberType::UINT32);
        case C::Conv_Ovf_I1:
            return frame.Conv_Ovf(NumberType::SBYTE);
        case C::Conv_Ovf_U1:
            return frame.Conv_Ovf(NumberType::BYTE);
        case C::Conv_Ovf_I2:
            return frame.Conv_Ovf(NumberType::INT16);
        case C::Conv_Ovf_U2:
            return frame.Conv_Ovf(NumberType::UINT16);
        case C::Conv_Ovf_I4:
        case C::Conv_Ovf_I:
            return frame.Conv_Ovf(NumberType::INT32);
        case C::Conv_Ovf_U4:
        case C::Conv_Ovf_U:
            return frame.Conv_Ovf(NumberType::UINT32);
        case C::Conv_Ovf_I8:
            return frame.Conv_Ovf(NumberType::INT64);
        case C::Conv_Ovf_U8:
            return frame.Conv_Ovf(NumberType::UINT64);
        case C::Ckfinite:
            return frame.Ckfinite();
        case C::Volatile:
        case C::Constrained:
            return frame.Nop();
        case C::Jmp:
        case C::Calli:
        case C::Cpobj:
        case C::Refanyval:
        case C::Mkrefany:
        case C::Sizeof:
        case C::Unaligned:
        case C::No:
            StackFrame::Unsupported(std::visit(TokenTypeName{}, op.tokenUnknown));
        case C::Break:
        case C::Add_Ovf:
        case C::Add_Ovf_Un:
        case C::Mul_Ovf:
        case C::Mul_Ovf_Un:
        case C::Sub_Ovf:
        case C::Sub_Ovf_Un:
        case C::Endfilter:
        case C::Stind_I:
        case C::Arglist:
        case C::Localloc:
        case C::Cpblk:
        case C::Initblk:
        case C::Tail:
        case C::Refanytype:
        case C::Readonly:
        case C::Conv_Ovf_I1_Un:
        case C::Conv_Ovf_U1_Un:
        case C::Conv_Ovf_I2_Un:
        case C::Conv_Ovf_U2_Un:
        case C::Conv_Ovf_I4_Un:
        case C::Conv_Ovf_U4_Un:
        case C::Conv_Ovf_I8_Un:
        case C::Conv_Ovf_U8_Un:
        case C::Conv_Ovf_I_Un:
        case C::Conv_Ovf_U_Un:
            StackFrame::Unsupported();
        default:
            break;
    }
    throw HostException(HostErrorKind::Exception, "未实现的OpCode:" + std::to_string(index));
}

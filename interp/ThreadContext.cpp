/*
 * Resolves the operands of IL instructions into runtime types, methods, fields and parameter
 * positions, and tracks which context is active on each thread. Construction makes a context the
 * active one and destruction puts the previous one back. Method and field lookups go through the
 * by-name GetType, so a pending static constructor runs before a member is looked up, and their
 * results are then cached per token. Tokens that can't be resolved end in a HostException.
 */
#include "interp/ThreadContext.h"

#include "interp/HostException.h"
#include "interp/ICLRType_Sharp.h"
#include "interp/IField.h"
#include "interp/IKestrum_Environment.h"
#include "interp/IMethod.h"
#include "interp/IlFieldDef.h"
#include "interp/IlGenericInstanceMethod.h"
#include "interp/IlMethodRef.h"
#include "interp/IlParameter.h"
#include "interp/IlTypeRef.h"
#include "interp/MethodParamList.h"

namespace {

thread_local ThreadContext* active = nullptr;

// Being noreturn, it lets GetParamPos end on this call without a return value; unhandledToken does
// the same for GetToken.
[[noreturn]] void notImplemented(const std::string& message = "") {
    throw HostException(HostErrorKind::NotImplemented, message);
}

// Drops each lower-bound marker from an array type name, so "System.Int32[0...,0...]" becomes
// "System.Int32[,]".
std::string withoutBounds(std::string name) {
    for (std::size_t at = name.find("0..."); at != std::string::npos; at = name.find("0..."))
        name.erase(at, 4);
    return name;
}

// Yields type names for error messages only. A null type, field or method pointer gets the plain
// reference name, since there is no object to ask whether it is a definition.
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

[[noreturn]] void unhandledToken(const IlInstruction::Operand& token) {
    notImplemented("不可处理的token" + std::visit(TokenTypeName{}, token));
}

}  // namespace

// Contexts on a thread form a chain through previous_, so the earlier context has to outlive this
// one.
ThreadContext::ThreadContext(IKestrum_Environment& environment)
    : environment_(&environment), previous_(active) {
    active = this;
}

ThreadContext::~ThreadContext() {
    // A context that isn't the active one leaves the pointer alone when it goes.
    if (active == this) active = previous_;
}

ThreadContext* ThreadContext::activeContext() {
    return active;
}

// An explicitly given context wins over the thread's active one; with neither, it throws.
ThreadContext& ThreadContext::current(ThreadContext* given) {
    if (given) return *given;
    if (active) return *active;
    throw HostException(HostErrorKind::Exception, "这个线程上没有Kestrum:ThreadContext");
}

ICLRType* ThreadContext::GetType(const std::string& fullname) {
    ICLRType* type = environment_->GetType(fullname);
    auto* sharp = dynamic_cast<ICLRType_Sharp*>(type);
    // Runs the static constructor before the type is handed out, so callers don't see
    // uninitialised statics. A null type fails the cast and is returned as null.
    if (sharp && sharp->NeedCCtor()) sharp->InvokeCCtor(*this);
    return type;
}

ICLRType* ThreadContext::GetType(const IlTypeRef* token) {
    if (!token) notImplemented();
    return GetType(token->fullName());
}

// A failure of any kind, a null token included, is rethrown with the method's full text and the
// original error nested inside.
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
    // Only reached when resolving didn't throw, so a failed token is tried again on the next call.
    // The key is the token pointer, so tokens must stay alive as long as the cache is used.
    methodCache_.emplace(token, method);
    return method;
}

std::shared_ptr<IMethod> ThreadContext::resolveMethod(const IlMethodRef& token) {
    if (token.kind() == IlMethodRef::Kind::CallSite || !token.declaringType()) notImplemented();
    MethodParamList params = MethodParamList::fromMethodRef(*environment_, token);
    std::string typeName = token.declaringType()->fullName();
    ICLRType* type = GetType(typeName);
    if (!type) {
        // The name is tried as written first; only after a miss are the array bounds stripped for
        // a second try, and the error below then shows the stripped name.
        typeName = withoutBounds(typeName);
        type = GetType(typeName);
    }
    if (!type) throw HostException(HostErrorKind::Exception, "type can't find:" + typeName);
    if (token.kind() != IlMethodRef::Kind::GenericInstance)
        return type->GetMethod(token.name(), params);
    // The kind check above makes this cast valid. Type arguments are passed apart from the
    // parameter types.
    MethodParamList typeArguments = MethodParamList::fromGenericInstance(
        *environment_, static_cast<const IlGenericInstanceMethod&>(token));
    return type->GetMethodT(token.name(), typeArguments, params);
}

// Unlike GetMethod, errors pass through unwrapped and there is no second try with stripped array
// bounds.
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
        // A field definition whose name starts with "$" yields its initial data instead of a
        // runtime field. This test must come before GetField, and isDefinition() is what justifies
        // the downcast.
        if ((*field)->isDefinition() && (*field)->name().starts_with("$"))
            return static_cast<const IlFieldDef*>(*field)->initialData();
        return GetField(*field);
    }
    if (auto* type = std::get_if<const IlTypeRef*>(&token); type && *type) return GetType(*type);
    // Null field or type pointers and all other operand kinds, such as methods or numbers, end
    // here.
    unhandledToken(token);
}

// The operand either is the position itself or names a parameter that knows its index. Numbers are
// widened without a range check, so an int8_t of -1 comes back as -1.
int32_t ThreadContext::GetParamPos(const IlInstruction::Operand& token) {
    if (auto* b = std::get_if<uint8_t>(&token)) return *b;
    if (auto* s = std::get_if<int8_t>(&token)) return *s;
    if (auto* i = std::get_if<int32_t>(&token)) return *i;
    if (auto* p = std::get_if<const IlParameter*>(&token); p && *p) return (*p)->index();
    notImplemented();
}

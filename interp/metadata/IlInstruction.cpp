/*
 * Renders decoded instructions as text and works out the size of a switch. toString() joins label,
 * mnemonic and operand, where OperandText picks the wording by the type held in the operand
 * variant. Branch operands print as the label of the instruction they point to, so the targets
 * must be resolved before printing.
 */
#include "interp/metadata/IlInstruction.h"

#include <cstdio>

#include "interp/metadata/IlFieldRef.h"
#include "interp/metadata/IlLocal.h"
#include "interp/metadata/IlMethodRef.h"
#include "interp/metadata/IlOpCodes.h"
#include "interp/metadata/IlParameter.h"
#include "interp/metadata/IlTypeRef.h"

namespace {

// Escapes quotes, backslashes and common control characters so that these do not break the line;
// other bytes pass through unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::string number(double value) {
    char text[32];
    // Seventeen significant digits are enough to read a double back exactly. A float is widened
    // first, so 0.1f shows as 0.10000000149011612.
    snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// std::visit needs a call operator that fits each alternative of Operand, so a type added there
// needs one here.
struct OperandText {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int8_t value) const { return std::to_string(value); }
    std::string operator()(uint8_t value) const { return std::to_string(value); }
    std::string operator()(int32_t value) const { return std::to_string(value); }
    std::string operator()(int64_t value) const { return std::to_string(value); }
    std::string operator()(float value) const { return number(value); }
    std::string operator()(double value) const { return number(value); }
    std::string operator()(const std::string* text) const { return quoted(*text); }
    std::string operator()(const IlInstruction* target) const {
        return IlInstruction::label(target->offset());
    }
    std::string operator()(const IlInstruction::Targets& targets) const {
        std::string text = "(";
        for (size_t i = 0; i < targets.size(); ++i) {
            if (i) text += ",";
            text += IlInstruction::label(targets[i]->offset());
        }
        return text + ")";
    }
    std::string operator()(const IlTypeRef* type) const { return type->fullName(); }
    std::string operator()(const IlFieldRef* field) const { return field->fullText(); }
    std::string operator()(const IlMethodRef* method) const { return method->fullText(); }
    std::string operator()(const IlParameter* parameter) const { return parameter->displayName(); }
    std::string operator()(const IlLocal* local) const {
        return "V_" + std::to_string(local->index());
    }
};

}  // namespace

const IlInstruction::Targets::List& IlInstruction::Targets::list() const {
    // Shared by Targets without a list, so that begin() and end(), which call list() separately,
    // still return iterators of the same vector.
    static const List none;
    return list_ ? *list_ : none;
}

uint32_t IlInstruction::size() const {
    // The code, the count and a displacement per target.
    if (code() == CodeEx::Switch)
        if (const Targets* targets = operandAs<Targets>())
            return static_cast<uint32_t>(5 + 4 * targets->size());
    return size_;
}

// At least four hex digits: offset 26 gives "IL_001a", and larger offsets just grow longer.
std::string IlInstruction::label(uint32_t offset) {
    char text[16];
    snprintf(text, sizeof text, "IL_%04x", offset);
    return text;
}

std::string IlInstruction::toString() const {
    std::string text = label(offset_) + ": " + IlOpCodes::info(code()).mnemonic;
    std::string operand = std::visit(OperandText{}, operand_);
    // An empty text means no operand. An empty user string still prints, because quoted() returns
    // its two quotes.
    if (!operand.empty()) text += " " + operand;
    return text;
}

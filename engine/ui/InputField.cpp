/*
 * Edits text as code points and mirrors it as UTF-8. chars_ is the working form, text_ its
 * encoding, and caret_ an index into chars_ between 0 and its length. While focused, each
 * UpdateSelected event runs processKeys, which edits copies and hands them to replace; that stores
 * them, updates the label and notifies listeners. Gaining selection or a submit starts the edit,
 * and Return or losing selection ends it.
 */
#include "engine/ui/InputField.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/CopyMap.h"

#include <algorithm>

#include "engine/codec/Utf8.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

std::u32string decode(std::string_view text) {
    std::u32string out;
    std::size_t pos = 0;
    char32_t c;
    while (Utf8::next(text, pos, c)) out.push_back(c);
    return out;
}

std::string encode(const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars) Utf8::append(out, c);
    return out;
}

}  // namespace

// The limit counts code points, not bytes. The caret keeps its index unless the new text is
// shorter, and listeners hear only of a real change.
void InputField::setText(std::string text) {
    std::u32string chars = decode(text);
    if (characterLimit_ > 0 && chars.size() > static_cast<std::size_t>(characterLimit_)) {
        chars.resize(characterLimit_);
    }
    replace(std::move(chars), caret_);
}

void InputField::setTextWithoutNotify(std::string text) {
    chars_ = decode(text);
    // Encoding again from chars_ keeps both forms in agreement, whatever the decoder made of the
    // input.
    text_ = encode(chars_);
    caret_ = std::min(caret_, static_cast<int>(chars_.size()));
    show();
}

void InputField::setTextComponent(Text* text) {
    textComponent_ = text;
    show();
}

// Negative limits become 0, which means none. Lowering the limit below the current length cuts the
// tail and notifies through replace.
void InputField::setCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    if (characterLimit_ > 0 && chars_.size() > static_cast<std::size_t>(characterLimit_)) {
        replace(chars_.substr(0, characterLimit_), caret_);
    }
}

void InputField::setCaretPosition(int position) {
    caret_ = std::clamp(position, 0, static_cast<int>(chars_.size()));
}

void InputField::activateInputField() {
    if (!isInteractable()) return;
    focused_ = true;
    caret_ = static_cast<int>(chars_.size());
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    // State is settled before the callback, so a handler that ends the edit again returns at once
    // and onEndEdit fires once per edit.
    focused_ = false;
    endedFrame_ = Time::frameCount();
    onEndEdit_.invoke(text_);
}

bool InputField::handlesMore(EventType type) const {
    return type == EventType::UpdateSelected || type == EventType::Submit;
}

void InputField::onMore(EventType type, PointerEventData&) {
    // The Return that ended an edit comes back as a submit in the same frame.
    if (type == EventType::Submit && !focused_ && endedFrame_ != Time::frameCount()) {
        activateInputField();
        return;
    }
    if (type == EventType::UpdateSelected && focused_) processKeys();
}

void InputField::onSelect(PointerEventData& data) {
    Selectable::onSelect(data);
    activateInputField();
}

void InputField::onDeselect(PointerEventData& data) {
    deactivateInputField();
    Selectable::onDeselect(data);
}

// Keys are applied in a fixed order, deletions, caret moves, then typed text, all on copies, so a
// frame with several keys raises at most one change notification.
void InputField::processKeys() {
    std::u32string chars = chars_;
    int caret = caret_;
    if (Input::getKeyDown("Backspace") && caret > 0) {
        chars.erase(chars.begin() + caret - 1);
        --caret;
    }
    if (Input::getKeyDown("Delete") && caret < static_cast<int>(chars.size())) {
        chars.erase(chars.begin() + caret);
    }
    if (Input::getKeyDown("Left")) caret = std::max(0, caret - 1);
    if (Input::getKeyDown("Right")) caret = std::min(static_cast<int>(chars.size()), caret + 1);
    if (Input::getKeyDown("Home")) caret = 0;
    if (Input::getKeyDown("End")) caret = static_cast<int>(chars.size());
    for (char32_t c : decode(Input::inputString())) {
        // Control characters and DEL are not text; Backspace and Return are handled as keys
        // instead.
        if (c < 0x20 || c == 0x7F) continue;
        if (characterLimit_ > 0 && chars.size() >= static_cast<std::size_t>(characterLimit_)) break;
        if (onValidateInput_) {
            // The validator sees characters already accepted this frame. With "ab" and the caret
            // at 1, typing x passes ("ab", 1, 120); accepting it gives "axb" and caret 2. Results
            // outside 1 to 0x10FFFF drop the character.
            int validated = onValidateInput_(encode(chars), caret, static_cast<int>(c));
            if (validated <= 0 || validated > 0x10FFFF) continue;
            c = static_cast<char32_t>(validated);
        }
        chars.insert(chars.begin() + caret, c);
        ++caret;
    }
    // Called even when the text is unchanged, since this also stores a moved caret.
    replace(std::move(chars), caret);
    // Return ends the edit after the text of this frame is in.
    if (Input::getKeyDown("Return")) deactivateInputField();
}

void InputField::replace(std::u32string chars, int caret) {
    // Compared before the move below replaces chars_. Text, caret and label are all updated before
    // listeners run, so a handler reads the new state.
    bool changed = chars != chars_;
    chars_ = std::move(chars);
    caret_ = std::clamp(caret, 0, static_cast<int>(chars_.size()));
    if (!changed) return;
    text_ = encode(chars_);
    show();
    onValueChanged_.invoke(text_);
}

void InputField::show() {
    if (Text* t = textComponent()) t->setText(text_);
}

void InputField::readFields(const ComponentFields& fields) {
    Selectable::readFields(fields);
    if (auto text = fields.component<Text>("textComponent")) textComponent_ = text;
    int limit = characterLimit_;
    if (fields.read("characterLimit", limit)) characterLimit_ = std::max(0, limit);
    std::string text;
    // Read after the label reference so that show reaches the right Text; loading raises no change
    // event.
    if (fields.read("text", text)) setTextWithoutNotify(std::move(text));
}

void InputField::remapReferences(const CopyMap& copies) {
    Selectable::remapReferences(copies);
    copies.remap(textComponent_);
}

}  // namespace engine

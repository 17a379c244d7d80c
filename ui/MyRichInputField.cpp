/*
 * Lets links and images be edited as short numbered tokens inside a plain input field. Each block
 * keeps the markup and the token shown for it; orgText swaps the tokens back into markup. Every
 * text change runs OnValueChanged, which locates the tokens again and drops damaged ones, and
 * LateUpdate uses those ranges to keep the caret out of a token.
 */
#include "ui/MyRichInputField.h"

#include <charconv>
#include <string_view>

#include "engine/codec/Strings.h"
#include "engine/codec/Utf8.h"
#include "engine/scene/ComponentRegistry.h"

namespace {

const engine::ComponentRegistration<MyRichInputField> registration(
    engine::ComponentModule::MainGame, "MyRichInputField");

// Works in code points, so token positions count characters and not UTF-8 bytes.
std::u32string wide(std::string_view text) {
    std::u32string out;
    std::size_t pos = 0;
    char32_t code;
    while (engine::Utf8::next(text, pos, code)) out.push_back(code);
    return out;
}

std::string narrow(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) engine::Utf8::append(out, c);
    return out;
}

// The shortest decimal form that reads back as the same float, with a "." point.
std::string decimal(float value) {
    // Long enough for any shortest float form, so the error code is not checked. No terminator is
    // written, hence the explicit end.
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

}  // namespace

void MyRichInputField::Awake() {
    InputField::Awake();
    onValueChanged().addListener(
        engine::Delegate<void(const std::string&)>::bind(this, &MyRichInputField::OnValueChanged));
}

void MyRichInputField::append(Block block) {
    std::string shown = block.replace;
    // Stored before setText, whose change event must already find the block to record its range.
    _blockList.push_back(std::move(block));
    setText(text() + shown);
}

void MyRichInputField::AddHref(const std::string& content, const std::string& param,
                               const std::string& colorStr) {
    Block block;
    block.org = "<a href=" + param + " color=" + colorStr + ">" + content + "</a>";
    ++index;
    // The number keeps tokens with equal content apart: two links named map become [1#map] and
    // [2#map].
    block.replace = "[" + std::to_string(index) + "#" + content + "]";
    block.index = index;
    append(std::move(block));
}

void MyRichInputField::AddImage(engine::Vector2 size, const std::string& name) {
    Block block;
    // The height is given relative to the width: a size of 64 by 32 yields size=64 width=1
    // height=0.5.
    block.org = "<quad name=" + name + " size=" + decimal(size.x) +
                " width=1 height=" + decimal(size.y / size.x) + " />";
    ++index;
    block.replace = "[" + std::to_string(index) + "#" + name + "]";
    append(std::move(block));
}

std::string MyRichInputField::orgText() const {
    std::string out = text();
    for (const Block& block : _blockList)
        engine::Strings::replaceAll(out, block.replace, block.org);
    return out;
}

void MyRichInputField::OnValueChanged(const std::string& str) {
    dirty = true;
    if (str.empty()) {
        _blockList.clear();
        index = 0;
        return;
    }
    const std::u32string chars = wide(str);
    // Runs backwards, so erasing a block does not shift those still to be visited.
    for (std::size_t i = _blockList.size(); i-- > 0;) {
        Block& block = _blockList[i];
        const std::u32string shown = wide(block.replace);
        std::size_t at = chars.find(shown);
        if (at != std::u32string::npos) {
            block.startIndex = static_cast<std::int32_t>(at);
            // The end is inclusive: in "hi [1#map]" the token starts at 3 and ends at 9.
            block.endIndex = static_cast<std::int32_t>(at + shown.size()) - 1;
            continue;
        }
        // Deleting the closing bracket removes the whole token: "[1#map" is searched for and cut
        // out. With any other damage the block is dropped and the remaining characters stay as
        // plain text.
        const std::u32string cut = shown.substr(0, shown.empty() ? 0 : shown.size() - 1);
        _blockList.erase(_blockList.begin() + static_cast<std::ptrdiff_t>(i));
        std::size_t cutAt = cut.empty() ? std::u32string::npos : chars.find(cut);
        if (cutAt == std::u32string::npos) continue;
        std::u32string rest = chars;
        rest.erase(cutAt, cut.size());
        // Raises this event again for the shortened text.
        setText(narrow(rest));
        return;
    }
    // Numbering restarts only when no block is left, so stored blocks do not share a number.
    if (_blockList.empty()) index = 0;
}

std::int32_t MyRichInputField::getCaretPos() {
    const std::int32_t c = caretPosition();
    if (!dirty && lastCaretPos == c) return c;
    for (const Block& block : _blockList) {
        // For a token at 3 to 9, a caret at 3 or 10 is outside. Moving right from 3 to 4 jumps to
        // 10, and moving left from 10 to 9 jumps to 3.
        if (block.startIndex < c && c <= block.endIndex) {
            return lastCaretPos < c ? block.endIndex + 1 : block.startIndex;
        }
    }
    dirty = false;
    return c;
}

void MyRichInputField::LateUpdate() {
    std::int32_t p = getCaretPos();
    if (p != caretPosition()) setCaretPosition(p);
    // Read back after the correction, so the next frame judges the direction from where the caret
    // really is.
    lastCaretPos = caretPosition();
}

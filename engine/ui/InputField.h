#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// An editable line of text. Selected (pressed or selected through the event system), it takes
// typed text at the caret, Backspace, Delete, Left, Right, Home and End; Return or losing the
// selection ends the edit. Positions count characters (code points).
class InputField : public Selectable {
  public:
    // Asked for each typed character (a code point) with the text so far and the caret;
    // answers the character to insert, or 0 to drop it.
    using OnValidateInput =
        std::function<int(const std::string& text, int charIndex, int addedChar)>;

    void readFields(const ComponentFields& fields) override;
    void remapReferences(const CopyMap& copies) override;
    const std::string& text() const { return text_; }
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);
    Text* textComponent() const { return textComponent_.get(); }
    void setTextComponent(Text* text);
    // 0: no limit.
    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int limit);
    int caretPosition() const { return caret_; }
    void setCaretPosition(int position);
    bool isFocused() const { return focused_; }
    const OnValidateInput& onValidateInput() const { return onValidateInput_; }
    void setOnValidateInput(OnValidateInput validate) { onValidateInput_ = std::move(validate); }
    void activateInputField();
    void deactivateInputField();

    UIEvent<const std::string&>& onValueChanged() { return onValueChanged_; }
    UIEvent<const std::string&>& onEndEdit() { return onEndEdit_; }

  protected:
    bool handlesMore(EventType type) const override;
    void onMore(EventType type, PointerEventData& data) override;
    void onSelect(PointerEventData& data) override;
    void onDeselect(PointerEventData& data) override;

  private:
    void processKeys();
    void replace(std::u32string text, int caret);
    void show();

    std::u32string chars_;
    std::string text_;
    Ref<Text> textComponent_;
    int characterLimit_ = 0;
    int caret_ = 0;
    bool focused_ = false;
    std::int64_t endedFrame_ = -1;
    OnValidateInput onValidateInput_;
    UIEvent<const std::string&> onValueChanged_;
    UIEvent<const std::string&> onEndEdit_;
};

}  // namespace engine

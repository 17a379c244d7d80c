#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/InputField.h"

// An input field into which links and pictures go as atomic placeholders "[n#content]": the
// caret never rests inside one, erasing its last character erases it whole, and orgText gives
// the text with each placeholder back as its mark-up. Positions count the field's characters.
class MyRichInputField : public engine::InputField {
  public:
    struct Block {
        // The serial number of a link; 0 for pictures.
        std::int32_t index = 0;
        std::string org;
        std::string replace;
        std::int32_t startIndex = 0;
        std::int32_t endIndex = 0;
    };

    void AddHref(const std::string& content, const std::string& param, const std::string& colorStr);
    void AddImage(engine::Vector2 size, const std::string& name);
    std::string orgText() const;
    std::vector<Block>& blockList() { return _blockList; }
    void blockList(std::vector<Block> blocks) { _blockList = std::move(blocks); }
    std::int32_t getCaretPos();

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    void OnValueChanged(const std::string& str);
    void append(Block block);

    std::vector<Block> _blockList;
    std::int32_t index = 0;
    bool dirty = false;
    std::int32_t lastCaretPos = 0;
};

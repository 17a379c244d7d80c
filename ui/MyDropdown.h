#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
class Toggle;
class Transform;
}  // namespace engine

// A drop-down list of text rows for script panels: the selected text, an arrow, a list view of
// toggles below it and, while the list is open, a full-screen blocker that closes it.
class MyDropdown : public engine::Component {
  public:
    using ChangeValueDelegate = std::function<void(std::int32_t index)>;

    struct DropdownItemInfo {
        engine::Ref<engine::GameObject> item;
        std::int32_t index = 0;
        std::string value;
        engine::Ref<engine::Toggle> toggle;
    };

    static constexpr int kBlockerOrder = 29999;

    void Init();
    void AddItem(const std::string& name);
    // Ignored outside 0..count - 1.
    void RefreshItem(std::int32_t index, const std::string& name);
    std::int32_t value() const { return _value; }
    void value(std::int32_t v);
    void SetValue(std::int32_t newValue);
    void Clear();
    void OnClick();
    void ChangeValue(std::int32_t index);
    void OnClickItem(bool isSelect, const DropdownItemInfo& itemInfo);
    void Showblocker(bool isShow);
    void CalcListViewHeight();
    bool isOpen() const;

    engine::Ref<engine::RectTransform> listViewTrans;
    engine::Ref<engine::Transform> contentTrans;
    engine::Ref<engine::Text> selectText;
    engine::Ref<engine::GameObject> arrow;
    engine::Ref<engine::Text> itemLabel;
    float minHeight = 80;
    float maxHeight = 206;
    engine::Ref<engine::Transform> rootTransform;
    float itemHeight = 0;
    engine::Ref<engine::GameObject> item;
    engine::Ref<engine::GameObject> blocker;
    std::vector<DropdownItemInfo> itemList;
    ChangeValueDelegate onValueChanged;

  protected:
    void OnDestroy() override;

  private:
    std::int32_t _value = -1;
};

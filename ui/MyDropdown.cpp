/*
 * Runs a drop-down list whose rows are copies of a template found through itemLabel. Init must
 * come before AddItem, because it captures that template and its height and wires the clicks. A
 * row's toggle leads through OnClickItem to value(), which stores the index and reports it through
 * ChangeValue, and then to OnClick, which flips the list and its blocker together. The position of
 * a row in itemList is its index, and _value stays negative until a first value is given.
 */
#include "ui/MyDropdown.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "ui/Empty4Raycast.h"
#include "ui/UIEventListener.h"

namespace {

const engine::ComponentRegistration<MyDropdown> registration(engine::ComponentModule::MainGame,
                                                             "MyDropdown");

}  // namespace

void MyDropdown::Init() {
    // A root assigned beforehand is kept; otherwise the first active canvas becomes the parent of
    // the blocker.
    if (!rootTransform) {
        const auto& canvases = engine::Canvas::active();
        if (!canvases.empty())
            rootTransform = engine::Ref<engine::Transform>(canvases.front()->transform());
    }
    if (engine::Text* shown = selectText.get()) shown->setText("");
    if (engine::Text* label = itemLabel.get()) {
        // The label's parent is the row template. It is hidden here and only its copies are shown,
        // so its height is the height of each row.
        engine::Transform* parent = label->transform()->parent();
        if (parent) {
            item = engine::Ref<engine::GameObject>(parent->gameObject());
            parent->gameObject()->setActive(false);
            itemHeight = engine::RectTransform::of(parent->gameObject())->rect().height;
        }
    }
    if (engine::RectTransform* list = listViewTrans.get()) list->gameObject()->setActive(false);
    // The listeners hold a Ref instead of a bare this, so a click that arrives after the dropdown
    // is gone finds null and does nothing.
    engine::Ref<MyDropdown> self(this);
    auto click = [self](const UIEventListener::Arguments&) {
        if (MyDropdown* dropdown = self.get()) dropdown->OnClick();
    };
    UIEventListener::Get(gameObject())->onClick = click;
    if (engine::GameObject* button = arrow.get()) UIEventListener::Get(button)->onClick = click;
}

void MyDropdown::AddItem(const std::string& name) {
    engine::GameObject* templ = item.get();
    engine::Transform* content = contentTrans.get();
    if (!templ || !content) return;
    // Taken before the row is pushed, so it equals the row's final position in itemList.
    const auto index = static_cast<std::int32_t>(itemList.size());
    engine::GameObject* row = engine::GameObject::instantiate(*templ, content, false);
    // The copy comes from a template that Init deactivated, so it has to be switched on.
    row->setActive(true);
    row->setName("item: " + name);
    // The copied label is looked up by the name of the template's label; only the row object
    // itself is renamed.
    const std::string labelName = itemLabel ? itemLabel->gameObject()->name() : std::string();
    if (engine::Transform* label = row->transform()->findDeep(labelName)) {
        if (auto* text = label->gameObject()->getComponent<engine::Text>()) text->setText(name);
    }
    DropdownItemInfo info{engine::Ref<engine::GameObject>(row), index, name,
                          engine::Ref<engine::Toggle>(row->getComponent<engine::Toggle>())};
    // A value given before its row existed takes effect here: after value(2) on an empty list, the
    // third row added is switched on and its name shown, without onValueChanged being called.
    if (index == _value) {
        if (engine::Toggle* toggle = info.toggle.get()) toggle->setIsOnWithoutNotify(true);
        if (engine::Text* shown = selectText.get()) shown->setText(name);
    }
    if (engine::Toggle* toggle = info.toggle.get()) {
        engine::Ref<MyDropdown> self(this);
        // Captures the index and not the row, since a reference into itemList would dangle once
        // push_back reallocates. The bounds check covers a toggle event that arrives after Clear
        // has emptied the list.
        toggle->onValueChanged().addListener(engine::Delegate<void(bool)>::withKey(
            engine::DelegateKey::named(row, "dropdownRow"), [self, index](bool isOn) {
                MyDropdown* dropdown = self.get();
                if (!dropdown || index >= static_cast<std::int32_t>(dropdown->itemList.size()))
                    return;
                dropdown->OnClickItem(isOn, dropdown->itemList[index]);
            }));
    }
    itemList.push_back(std::move(info));
    CalcListViewHeight();
}

// Renames a row in place and, if it is the selected one, the shown text too. The selection does
// not change, so onValueChanged is not called.
void MyDropdown::RefreshItem(std::int32_t index, const std::string& name) {
    if (index < 0 || index >= static_cast<std::int32_t>(itemList.size())) return;
    DropdownItemInfo& row = itemList[index];
    row.value = name;
    const std::string labelName = itemLabel ? itemLabel->gameObject()->name() : std::string();
    if (engine::GameObject* object = row.item.get()) {
        if (engine::Transform* label = object->transform()->findDeep(labelName)) {
            if (auto* text = label->gameObject()->getComponent<engine::Text>()) text->setText(name);
        }
    }
    if (index == _value) {
        if (engine::Text* shown = selectText.get()) shown->setText(name);
    }
}

// The first value after construction or Clear is only stored, with negatives raised to 0 and no
// upper limit, because the rows may not have been added yet. Later values are clamped to the rows
// and reported only when they differ: with five rows, 9 becomes 4, and a second 9 does nothing.
void MyDropdown::value(std::int32_t v) {
    if (_value < 0) {
        _value = std::max(0, v);
        return;
    }
    const auto last = static_cast<std::int32_t>(itemList.size()) - 1;
    if (last < 0) return;
    v = std::clamp(v, 0, last);
    if (v == _value) return;
    _value = v;
    ChangeValue(v);
}

void MyDropdown::SetValue(std::int32_t newValue) {
    value(newValue);
    // The bounds check is needed because a first value may be stored before its row exists.
    if (_value >= 0 && _value < static_cast<std::int32_t>(itemList.size())) {
        if (engine::Toggle* toggle = itemList[_value].toggle.get()) toggle->setIsOn(true);
    }
    OnClick();
}

void MyDropdown::Clear() {
    for (auto& row : itemList) {
        if (engine::GameObject* object = row.item.get()) engine::Object::destroy(object);
    }
    itemList.clear();
    // Back to the unset state, so the next value() call is again stored without a notification.
    _value = -1;
    CalcListViewHeight();
}

bool MyDropdown::isOpen() const {
    engine::RectTransform* list = listViewTrans.get();
    return list && list->gameObject()->activeSelf();
}

// Shared by the control, the arrow, the blocker and a picked row. It flips whatever state the list
// is in, so one extra call would reopen a list that was just closed.
void MyDropdown::OnClick() {
    const bool open = !isOpen();
    if (engine::RectTransform* list = listViewTrans.get()) list->gameObject()->setActive(open);
    Showblocker(open);
}

void MyDropdown::ChangeValue(std::int32_t index) {
    if (index >= 0 && index < static_cast<std::int32_t>(itemList.size())) {
        // The text is updated before the callback runs, so the callback already sees the new
        // selection on screen.
        if (engine::Text* shown = selectText.get()) shown->setText(itemList[index].value);
    }
    if (onValueChanged) onValueChanged(index);
}

void MyDropdown::OnClickItem(bool isSelect, const DropdownItemInfo& itemInfo) {
    // A toggle also reports being switched off; acting on that would select the row being left and
    // flip the list.
    if (!isSelect) return;
    value(itemInfo.index);
    OnClick();
}

void MyDropdown::Showblocker(bool isShow) {
    // Built on the first opening only; later calls just show or hide the same object.
    if (!blocker && isShow) {
        engine::GameObject* made = engine::GameObject::create("Blocker");
        if (engine::Transform* root = rootTransform.get())
            made->transform()->setParent(root, false);
        auto* rect = engine::RectTransform::of(made);
        // Anchors at 0 and 1 with zero offsets stretch the blocker over its whole parent.
        rect->setAnchorMin({0, 0});
        rect->setAnchorMax({1, 1});
        rect->setOffsetMin({0, 0});
        rect->setOffsetMax({0, 0});
        auto* canvas = made->addComponent<engine::Canvas>();
        canvas->setOverrideSorting(true);
        canvas->setSortingOrder(kBlockerOrder);
        made->addComponent<engine::GraphicRaycaster>();
        made->addComponent<Empty4Raycast>();
        engine::Ref<MyDropdown> self(this);
        UIEventListener::Get(made)->onClick = [self](const UIEventListener::Arguments&) {
            if (MyDropdown* dropdown = self.get()) dropdown->OnClick();
        };
        blocker = engine::Ref<engine::GameObject>(made);
    }
    if (engine::GameObject* shown = blocker.get()) shown->setActive(isShow);
}

void MyDropdown::CalcListViewHeight() {
    engine::RectTransform* list = listViewTrans.get();
    if (!list) return;
    // One minHeight is added to the rows before clamping. With rows of 30 and the default limits,
    // three rows give 90 + 80 = 170, while five give 230 and are cut to 206.
    const float height = std::clamp(static_cast<float>(itemList.size()) * itemHeight + minHeight,
                                    minHeight, maxHeight);
    list->setSizeDelta({list->sizeDelta().x, height});
}

// The blocker is parented to the root and not to this object, so it has to be destroyed
// separately.
void MyDropdown::OnDestroy() {
    if (engine::GameObject* shown = blocker.get()) engine::Object::destroyImmediate(shown);
}

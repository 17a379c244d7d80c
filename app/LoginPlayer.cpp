/*
 * Plays through the login scene by finding widgets by path and sending them pointer clicks. A step
 * looks at the latest stage first: server list, then login form, then start panel, and acts on the
 * first that is ready. Only the final press is remembered, so a step that finds nothing ready
 * leaves the work to the next frame.
 */
#include "app/LoginPlayer.h"

#include "core/StartPanel.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "ui/UIEventListener.h"

namespace {

constexpr const char* kStartButton = "UIRoot/Panel/StartPanel/btnStart";
constexpr const char* kLoginButton = "UIRoot/Panel/LoginPanel/LoginBg";
constexpr const char* kAccountField = "UIRoot/Panel/LoginPanel/LoginID";
constexpr const char* kServerHeader = "UIRoot/Panel/serverListpanel/loginContainerObject/";

engine::GameObject* shown(const std::string& path) {
    engine::GameObject* object = engine::GameObject::find(path);
    return object && object->activeInHierarchy() ? object : nullptr;
}

// A button of the game's own listener, once its panel has set the click up.
UIEventListener* clickable(const std::string& path) {
    engine::GameObject* button = shown(path);
    auto* listener = button ? button->getComponent<UIEventListener>() : nullptr;
    return listener && listener->onClick ? listener : nullptr;
}

// True means that a click was sent, not that the panel has acted on it.
bool press(const std::string& path) {
    UIEventListener* listener = clickable(path);
    if (listener) LoginPlayer::click(listener->gameObject());
    return listener;
}

bool serverNamed() {
    auto* name = shown(std::string(kServerHeader) + "serverName_bg/lblServerName");
    auto* label = name ? name->getComponent<engine::Text>() : nullptr;
    return label && !label->text().empty();
}

// The gate here is the ready flag of the StartPanel on the button's parent, not a listener's
// onClick as in press().
void pressStartPanel() {
    engine::GameObject* button = shown(kStartButton);
    auto* panel =
        button ? button->transform()->parent()->gameObject()->getComponent<StartPanel>() : nullptr;
    if (panel && panel->ready) LoginPlayer::click(button);
}

}  // namespace

void LoginPlayer::click(engine::GameObject* object) {
    engine::PointerEventData data;
    engine::ExecuteEvents::execute(object, data, engine::EventType::PointerClick);
}

bool LoginPlayer::step() {
    if (started_) return true;
    // The name is tested first so that start is not pressed while the server label is hidden or
    // empty.
    if (serverNamed() && press(std::string(kServerHeader) + "start")) {
        started_ = true;
        return true;
    }
    // Typed once the form has filled in what it remembers, which it does as it sets its
    // button up.
    engine::GameObject* field = shown(kAccountField);
    auto* input = field ? field->getComponent<engine::InputField>() : nullptr;
    if (input && clickable(kLoginButton)) {
        // The text must be in the field before the click. Both are repeated on each step while the
        // form stays clickable.
        input->setText(account_);
        press(kLoginButton);
        return false;
    }
    pressStartPanel();
    return false;
}

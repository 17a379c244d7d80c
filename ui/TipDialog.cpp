/*
 * Builds the message box from a prefab and runs its buttons. Show packs its arguments into a
 * Request, closes the open dialog and starts the load; the Request goes through the loader as
 * custom data to onTemplateLoaded, which copies it onto a new component before activating the
 * object. Start then fits texts and buttons to those fields. A click comes back through the static
 * OnButtonClick, which reaches the dialog by the shared instance reference, runs the matching
 * callback and closes it.
 */
#include "ui/TipDialog.h"

#include <utility>

#include "core/QOR_ContainerUtil.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "resources/LoadManager.h"
#include "world/AudioManager.h"

// What one Show call asked for. It travels in a std::any, so it must stay copyable, and
// onTemplateLoaded must cast to exactly this type.
struct TipDialog::Request {
    std::string tip;
    std::optional<std::string> btnLbl1, btnLbl2;
    VoidCallback btnCallBack1, btnCallBack2;
    int btnNum = 0;
    int pivot = 0;
};

namespace {

const engine::ComponentRegistration<TipDialog> registration(engine::ComponentModule::MainGame,
                                                            "TipDialog");

// The two standard captions are built-in texts (10008 and 10016).
std::optional<std::string> caption(std::optional<std::string> label) {
    // A null label matches neither name and stays null, which Start takes as a sign to hide the
    // confirm button.
    if (label == "Sure") return QOR_Language::getValue(10008);
    if (label == "Cancel") return QOR_Language::getValue(10016);
    return label;
}

engine::Text* labelOf(engine::GameObject* object, const char* path) {
    engine::Transform* found = object ? object->transform()->find(path) : nullptr;
    return found ? found->gameObject()->getComponent<engine::Text>() : nullptr;
}

}  // namespace

void TipDialog::Show(const std::string& tip, VoidCallback btnCallBack1, VoidCallback btnCallBack2,
                     std::optional<std::string> btnLbl1, std::optional<std::string> btnLbl2,
                     int btnNum, int t, int pivot, int, int) {
    Request request{tip,
                    caption(std::move(btnLbl1)),
                    caption(std::move(btnLbl2)),
                    btnCallBack1,
                    btnCallBack2,
                    btnNum,
                    pivot};
    destory();
    type = t;
    LoadManager::getInstance().LoadSync(
        LoadFileType::ATLAS, kBundle,
        LoadRequest::DownCompleteDelegate(&TipDialog::onTemplateLoaded), std::move(request),
        LoadRequest::ErrorDelegate(&TipDialog::onTemplateFailed), 5);
}

void TipDialog::onTemplateLoaded(LoadRequest& loaded, const std::any& customParam) {
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(loaded, "UIModel");
    auto prefab = LoadManager::GetSceneObject(result, kAsset);
    // Returned before the check below, so the resource is given back even when the prefab or
    // request is absent.
    loader.returnResource(result, "UIModel");
    const auto* request = std::any_cast<Request>(&customParam);
    if (!prefab || !request) return;
    engine::GameObject* root = QOR_ContainerUtil::getConainer("UIRoot");
    engine::GameObject* copy = prefab->instantiate(root ? root->transform() : nullptr);
    // Kept inactive until the fields are filled, because Start reads them once to lay out the
    // dialog.
    copy->setActive(false);
    copy->transform()->setLocalPosition({0, 0, -500});
    TextMgr::checkAddTranslate(copy);
    auto* dialog = copy->addComponent<TipDialog>();
    instance = dialog;
    dialog->dialogTip = request->tip;
    dialog->btnLabel1 = request->btnLbl1;
    dialog->btnLabel2 = request->btnLbl2;
    dialog->btnCallBack1 = request->btnCallBack1;
    dialog->btnCallBack2 = request->btnCallBack2;
    dialog->pivot = request->pivot;
    // A second callback alone is enough for two buttons: btnNum 1 with btnCallBack2 set gives 2.
    // Other counts are not copied, so the field stays 0 and Start shows at most the confirm
    // button.
    if (request->btnCallBack2 || request->btnNum == 2) dialog->btnNum = 2;
    copy->addComponent<engine::GraphicRaycaster>();
    if (auto* canvas = copy->getComponent<engine::Canvas>()) {
        canvas->setOverrideSorting(true);
        canvas->setSortingOrder(99);
    }
    copy->setActive(true);
}

// Serves two prefab layouts: the first path is tried, then the alternative, and null means neither
// was found.
engine::GameObject* TipDialog::child(const char* path, const char* alternative) const {
    if (engine::Transform* found = transform()->find(path)) return found->gameObject();
    if (!alternative) return nullptr;
    engine::Transform* found = transform()->find(alternative);
    return found ? found->gameObject() : nullptr;
}

void TipDialog::setCaption(engine::GameObject* button, const std::string& text) {
    if (engine::Text* label = labelOf(button, "Text")) label->setText(text);
}

void TipDialog::Start() {
    gameObject()->setName("TipDialog");
    gameObject()->addComponent<engine::BoxCollider>()->setSize({5000, 5000, 1});
    engine::GameObject* message = child("Center/Bg/LblDes", "Center/Tips/LblDes");
    tipLbl = message ? message->getComponent<engine::Text>() : nullptr;
    if (auto* label = tipLbl.get()) label->setText(dialogTip);
    if (engine::GameObject* close = child("Center/Bg/IgnoredLayout/BtnClose")) {
        btnClose = close;
        close->setActive(false);
    }
    engine::GameObject* confirm =
        child("Center/Bg/IgnoredLayout/BtnList/BtnConfirm", "Center/BtnList/BtnConfirm");
    engine::GameObject* cancel =
        child("Center/Bg/IgnoredLayout/BtnList/BtnCancel", "Center/BtnList/BtnCancel");
    btn1 = confirm;
    if (confirm) {
        // A lone confirm button is centred: x -110, y -90 becomes x 0, y -90.
        if (btnNum != 2) {
            auto position = confirm->transform()->localPosition();
            confirm->transform()->setLocalPosition({0, position.y, position.z});
        }
        UIEventListener::Get(confirm)->onClick = &TipDialog::OnButtonClick;
        // Null hides the button, while an empty string keeps it and blanks its caption.
        if (btnLabel1) {
            setCaption(confirm, *btnLabel1);
        } else {
            confirm->setActive(false);
        }
    }
    // The count decides here, not the label: a null or empty btnLabel2 leaves the caption already
    // on the button.
    if (cancel && btnNum == 2) {
        btn2 = cancel;
        if (btnLabel2 && !btnLabel2->empty()) setCaption(cancel, *btnLabel2);
        UIEventListener::Get(cancel)->onClick = &TipDialog::OnButtonClick;
    } else if (cancel) {
        cancel->setActive(false);
    }
    // style is read only here, so it must be set before Start runs. Style 1 records the cancel
    // button as btnClose and puts the message at y 80.
    if (style != 1) return;
    if (message) message->transform()->setLocalPosition({0, 80, 0});
    btnClose = cancel;
    if (cancel) UIEventListener::Get(cancel)->onClick = &TipDialog::OnButtonClick;
}

void TipDialog::OnButtonClick(const UIEventListener::Arguments& list) {
    AudioManager::play(kClickSound);
    auto* const* object = list.empty() ? nullptr : std::any_cast<engine::GameObject*>(&list[0]);
    engine::GameObject* clicked = object ? *object : nullptr;
    TipDialog* open = instance.get();
    if (clicked && open) {
        // Copied: the callback may open the next dialog and destroy this one.
        VoidCallback callback;
        // Buttons are told apart by object name, so the prefab must keep these two names. Another
        // name or an empty argument list runs no callback but still closes the dialog.
        if (clicked->name() == "BtnConfirm") callback = open->btnCallBack1;
        if (clicked->name() == "BtnCancel") callback = open->btnCallBack2;
        if (callback) callback();
    }
    style = 0;
    // A callback that opened a new dialog keeps it open.
    if (instance.get() == open) destory();
}

bool TipDialog::IsOpen() {
    TipDialog* open = instance.get();
    return open && !open->isDestroying() && !open->gameObject()->isDestroying();
}

void TipDialog::destory() {
    if (TipDialog* open = instance.get()) engine::Object::destroy(open->gameObject());
    // Cleared at once, so IsOpen is false without waiting for the destruction to finish.
    instance.reset();
}

/*
 * Shows the overlay by reusing the live instance or by loading its prefab and building one when
 * the load completes. Show leaves the text and the timer in statics, which onTemplateLoaded and
 * Start read later. Hiding by call or by timer ends in close, which forgets the instance before
 * destroying its object.
 */
#include "ui/ConnectingView.h"

#include "core/QOR_ContainerUtil.h"
#include "core/SceneData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/ui/Text.h"
#include "resources/LoadManager.h"

namespace {

const engine::ComponentRegistration<ConnectingView> registration(engine::ComponentModule::MainGame,
                                                                 "ConnectingView");

engine::Text* tipsLabel(engine::GameObject* object) {
    engine::Transform* found = object->transform()->find("Tips");
    return found ? found->gameObject()->getComponent<engine::Text>() : nullptr;
}

}  // namespace

void ConnectingView::Show(const std::string& tip, float autohide) {
    // A whole-package install has nothing to wait for.
    if (SceneData::isPackageAll) return;
    // Stored before the load starts, because the callback has no other source for them. A second
    // Show during the load replaces both values.
    hideTimer = autohide;
    Tips = tip;
    ConnectingView* view = IsOpen() ? instance.get() : nullptr;
    if (!view) {
        LoadManager::getInstance().LoadSync(
            LoadFileType::ATLAS, kBundle,
            LoadRequest::DownCompleteDelegate(&ConnectingView::onTemplateLoaded), {},
            LoadRequest::ErrorDelegate(&ConnectingView::onTemplateFailed), 5);
        return;
    }
    view->gameObject()->setActive(true);
    view->transform()->setAsLastSibling();
    if (auto* label = view->TipsLbl.get()) label->setText(tip);
    // The earlier timer is dropped even if the new one is zero, so an overlay that was about to
    // vanish now stays until hidden.
    view->cancelInvoke();
    if (hideTimer > 0) view->SetAutoHide(hideTimer);
}

void ConnectingView::onTemplateLoaded(LoadRequest& loaded, const std::any&) {
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(loaded, "UIModel");
    auto prefab = LoadManager::GetSceneObject(result, kAsset);
    // Returned before the null check, so the path without a prefab gives the resource back too.
    loader.returnResource(result, "UIModel");
    if (!prefab) return;
    engine::GameObject* root = QOR_ContainerUtil::getConainer("UIRoot");
    engine::GameObject* copy = prefab->instantiate(root ? root->transform() : nullptr);
    copy->transform()->setLocalPosition({0, 0, -500});
    // TipsLbl isn't filled until Start, so the label is looked up here to show the text at once.
    if (engine::Text* label = tipsLabel(copy)) label->setText(Tips);
    auto* view = copy->addComponent<ConnectingView>();
    instance = view;
    if (hideTimer > 0) view->SetAutoHide(hideTimer);
}

void ConnectingView::Awake() {
    // The name must match the one SetAutoHide passes to invoke.
    registerOperation("AutoDestroy", [this] { AutoDestroy(); });
}

void ConnectingView::Start() {
    gameObject()->setName("ConnectingView");
    gameObject()->addComponent<engine::BoxCollider>()->setSize({5000, 5000, 1});
    TipsLbl = tipsLabel(gameObject());
    // Reading Tips again catches a text from a Show that came before Start, while TipsLbl was
    // still empty.
    if (auto* label = TipsLbl.get()) label->setText(Tips);
}

void ConnectingView::OnDestroy() {
    // Gone with its scene, not through destory: forget it too.
    if (instance.get() == this) instance.reset();
}

bool ConnectingView::IsOpen() {
    ConnectingView* view = instance.get();
    return view && !view->destroyed && !view->gameObject()->isDestroying();
}

void ConnectingView::destory() {
    ConnectingView* view = instance.get();
    if (!view) return;
    view->cancelInvoke();
    view->close();
}

void ConnectingView::SetAutoHide(float timer) {
    // Restarts the countdown: without this an earlier, shorter timer could still close the
    // overlay.
    cancelInvoke();
    invoke("AutoDestroy", timer);
}

void ConnectingView::AutoDestroy() {
    close();
}

void ConnectingView::close() {
    // The flag and the cleared reference make IsOpen false at once, so a Show right after this
    // builds a new overlay instead of reusing the dying one.
    destroyed = true;
    if (instance.get() == this) instance.reset();
    engine::Object::destroy(gameObject());
}

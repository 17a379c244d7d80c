/*
 * Exercises UI components on a live canvas: group fading and blocking, vertical layout and content
 * fitting, shadow and outline meshes, mask clipping, event triggers and typed-character
 * validation. Each test builds objects through the fixture, changes a property, then reads the
 * result from raycasts, meshes, rects, draw commands or logged callbacks. Layout, draw passes and
 * typed input are checked after a call to frame(), while raycasts, colours and meshes are read
 * straight after a change. Objects sit around the canvas centre, which is the point (400, 300) in
 * pointer coordinates.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class UiGroupsTest : public UiTest {
  protected:
    // The base set-up has to run first because it provides the canvas. The raycaster and event
    // system added here are what hitsAt and click rely on.
    void SetUp() override {
        UiTest::SetUp();
        canvas->gameObject()->addComponent<GraphicRaycaster>();
        events = GameObject::create("EventSystem")->addComponent<EventSystem>();
    }
    // Returns object names in the order raycastAll reports them, front to back, so a test can
    // check both what is hit and what covers what.
    static std::vector<std::string> hitsAt(Vector2 p) {
        std::vector<RaycastResult> results;
        EventSystem::raycastAll(p, results);
        std::vector<std::string> names;
        for (const auto& r : results) names.push_back(r.gameObject->name());
        return names;
    }
    // Gives the y of a child's top edge relative to its anchor, so rows further down a column are
    // more negative. The named child must exist, since the result of find is dereferenced at once.
    static float topOf(GameObject* parent, const char* name) {
        return RectTransform::of(parent->transform()->find(name)->gameObject())->offsetMax().y;
    }

    EventSystem* events = nullptr;
};

}  // namespace

TEST_F(UiGroupsTest, CanvasGroupsFadeBlockAndSwitchOffWhatIsBelowThem) {
    add<Image>("Back", {0, 0, 400, 400});
    auto* outer = add<GameObject>("Outer", {0, 0, 200, 200});
    auto* outerGroup = outer->addComponent<CanvasGroup>();
    auto* inner = add<GameObject>("Inner", {0, 0, 100, 100}, outer);
    auto* innerGroup = inner->addComponent<CanvasGroup>();
    auto* image = add<Image>("Button", {0, 0, 50, 50}, inner);
    auto* button = image->gameObject()->addComponent<Button>();
    int clicks = 0;
    button->onClick().addListener(
        Delegate<void()>::withKey(DelegateKey::named(this, "count"), [&] { ++clicks; }));

    // Alphas multiply down the hierarchy: 0.5 * 0.5 = 0.25. Once the inner group ignores its
    // parents, only its own 0.5 is left.
    outerGroup->setAlpha(0.5f);
    innerGroup->setAlpha(0.5f);
    EXPECT_FLOAT_EQ(image->drawnColor().a, 0.25f);
    innerGroup->setIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(image->drawnColor().a, 0.5f);
    // A disabled group loses both its alpha and its ignore flag, so the 0.5 expected here now
    // comes from the outer group.
    innerGroup->setEnabled(false);
    EXPECT_FLOAT_EQ(image->drawnColor().a, 0.5f);
    innerGroup->setEnabled(true);
    innerGroup->setIgnoreParentGroups(false);

    // Outer and Inner carry no graphic, so they never appear among the hits although the point
    // lies inside them.
    EXPECT_EQ(hitsAt({400, 300}), (std::vector<std::string>{"Button", "Back"}));
    // The inner group still blocks raycasts itself, but that does not override the outer one:
    // Button drops out and the hit falls through to Back.
    outerGroup->setBlocksRaycasts(false);
    EXPECT_EQ(hitsAt({400, 300}), std::vector<std::string>{"Back"});
    outerGroup->setBlocksRaycasts(true);

    click({400, 300});
    EXPECT_EQ(clicks, 1);
    // The button tints its target graphic, so the image must be assigned before its red channel
    // can show the disabled colour.
    button->setTargetGraphic(image);
    outerGroup->setInteractable(false);
    EXPECT_FALSE(button->isInteractable());
    EXPECT_EQ(image->drawnColor().r, button->colors().disabledColor.r);
    click({400, 300});
    EXPECT_EQ(clicks, 1);
    // A group that ignores its parents is not switched off by them.
    innerGroup->setIgnoreParentGroups(true);
    EXPECT_TRUE(button->isInteractable());
    click({400, 300});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiGroupsTest, VerticalGroupsStackTheirChildrenAndFittersSizeToTheContent) {
    auto* column = add<GameObject>("Column", {0, 0, 200, 10});
    auto* v = column->addComponent<VerticalLayoutGroup>();
    v->padding = {5, 5, 10, 20};
    v->spacing = 4;
    v->childControlHeight = true;
    // Without forced expansion the rows keep their preferred heights, which makes the offsets
    // below exact.
    v->childForceExpandHeight = false;
    for (int i = 0; i < 3; ++i) {
        // Preferred heights come out as 30, 40 and 50; the differing values would expose rows
        // placed in the wrong order.
        add<Image>("R" + std::to_string(i), {0, 0, 10, 10}, column)
            ->gameObject()
            ->addComponent<LayoutElement>()
            ->preferredHeight = 30.0f + 10 * i;
    }
    auto* fitter = column->addComponent<ContentSizeFitter>();
    // Only the vertical axis is fitted, so the height grows from 10 while the width stays at 200.
    fitter->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    frame();
    // 10 + 30 + 4 + 40 + 4 + 50 + 20
    EXPECT_EQ(RectTransform::of(column)->rect().height, 158);
    EXPECT_EQ(RectTransform::of(column)->rect().width, 200);
    EXPECT_EQ(topOf(column, "R0"), -10);
    // Each top is the previous top less that row's height and the spacing: -10 - 30 - 4 = -44,
    // then -44 - 40 - 4 = -88.
    EXPECT_EQ(topOf(column, "R1"), -44);
    EXPECT_EQ(topOf(column, "R2"), -88);
    // Forced to expand across: each row takes the inner width.
    EXPECT_EQ(RectTransform::of(column->transform()->find("R1")->gameObject())->rect().width, 10);
    v->childControlWidth = true;
    frame();
    // The inner width is 200 less the 5 of padding on either side.
    EXPECT_EQ(RectTransform::of(column->transform()->find("R1")->gameObject())->rect().width, 190);

    // A label sized to its text along x only; the minimum comes from its layout element.
    auto* label = add<Text>("Label", {0, 0, 10, 30});
    label->setText("some words");
    auto* labelFitter = label->gameObject()->addComponent<ContentSizeFitter>();
    labelFitter->setHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    frame();
    // Makes sure the text is wider than the starting 10, otherwise the next check could pass
    // without the fitter doing anything.
    EXPECT_GT(label->preferredWidth(), 10);
    EXPECT_FLOAT_EQ(label->rectTransform()->rect().width, label->preferredWidth());
    EXPECT_EQ(label->rectTransform()->rect().height, 30);
    label->gameObject()->addComponent<LayoutElement>()->minWidth = 12;
    labelFitter->setHorizontalFit(ContentSizeFitter::FitMode::MinSize);
    // Calling the layout step directly applies the new mode without waiting for a frame.
    labelFitter->SetLayoutHorizontal();
    EXPECT_EQ(label->rectTransform()->rect().width, 12);
}

TEST_F(UiGroupsTest, ShadowsAndOutlinesDrawTintedCopiesBeneathTheGraphic) {
    auto* image = add<Image>("Icon", {0, 0, 100, 40});
    image->setColor({1, 1, 1, 0.5f});
    ASSERT_EQ(image->mesh().currentVertCount(), 4u);
    // Taken by value before any effect is added, so it stays the plain reference position for the
    // later comparisons.
    const UIVertex corner = image->mesh().vertices()[0];

    auto* shadow = image->gameObject()->addComponent<Shadow>();
    shadow->setEffectDistance({3, -2});
    const VertexHelper& shadowed = image->mesh();
    ASSERT_EQ(shadowed.currentVertCount(), 8u);
    ASSERT_EQ(shadowed.currentIndexCount(), 12u);
    EXPECT_EQ(shadowed.vertices()[0].position, corner.position + Vector3(3, -2, 0));
    // The shadow's own alpha of 0.5 is multiplied by the graphic's 0.5, giving 0.25; with graphic
    // alpha turned off below, 0.5 remains.
    EXPECT_EQ(shadowed.vertices()[0].color, (Color{0, 0, 0, 0.25f}));
    EXPECT_EQ(shadowed.vertices()[4].position, corner.position);
    // The second quad's indices must be shifted past the four shadow vertices, or it would draw
    // the shadow again.
    EXPECT_EQ(shadowed.indices()[6], 4u);
    shadow->setUseGraphicAlpha(false);
    EXPECT_EQ(image->mesh().vertices()[0].color, (Color{0, 0, 0, 0.5f}));

    shadow->setEnabled(false);
    EXPECT_EQ(image->mesh().currentVertCount(), 4u);
    shadow->setEnabled(true);

    // The outline runs after the shadow: four copies of the shadowed mesh, then that mesh.
    auto* outline = image->gameObject()->addComponent<Outline>();
    outline->setEffectDistance({1, 1});
    // The shadowed mesh has 8 vertices, and five of those make 40. The last begins at 32, with its
    // shadow quad first, so the untouched graphic starts at 32 + 4.
    EXPECT_EQ(image->mesh().currentVertCount(), 40u);
    EXPECT_EQ(image->mesh().vertices()[32 + 4].position, corner.position);
    shadow->setEnabled(false);
    const VertexHelper& outlined = image->mesh();
    ASSERT_EQ(outlined.currentVertCount(), 20u);
    // Expected order of the copies; the zero offset is last because the graphic itself is drawn on
    // top.
    const Vector3 offsets[] = {{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}, {0, 0, 0}};
    for (int copy = 0; copy < 5; ++copy) {
        EXPECT_EQ(outlined.vertices()[copy * 4].position, corner.position + offsets[copy])
            << "copy " << copy;
    }
}

TEST_F(UiGroupsTest, AGraphicThatIsNotMaskableIgnoresTheMasksAbove) {
    auto* viewport = add<GameObject>("Viewport", {0, 0, 40, 40});
    viewport->addComponent<Mask>();
    auto* content = add<Image>("Content", {0, 0, 200, 200}, viewport);
    // The point is 60 right of centre: inside the content, which reaches 100, but outside the
    // mask, which reaches 20.
    EXPECT_TRUE(hitsAt({460, 300}).empty());
    frame();
    // Reports whether the first draw command for Content carries a clip. It reads what was last
    // drawn, so frame() must run after a change for it to show.
    auto clipOf = [&] {
        for (const auto& pass : drawn().passes)
            for (const auto& command : pass.commands)
                if (command.object == "Content") return command.clip.has_value();
        ADD_FAILURE() << "Content not drawn";
        return false;
    };
    EXPECT_TRUE(clipOf());
    content->setMaskable(false);
    EXPECT_EQ(hitsAt({460, 300}), std::vector<std::string>{"Content"});
    frame();
    EXPECT_FALSE(clipOf());
}

TEST_F(UiGroupsTest, EventTriggersRelayEventsToTheEntriesOfTheirType) {
    auto* image = add<Image>("Target", {0, 0, 100, 100});
    auto* trigger = image->gameObject()->addComponent<EventTrigger>();
    std::vector<std::string> log;
    // Adds one trigger entry whose listener logs its name and, if asked, marks the event used. The
    // name and flag are captured by value because the listener outlives this call.
    auto entry = [&](EventType type, const std::string& name, bool use) {
        auto made = std::make_shared<EventTrigger::Entry>();
        made->eventID = type;
        made->callback->addListener(EventTrigger::TriggerEvent::Listener::withKey(
            DelegateKey::named(this, name), [&log, name, use](const auto& data) {
                auto* pointer = dynamic_cast<PointerEventData*>(data.get());
                log.push_back(name + (pointer ? " at " + std::to_string(int(pointer->position.x))
                                              : " without pointer"));
                if (use) data->Use();
            }));
        trigger->triggers.push_back(made);
    };
    EXPECT_FALSE(trigger->handlesEvent(EventType::PointerClick));
    entry(EventType::PointerDown, "down", false);
    entry(EventType::PointerClick, "click", false);
    entry(EventType::PointerClick, "click again", true);
    EXPECT_TRUE(trigger->handlesEvent(EventType::PointerClick));
    EXPECT_FALSE(trigger->handlesEvent(EventType::PointerExit));
    // A click sends pointer down before the click itself, and entries of the same type run in the
    // order they were added.
    click({420, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"down at 420", "click at 420", "click again at 420"}));

    log.clear();
    PointerEventData data;
    // No down listener uses the event, so the flag stays clear until the second click entry sets
    // it on the caller's own data.
    trigger->dispatch(EventType::PointerDown, data);
    EXPECT_FALSE(data.used);
    trigger->dispatch(EventType::PointerClick, data);
    EXPECT_TRUE(data.used);
    EXPECT_EQ(log, (std::vector<std::string>{"down at 0", "click at 0", "click again at 0"}));
}

TEST_F(UiGroupsTest, InputValidationChangesOrDropsEachTypedCharacter) {
    auto* box = add<Image>("Input", {0, 0, 200, 30});
    auto* field = box->gameObject()->addComponent<InputField>();
    field->setText("A");
    std::vector<std::string> asked;
    // The validator receives the text so far, the insert position and the typed character.
    // Returning 0 drops the character; any other value is inserted in its place, so 'b' becomes
    // 'B'.
    field->setOnValidateInput([&](const std::string& text, int at, int added) {
        asked.push_back(text + "|" + std::to_string(at));
        if (added >= '0' && added <= '9') return 0;
        return added >= 'a' && added <= 'z' ? added - 'a' + 'A' : added;
    });
    click({400, 300});
    ASSERT_TRUE(field->isFocused());
    Input::typeText("b1c\xe4\xb8\xad");
    frame();
    EXPECT_EQ(field->text(), "ABC\xe4\xb8\xad");
    // The dropped '1' leaves text and position unchanged, hence "AB|2" twice. The final three
    // bytes are one UTF-8 character and cause a single call.
    EXPECT_EQ(asked, (std::vector<std::string>{"A|1", "AB|2", "AB|2", "ABC|3"}));
}

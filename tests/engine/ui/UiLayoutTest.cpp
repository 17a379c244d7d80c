/*
 * Checks rectangle maths, canvas scaling, draw order, image meshes, fades and text layout against
 * numbers worked out by hand. The canvas covers an 800 by 600 screen centred at (400, 300) with y
 * pointing up, and elements added at 0, 0 sit centred on their parent. Draw commands, fades and
 * rebuild counts are read after frame(), geometry straight after the setters. The text tests
 * mostly drive TextLayout directly and compare it with FontMetrics, with four vertices for each
 * laid-out source character, tags included.
 */
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InvisibleGraphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "support/FontMetrics.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

Sprite spriteOf(int w, int h, int border = 0) {
    return {.name = "icon",
            .width = w,
            .height = h,
            .borderLeft = border,
            .borderBottom = border,
            .borderRight = border,
            .borderTop = border,
            .texture = std::make_shared<Texture>(64, 64, "atlas")};
}

}  // namespace

TEST_F(UiTest, RectTransformKeepsAnchorsOffsetsAndCornersConsistent) {
    auto* panel = add<GameObject>("Panel", {0, 0, 400, 200});
    auto* rt = RectTransform::of(panel);
    auto* child = add<GameObject>("Child", {0, 0, 0, 0}, panel);
    auto* crt = RectTransform::of(child);
    // Stretched over the parent with 10 units of margin.
    crt->setAnchorMin({0, 0});
    crt->setAnchorMax({1, 1});
    // With the anchors on opposite corners, offsets are distances from the parent's edges: 400 -
    // 20 = 380 wide and 200 - 20 = 180 high. The rectangle is measured from the central pivot, so
    // it begins at -190, -90.
    crt->setOffsetMin({10, 10});
    crt->setOffsetMax({-10, -10});
    EXPECT_EQ(crt->rect(), (Rect{-190, -90, 380, 180}));
    // The size delta is the size minus the span between the anchors, 380 - 400 and 180 - 200, so a
    // rectangle smaller than its parent has a negative one.
    EXPECT_EQ(crt->sizeDelta(), (Vector2{-20, -20}));
    EXPECT_EQ(crt->anchoredPosition(), Vector2::zero());
    auto corners = crt->worldCorners();
    EXPECT_TRUE(Vector3::approximately(corners[0], {400 - 190, 300 - 90, 0}));
    EXPECT_TRUE(Vector3::approximately(corners[2], {400 + 190, 300 + 90, 0}));
    // The parent grows: the child follows its anchors.
    rt->setSizeDelta({600, 200});
    EXPECT_EQ(crt->rect().width, 580);
    // Top-left anchored, pivot top-left.
    auto* corner = add<GameObject>("Corner", {0, 0, 50, 20}, panel);
    auto* cort = RectTransform::of(corner);
    cort->setAnchorMin({0, 1});
    cort->setAnchorMax({0, 1});
    cort->setPivot({0, 1});
    cort->setAnchoredPosition({5, -5});
    // The panel is now 600 wide, so its top-left corner lies at 400 - 300 = 100 and 300 + 100 =
    // 400. Before the resize the expected x would have been 205.
    EXPECT_TRUE(Vector3::approximately(corner->transform()->position(), {100 + 5, 400 - 5, 0}));
    // The 50 by 20 box hangs right and down from its pivot at (5, -5): bottom -5 - 20 = -25, right
    // 5 + 50 = 55.
    EXPECT_EQ(cort->offsetMin(), (Vector2{5, -25}));
    EXPECT_EQ(cort->offsetMax(), (Vector2{55, -5}));
    // On screen the box covers x 105 to 155 and y 375 to 395, so x = 160 misses it by 5.
    EXPECT_TRUE(RectTransform::rectangleContainsScreenPoint(*cort, {110, 390}, nullptr));
    EXPECT_FALSE(RectTransform::rectangleContainsScreenPoint(*cort, {160, 390}, nullptr));
    Vector2 local;
    ASSERT_TRUE(RectTransform::screenPointToLocalPointInRectangle(*rt, {450, 310}, nullptr, local));
    EXPECT_EQ(local, (Vector2{50, 10}));
}

TEST_F(UiTest, ARectangleTreeMovedUnderAnotherParentFollowsItsRectangle) {
    // A template made as a scene root, then put under a panel, as panels open their views.
    auto* panel = add<GameObject>("Panel", {0, 0, 400, 200});
    auto* view = GameObject::create("View");
    auto* viewRect = RectTransform::of(view);
    viewRect->setAnchorMin({0, 0});
    viewRect->setAnchorMax({1, 1});
    viewRect->setSizeDelta({0, 0});
    auto* bar = GameObject::create("Bar");
    bar->transform()->setParent(view->transform(), false);
    auto* barRect = RectTransform::of(bar);
    barRect->setAnchorMin({0, 1});
    barRect->setAnchorMax({0, 1});
    barRect->setPivot({0, 1});
    barRect->setAnchoredPosition({5, -5});
    struct Case {
        bool worldPositionStays;
        Vector3 viewAt;
    };
    // The panel's centre is at (400, 300); kept in place the view stays where it was.
    for (const Case& c : {Case{false, {400, 300, 0}}, Case{true, {0, 0, 0}}}) {
        // Back to a root at the origin for each case: the first leaves the view under the panel,
        // and the second needs a known world position to keep.
        view->transform()->setParent(nullptr, false);
        view->transform()->setLocalPosition({0, 0, 0});
        viewRect->setAnchoredPosition({0, 0});
        view->transform()->setParent(panel->transform(), c.worldPositionStays);
        EXPECT_TRUE(Vector3::approximately(view->transform()->position(), c.viewAt))
            << c.worldPositionStays;
        // Keeping the world position may move the view but not resize it: the size still comes
        // from the panel through the anchors.
        EXPECT_EQ(viewRect->rect(), (Rect{-200, -100, 400, 200})) << c.worldPositionStays;
        // The bar keeps to the view's top-left corner.
        EXPECT_TRUE(Vector3::approximately(bar->transform()->position(),
                                           c.viewAt + Vector3{-200 + 5, 100 - 5, 0}))
            << c.worldPositionStays;
        EXPECT_EQ(barRect->anchoredPosition(), (Vector2{5, -5})) << c.worldPositionStays;
    }
}

TEST_F(UiTest, CanvasScalerMatchesWidthOrHeight) {
    auto* scaler = canvas->gameObject()->addComponent<CanvasScaler>();
    scaler->setUiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution({400, 600});
    // The screen is twice the reference width (800 / 400) and equal in height (600 / 600). Match 0
    // takes the ratio 2, match 1 the ratio 1, and 0.5 blends them geometrically to sqrt(2 * 1),
    // not to the average 1.5.
    const std::pair<float, float> cases[] = {{0, 2}, {1, 1}, {0.5f, std::sqrt(2.0f)}};
    for (auto [match, factor] : cases) {
        scaler->setMatchWidthOrHeight(match);
        // The factor has to be set before the root is placed, as the root's width follows from it:
        // 400, 800 and about 566 units.
        scaler->apply();
        canvas->placeRoot();
        EXPECT_NEAR(canvas->scaleFactor(), factor, 1e-4) << match;
        EXPECT_NEAR(RectTransform::of(canvas->gameObject())->rect().width, 800 / factor, 1e-2)
            << match;
    }
}

TEST_F(UiTest, UiTreeDrawsInHierarchyOrderWithClipsAndSortedCanvases) {
    auto* back = add<Image>("Back", {0, 0, 200, 100});
    back->setColor({0, 0, 1, 1});
    auto* maskObject = add<GameObject>("Viewport", {0, 0, 100, 50});
    // With the mask's own graphic hidden, the Viewport image clips its children but must add no
    // draw command itself.
    maskObject->addComponent<Mask>()->setShowMaskGraphic(false);
    maskObject->addComponent<Image>();
    auto* inside = add<RawImage>("Inside", {0, 0, 300, 300}, maskObject);
    inside->setTexture(filledTexture("photo", 2, 2, {0, 255, 0, 255}));
    inside->setUvRect({0.5f, 0, 0.5f, 1});
    // Covers the whole screen, yet it must leave no draw command, like the inactive image further
    // down.
    add<InvisibleGraphic>("Blocker", {0, 0, 800, 600});
    auto* popup = add<GameObject>("Popup", {0, 0, 50, 50});
    auto* popupCanvas = popup->addComponent<Canvas>();
    popupCanvas->setOverrideSorting(true);
    popupCanvas->setSortingOrder(10);
    add<Image>("PopupBack", {0, 0, 50, 50}, popup);
    auto* hiddenObject = add<Image>("Hidden", {0, 0, 10, 10});
    hiddenObject->gameObject()->setActive(false);
    frame();
    const CameraPass* pass = drawn().pass("Overlay");
    ASSERT_TRUE(pass);
    std::vector<std::string> order;
    for (const auto& c : pass->commands) order.push_back(c.object);
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "Inside", "PopupBack"}));
    const DrawCommand& backCommand = pass->commands[0];
    EXPECT_EQ(backCommand.colors[0], (Color{0, 0, 1, 1}));
    EXPECT_EQ(backCommand.shader, "UI/Default");
    EXPECT_TRUE(Vector3::approximately(backCommand.positions[0], {300, 350, 0}));
    const DrawCommand& insideCommand = pass->commands[1];
    EXPECT_EQ(insideCommand.texture->name(), "photo");
    // The uv rectangle selects the right half of the texture, so the top-left vertex has u = 0.5
    // and v = 0 + 1.
    EXPECT_EQ(insideCommand.uvs[0], (Vector2{0.5f, 1}));
    ASSERT_TRUE(insideCommand.clip);
    // The clip is the viewport's rectangle, not the picture's 300 by 300: 100 by 50 around (400,
    // 300) begins at 350, 275.
    EXPECT_EQ(*insideCommand.clip, (Rect{350, 275, 100, 50}));
    EXPECT_FALSE(pass->commands[2].clip);
}

TEST_F(UiTest, ImageMeshesFollowTypeFillAndAspect) {
    auto* image = add<Image>("Icon", {0, 0, 100, 50});
    image->setSprite(spriteOf(32, 32, 8));
    struct Case {
        const char* name;
        ImageType type;
        float fill;
        bool aspect;
        std::size_t vertices;
        Rect firstQuad;
    };
    // Rectangles are relative to the centre of the 100 by 50 image. A square sprite that keeps its
    // aspect fits as 50 by 50. Slicing makes nine quads, 9 * 4 = 36 vertices, starting with the
    // bottom-left corner of border size 8. Half fill keeps the left 50 units.
    const Case cases[] = {
        {"simple", ImageType::Simple, 1, false, 4, {-50, -25, 100, 50}},
        {"preserve aspect", ImageType::Simple, 1, true, 4, {-25, -25, 50, 50}},
        {"sliced", ImageType::Sliced, 1, false, 36, {-50, -25, 8, 8}},
        {"filled half", ImageType::Filled, 0.5f, false, 4, {-50, -25, 50, 50}},
        {"filled none", ImageType::Filled, 0, false, 0, {}},
    };
    for (const auto& c : cases) {
        image->setType(c.type);
        image->setFillAmount(c.fill);
        image->setPreserveAspect(c.aspect);
        const VertexHelper& mesh = image->mesh();
        ASSERT_EQ(mesh.currentVertCount(), c.vertices) << c.name;
        if (c.vertices == 0) continue;
        Vector3 tl = mesh.vertices()[0].position, br = mesh.vertices()[2].position;
        EXPECT_EQ((Rect{tl.x, br.y, br.x - tl.x, tl.y - br.y}), c.firstQuad) << c.name;
    }
    // Runs last because it replaces the 100 by 50 size that the cases above are worked out from.
    image->setNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().width, 32);
}

TEST_F(UiTest, CrossFadeRunsOnUnscaledTimeAndReachesChildren) {
    auto* parent = add<Image>("Parent", {0, 0, 10, 10});
    auto* child = add<Image>("Child", {0, 0, 10, 10}, parent->gameObject());
    // Scaled time stands still at 0, so a fade that followed it would stay at alpha 1.
    Time::setTimeScale(0);
    parent->crossFadeAlpha(0, 1, true, true);
    frame(0.5);
    EXPECT_NEAR(parent->drawnColor().a, 0.5f, 0.02f);
    EXPECT_NEAR(child->drawnColor().a, 0.5f, 0.02f);
    // The total of 1.1 seconds passes the end of the one-second fade, where alpha must stop at
    // exactly 0. The fade changes only the drawn colour, so color() keeps its alpha of 1.
    frame(0.6);
    EXPECT_EQ(child->drawnColor().a, 0);
    EXPECT_EQ(child->color().a, 1);
}

namespace {

struct Box {
    float left, top, right, bottom;
};

// Takes the top-left and bottom-right vertices of the quad. The index counts source characters,
// those of tags and line breaks too, and the caller must keep it below v.size() / 4.
Box boxOf(const std::vector<UIVertex>& v, std::size_t character) {
    const auto& tl = v[character * 4].position;
    const auto& br = v[character * 4 + 2].position;
    return {tl.x, tl.y, br.x, br.y};
}

}  // namespace

TEST_F(UiTest, TextGivesFourVerticesPerCharacterIncludingTagsAcrossAWrap) {
    // One unit short of "ab cd ef": the line breaks after "ab cd ".
    const FontMetrics font(Font::builtIn()->file(), 20);
    // pen[i] is where character i begins and pen.back() is the end of the text, so pen[2] belongs
    // to the space and pen[3] to 'c'.
    const std::vector<float> pen = font.pens(U"ab cd ef");
    const float ef = font.width(U"ef");
    const std::string text = "ab <color=#FF0000>cd ef</color>";
    TextLayout layout;
    TextGenerationSettings settings;
    settings.generationExtents = {pen.back() - 1, 100};
    settings.pivot = {0, 1};
    settings.fontSize = 20;
    layout.populate(text, settings);
    // The 31 characters are 3 plain ones, 15 in the opening tag (3 to 17), 5 in "cd ef" (18 to 22)
    // and 8 in the closing tag (23 to 30).
    ASSERT_EQ(layout.vertices().size(), 4 * text.size());
    ASSERT_EQ(layout.lines().size(), 2u);
    const auto& v = layout.vertices();
    struct Expect {
        std::size_t character;
        Box box;
        Color color;
    };
    const Color red{1, 0, 0, 1}, white = Color::white();
    const float afterSpace = pen[2] + font.advance(U' ');
    const Expect expected[] = {
        {0, {0, 0, font.advance(U'a'), -20}, white},
        {2, {pen[2], 0, afterSpace, -20}, white},
        // The tag's '<': an empty quad at the pen.
        {3, {afterSpace, -20, afterSpace, -20}, white},
        {18, {pen[3], 0, pen[3] + font.advance(U'c'), -20}, red},  // 'c'
        {21, {0, -20, font.advance(U'e'), -40}, red},              // 'e' wrapped to line two
        {30, {ef, -40, ef, -40}, red},                             // the closing tag's '>'
    };
    for (const auto& e : expected) {
        Box b = boxOf(v, e.character);
        EXPECT_EQ(b.left, e.box.left) << e.character;
        EXPECT_EQ(b.top, e.box.top) << e.character;
        EXPECT_EQ(b.right, e.box.right) << e.character;
        EXPECT_EQ(b.bottom, e.box.bottom) << e.character;
        EXPECT_EQ(v[e.character * 4].color, e.color) << e.character;
    }
    // Order within a quad: top left, top right, bottom right, bottom left.
    EXPECT_EQ(v[1].position.x, font.advance(U'a'));
    EXPECT_EQ(v[3].position.y, -20);
    EXPECT_EQ(layout.glyphs()[0], U'a');
    // A tag character keeps its slot with glyph 0, so glyph and vertex indexes stay in step.
    EXPECT_EQ(layout.glyphs()[3], 0);
}

TEST_F(UiTest, TextPlaceholdersTruncationAlignmentAndMeasures) {
    const FontMetrics font(Font::builtIn()->file(), 20);
    const float a = font.advance(U'a');
    TextGenerationSettings settings;
    settings.fontSize = 20;
    settings.pivot = {0, 0};
    TextLayout layout;
    // A picture tag reserves size x width / height at its first character.
    layout.populate("a<quad name=smile size=20 width=1 height=2 />b", settings);
    const auto& v = layout.vertices();
    // Here that is 20 * 1 / 2 = 10 units. Character 1 is the tag's '<', and its vertices 4 to 7
    // carry the whole box.
    EXPECT_EQ(v[4].position.x, a);
    EXPECT_EQ(v[5].position.x, a + 10);
    EXPECT_EQ(v[4 * 1 + 3].position.y, -20);
    EXPECT_EQ(v[4 * 1].position.y, 0);
    EXPECT_EQ(boxOf(v, 44).left, a + 10);  // 'b' after the placeholder
    // Only whole lines that fit the height get vertices.
    settings.generationExtents = {100, 45};
    layout.populate("one\ntwo\nthree", settings);
    // Two lines of 20 fit in 45 but three need 60, so only "one\ntwo\n" gets vertices, 8
    // characters with its line breaks. The height still counts all three lines, and overflow mode
    // brings back all 13 characters.
    EXPECT_EQ(layout.vertices().size(), 4u * 8);
    EXPECT_EQ(layout.height(), 60);
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    layout.populate("one\ntwo\nthree", settings);
    EXPECT_EQ(layout.vertices().size(), 4u * 13);
    // Alignment moves lines within the rectangle.
    settings.alignment = TextAnchor::LowerRight;
    layout.populate("ab", settings);
    EXPECT_EQ(boxOf(layout.vertices(), 0).left, 100 - font.width(U"ab"));
    EXPECT_EQ(boxOf(layout.vertices(), 0).bottom, 0);
    settings.alignment = TextAnchor::MiddleCenter;
    layout.populate("ab\u4e2d", settings);
    // The last character takes three bytes in UTF-8 but has index 2, because indexes count
    // characters. Half of the line lies on each side of x = 50.
    const float mixed = font.width(U"ab\u4e2d");
    EXPECT_EQ(boxOf(layout.vertices(), 0).left, 50 - mixed / 2);
    EXPECT_EQ(boxOf(layout.vertices(), 2).right, 50 + mixed / 2);
    // Unknown tags and a lone '<' are plain text.
    settings.alignment = TextAnchor::UpperLeft;
    layout.populate("<x>a<", settings);
    EXPECT_EQ(layout.width(), font.width(U"<x>a<"));

    // As wide as "abcde": the text wraps into two lines.
    auto* label = add<Text>("Label", {0, 0, font.pens(U"abcdefgh")[5], 20});
    label->setFontSize(20);
    label->setText("<color=red>abcdefgh</color>");
    // The preferred width ignores the wrap and the tags, while the height counts the wrapped lines
    // "abcde" and "fgh": 2 * 20 = 40.
    EXPECT_EQ(label->preferredWidth(), font.width(U"abcdefgh"));
    EXPECT_EQ(label->preferredHeight(), 40);
}

TEST_F(UiTest, TextKernsNeighboursOnALineAcrossTagsButNotAcrossLines) {
    const FontMetrics font(FontMetrics::kDejaVuSans, 20);
    const float t = font.advance(U'T'), o = font.advance(U'o'),
                kerned = t + font.kerning(U'T', U'o');
    ASSERT_LT(kerned, t);  // the pair the cases lean on
    TextGenerationSettings settings;
    settings.font = std::make_shared<const Font>("DejaVu Sans", FontMetrics::kDejaVuSans);
    settings.fontSize = 20;
    settings.pivot = {0, 1};
    TextLayout layout;
    // Every character of a plain line sits at the font's pen.
    const std::u32string plain = U"WAVE To AVATAR";
    const std::vector<float> pen = font.pens(plain);
    layout.populate("WAVE To AVATAR", settings);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(boxOf(layout.vertices(), i).left, pen[i]) << i;
        // A box is as wide as the plain advance, so a kerned neighbour may begin before it ends.
        EXPECT_EQ(boxOf(layout.vertices(), i).right, pen[i] + font.advance(plain[i])) << i;
    }
    EXPECT_EQ(layout.width(), pen.back());
    struct Case {
        const char* name;
        std::string text;
        float wrapWidth;  // 0: no wrapping
        std::size_t o;    // the 'o'
        float left, top, width;
    };
    // A colour tag has no width, so the pair still kerns across it, but a 20-unit placeholder puts
    // 'o' at t + 20 and a new line puts it at 0. Tag characters count in the index: 1 + 11 gives
    // 12. Over two lines the width is the wider line's.
    const Case cases[] = {
        {"a kerned pair", "To", 0, 1, kerned, 0, kerned + o},
        {"a colour tag between", "T<color=red>o</color>", 0, 12, kerned, 0, kerned + o},
        {"a placeholder between", "T<quad size=20 width=1 height=1 />o", 0, 34, t + 20, 0,
         t + 20 + o},
        {"a line break between", "T\no", 0, 2, 0, -20, std::max(t, o)},
        {"a wrap between", "To", t + 1, 1, 0, -20, std::max(t, o)},
    };
    for (const auto& c : cases) {
        // A height of 0 cuts no lines off, unlike the 45 units in the previous test: the second
        // line at -20 still has vertices.
        settings.generationExtents = {c.wrapWidth, 0};
        layout.populate(c.text, settings);
        EXPECT_EQ(boxOf(layout.vertices(), c.o).left, c.left) << c.name;
        EXPECT_EQ(boxOf(layout.vertices(), c.o).top, c.top) << c.name;
        EXPECT_EQ(layout.width(), c.width) << c.name;
    }
}

TEST_F(UiTest, ColourTagsAcceptNamesAndHexAndRefuseTheRest) {
    struct Case {
        const char* text;
        bool ok;
        Color color;
    };
    // Each hex pair becomes n / 255, so 80 gives 128 / 255. A fourth pair sets alpha, which is 1
    // without it. A name must match in full, so "reddish" is not taken for red.
    const Case cases[] = {{"#FF8000", true, {1, 128 / 255.0f, 0, 1}},
                          {"#00000080", true, {0, 0, 0, 128 / 255.0f}},
                          {"red", true, {1, 0, 0, 1}},
                          {"#GG0000", false, {}},
                          {"#FFF", false, {}},
                          {"reddish", false, {}}};
    for (const auto& c : cases) {
        Color out;
        EXPECT_EQ(TextLayout::parseColor(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.color) << c.text;
        }
    }
}

namespace {

// Counts how often the toolkit asks for its mesh and for size changes.
class CountingGraphic : public Graphic {
  public:
    int populated = 0;
    int resized = 0;

  protected:
    void onPopulateMesh(VertexHelper& mesh) override {
        // The base class must still build the mesh, because the test reads a vertex colour from
        // it.
        ++populated;
        Graphic::onPopulateMesh(mesh);
    }
    void onRectTransformDimensionsChange() override { ++resized; }
};

}  // namespace

TEST_F(UiTest, MeshIsRebuiltOnlyWhenDirtyOrResized) {
    auto* graphic = add<CountingGraphic>("Custom", {0, 0, 40, 40});
    frames(3);
    // The first frame builds the mesh, and the next two find nothing to rebuild.
    EXPECT_EQ(graphic->populated, 1);
    graphic->setColor({1, 0, 0, 1});
    graphic->setColor({1, 0, 0, 1});  // unchanged: no new mark
    frame();
    EXPECT_EQ(graphic->populated, 2);
    EXPECT_EQ(graphic->mesh().vertices()[0].color, (Color{1, 0, 0, 1}));
    graphic->rectTransform()->setSizeDelta({80, 40});
    frame();
    EXPECT_EQ(graphic->populated, 3);
    EXPECT_EQ(graphic->resized, 2);  // the first size, then the new one
    // Moving keeps the mesh: it is relative to the pivot.
    graphic->rectTransform()->setAnchoredPosition({30, 0});
    frame();
    EXPECT_EQ(graphic->populated, 3);
}

/*
 * Covers the path from marked-up text to what is drawn and clicked: a scanner finds pictures and
 * links, the text turns links into colour spans and pictures into pooled images, and the mesh adds
 * link boxes and underlines. The scanner is compared with regular expressions, and layout results
 * with a plain text layout of the same output. The tests rely on four vertices per output
 * character, tag characters included. The image that cycles through sprites is tested on its own
 * at the end.
 */
#include "ui/MyRichText.h"

#include <regex>

#include "engine/ui/RectTransform.h"
#include "support/UiFixture.h"
#include "ui/RichTextScanner.h"
#include "ui/UIAniImag.h"

using engine::Vector2;

namespace {

// The spacing and the closing " />" must match exactly, as the patterns allow no variation there.
std::string quad(const std::string& name, const std::string& size, const std::string& width,
                 const std::string& height) {
    return "<quad name=" + name + " size=" + size + " width=" + width + " height=" + height + " />";
}

std::string hrefTag(const std::string& name, const std::string& text) {
    return "<a href=" + name + " color=red>" + text + "</a>";
}

engine::Sprite named(const std::string& name) {
    engine::Sprite sprite;
    sprite.name = name;
    sprite.width = sprite.height = 4;
    return sprite;
}

}  // namespace

class MyRichTextTest : public UiTest {
  protected:
    MyRichText* text(const std::string& content, engine::Rect rect = {0, 0, 400, 200}) {
        auto* rich = add<MyRichText>("Rich", rect);
        // The font size is fixed because the expected positions and the comparison with a plain
        // text depend on it.
        rich->setFontSize(20);
        rich->setText(content);
        return rich;
    }
};

// The regular expressions serve as the reference, so the expected matches need not be written out
// by hand. Both line modes run over each text.
TEST(RichTextScannerTest, FindsWhatThePatternsFindOnTrickyTexts) {
    // The patterns with single-line dots spelled out for std::regex.
    const std::regex quadSingle(
        R"(<quad name=([\s\S]+?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) height=(\d*\.?\d+%?) />)");
    const std::regex quadLine(
        R"(<quad name=(.+?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) height=(\d*\.?\d+%?) />)");
    const std::regex hrefSingle(R"(<a href=([^>\n\s]+) color=([^>\n\s]+)>([\s\S]*?)(</a>))");
    const std::regex hrefLine(R"(<a href=([^>\n\s]+) color=([^>\n\s]+)>(.*?)(</a>))");
    // These texts stress lazy names and failed numbers. In the third, "1.2.3" is no valid size, so
    // the name grows past the first " />" until the later size, width and height fit, and the
    // match takes in the whole text. No text holds a carriage return, because the dot of
    // std::regex stops there while the scanner's line mode does not.
    const std::vector<std::string> texts = {
        "a" + quad("x", "20", "1", "2") + "b" + quad("y z", ".5", "3%", "4.25") + "c",
        "<quad name=a size=1 width=1 height=1 /> size=2 width=2 height=2 />",
        "<quad name=a size=1.2.3 width=1 height=1 /> size=2 width=2 height=2 />",
        "<quad name=<quad name=b size=1 width=1 height=1 />",
        "<quad name=a\nb size=1 width=1 height=1 /><quad name=c size=1 width=1 height=1 />",
        "<quad name= size=1 width=1 height=1 />",
        "<quad name=a size=% width=1 height=1 /><quad name=b size=5. width=1 height=1 />",
        "x" + hrefTag("a", "one") + hrefTag("b", "two") + "y",
        "<a href=a color=red>one\ntwo</a><a href=b color=blue>three</a>",
        "<a href=<a href=b color=c>d</a>",
        "<a href=a b color=c>d</a><a href=x color=y z>w</a><a href=q color=r></a>",
        "<a href=a color=b>no close <a href=c color=d>",
        "<a href=a\tb color=c>d</a></a>",
    };
    // Despite its name this serves links too: groups 1 and 2 are name and size for a picture, name
    // and colour for a link.
    auto regexQuads = [](const std::string& s, const std::regex& re) {
        std::vector<std::string> found;
        for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it)
            found.push_back((*it)[0].str() + "|" + (*it)[1].str() + "|" + (*it)[2].str());
        return found;
    };
    for (const auto& s : texts) {
        for (bool single : {true, false}) {
            std::vector<std::string> quads, hrefs;
            RichTextScanner scanner(s, single);
            RichTextScanner::QuadMatch q;
            while (scanner.nextQuad(q))
                quads.push_back(s.substr(q.begin, q.end - q.begin) + "|" + std::string(q.name) +
                                "|" + std::string(q.size));
            RichTextScanner::HrefMatch h;
            // The same scanner has already run out of pictures here, so links need a search
            // position of their own that still stands at the start.
            while (scanner.nextHref(h))
                hrefs.push_back(s.substr(h.begin, h.end - h.begin) + "|" + std::string(h.name) +
                                "|" + std::string(h.color));
            EXPECT_EQ(quads, regexQuads(s, single ? quadSingle : quadLine)) << s << single;
            EXPECT_EQ(hrefs, regexQuads(s, single ? hrefSingle : hrefLine)) << s << single;
        }
    }
}

TEST_F(MyRichTextTest, HundredKilobyteChatTextsAreScannedWithoutRecursion) {
    // Openings that are not closed are the hard input, because each could make a search run to the
    // end of the text. A matcher that recursed for each character could also exhaust the stack at
    // this length.
    std::string open;
    while (open.size() < 100000) open += "<a href=x color=y>" + std::string(50, 'z');
    std::string pictures;
    while (pictures.size() < 100000) pictures += "<quad name=" + std::string(60, 'n') + " size=";
    std::string real;
    std::size_t links = 0;
    for (; real.size() < 100000; ++links)
        real += "hi " + hrefTag("item", "Sword") + quad("e", "20", "1", "1");
    // Nothing matches, so the whole text counts character by character.
    EXPECT_EQ(MyRichText::GetStringInputLen(open), static_cast<int>(open.size()));
    EXPECT_EQ(MyRichText::GetStringInputLen(pictures), static_cast<int>(pictures.size()));
    auto* rich = text(real, {0, 0, 100, 20});
    EXPECT_EQ(rich->hrefInfos().size(), links);
    EXPECT_EQ(rich->imagesPool().size(), links);
    // Each repetition counts 10: three for "hi ", five for "Sword" and two for the picture.
    EXPECT_EQ(MyRichText::GetStringInputLen(real), static_cast<int>(links * (3 + 5 + 2)));
}

TEST_F(MyRichTextTest, InputLengthCountsPicturesAsTwoAndLinksByTheirText) {
    struct Case {
        std::string input;
        int length;
    };
    // A matched tag adds nothing itself. The third case is 1 for x, 2 for the link text, 2 for the
    // picture and 1 for y, which makes 6. The unmatched link counts in full: 18 for its opening
    // tag, 3 for its content and 4 for its closing tag, 25 together. The last case counts two
    // characters, not their UTF-8 bytes.
    const Case cases[] = {
        {"ab" + quad("smile", "20", "1", "1") + "c", 5},
        {hrefTag("item_1", "Sword!!"), 7},
        {"x" + hrefTag("a", "12") + quad("e", "1", "1", "1") + "y", 6},
        // Without single-line mode neither tag crosses a line break.
        {"<a href=a color=b>1\n2</a>", 25},
        // ... but the dot matches a carriage return: chat texts with CR LF.
        {"<a href=l color=blue>x\r</a>", 2},
        {"\u4f60" + hrefTag("a", "\u597d"), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyRichText::GetStringInputLen(c.input), c.length) << c.input;
}

TEST_F(MyRichTextTest, LinksBecomeColourSpansWithTheirVertexRange) {
    auto* rich = text("a" + hrefTag("item", "bc") + "d");
    EXPECT_EQ(rich->outputText(), "a<color=red>bc</color>d");
    ASSERT_EQ(rich->hrefInfos().size(), 1u);
    // In the output, b has index 12, after "a" and the 11 characters of the colour tag, so the
    // range starts at 12 * 4 = 48. It ends with the last vertex of c, 13 * 4 + 3 = 55.
    EXPECT_EQ(rich->hrefInfos()[0].startIndex, 48);
    EXPECT_EQ(rich->hrefInfos()[0].endIndex, 55);
    EXPECT_EQ(rich->hrefInfos()[0].name, "item");
}

TEST_F(MyRichTextTest, PicturesArePooledSizedAndAskForTheirSpriteOnlyOnChange) {
    std::vector<std::string> asked;
    // The helper is not used here because it sets the text at once, and the loader has to be in
    // place before the first picture is met.
    auto* rich = add<MyRichText>("Rich", {0, 0, 400, 200});
    rich->funLoadSprite = [&](UIAniImag* image, const std::string& name) {
        asked.push_back(name);
        image->setSprite(named(name));
    };
    rich->setText(quad("a", "20", "1", "2") + quad("b", "10", "1", "1") +
                  quad("c", "30%", "2", "0"));
    // This copy of the pool is compared later to show that the same image objects are used again.
    auto pool = rich->imagesPool();
    ASSERT_EQ(pool.size(), 3u);
    auto size = [](UIAniImag* image) {
        return engine::RectTransform::of(image->gameObject())->sizeDelta();
    };
    // Picture a is 20 high and gets the width 20 * 1 / 2 = 10. Picture c has height 0, which gives
    // no ratio to divide by, so it becomes a square of 30; its percent sign does not change the
    // number.
    EXPECT_EQ(size(pool[0]), (Vector2{10, 20}));
    EXPECT_EQ(size(pool[2]), (Vector2{30, 30}));
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));

    asked.clear();
    rich->setText("x" + quad("a", "20", "1", "1"));
    // With one picture left the pool keeps its size, and the two spare images are disabled rather
    // than destroyed.
    EXPECT_EQ(rich->imagesPool(), pool);
    EXPECT_TRUE(pool[0]->enabled());
    EXPECT_FALSE(pool[1]->enabled());
    EXPECT_FALSE(pool[2]->enabled());
    EXPECT_FALSE(pool[1]->isDestroyed());
    // The first image already shows a, so the loader is not asked again, although the picture's
    // proportions changed.
    EXPECT_TRUE(asked.empty());
    rich->setText(quad("b", "20", "1", "1"));
    EXPECT_EQ(asked, (std::vector<std::string>{"b"}));
}

TEST_F(MyRichTextTest, PlaceholderCollapsesAndItsImageMovesOntoIt) {
    auto* rich = text("ab" + quad("e", "20", "1", "1") + "c");
    const auto& mesh = rich->mesh();
    const auto& v = mesh.vertices();
    // The placeholder starts at character 2, so its first character owns vertices 8 to 11 and this
    // is the last of them.
    const std::size_t a = 4 * 2 + 3;
    ASSERT_GT(v.size(), a);
    // Vertices 9 to 11 must all sit on vertex 8, which leaves the quad without an area to draw.
    for (std::size_t i = a - 2; i <= a; ++i) EXPECT_EQ(v[i].position, v[a - 3].position) << i;
    // The image is moved during a frame, not while the mesh is built.
    frame();
    auto* image = rich->imagesPool()[0];
    Vector2 placed = engine::RectTransform::of(image->gameObject())->anchoredPosition();
    // The image's lower-left corner sits on the placeholder's lower-left corner.
    engine::TextLayout layout;
    // The drawn mesh has lost the placeholder's shape, so its original corner comes from a
    // separate layout with the same text and settings.
    layout.populate(rich->outputText(), rich->generationSettings({400, 200}));
    auto corner = layout.vertices()[a].position;
    // The image is 20 wide and high and is placed by its centre, hence half of that from the
    // corner.
    EXPECT_FLOAT_EQ(placed.x, corner.x + 10);
    EXPECT_FLOAT_EQ(placed.y, corner.y + 10);
}

TEST_F(MyRichTextTest, WrappedLinkGetsABoxAndAnUnderlinePerLineAndReportsOneClick) {
    std::vector<std::string> clicks;
    auto* rich = text("ab " + hrefTag("far", "cdefgh ijklmnop") + " q", {0, 0, 120, 200});
    rich->onHrefClick = [&](const std::string& name) { clicks.push_back(name); };
    // Building the mesh comes first, since the link's boxes result from it.
    const auto& mesh = rich->mesh();
    engine::TextLayout layout;
    layout.populate(rich->outputText(), rich->generationSettings({120, 200}));
    ASSERT_GT(layout.lines().size(), 1u);
    const auto& boxes = rich->hrefInfos()[0].boxes;
    ASSERT_EQ(boxes.size(), 2u);
    // Two lines give two underlines of four vertices each, which come after the text's own.
    EXPECT_EQ(mesh.currentVertCount(), layout.vertices().size() + 8);
    // The last underline runs 10 beyond the box on the left and on the right.
    const auto& v = mesh.vertices();
    EXPECT_FLOAT_EQ(v[v.size() - 1].position.x, boxes[1].x - 10);
    EXPECT_FLOAT_EQ(v[v.size() - 2].position.x, boxes[1].xMax() + 10);
    EXPECT_FLOAT_EQ(v[v.size() - 3].position.y, boxes[1].y + 4);

    // The boxes are relative to the text, so its world position is added to make a pointer
    // position.
    Vector2 origin{rich->transform()->position().x, rich->transform()->position().y};
    for (const auto& box : boxes) {
        engine::PointerEventData data;
        data.position = origin + box.center();
        rich->OnPointerClick(data);
    }
    engine::PointerEventData outside;
    // The point is 30 left of the first box, beyond the 10 by which an underline sticks out, and
    // must not count as a click.
    outside.position = origin + Vector2{boxes[0].x - 30, boxes[0].y};
    rich->OnPointerClick(outside);
    EXPECT_EQ(clicks, (std::vector<std::string>{"far", "far"}));
}

TEST_F(MyRichTextTest, ShowTextWithSpacePutsThreeIdeographicSpacesInFront) {
    auto* rich = text("");
    rich->showTextWithSpace("hi");
    EXPECT_EQ(rich->text(), "\u3000\u3000\u3000hi");
}

TEST_F(MyRichTextTest, PreferredSizeMeasuresTheOutputText) {
    auto* rich = text("a" + hrefTag("n", "b") + "c", {0, 0, 400, 200});
    auto* plain = add<engine::Text>("Plain", {0, 0, 400, 200});
    plain->setFontSize(20);
    plain->setText("a<color=red>b</color>c");
    // The plain text holds the converted string, so equal sizes show that the link mark-up itself
    // is not measured.
    EXPECT_FLOAT_EQ(rich->preferredWidth(), plain->preferredWidth());
    EXPECT_FLOAT_EQ(rich->preferredHeight(), plain->preferredHeight());
}

TEST_F(MyRichTextTest, AnimatedImageCyclesAfterItsDurationAndWrapsAround) {
    auto* image = add<UIAniImag>("Emoji", {0, 0, 20, 20});
    image->SetEmoj({named("f0"), named("f1"), named("f2")}, 0.1f);
    EXPECT_EQ(image->sprite()->name, "f0");
    std::vector<std::string> shown;
    for (int i = 0; i < 12; ++i) {
        // Two frames of 0.06 pass the duration of 0.1, and the time left over is dropped, so the
        // sprite changes on every second frame. Carrying over the 0.02 would bring some changes
        // forward and break the pattern below.
        frame(0.06);
        shown.push_back(image->sprite()->name);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"f0", "f1", "f1", "f2", "f2", "f0", "f0", "f1", "f1",
                                               "f2", "f2", "f0"}));
    // An empty list leaves the current sprite in place; Release is what clears it.
    image->SetEmoj({}, 0.1f);
    EXPECT_EQ(image->sprite()->name, "f0");
    image->Release();
    EXPECT_FALSE(image->sprite());
    EXPECT_TRUE(image->spriteList().empty());
}

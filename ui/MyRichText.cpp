/*
 * Turns marked-up text into a mesh with inline pictures and clickable links. Marking the vertices
 * dirty rewrites the links as colour spans, then finds each picture tag in the result and sizes a
 * pooled child image for it. Building the mesh repeats that, fills in the rewritten text, moves
 * the images onto their placeholders and derives boxes from the link vertices, which serve both
 * the underlines and the click test. These steps share vertex indices that allow four vertices per
 * character of m_OutputText, tags included, so that text must not change between the refresh and
 * the end of the mesh build.
 */
#include "ui/MyRichText.h"

#include <charconv>

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/RichTextScanner.h"
#include "ui/UIAniImag.h"

namespace {

const engine::ComponentRegistration<MyRichText> registration(engine::ComponentModule::MainGame,
                                                             "MyRichText");

using engine::Vector2;
using engine::Vector3;

// Walks depth first and skips an inactive child with its whole subtree. The order found matters,
// because the pool pairs its first image with the first picture in the text, and so on.
void collectImages(engine::Transform* parent, std::vector<engine::Ref<UIAniImag>>& out) {
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        engine::GameObject* child = parent->child(i)->gameObject();
        if (!child->activeInHierarchy()) continue;
        for (UIAniImag* image : child->getComponents<UIAniImag>()) out.emplace_back(image);
        collectImages(child->transform(), out);
    }
}

Vector2 flat(Vector3 p) {
    return {p.x, p.y};
}

}  // namespace

// Refreshing here, not just in onPopulateMesh, lets preferredWidth and preferredHeight measure the
// new output before the next mesh build.
void MyRichText::setVerticesDirty() {
    Text::setVerticesDirty();
    UpdateQuadImage();
}

// Copies the text between links as it is and records where each link's visible characters land.
// For "ab" followed by a link "hi" in "red", the builder holds "ab<color=red>", 13 characters,
// when the link is recorded, so startIndex is 52 and endIndex is 15 * 4 - 1 = 59.
std::string MyRichText::GetOutputText(std::string_view text) {
    // The builder is shared by all instances, so calls must not overlap, and the result goes out
    // as a copy.
    s_TextBuilder.clear();
    m_HrefInfos.clear();
    std::size_t copied = 0;
    std::size_t length = 0;  // characters in the builder
    auto append = [&](std::string_view part) {
        s_TextBuilder.append(part);
        length += RichTextScanner::characters(part);
    };
    RichTextScanner scanner(text, true);
    RichTextScanner::HrefMatch m;
    while (scanner.nextHref(m)) {
        append(text.substr(copied, m.begin - copied));
        append("<color=");
        append(m.color);
        append(">");
        HrefInfo info;
        std::size_t visible = RichTextScanner::characters(m.text);
        info.startIndex = static_cast<std::int32_t>(length * 4);
        info.endIndex = static_cast<std::int32_t>((length + visible) * 4) - 1;
        info.name = std::string(m.name);
        m_HrefInfos.push_back(std::move(info));
        append(m.text);
        append("</color>");
        copied = m.end;
    }
    // Adds the tail after the last link; with no links, copied is still 0 and the whole text
    // passes through.
    append(text.substr(copied));
    return s_TextBuilder;
}

// from_chars leaves value untouched when it fails, so an empty or unreadable number gives 0. A
// height of 0 then selects the square size in UpdateQuadImage.
float MyRichText::tagNumber(std::string_view number) {
    if (!number.empty() && number.back() == '%') number.remove_suffix(1);
    float value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

// Gives the image for picture number count, starting at 1. A call adds at most one image, so
// callers must raise count one at a time, as the loop in UpdateQuadImage does.
UIAniImag* MyRichText::poolImage(std::size_t count) {
    std::erase_if(m_ImagesPool, [](const engine::Ref<UIAniImag>& image) { return !image; });
    // An empty pool first adopts images already among the children, so they are reused instead of
    // doubled.
    if (m_ImagesPool.empty()) collectImages(transform(), m_ImagesPool);
    if (m_ImagesPool.size() < count) {
        auto* object = engine::GameObject::create("quad");
        object->setLayer(gameObject()->layer());
        auto* rt = engine::RectTransform::of(object);
        object->transform()->setParent(transform(), false);
        object->transform()->setLocalPosition({0, 0, 0});
        object->transform()->setLocalRotation(engine::Quaternion::identity());
        object->transform()->setLocalScale({1, 1, 1});
        Vector2 pivot = rectTransform()->pivot();
        // With both anchors on the text's pivot, DelaySetPosition can use mesh coordinates
        // directly as the anchored position.
        rt->setAnchorMin(pivot);
        rt->setAnchorMax(pivot);
        auto* image = object->addComponent<UIAniImag>();
        image->setPreserveAspect(true);
        m_ImagesPool.emplace_back(image);
    }
    return m_ImagesPool[count - 1].get();
}

void MyRichText::UpdateQuadImage() {
    if (!gameObject() || isDestroying()) return;
    m_OutputText = GetOutputText(text());
    m_ImagesVertexIndex.clear();
    RichTextScanner scanner(m_OutputText, true);
    RichTextScanner::QuadMatch m;
    std::size_t counted = 0, characters = 0;
    while (scanner.nextQuad(m)) {
        // Counts just the stretch since the previous picture's start, so that tag's own characters
        // are included and the text is not recounted from the beginning.
        characters += RichTextScanner::characters(
            std::string_view(m_OutputText).substr(counted, m.begin - counted));
        counted = m.begin;
        // Index of the last of the four vertices of the tag's first character: a tag after 5
        // characters gives 5 * 4 + 3 = 23, and placeImages works on 20 to 23.
        m_ImagesVertexIndex.push_back(static_cast<std::int32_t>(characters * 4 + 3));
        UIAniImag* image = poolImage(m_ImagesVertexIndex.size());
        std::string name(m.name);
        float size = tagNumber(m.size), width = tagNumber(m.width), height = tagNumber(m.height);
        const auto& shown = image->sprite();
        // The name check keeps repeated refreshes from loading the same sprite again.
        if ((!shown || shown->name != name) && funLoadSprite) funLoadSprite(image, name);
        // A zero height keeps the picture square, as the layout reserves it.
        float wide = height > 0 ? size * width / height : size;
        // The tag's size sets the height, and width to height sets the proportion: size 40, width
        // 60 and height 30 give a picture 80 wide and 40 high.
        engine::RectTransform::of(image->gameObject())->setSizeDelta({wide, size});
        image->setEnabled(true);
    }
    // Images beyond the last picture are switched off but kept for a later, longer text.
    for (std::size_t i = m_ImagesVertexIndex.size(); i < m_ImagesPool.size(); ++i) {
        if (UIAniImag* image = m_ImagesPool[i].get()) image->setEnabled(false);
    }
}

void MyRichText::onPopulateMesh(engine::VertexHelper& mesh) {
    UpdateQuadImage();
    populateText(mesh, m_OutputText);
    engine::Rect r = rectTransform()->rect();
    auto settings = generationSettings({r.width, r.height});
    placeImages(mesh);
    m_ImagesVertexIndex.clear();
    // Boxes are measured before the underlines are appended, so an underline's vertices cannot be
    // taken for characters.
    findBoxes(mesh);
    addUnderlines(mesh, settings);
}

void MyRichText::placeImages(engine::VertexHelper& mesh) {
    const std::size_t count = mesh.currentVertCount();
    bool active = gameObject()->activeSelf() && gameObject()->activeInHierarchy();
    for (std::size_t k = 0; k < m_ImagesVertexIndex.size() && k < m_ImagesPool.size(); ++k) {
        auto a = static_cast<std::size_t>(m_ImagesVertexIndex[k]);
        UIAniImag* image = m_ImagesPool[k].get();
        // The layout can yield fewer vertices than the text has characters; a picture past the end
        // is left alone. The lower bound keeps a - 3 from wrapping below zero.
        if (!image || a < 3 || a >= count) continue;
        auto* rt = engine::RectTransform::of(image->gameObject());
        engine::Rect rect = rt->rect();
        Vector2 s{rect.width, rect.height};
        engine::UIVertex v;
        mesh.populateUIVertex(v, a);
        if (active) {
            // Vertex a becomes the picture's lower left corner: at (10, 4), a 40 by 40 picture is
            // centred on (30, 24).
            startRoutine(
                DelaySetPosition(rt, {v.position.x + s.x * 0.5f, v.position.y + s.y * 0.5f}));
        }
        engine::UIVertex corner;
        mesh.populateUIVertex(corner, a - 3);
        engine::UIVertex collapsed = v;
        collapsed.position = corner.position;
        // Pulls the other three vertices onto the first, leaving the placeholder without area so
        // that no glyph shows behind the picture. Writing the test as i + 3 > a avoids an unsigned
        // subtraction: for a = 3 it visits 3, 2, 1 and stops.
        for (std::size_t i = a; i + 3 > a; --i) mesh.setUIVertex(collapsed, i);
    }
}

void MyRichText::findBoxes(const engine::VertexHelper& mesh) {
    const auto& vertices = mesh.vertices();
    const auto count = static_cast<std::int32_t>(vertices.size());
    for (HrefInfo& info : m_HrefInfos) {
        info.boxes.clear();
        // A link beyond the laid-out text keeps no boxes, and so gets neither underline nor
        // clicks.
        if (info.startIndex >= count) continue;
        Vector2 start = flat(vertices[static_cast<std::size_t>(info.startIndex)].position);
        Vector2 min = start, max = start;
        for (std::int32_t i = info.startIndex; i < info.endIndex && i < count; ++i) {
            Vector2 q = flat(vertices[static_cast<std::size_t>(i)].position);
            // A vertex left of the current box is taken as the start of a new line: the box is
            // closed and the next one begins at that vertex.
            if (q.x < min.x) {
                info.boxes.emplace_back(min.x, min.y, max.x - min.x, max.y - min.y);
                min = max = q;
                continue;
            }
            min = {std::min(min.x, q.x), std::min(min.y, q.y)};
            max = {std::max(max.x, q.x), std::max(max.y, q.y)};
        }
        info.boxes.emplace_back(min.x, min.y, max.x - min.x, max.y - min.y);
    }
}

void MyRichText::addUnderlines(engine::VertexHelper& mesh,
                               const engine::TextGenerationSettings& settings) {
    // Lays out a lone "_" to borrow its vertices; the loop below replaces just their colour and
    // position, stretching the glyph along each box.
    m_UnderlineLayout.populate("_", settings);
    const auto& line = m_UnderlineLayout.vertices();
    if (line.size() < 4) return;
    // Taken before any quad is added, so each link is checked against the text's own vertices.
    const std::size_t count = mesh.currentVertCount();
    const float thickness = 0.2f * static_cast<float>(fontSize());
    for (const HrefInfo& info : m_HrefInfos) {
        if (static_cast<std::size_t>(info.startIndex) >= count) continue;
        engine::UIVertex first;
        mesh.populateUIVertex(first, static_cast<std::size_t>(info.startIndex));
        for (const engine::Rect& box : info.boxes) {
            // The line sits on the bottom edge of the box, a fifth of the font size thick (6 at
            // size 30), and runs about 10 units past either side.
            const float x = box.x, y = box.y, w = box.width;
            const Vector3 corners[4] = {{x - 10, y + thickness, 0},
                                        {x + w + 11, y + thickness, 0},
                                        {x + w + 10, y, 0},
                                        {x - 10, y, 0}};
            for (int j = 0; j < 4; ++j) {
                m_TempVerts[j] = line[static_cast<std::size_t>(j)];
                m_TempVerts[j].color = first.color;
                m_TempVerts[j].position = corners[j];
            }
            mesh.addUIVertexQuad(m_TempVerts);
        }
    }
}

engine::Routine MyRichText::DelaySetPosition(engine::Ref<engine::RectTransform> rt, Vector2 pos) {
    // The mesh is rebuilt while the frame draws; the image follows once that is over.
    co_await engine::nextFrame();
    // A frame has passed, so the text may be hidden or the image gone; the position is then
    // dropped.
    if (!gameObject()->activeInHierarchy() || !rt) co_return;
    rt->setAnchoredPosition(pos);
}

// Pictures are replaced by "aa" before links are read, so a picture inside a link counts as two of
// its visible characters. "hi", a picture and a link "ok" give 2 + 2 + 2 = 6.
std::int32_t MyRichText::GetStringInputLen(std::string_view inputStr) {
    std::string pictures;
    RichTextScanner quads(inputStr, false);
    RichTextScanner::QuadMatch quad;
    std::size_t copied = 0;
    while (quads.nextQuad(quad)) {
        pictures.append(inputStr.substr(copied, quad.begin - copied)).append("aa");
        copied = quad.end;
    }
    pictures.append(inputStr.substr(copied));
    RichTextScanner links(pictures, false);
    RichTextScanner::HrefMatch link;
    std::size_t length = 0;
    copied = 0;
    while (links.nextHref(link)) {
        length += RichTextScanner::characters(
                      std::string_view(pictures).substr(copied, link.begin - copied)) +
                  RichTextScanner::characters(link.text);
        copied = link.end;
    }
    length += RichTextScanner::characters(std::string_view(pictures).substr(copied));
    return static_cast<std::int32_t>(length);
}

void MyRichText::showTextWithSpace(const std::string& str) {
    setText(strspace + strspace + strspace + str);
}

float MyRichText::preferredWidth() const {
    return measure(m_OutputText, generationSettings({0, 0})).width() / pixelsPerUnit();
}

// Wrapping depends on the current rect width, so the width has to be settled before the height is
// asked for.
float MyRichText::preferredHeight() const {
    float width = rectTransform()->rect().width;
    return measure(m_OutputText, generationSettings({width, 0})).height() / pixelsPerUnit();
}

bool MyRichText::handlesEvent(engine::EventType type) const {
    return type == engine::EventType::PointerClick;
}

void MyRichText::onEvent(engine::EventType type, engine::PointerEventData& data) {
    if (type == engine::EventType::PointerClick) OnPointerClick(data);
}

// The click is converted to the text's local space, where the boxes lie. The first box that
// contains it wins, so one click reports at most one link.
void MyRichText::OnPointerClick(engine::PointerEventData& data) {
    Vector2 local;
    if (!engine::RectTransform::screenPointToLocalPointInRectangle(
            *rectTransform(), data.position, data.pressEventCamera.get(), local)) {
        return;
    }
    for (const HrefInfo& info : m_HrefInfos) {
        for (const engine::Rect& box : info.boxes) {
            if (!box.contains(local)) continue;
            if (onHrefClick) onHrefClick(info.name);
            return;
        }
    }
}

// Entries can be null for images destroyed since poolImage last cleared the pool.
std::vector<UIAniImag*> MyRichText::imagesPool() const {
    std::vector<UIAniImag*> images;
    for (const auto& image : m_ImagesPool) images.push_back(image.get());
    return images;
}

/*
 * Checks meshes described as JSON, from parsing to the draw commands they end in. One valid mesh
 * serves as the base: it is read and written back, spoiled one key at a time, and placed in a
 * prefab whose instance is drawn. Parsing reports failure through a null mesh and an error text,
 * while a prefab logs the refused field and still builds its objects.
 */
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderClasses.h"
#include "engine/scene/Prefab.h"
#include "support/RenderFixture.h"

using namespace engine;

namespace {

using Json = nlohmann::ordered_json;

// Four vertices with uvs and colours, and one sub-mesh for each inner list of triangles. Returned
// by value, so a test can alter its copy.
Json triangleData() {
    return Json::parse(R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]],
        "uvs": [[0, 0], [1, 0], [0, 1], [1, 1]],
        "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 1, 0.5]],
        "triangles": [[0, 1, 2], [1, 3, 2]]})");
}

}  // namespace

TEST_F(RenderTest, MeshDataRoundTripsWithItsSubMeshesUvsAndColours) {
    std::string error;
    auto mesh = Mesh::fromJson(triangleData(), error);
    ASSERT_NE(mesh, nullptr) << error;
    EXPECT_EQ(mesh->subMeshCount(), 2u);
    EXPECT_EQ(mesh->triangles(1), (std::vector<std::uint32_t>{1, 3, 2}));
    EXPECT_EQ(mesh->colors[3].a, 0.5f);
    // Ordered JSON compares its keys in sequence too, so the mesh has to write them in the order
    // used above. Whole numbers and floats of equal value compare equal.
    EXPECT_EQ(mesh->toJson(), triangleData());
    // Without uvs and colours a mesh is still whole.
    auto plain = Mesh::fromJson(Mesh::quad()->toJson(), error);
    ASSERT_NE(plain, nullptr) << error;
    EXPECT_EQ(plain->toJson(), Mesh::quad()->toJson());
}

TEST_F(RenderTest, MeshDataThatIsNotAMeshIsRefused) {
    struct Case {
        const char* what;
        const char* key;
        Json value;
    };
    // With four vertices the last valid index is 3, so 4 is the first one outside. Indices are
    // kept unsigned, where -1 would wrap to 4294967295.
    const std::vector<Case> cases = {
        {"vertex of two numbers", "vertices", Json::parse("[[0, 0], [1, 0, 0], [0, 1, 0]]")},
        {"vertex of text", "vertices", Json::parse(R"([["a", 0, 0], [1, 0, 0], [0, 1, 0]])")},
        {"one colour short", "colors", Json::parse("[[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1]]")},
        {"uvs not a list", "uvs", Json("uv")},
        {"index past the vertices", "triangles", Json::parse("[[0, 1, 4]]")},
        {"not triangles", "triangles", Json::parse("[[0, 1]]")},
        {"negative index", "triangles", Json::parse("[[0, -1, 2]]")},
        {"flat index list", "triangles", Json::parse("[0, 1, 2]")},
    };
    for (const Case& c : cases) {
        Json data = triangleData();
        data[c.key] = c.value;
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check below.
        std::string error;
        EXPECT_EQ(Mesh::fromJson(data, error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    // A root that is no object is refused in the same way, without an exception.
    EXPECT_EQ(Mesh::fromJson(Json::array(), error), nullptr);
}

TEST_F(RenderTest, ATemplateCarriesItsMeshIntoTheFrame) {
    // Has to come before the prefab is used, since the template names its component class and
    // fields by text.
    RenderClasses::registerAll();
    Json model = {{"name", "hero"},
                  {"children",
                   {{{"name", "body"},
                     {"components",
                      {{{"class", "engine.MeshRenderer"},
                        {"fields", {{"sortingOrder", 2}, {"mesh", triangleData()}}}}}}},
                    {{"name", "broken"},
                     {"components",
                      {{{"class", "engine.MeshRenderer"},
                        {"fields", {{"mesh", {{"vertices", "none"}}}}}}}}}}}};
    auto prefab = Prefab::fromJson(model, "model hero");
    ASSERT_NE(prefab, nullptr);
    makeCamera("Camera");
    // The child with the bad mesh does not stop the others: the instance is complete and the
    // refusal appears in the log.
    GameObject* hero = prefab->instantiate();
    EXPECT_TRUE(logged("broken: mesh field refused"));
    frame();
    const CameraPass* pass = drawn().pass("Camera");
    ASSERT_NE(pass, nullptr);
    // Both commands come from "body", one for each sub-mesh; "broken" has no mesh to draw.
    ASSERT_EQ(pass->commands.size(), 2u);
    EXPECT_EQ(pass->commands[0].object, "body");
    EXPECT_EQ(pass->commands[0].sortingOrder, 2);
    // The second sub-mesh keeps indices into the whole vertex list; they are not renumbered from
    // 0.
    EXPECT_EQ(pass->commands[1].indices, (std::vector<std::uint32_t>{1, 3, 2}));
    EXPECT_EQ(pass->commands[0].colors[1].g, 1.0f);
    // Each copy has a mesh of its own.
    GameObject* copy = prefab->instantiate();
    auto* first = hero->transform()->find("body")->gameObject()->getComponent<MeshRenderer>();
    auto* second = copy->transform()->find("body")->gameObject()->getComponent<MeshRenderer>();
    // Editing the mesh of one instance therefore cannot change another.
    EXPECT_NE(first->mesh(), second->mesh());
}

// samplelook PACKAGE_DIR HUD_FILE: writes the sample's model bundles (the hero's bodies, the
// monster's and the NPC's, each a figure of two coloured boxes that stands on its entity's
// point), the ground click mark and the main scene's HUD bundle from the HUD template file, and
// names them in the manifest bundle.
#include <cstdio>
#include <string>
#include <vector>

#include "app/programs/PackageWriter.h"
#include "engine/core/Color.h"
#include "engine/render/Mesh.h"
#include "engine/storage/FileSystem.h"

namespace {

struct Model {
    std::string bundle;
    std::string asset;
    engine::Color body;
};

// Skin for the head of every figure.
constexpr engine::Color kSkin{0.96f, 0.8f, 0.62f, 1};

// An axis-aligned box from `low` to `high`, one colour, appended to the mesh.
void addBox(engine::Mesh& mesh, std::vector<std::uint32_t>& indices, engine::Vector3 low,
            engine::Vector3 high, engine::Color colour) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int corner = 0; corner < 8; ++corner) {
        mesh.vertices.push_back({corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                 corner & 4 ? high.z : low.z});
        mesh.colors.push_back(colour);
    }
    // Two triangles per face, corners numbered by their x, y and z bits.
    const std::uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        for (std::uint32_t i : {f[0], f[1], f[2], f[2], f[3], f[0]}) indices.push_back(first + i);
    }
}

// The figures' state machine: they stand, whatever action the entities ask for, and take the
// integer "action" that the entities set.
engine::Json standing() {
    return {{"parameters", {{{"name", "action"}, {"type", "int"}, {"default", 0}}}},
            {"clips", {{{"name", "idle"}, {"length", 1}, {"loop", true}}}},
            {"layers",
             {{{"name", "Base Layer"},
               {"default", "idle"},
               {"states", {{{"name", "idle"}, {"clip", "idle"}}}}}}}};
}

// A figure of 1.6 world units standing up from its origin; the body in its own colour, the head
// in skin. Entity bodies turn their local up towards the camera's up.
engine::Json figure(const Model& model) {
    engine::Mesh mesh;
    std::vector<std::uint32_t> indices;
    addBox(mesh, indices, {-0.3f, 0, -0.3f}, {0.3f, 1.2f, 0.3f}, model.body);
    addBox(mesh, indices, {-0.2f, 1.2f, -0.2f}, {0.2f, 1.6f, 0.2f}, kSkin);
    mesh.setTriangles(std::move(indices));
    // Drawn over the ground slices, which lie under every entity.
    engine::Json renderer = {{"class", "engine.MeshRenderer"},
                             {"fields", {{"sortingOrder", 1}, {"mesh", mesh.toJson()}}}};
    return {{"name", model.asset},
            {"components",
             {{{"class", "engine.Animator"}, {"fields", {{"controller", standing()}}}},
              {{"class", "AnimationListener"}}}},
            {"children", {{{"name", "body"}, {"components", {renderer}}}}}};
}

// The mark under a clicked ground point: a flat gold square lying on the ground.
engine::Json clickMark() {
    engine::Mesh mesh;
    std::vector<std::uint32_t> indices;
    addBox(mesh, indices, {-0.4f, 0, -0.4f}, {0.4f, 0.02f, 0.4f}, {0.95f, 0.78f, 0.25f, 1});
    mesh.setTriangles(std::move(indices));
    engine::Json renderer = {{"class", "engine.MeshRenderer"},
                             {"fields", {{"sortingOrder", 1}, {"mesh", mesh.toJson()}}}};
    return {{"name", "xunhuan"}, {"components", {renderer}}};
}

engine::Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: samplelook PACKAGE_DIR HUD_FILE\n");
        return 2;
    }
    auto hud = engine::FileSystem::readAllText(argv[2]);
    if (!hud) {
        std::fprintf(stderr, "samplelook: cannot read %s\n", argv[2]);
        return 1;
    }
    samples::PackageWriter package("samplelook",
                                   std::string(argv[1]) + "/MMOResources/" + samples::kPlatform);
    const engine::Color hero{0.18f, 0.36f, 0.92f, 1};
    // The hero's body by gender (0 while the server names none); the monster's and the NPC's by
    // the model names of their table rows.
    const std::vector<Model> models = {{"roles/role0", "role0", hero},
                                       {"roles/role1", "role1", hero},
                                       {"roles/role2", "role2", hero},
                                       {"monster/boar", "boar", {0.86f, 0.16f, 0.16f, 1}},
                                       {"monster/elder", "elder", {0.62f, 0.3f, 0.78f, 1}}};
    bool ok = true;
    for (const Model& model : models) {
        ok = ok && package.bundle(model.bundle, model.asset, engine::AssetKind::Prefab,
                                  bytesOf(figure(model).dump()));
    }
    ok = ok && package.bundle("effects/fight/xunhuan", "xunhuan", engine::AssetKind::Prefab,
                              bytesOf(clickMark().dump()));
    ok = ok && package.bundle("ui/prefabs/mainview", "MainView", engine::AssetKind::Prefab,
                              bytesOf(*hud));
    return ok && package.manifest() ? 0 : 1;
}

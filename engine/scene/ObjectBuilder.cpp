/*
 * Turns JSON descriptions into game object trees. validate walks the data and reports the first
 * problem; build relies on that check and reads without repeating it. build works in three passes:
 * it creates all trees unplaced while collecting the component fields to read, then reads those
 * fields with every object reachable by path, and finally places and refreshes the roots one after
 * another.
 */
#include "engine/scene/ObjectBuilder.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {

using Json = ObjectBuilder::Json;

// Takes whole and fractional numbers alike, but the length must match: [0, 90, 0] passes for a
// count of 3, [0, 90] does not.
bool numbers(const Json& value, std::size_t count) {
    if (!value.is_array() || value.size() != count) return false;
    for (const auto& item : value) {
        if (!item.is_number()) return false;
    }
    return true;
}

// Empty when fine, otherwise what is wrong.
std::string problemWithObject(const Json& object);

// An unknown class name passes here; the build leaves that component out with a warning.
std::string problemWithComponent(const Json& component) {
    if (!component.is_object()) return "a component is not an object";
    // The const operator[] of the JSON library must not be given a missing key, so contains is
    // asked first, here and in the checks below. A key that is present with null counts as wrong,
    // not as missing.
    if (!component.contains("class") || !component["class"].is_string())
        return "a component has no class name";
    if (component.contains("enabled") && !component["enabled"].is_boolean())
        return "\"enabled\" is not true or false";
    if (component.contains("fields") && !component["fields"].is_object())
        return "\"fields\" is not an object";
    return {};
}

// `what` both words the message and picks the check: "components" selects the component check,
// anything else the object check. The first problem ends the search.
std::string problemWithList(const Json& list, std::string_view what) {
    if (!list.is_array()) return std::string(what) + " is not a list";
    for (const auto& item : list) {
        std::string problem =
            what == "components" ? problemWithComponent(item) : problemWithObject(item);
        if (!problem.empty()) return problem;
    }
    return {};
}

// Recurses through the children, each level putting its name in front, so a bad layer in Label
// under Panel reads: Panel: Label: "layer" is not a whole number.
std::string problemWithObject(const Json& object) {
    if (!object.is_object()) return "an object description is not an object";
    if (!object.contains("name") || !object["name"].is_string()) return "an object has no name";
    std::string name = object["name"].get<std::string>();
    // An empty problem stays empty, so a result can be passed through without testing it first.
    auto at = [&](const std::string& problem) {
        return problem.empty() ? problem : name + ": " + problem;
    };
    for (const char* key : {"active", "keep"}) {
        if (object.contains(key) && !object[key].is_boolean())
            return at(std::string("\"") + key + "\" is not true or false");
    }
    if (object.contains("tag") && !object["tag"].is_string()) return at("\"tag\" is not a text");
    if (object.contains("layer") && !object["layer"].is_number_integer())
        return at("\"layer\" is not a whole number");
    for (const char* key : {"position", "rotation", "scale"}) {
        if (object.contains(key) && !numbers(object[key], 3))
            return at(std::string("\"") + key + "\" is not three numbers");
    }
    if (object.contains("components")) {
        if (std::string problem = problemWithList(object["components"], "components");
            !problem.empty())
            return at(problem);
    }
    if (object.contains("children")) return at(problemWithList(object["children"], "children"));
    return {};
}

// Reads three elements unchecked; a key that is present must have passed the three-number check.
Vector3 vector(const Json& object, const char* key, Vector3 fallback) {
    if (!object.contains(key)) return fallback;
    const Json& v = object[key];
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The list under key, or an empty one; a reference into the data, which outlives the build.
const Json& listAt(const Json& object, const char* key) {
    // Static because a reference to it is returned.
    static const Json empty = Json::array();
    auto it = object.find(key);
    return it == object.end() ? empty : *it;
}

// A component whose fields wait for the second pass. Both pointers are borrowed: the trees own the
// component and the caller's JSON owns the fields, so neither may go before that pass ends.
struct PendingFields {
    Component* component;
    const Json* fields;
    std::string context;
};

}  // namespace

// Creates the tree without placing it anywhere, so nothing in it is active yet.
struct ObjectBuilder::Tree {
    ComponentFields::ObjectsByPath byPath;
    std::vector<PendingFields> fields;
    std::string origin;

    // path and name differ for a root with a suffix: Panel is built as "Panel(Clone)" but stays
    // registered as "Panel", and its child as "Panel/Label". References written in the data
    // therefore need not know the suffix.
    std::shared_ptr<GameObject> make(const Json& data, const std::string& path, std::string name) {
        auto object = std::make_shared<GameObject>(GameObject::Token{}, std::move(name));
        byPath.emplace(path, object.get());
        object->activeSelf_ = data.value("active", true);
        object->tag_ = data.value("tag", std::string("Untagged"));
        object->layer_ = data.value("layer", 0);
        Transform* transform = object->transform_;
        transform->localPosition_ = vector(data, "position", Vector3::zero());
        transform->localRotation_ = Quaternion::euler(vector(data, "rotation", Vector3::zero()));
        transform->localScale_ = vector(data, "scale", Vector3::one());
        for (const auto& description : listAt(data, "components")) {
            addComponent(*object, description, path);
        }
        for (const auto& childData : listAt(data, "children")) {
            std::string childName = childData["name"].get<std::string>();
            auto child = make(childData, path + "/" + childName, childName);
            // Linked in both directions by hand, and the parent first, because the move on the
            // next line empties child.
            child->transform_->parent_ = transform;
            transform->children_.add(std::move(child));
        }
        return object;
    }

    void addComponent(GameObject& object, const Json& description, const std::string& path) {
        std::string className = description["class"].get<std::string>();
        const ComponentClass* type = ComponentRegistry::find(className);
        if (!type) {
            Log::warning(origin + ": " + path + " names the unknown component class " + className +
                         "; left out");
            return;
        }
        auto component = type->create();
        component->enabled_ = description.value("enabled", true);
        Component* added = object.attach(std::move(component), type->copier);
        // Queued only when attach gave a component back. The reading waits because a field may
        // name an object that comes later in the data.
        if (added && description.contains("fields")) {
            fields.push_back(
                {added, &description["fields"], origin + ": " + path + " " + className});
        }
    }
};

bool ObjectBuilder::validate(const Json& objects, std::string_view origin) {
    std::string problem = problemWithList(objects, "objects");
    if (problem.empty()) return true;
    Log::error(std::string(origin) + ": " + problem);
    return false;
}

// Returns one pointer per description, in the order of the data; the scene or the parent owns the
// objects. A given parent wins over scene, and with neither the active scene takes the roots.
std::vector<GameObject*> ObjectBuilder::build(const Json& objects, Scene* scene, Transform* parent,
                                              std::string_view origin,
                                              std::string_view rootSuffix) {
    Tree tree;
    tree.origin = origin;
    std::vector<std::shared_ptr<GameObject>> roots;
    for (const auto& data : objects) {
        std::string name = data["name"].get<std::string>();
        roots.push_back(tree.make(data, name, name + std::string(rootSuffix)));
    }
    for (const auto& pending : tree.fields) {
        // A failure costs only the rest of this component's fields: the component stays, and the
        // others are still read.
        try {
            pending.component->readFields(
                ComponentFields(*pending.fields, tree.byPath, pending.context));
        } catch (const std::exception& e) {
            Log::exception(pending.context + ": reading fields failed: " + e.what());
        }
    }
    std::vector<GameObject*> built;
    for (auto& root : roots) {
        // Taken before the move below empties root.
        GameObject* raw = root.get();
        if (parent) {
            root->transform_->parent_ = parent;
            parent->children_.add(std::move(root));
        } else {
            (scene ? *scene : SceneManager::activeScene()).adopt(std::move(root));
        }
        // Refreshed only once it has its place. Later roots are still unplaced at this point,
        // though complete with their fields read.
        raw->refreshActive();
        built.push_back(raw);
    }
    return built;
}

}  // namespace engine

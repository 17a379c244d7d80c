/*
 * Reads typed values out of one component's JSON fields. The read overloads look a field up, check
 * its kind and only then write to the caller's variable; a missing field passes silently, a wrong
 * one is logged with the context. References go through resolve, which turns a path into an object
 * of the same data.
 */
#include "engine/scene/ComponentFields.h"

#include <algorithm>
#include <cstdint>

namespace engine {

// The JSON and the path table are held by reference, so both must outlive this object; the context
// is its own copy.
ComponentFields::ComponentFields(const Json& fields, const ObjectsByPath& objects,
                                 std::string context)
    : fields_(fields), objects_(objects), context_(std::move(context)) {}

const ComponentFields::Json* ComponentFields::field(std::string_view name) const {
    if (!fields_.is_object()) return nullptr;
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &*it;
}

bool ComponentFields::has(std::string_view name) const {
    return field(name) != nullptr;
}

void ComponentFields::wrongType(std::string_view name, const char* expected) const {
    Log::warning(context_ + ": field " + std::string(name) + " is not " + expected +
                 "; left unchanged");
}

template <typename T, typename IsKind>
bool ComponentFields::readAs(std::string_view name, T& out, IsKind isKind,
                             const char* expected) const {
    const Json* value = field(name);
    if (!value) return false;
    // Checked before get, which would throw on some mismatches and quietly convert others, such as
    // 2.5 to an int.
    if (!isKind(*value)) return wrongType(name, expected), false;
    out = value->get<T>();
    return true;
}

bool ComponentFields::read(std::string_view name, bool& out) const {
    return readAs(
        name, out, [](const Json& v) { return v.is_boolean(); }, "true or false");
}

bool ComponentFields::read(std::string_view name, int& out) const {
    // 3.0 is refused as it is stored as a floating-point number, and 2147483648 as it is one past
    // the int range.
    auto fits = [](const Json& v) {
        return v.is_number_integer() && v >= INT32_MIN && v <= INT32_MAX;
    };
    return readAs(name, out, fits, "a whole number");
}

bool ComponentFields::read(std::string_view name, double& out) const {
    return readAs(
        name, out, [](const Json& v) { return v.is_number(); }, "a number");
}

bool ComponentFields::read(std::string_view name, float& out) const {
    // Goes through the double overload, so whole numbers are accepted too; out is written only on
    // success.
    double wide = out;
    if (!read(name, wide)) return false;
    out = static_cast<float>(wide);
    return true;
}

bool ComponentFields::read(std::string_view name, std::string& out) const {
    return readAs(
        name, out, [](const Json& v) { return v.is_string(); }, "a text");
}

bool ComponentFields::read(std::string_view name, std::vector<std::string>& out) const {
    auto texts = [](const Json& v) {
        // One item of another kind refuses the whole list; an empty list is accepted and empties
        // out.
        return v.is_array() &&
               std::all_of(v.begin(), v.end(), [](const Json& item) { return item.is_string(); });
    };
    return readAs(name, out, texts, "a list of texts");
}

bool ComponentFields::readNumbers(std::string_view name, float* out, std::size_t least,
                                  std::size_t most) const {
    const Json* value = field(name);
    if (!value) return false;
    // Everything is checked before the first write, so a bad list leaves out untouched. Entries
    // past the end of a shorter list keep what the caller put there.
    bool ok =
        value->is_array() && value->size() >= least && value->size() <= most &&
        std::all_of(value->begin(), value->end(), [](const Json& v) { return v.is_number(); });
    if (!ok) return wrongType(name, "a list of numbers of the right length"), false;
    for (std::size_t i = 0; i < value->size(); ++i) out[i] = (*value)[i].get<float>();
    return true;
}

bool ComponentFields::read(std::string_view name, Vector2& out) const {
    float v[2] = {out.x, out.y};
    if (!readNumbers(name, v, 2, 2)) return false;
    out = {v[0], v[1]};
    return true;
}

bool ComponentFields::read(std::string_view name, Vector3& out) const {
    float v[3] = {out.x, out.y, out.z};
    if (!readNumbers(name, v, 3, 3)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool ComponentFields::read(std::string_view name, Color& out) const {
    // Alpha starts at 1, not at out.a: [1, 0, 0] sets an opaque red whatever alpha was there
    // before.
    float v[4] = {out.r, out.g, out.b, 1};
    if (!readNumbers(name, v, 3, 4)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

GameObject* ComponentFields::resolve(const Json& reference, std::string_view name) const {
    // An explicit null means no object and gives no warning, unlike a path that is not found.
    if (reference.is_null()) return nullptr;
    if (!reference.is_object() || !reference.contains("ref") || !reference["ref"].is_string()) {
        wrongType(name, "a reference {\"ref\": path}");
        return nullptr;
    }
    auto it = objects_.find(reference["ref"].get<std::string>());
    if (it == objects_.end()) {
        Log::warning(context_ + ": field " + std::string(name) + " refers to " +
                     reference["ref"].get<std::string>() + ", which is not in the data");
        return nullptr;
    }
    return it->second;
}

Ref<GameObject> ComponentFields::object(std::string_view name) const {
    const Json* value = field(name);
    return value ? Ref<GameObject>(resolve(*value, name)) : Ref<GameObject>{};
}

std::vector<Ref<GameObject>> ComponentFields::objects(std::string_view name) const {
    std::vector<Ref<GameObject>> found;
    const Json* value = field(name);
    if (!value) return found;
    if (!value->is_array()) return wrongType(name, "a list of references"), found;
    // Entries that do not resolve stay as empty references, so positions match the data: an
    // object, null and another object give three entries.
    for (const Json& item : *value) found.emplace_back(resolve(item, name));
    return found;
}

}  // namespace engine

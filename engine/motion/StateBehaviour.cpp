/*
 * Keeps a table of factories by name and makes behaviour instances from it.
 */
#include "engine/motion/StateBehaviour.h"

#include <map>

namespace engine {
namespace {

std::map<std::string, StateBehaviour::Factory, std::less<>>& classes() {
    // Built on first use, so classes can register during static initialisation in any order.
    static std::map<std::string, StateBehaviour::Factory, std::less<>> registered;
    return registered;
}

}  // namespace

void StateBehaviour::registerClass(std::string name, Factory factory) {
    // A repeated name replaces the earlier factory.
    classes()[std::move(name)] = std::move(factory);
}

std::unique_ptr<StateBehaviour> StateBehaviour::create(std::string_view name) {
    auto found = classes().find(name);
    return found == classes().end() ? nullptr : found->second();
}

}  // namespace engine

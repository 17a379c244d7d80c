/*
 * Prepares an empty scene on a manual clock, gathers logged errors and builds object trees from
 * names or paths. makePath() walks down one name at a time and leaves missing objects to make().
 */
#include "support/SceneTreeTest.h"

#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

void SceneTreeTest::SetUp() {
    engine::Log::setMainThread();
    engine::Log::setEcho(false);
    engine::MainLoop::reset();
    engine::Time::useManualClock();
    listener_ = engine::Log::addListener(
        [this](const std::string& text, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error) errors.push_back(text);
        });
}

void SceneTreeTest::TearDown() {
    // Reset while the listener is still registered, so that errors from the teardown can still be
    // gathered.
    engine::MainLoop::reset();
    engine::Log::removeListener(listener_);
    engine::Log::setEcho(true);
}

engine::GameObject* SceneTreeTest::make(const std::string& name, engine::GameObject* parent) {
    engine::GameObject* object = engine::GameObject::create(name);
    if (parent) object->transform()->setParent(parent->transform(), false);
    return object;
}

engine::GameObject* SceneTreeTest::makePath(const std::string& path, engine::GameObject* parent) {
    engine::GameObject* at = parent;
    std::size_t start = 0;
    // "a/b" gives a first, then b as its child. With `<=`, an empty path or one ending in '/'
    // still yields one last, empty name.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Without a parent there is no object to search under, so the first name makes a new root
        // even if a root of that name exists.
        engine::Transform* existing = at ? at->transform()->find(name) : nullptr;
        at = existing ? existing->gameObject() : make(name, at);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}

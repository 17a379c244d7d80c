/*
 * Holds the installed Java side and routes its messages to named engine objects. Calls reach the
 * side through side(), and answers return through sendMessage.
 */
#include "engine/java/JavaBridge.h"

#include "engine/core/Log.h"
#include "engine/java/DesktopJavaSide.h"
#include "engine/platform/Application.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Messenger.h"

namespace engine {
namespace {

std::shared_ptr<JavaSide>& installed() {
    // Built on first use, so side() works without an earlier install.
    static std::shared_ptr<JavaSide> side = std::make_shared<DesktopJavaSide>();
    return side;
}

}  // namespace

bool JavaBridge::isAndroid() {
    return Application::platform() == Platform::Android;
}

JavaObject JavaBridge::currentActivity() {
    if (!isAndroid()) return {};
    return javaClass(kPlayerClass).getObjectField("currentActivity");
}

JavaSide& JavaBridge::side() {
    return *installed();
}

void JavaBridge::install(std::shared_ptr<JavaSide> side) {
    if (!side) {
        // Null means the default again, which keeps side() from dereferencing a null pointer.
        reset();
        return;
    }
    installed() = std::move(side);
}

void JavaBridge::reset() {
    installed() = std::make_shared<DesktopJavaSide>();
}

void JavaBridge::sendMessage(std::string objectName, std::string operation, std::string text) {
    if (!Log::isMainThread()) {
        // Other threads hand the message straight to Messenger, without touching MainLoop.
        Messenger::send(std::move(objectName), std::move(operation), std::move(text));
        return;
    }
    // Put off on the main thread, so a Java call returns before its answer arrives.
    MainLoop::atEndOfFrame(
        [objectName = std::move(objectName), operation = std::move(operation),
         text = std::move(text)] { Messenger::send(objectName, operation, text); });
}

}  // namespace engine

#pragma once

#include <memory>
#include <string>

#include "engine/java/JavaObject.h"

namespace engine {

class JavaSide;

// The way to the Java side of the Android activity. What answers is pluggable: the default is
// the desktop stand-in (DesktopJavaSide); tests install their own. Main thread only, except
// sendMessage.
class JavaBridge {
  public:
    // The engine's Java player class, whose static field "currentActivity" holds the activity.
    static constexpr const char* kPlayerClass = "org.rpgclient.engine.Player";

    // The platform setting says Android (Application::platform).
    static bool isAndroid();
    // The activity; a null object off Android.
    static JavaObject currentActivity();
    // A class, for static calls and fields.
    static JavaObject javaClass(std::string className) {
        return JavaObject::forClass(std::move(className));
    }

    static JavaSide& side();
    static void install(std::shared_ptr<JavaSide> side);
    // The desktop stand-in again.
    static void reset();

    // The Java side's messages to a named object's operation, delivered on the main thread
    // through the engine's messages: at the end of the current frame (the next one when sent
    // between frames or from another thread).
    static void sendMessage(std::string objectName, std::string operation, std::string text = {});
};

}  // namespace engine

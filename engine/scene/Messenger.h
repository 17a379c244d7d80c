#pragma once

#include <string>

namespace engine {

// Messages to a named object: (operation, text) goes to every component of the object that
// registered the operation. Sent on the main thread they are delivered at once; from other
// threads they wait for the next frame. Unknown objects and operations are logged and dropped.
class Messenger {
  public:
    static void send(std::string objectName, std::string operation, std::string text = {});
    static void deliverPending();
    static void clear();
};

}  // namespace engine

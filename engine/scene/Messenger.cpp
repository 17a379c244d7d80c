#include "engine/scene/Messenger.h"

#include <deque>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

struct Message {
    std::string objectName;
    std::string operation;
    std::string text;
};

struct Pending {
    std::mutex mutex;
    std::deque<Message> messages;
};

Pending& pending() {
    static Pending p;
    return p;
}

void deliver(const Message& message) {
    GameObject* target = GameObject::find(message.objectName);
    if (!target) {
        Log::warning("message " + message.operation + " dropped: no object named " +
                     message.objectName);
        return;
    }
    if (!target->sendMessage(message.operation, message.text)) {
        Log::warning("message " + message.operation + " dropped: " + message.objectName +
                     " does not handle it");
    }
}

}  // namespace

void Messenger::send(std::string objectName, std::string operation, std::string text) {
    Message message{std::move(objectName), std::move(operation), std::move(text)};
    if (Log::isMainThread()) {
        deliver(message);
        return;
    }
    std::lock_guard lock(pending().mutex);
    pending().messages.push_back(std::move(message));
}

void Messenger::deliverPending() {
    std::deque<Message> messages;
    {
        std::lock_guard lock(pending().mutex);
        messages.swap(pending().messages);
    }
    for (const auto& message : messages) deliver(message);
}

void Messenger::clear() {
    std::lock_guard lock(pending().mutex);
    pending().messages.clear();
}

}  // namespace engine

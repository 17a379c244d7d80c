/*
 * Routes a text message to a game object looked up by name. On the main thread a send runs the
 * handlers before it returns; on other threads it only appends to one shared list guarded by a
 * mutex. deliverPending takes that list over and delivers it in sending order, looking each target
 * up at that moment.
 */
#include "engine/scene/Messenger.h"

#include <mutex>
#include <vector>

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
    std::vector<Message> messages;
};

Pending& pending() {
    static Pending p;
    return p;
}

void deliver(const std::string& objectName, const std::string& operation, const std::string& text) {
    GameObject* target = GameObject::find(objectName);
    if (!target) {
        Log::warning("message " + operation + " dropped: no object named " + objectName);
        return;
    }
    if (!target->sendMessage(operation, text)) {
        Log::warning("message " + operation + " dropped: " + objectName + " does not handle it");
    }
}

}  // namespace

void Messenger::send(std::string objectName, std::string operation, std::string text) {
    if (Log::isMainThread()) {
        deliver(objectName, operation, text);
        return;
    }
    std::lock_guard lock(pending().mutex);
    pending().messages.push_back({std::move(objectName), std::move(operation), std::move(text)});
}

// Handlers run without the mutex held, so other threads can go on queueing meanwhile; what they
// add waits for the next call.
void Messenger::deliverPending() {
    std::vector<Message> messages;
    {
        std::lock_guard lock(pending().mutex);
        messages.swap(pending().messages);
    }
    for (const auto& message : messages)
        deliver(message.objectName, message.operation, message.text);
    // The emptied list goes back, so that queueing allocates nothing in steady state.
    messages.clear();
    std::lock_guard lock(pending().mutex);
    // Skipped when another thread has queued something since the first swap, since swapping then
    // would lose those messages.
    if (pending().messages.empty()) pending().messages.swap(messages);
}

void Messenger::clear() {
    std::lock_guard lock(pending().mutex);
    pending().messages.clear();
}

}  // namespace engine

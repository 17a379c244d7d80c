#include "core/MsgUtil.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};

// Lists are shared so that a walk keeps a list that was taken out of the map meanwhile.
using Listeners = std::shared_ptr<std::vector<MsgUtil::MsgStruct>>;

struct Bus {
    std::unordered_map<std::string, Listeners, NameHash, std::equal_to<>> msg_function;
    std::int32_t count = 0;
    std::shared_ptr<const MsgUtil::ScriptCall> scriptCall;
};

Bus& bus() {
    static Bus b;
    return b;
}

template <typename Match>
void removeFirst(std::string_view name, Match matches) {
    auto found = bus().msg_function.find(name);
    if (found == bus().msg_function.end()) return;
    auto& list = *found->second;
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (!matches(*entry)) continue;
        list.erase(entry);
        if (list.empty()) bus().msg_function.erase(found);
        return;
    }
}

}  // namespace

std::int32_t MsgUtil::addEventListener(std::string_view name, const funcDelegate& func) {
    Bus& b = bus();
    auto found = b.msg_function.find(name);
    if (found == b.msg_function.end()) {
        found =
            b.msg_function.emplace(std::string(name), std::make_shared<std::vector<MsgStruct>>())
                .first;
    }
    for (const MsgStruct& entry : *found->second) {
        if (entry.func == func) return entry.key;
    }
    const std::int32_t key = b.count++;
    found->second->push_back({func, key});
    return key;
}

void MsgUtil::callFunc(std::string_view name) {
    callFunc(name, std::any{});
}

void MsgUtil::callFunc(std::string_view name, const std::any& arg) {
    auto found = bus().msg_function.find(name);
    if (found == bus().msg_function.end()) return;
    Listeners list = found->second;
    for (std::size_t pos = 0; pos < list->size(); ++pos) {
        // A copy: the listener may remove itself while it runs.
        funcDelegate func = (*list)[pos].func;
        if (func) func(arg);
    }
}

void MsgUtil::removeEventListener(std::string_view name) {
    auto found = bus().msg_function.find(name);
    if (found != bus().msg_function.end()) bus().msg_function.erase(found);
}

void MsgUtil::removeEventListener(std::string_view name, const funcDelegate& func) {
    removeFirst(name, [&func](const MsgStruct& entry) { return entry.func == func; });
}

void MsgUtil::removeEventListener(std::string_view name, std::int32_t key) {
    removeFirst(name, [key](const MsgStruct& entry) { return entry.key == key; });
}

void MsgUtil::removeAllEventListener() {
    bus().msg_function.clear();
}

void MsgUtil::dispatchToLua(const engine::Value::Array& values) {
    // Held here, so that a script that ends the machine does not end the call under way.
    std::shared_ptr<const ScriptCall> call = bus().scriptCall;
    if (call) (*call)("CS2LuaEvent", values);
}

std::any MsgUtil::unSerialize(std::span<const std::uint8_t>, const std::type_info&) {
    return {};
}

void MsgUtil::setScriptCall(ScriptCall call) {
    bus().scriptCall = call ? std::make_shared<const ScriptCall>(std::move(call)) : nullptr;
}

void MsgUtil::reset() {
    Bus& b = bus();
    b.msg_function.clear();
    b.count = 0;
    b.scriptCall = nullptr;
}

#include "core/MsgUtil.h"

#include <algorithm>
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

// Entries live apart from their list, so that a listener runs where it is stored while the list
// grows or shifts under it.
using Entry = std::unique_ptr<MsgUtil::MsgStruct>;
// Lists are shared so that a walk keeps a list that was taken out of the map meanwhile.
using Listeners = std::shared_ptr<std::vector<Entry>>;

struct Bus {
    std::unordered_map<std::string, Listeners, NameHash, std::equal_to<>> msg_function;
    std::int32_t count = 0;
    std::shared_ptr<const MsgUtil::ScriptCall> scriptCall;
    // Walks under way, and the entries removed during them: one of those may be running, so
    // they are freed when the last walk ends.
    int walks = 0;
    std::vector<Entry> removedDuringWalks;
};

Bus& bus() {
    static Bus b;
    return b;
}

class Walk {
  public:
    explicit Walk(Bus& b) : bus_(b) { ++bus_.walks; }
    ~Walk() {
        if (--bus_.walks > 0) return;
        // Moved out first: a listener's destructor may reach the bus again.
        std::vector<Entry> removed = std::move(bus_.removedDuringWalks);
        bus_.removedDuringWalks.clear();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

  private:
    Bus& bus_;
};

template <typename Match>
void removeFirst(std::string_view name, Match matches) {
    Bus& b = bus();
    auto found = b.msg_function.find(name);
    if (found == b.msg_function.end()) return;
    auto& list = *found->second;
    auto entry =
        std::find_if(list.begin(), list.end(), [&matches](const Entry& e) { return matches(*e); });
    if (entry == list.end()) return;
    Entry removed = std::move(*entry);
    list.erase(entry);
    if (list.empty()) b.msg_function.erase(found);
    if (b.walks > 0) b.removedDuringWalks.push_back(std::move(removed));
}

}  // namespace

std::int32_t MsgUtil::addEventListener(std::string_view name, const funcDelegate& func) {
    Bus& b = bus();
    auto found = b.msg_function.find(name);
    if (found == b.msg_function.end()) {
        found =
            b.msg_function.emplace(std::string(name), std::make_shared<std::vector<Entry>>()).first;
    }
    for (const Entry& entry : *found->second) {
        if (entry->func == func) return entry->key;
    }
    const std::int32_t key = b.count++;
    found->second->push_back(std::make_unique<MsgStruct>(MsgStruct{func, key}));
    return key;
}

void MsgUtil::callFunc(std::string_view name) {
    callFunc(name, std::any{});
}

void MsgUtil::callFunc(std::string_view name, const std::any& arg) {
    Bus& b = bus();
    auto found = b.msg_function.find(name);
    if (found == b.msg_function.end()) return;
    Listeners list = found->second;
    const Walk walk(b);
    // By index over the live list: entries added or removed by a listener count in this walk.
    for (std::size_t pos = 0; pos < list->size(); ++pos) {
        const funcDelegate& func = (*list)[pos]->func;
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

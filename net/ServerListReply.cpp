/*
 * Turns the account service's JSON text into a ServerListReply, or into nothing plus a reason.
 * Every failed check throws, and the single catch in parse converts that into the error text, so a
 * caller never receives a half-filled reply. The helpers read one zone or server each, while parse
 * walks the lists and watches for repeated identifiers.
 */
#include "net/ServerListReply.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "data/JsonUtil.h"

namespace {

using Json = engine::Json;

// Area prefixes in the order they are tested.
const std::pair<const char*, AreaFlag> kAreaPrefixes[] = {
    {"[Europe]-", AreaFlag::Europe},
    {"[Asia]-", AreaFlag::Asia},
    {"[America]-", AreaFlag::America},
};

// A field without a string value becomes "", so optional texts such as the character name need no
// check here.
std::string text(const Json& object, const char* key) {
    return JsonUtil::getString(&object, key).value_or("");
}

std::int32_t number(const Json& object, const char* key) {
    return JsonUtil::getInt(&object, key);
}

// Resumes at the cut, so back-to-back prefixes all go: "[Asia]-[Asia]-S1" becomes "S1". The prefix
// must not be empty, or the loop would never end.
void removeAll(std::string& name, std::string_view prefix) {
    for (auto at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
        name.erase(at, prefix.size());
}

ZoneInfo readZone(const Json& object, bool areas) {
    ZoneInfo zone{number(object, "zoneId"), text(object, "zoneName")};
    if (!areas) return zone;
    // The first table entry found anywhere in the name decides the area, and the break keeps later
    // prefixes from being tried. "[Asia]-Zone 3" gives Asia and "Zone 3"; a name with no prefix
    // keeps its text and the default area.
    for (const auto& [prefix, area] : kAreaPrefixes) {
        if (zone.zoneName.find(prefix) == std::string::npos) continue;
        zone.m_AreaName = area;
        removeAll(zone.zoneName, prefix);
        break;
    }
    return zone;
}

// ServerListCell relies on several of these: status picks the state sprite, flag 1 shows the new
// mark, and time is compared with the current UTC time.
ServerInfo readServer(const Json& o) {
    ServerInfo s;
    s.serverId = number(o, "server_id");
    s.combined_serverId = number(o, "combined_server_id");
    s.serverName = text(o, "name");
    s.zoneId = number(o, "zone");
    s.openTime = text(o, "open_time");
    s.domain = text(o, "domain");
    s.maxOnline = number(o, "max_online");
    s.sign = text(o, "sign");
    s.addr = text(o, "server_addr");
    s.port = number(o, "server_port");
    s.status = number(o, "status");
    s.defaultId = number(o, "default");
    s.time = number(o, "open_unix_time");
    s.text = text(o, "text");
    s.online = number(o, "online");
    s.flag = number(o, "flag");
    s.charname = text(o, "charname");
    s.charlevel = number(o, "charlevel");
    return s;
}

// Returns a reference into the reply, so the parsed tree must outlive its use. A missing key fails
// like a wrong type, while an empty list passes.
const Json& list(const Json& reply, const char* key) {
    auto found = reply.find(key);
    if (found == reply.end() || !found->is_array())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a list");
    return *found;
}

const Json& entry(const Json& item, const char* key) {
    if (!item.is_object())
        throw std::invalid_argument(std::string("an entry of \"") + key + "\" is not an object");
    return item;
}

// insert reports false for an id already in the set. Zones and servers use separate sets, so zone
// 1 and server 1 may coexist.
void unique(std::set<std::int32_t>& seen, std::int32_t id, const char* what) {
    if (!seen.insert(id).second)
        throw std::invalid_argument(std::string(what) + " " + std::to_string(id) + " twice");
}

}  // namespace

std::optional<ServerListReply> ServerListReply::parse(std::string_view body, bool areas,
                                                      std::string* error) {
    auto tree = engine::JsonReader::parse(body);
    try {
        if (!tree || !tree->is_object()) throw std::invalid_argument("not a JSON object");
        ServerListReply reply;
        std::set<std::int32_t> zoneIds, serverIds;
        for (const auto& item : list(*tree, "zone")) {
            // Storing before the duplicate check is harmless, because a throw discards the whole
            // local reply.
            reply.zones.push_back(readZone(entry(item, "zone"), areas));
            unique(zoneIds, reply.zones.back().zoneId, "zone");
        }
        for (const auto& item : list(*tree, "server")) {
            reply.servers.push_back(readServer(entry(item, "server")));
            unique(serverIds, reply.servers.back().serverId, "server");
        }
        for (const auto& item : list(*tree, "lastLogin")) {
            auto id = JsonUtil::textOf(item);
            if (!id) throw std::invalid_argument("a last-login entry is not a number");
            reply.lastLogin.push_back(JsonUtil::parseInt(*id));
        }
        reply.defaultServer = number(*tree, "default_server");
        return reply;
    } catch (const std::exception& bad) {
        // Callers may pass null when they don't want the reason.
        if (error) *error = bad.what();
        return std::nullopt;
    }
}

/*
 * Builds the fixed login sound records in code, with the field names that QOR_AudioVo also reads
 * from a table row. Each record is made on its first request and the same read-only object is
 * shared from then on.
 */
#include "world/QOR_AudioDefine.h"

namespace {

std::shared_ptr<const engine::Json> loginRecord(std::string_view id, int channel,
                                                std::string_view fileName, int loop) {
    engine::Json record = engine::Json::object();
    record["id"] = id;
    record["kind"] = QOR_AudioDefine::LOGIN;
    record["player_id"] = channel;
    record["fileName"] = fileName;
    // At 100 canPlay makes no draw, so these sounds are not left to chance.
    record["play_rate"] = 100;
    record["loop"] = loop;
    return std::make_shared<const engine::Json>(std::move(record));
}

}  // namespace

std::shared_ptr<const engine::Json> QOR_AudioDefine::longinClickConfig() {
    static const auto record = loginRecord(LOGIN_CLICK, UI_PLAYER, "login_click", 0);
    return record;
}

std::shared_ptr<const engine::Json> QOR_AudioDefine::longinWinConfig() {
    static const auto record = loginRecord(LOGIN_WIN_BG, BG_PLAYER, "10001", 1);
    return record;
}

std::shared_ptr<const engine::Json> QOR_AudioDefine::createRoleConfig() {
    static const auto record = loginRecord("CREATE_ROLE_BG", BG_PLAYER, "createrole", 1);
    return record;
}

std::shared_ptr<const engine::Json> QOR_AudioDefine::builtInConfig(std::string_view id) {
    if (id == LOGIN_CLICK) return longinClickConfig();
    if (id == LOGIN_WIN_BG) return longinWinConfig();
    if (id == "CREATE_ROLE_BG") return createRoleConfig();
    // Null sends QOR_AudioVo::recordOf on to the sound_cfg table.
    return nullptr;
}

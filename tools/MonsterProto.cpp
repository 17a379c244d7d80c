/*
 * Turns the rows of a named JSON config table into shared prototypes, each with a display label
 * built once at construction.
 */
#include "tools/MonsterProto.h"

#include <stdexcept>

#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "tools/EditorStore.h"

// The members are declared in this order with label last, so label reads name and desc after the
// moves have filled them. Id 7, model 12, name A and remark B give "A-7 (B) 模型:12".
MonsterProto::MonsterProto(std::uint32_t id, std::uint32_t model, std::string protoName,
                           std::string remark)
    : protoid(id),
      modelid(model),
      name(std::move(protoName)),
      desc(std::move(remark)),
      label(name + "-" + std::to_string(protoid) + " (" + desc +
            ") 模型:" + std::to_string(modelid)) {}

std::vector<std::shared_ptr<MonsterProto>> MonsterProto::fromTable(const std::string& table) {
    const QOR_ConfigManager::Tree rows = QOR_ConfigManager::getInstance().getJsonTable(table);
    std::vector<std::shared_ptr<MonsterProto>> protos;
    if (!rows || !rows->is_object()) return protos;
    for (const auto& [key, row] : rows->items()) {
        try {
            // The id is read as a number but jid as text; a row without jid gets model 0.
            protos.push_back(std::make_shared<MonsterProto>(
                static_cast<std::uint32_t>(JsonUtil::getInt(&row, "id")),
                EditorStore::decimal<std::uint32_t>(JsonUtil::getString(&row, "jid").value_or("0"),
                                                    "jid"),
                JsonUtil::getString(&row, "name").value_or(""),
                JsonUtil::getString(&row, "remark").value_or("")));
        } catch (const std::invalid_argument& error) {
            engine::Log::error(table + " row " + key + " is left out: " + error.what());
        }
    }
    return protos;
}

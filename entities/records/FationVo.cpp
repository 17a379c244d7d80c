/*
 * Finds a faction's row in the "fation" table and, within it, the model file for a colour and
 * gender. The row is looked up once at construction, while the colour entry is searched again on
 * each request.
 */
#include "entities/records/FationVo.h"

#include <stdexcept>
#include <string>

#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "entities/records/RecordRow.h"

namespace {

bool hasColor(const engine::Json& entry, std::int32_t colorid) {
    const std::optional<std::string> value = RecordRow::text(&entry, "0");
    if (!value) return false;
    try {
        return JsonUtil::parseInt(*value) == colorid;
    } catch (const std::invalid_argument&) {
        // A colour field that is not a number counts as no match, so the search goes on to the
        // next entry.
        return false;
    }
}

}  // namespace

FationVo::FationVo(std::int32_t fid, std::int32_t colorid) : _colorid(colorid), _fid(fid) {
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("fation");
    const engine::Json* row = RecordRow::node(table.get(), std::to_string(fid));
    // Points at the row but shares ownership of the whole table, which keeps the row alive as long
    // as config is held.
    if (row) config = std::shared_ptr<const engine::Json>(table, row);
}

const engine::Json* FationVo::getCurColorDefine() const {
    const engine::Json* colors = RecordRow::node(config.get(), "color");
    if (!colors || !colors->is_array() || colors->empty()) return nullptr;
    for (const engine::Json& entry : *colors) {
        if (hasColor(entry, _colorid)) return &entry;
    }
    return &colors->front();
}

std::optional<std::string> FationVo::getSrcCid(std::int32_t gender) {
    // Gender 1 reads the path "3.1.file" inside the colour entry.
    return RecordRow::text(getCurColorDefine(), "3." + std::to_string(gender) + ".file");
}

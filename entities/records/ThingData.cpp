/*
 * Derives texts on first read and keeps them: category and modelSrc build on srcCid, which builds
 * on cid and its row. Set cid before the first read, since a later one does not refresh kept
 * values. The title is built anew each time and so follows the current name, level and colour.
 */
#include "entities/records/ThingData.h"

#include <cstdio>

#include "data/LanUtil.h"
#include "data/PackConfig.h"
#include "data/TextMgr.h"
#include "entities/records/AnKind.h"
#include "entities/records/RecordRow.h"

ThingData::Text ThingData::srcCid() {
    if (_srcCid) return _srcCid;
    const Text id = cid();
    // Nothing is stored without a cid, so a read after cid is set can still find the source.
    if (!id) return std::nullopt;
    const PackConfig::Row row = PackConfig::getThingConfig(*id);
    Text jid = RecordRow::text(row, "jid");
    _srcCid = jid ? std::move(jid) : id;
    return _srcCid;
}

ThingData::Text ThingData::modelSrc() {
    if (!_modelSrc) _modelSrc = srcCid();
    return _modelSrc;
}

ThingData::Text ThingData::category() {
    if (!_category) {
        const Text source = srcCid();
        // Source "6012" gives "mounts"; "1012", an empty source or none gives "monster", and that
        // result is kept as well.
        const bool mounts =
            source && !source->empty() && (source->front() == '6' || source->front() == '7');
        _category = mounts ? "mounts" : "monster";
    }
    return _category;
}

const std::string& ThingData::CharId() {
    if (!sCharId) {
        // Room for 16 digits and the closing zero: roleId 255 gives 00000000000000FF, and -1 gives
        // sixteen F's.
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llX",
                      static_cast<unsigned long long>(static_cast<std::uint64_t>(roleId)));
        sCharId = digits;
    }
    return *sCharId;
}

std::string ThingData::titleOf(std::string_view name) {
    std::string text = nameColor();
    if (kind == AnKind::MONSTER) {
        // With the pattern as written, "Wolf" at level 5 becomes "Wolf[5级]".
        const std::string pattern = TextMgr::getUITranslation("{0}[{1}级]");
        const std::string level = std::to_string(lvl());
        // A translation with a broken pattern still shows the name.
        text += LanUtil::compositeFormat(pattern, {std::string(name), level})
                    .value_or(std::string(name));
    } else {
        text += name;
    }
    // Closes the tag that nameColor opened, so an override of nameColor must return exactly one
    // opening colour tag.
    return text + "</color>";
}

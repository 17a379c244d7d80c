/*
 * Fills a scene object's missing texts from the row found by its cid. The name and a found source
 * id are stored on first read, so a later cid does not change them.
 */
#include "entities/records/QOR_CharData.h"

#include "data/PackConfig.h"
#include "entities/records/RecordRow.h"

std::shared_ptr<const engine::Json> QOR_CharData::row() {
    const Text id = cid();
    return id ? PackConfig::getSceneObjConfig(*id) : nullptr;
}

ThingData::Text QOR_CharData::rowText(std::string_view field) {
    return RecordRow::text(row(), field);
}

ThingData::Text QOR_CharData::category() {
    return _category ? _category : rowText("category");
}

ThingData::Text QOR_CharData::nickname() {
    // A missing name is stored as an empty text, which stops further lookups.
    if (!_nickname) _nickname = rowText("name").value_or("");
    return _nickname;
}

ThingData::Text QOR_CharData::srcCid() {
    if (!_srcCid) {
        Text jid = rowText("jid");
        _srcCid = jid ? jid : cid();
    }
    return _srcCid;
}

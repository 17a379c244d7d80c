/*
 * Describes the translation manager and two spawn records to the type registry, in one pass with
 * no state of its own. The records have a constructor without arguments, so they are created first
 * and then filled in field by field.
 */
#include "data/ExitSpwanVo.h"
#include "data/NpcSpwanVo.h"
#include "data/TextMgr.h"
#include "engine/scene/GameObject.h"
#include "script/ScriptTypes.h"

namespace ScriptTypes {

void declareData(engine::TypeRegistry& r) {
    // reloadUITranslation is chosen by signature, so scripts get just the form that takes a
    // string_view. TextMgr is declared without a constructor.
    r.declare<TextMgr>("TextMgr")
        .field("g_curLan", &TextMgr::g_curLan)
        .method("getUITranslation", &TextMgr::getUITranslation)
        .method("reloadUITranslation",
                overload<void(std::string_view)>(&TextMgr::reloadUITranslation))
        .method("OnChangeLanguage", &TextMgr::OnChangeLanguage)
        .method("checkAddTranslate", &TextMgr::checkAddTranslate)
        .method("isLanguageCode", &TextMgr::isLanguageCode);
    r.declare<NpcSpwanVo>("NpcSpwanVo")
        .constructor<>()
        .field("protoid", &NpcSpwanVo::protoid)
        .field("sceneid", &NpcSpwanVo::sceneid)
        .field("px", &NpcSpwanVo::px)
        .field("py", &NpcSpwanVo::py)
        .field("dir", &NpcSpwanVo::dir);
    // Has two positions: px and py go with mySceneid, while targetX and targetY go with
    // targetSceneid.
    r.declare<ExitSpwanVo>("ExitSpwanVo")
        .constructor<>()
        .field("mySceneid", &ExitSpwanVo::mySceneid)
        .field("targetSceneid", &ExitSpwanVo::targetSceneid)
        .field("px", &ExitSpwanVo::px)
        .field("py", &ExitSpwanVo::py)
        .field("dir", &ExitSpwanVo::dir)
        .field("targetX", &ExitSpwanVo::targetX)
        .field("targetY", &ExitSpwanVo::targetY)
        .field("name", &ExitSpwanVo::name);
}

}  // namespace ScriptTypes

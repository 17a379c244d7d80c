#include "script/UIInterface.h"

#include "data/MyUISettings.h"
#include "data/QOR_ConfigParser.h"
#include "engine/core/Log.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "resources/SpriteManager.h"
#include "ui/UIAniImag.h"

UIInterface& UIInterface::instance() {
    static UIInterface facade;
    return facade;
}

void UIInterface::AnimalShowState(std::int64_t roleId) {
    auto* animal = dynamic_cast<AnimalPlayer*>(ThingUtil::instance().getThingById(roleId).get());
    if (!animal) return;
    animal->setHpBarState(false);
    animal->settitletext(false);
}

void UIInterface::SetEmoj(UIAniImag* image, const std::string& def) {
    const auto* table = QOR_ConfigParser::getInstance().GetEmojParse();
    if (!table || !image) return;
    auto row = table->find(def);
    if (row == table->end()) return;
    const QOR_EmojVo& vo = row->second;
    UIAniImag::SpriteList frames;
    auto atlas = MyUISettings::newemoj();
    for (std::int32_t i = 0; i < vo.Count; ++i) {
        auto sprite = SpriteManager::find(atlas, vo.Def);
        if (!sprite) {
            engine::Log::error("emoj 不存在：" + vo.Def);
            continue;
        }
        frames.push_back(std::move(sprite));
    }
    image->SetEmoj(std::move(frames), static_cast<float>(vo.Time) / 1000.0f);
}

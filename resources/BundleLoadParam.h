#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "resources/BundleLoadStruct.h"
#include "resources/LoadParam.h"

// A bundle result that hands out copies of its models and parks returned copies for reuse.
class BundleLoadParam : public LoadParam {
  public:
    // A copy of the model: a parked one, active again with its animation components enabled,
    // or a new one. Null when limitNum (-1: no cap) copies were made already, when the model has
    // no template, or once the result is destroyed.
    engine::GameObject* getSceneObject(std::string_view modelName, std::int32_t limitNum);
    using LoadParam::returnTo;
    // One reference of the tag back, and the copy parked inactive without a parent. A copy given
    // back to a destroyed result is destroyed, as its parked brothers were.
    void returnTo(std::string_view str, std::string_view modelName, engine::GameObject* go);
    // The model's record, made when missing; valid as long as the result is not destroyed.
    BundleLoadStruct& getStruct(std::string_view name);
    // Copies made so far, all models together; never goes down.
    std::int32_t instanceNum() const { return instanceNum_; }

    // Destroys the parked copies too; copies handed out and not returned are not touched.
    void Destroy() override;

  private:
    std::shared_ptr<const engine::Prefab> templateOf(std::string_view modelName);

    std::int32_t instanceNum_ = 0;
    std::deque<BundleLoadStruct> _list;
};

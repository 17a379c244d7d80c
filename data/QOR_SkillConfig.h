#pragma once

#include <memory>

#include "engine/codec/JsonReader.h"

// The skill table "skill_cfg", keyed by skill id text.
class QOR_SkillConfig {
  public:
    // Null while the table is missing or not a dictionary; read again on the next call.
    static std::shared_ptr<const engine::Json> getConfig();
    static void reset();

  private:
    static inline std::shared_ptr<const engine::Json> playerSkill;
};

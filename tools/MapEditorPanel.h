#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The development scene's panel over the map editor: its buttons choose the editing mode, the
// pen and the prototype, save every file the editor writes and open the dungeon layout tool;
// its text tells what a click on the map does now. Everything goes to `MapEditManager`, once
// the development driver has the tables in.
class MapEditorPanel : public engine::Component {
  public:
    // The editing modes of the editor, and the one that leaves the map alone.
    static constexpr std::int32_t kMaskMode = 0;
    static constexpr std::int32_t kSpawnMode = 1;
    static constexpr std::int32_t kJumpMode = 2;
    static constexpr std::int32_t kGatherMode = 3;
    static constexpr std::int32_t kNoEditing = -1;

    engine::Ref<engine::Button> m_BtnMask, m_BtnSpawn, m_BtnJump, m_BtnGather;
    engine::Ref<engine::Button> m_BtnWalkPen, m_BtnBlockPen;
    engine::Ref<engine::Button> m_BtnNpc, m_BtnNextProto;
    engine::Ref<engine::Button> m_BtnSave, m_BtnLayout;
    // The dungeon layout tool, shown in place of map editing.
    engine::Ref<engine::GameObject> LayoutPanel;
    engine::Ref<engine::Text> ModeText;

    void readFields(const engine::ComponentFields& fields) override;

    void SetMode(std::int32_t mode);
    // Walkable area 1, or blocked.
    void SetPen(bool walkable);
    void ToggleNpcMode();
    void NextProto();
    // The map, the spawns of both kinds and the jump points; false when one was not written.
    bool SaveAll();
    void ToggleLayout();
    void ShowMode();

  protected:
    void Start() override;
    void Update() override;

  private:
    // Set once the tables are in and the editor is made; the buttons wait for it.
    bool ready_ = false;
    std::int32_t mapMode_ = kMaskMode;
    bool walkPen_ = true;
};

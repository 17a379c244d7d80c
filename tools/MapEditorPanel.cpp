/*
 * Turns button clicks in the map editor's panel into settings and commands on the single
 * MapEditManager, and writes the resulting state back as a few lines of text. Start hooks up the
 * buttons, but the handlers do nothing until Update has seen map-edit mode on and the config
 * tables loaded. From then on each click changes the panel's own remembered mode or pen, or the
 * editor's fields, and nearly all of them end in ShowMode. The editor holds the mode in force,
 * while the panel keeps the mode to return to once the layout view closes.
 */
#include "tools/MapEditorPanel.h"

#include <string>
#include <utility>

#include "core/GlobalVar.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tools/MapEditManager.h"

namespace {

const engine::ComponentRegistration<MapEditorPanel> registration(engine::ComponentModule::MainGame,
                                                                 "MapEditorPanel");

// Walkable cells are painted with flag 0 and this area, blocked ones with kBlockFlag and area 0,
// so the two pens differ in both values.
constexpr std::int32_t kWalkArea = 1;
constexpr std::int32_t kBlockFlag = 1;
constexpr int kPenSize = 3;

// Any mode without a case of its own reads as the dungeon layout, so a new editing mode needs a
// case here or the text will mislabel it.
const char* modeName(std::int32_t mode) {
    switch (mode) {
        case MapEditorPanel::kMaskMode:
            return "walk mask: left button paints, right button reads the cell";
        case MapEditorPanel::kSpawnMode:
            return "spawns: left click places or selects, right button turns, Delete removes";
        case MapEditorPanel::kJumpMode:
            return "jump points: drag with the left button, Delete removes the picked one";
        case MapEditorPanel::kGatherMode:
            return "gather points";
        default:
            return "dungeon layout";
    }
}

}  // namespace

// Each string is the lookup key of a serialized field. The rest of the class tests these
// references before use, so a layout may leave some out.
void MapEditorPanel::readFields(const engine::ComponentFields& fields) {
    m_BtnMask = fields.component<engine::Button>("m_BtnMask");
    m_BtnSpawn = fields.component<engine::Button>("m_BtnSpawn");
    m_BtnJump = fields.component<engine::Button>("m_BtnJump");
    m_BtnGather = fields.component<engine::Button>("m_BtnGather");
    m_BtnWalkPen = fields.component<engine::Button>("m_BtnWalkPen");
    m_BtnBlockPen = fields.component<engine::Button>("m_BtnBlockPen");
    m_BtnNpc = fields.component<engine::Button>("m_BtnNpc");
    m_BtnNextProto = fields.component<engine::Button>("m_BtnNextProto");
    m_BtnSave = fields.component<engine::Button>("m_BtnSave");
    m_BtnLayout = fields.component<engine::Button>("m_BtnLayout");
    LayoutPanel = fields.object("LayoutPanel");
    ModeText = fields.component<engine::Text>("ModeText");
}

void MapEditorPanel::Start() {
    // The delegate key pairs this panel with a name, so each button's listener needs its own name
    // to stay distinguishable.
    const auto listen = [this](const engine::Ref<engine::Button>& button, const char* name,
                               auto action) {
        if (!button) return;
        button->onClick().addListener(engine::Delegate<void()>::withKey(
            engine::DelegateKey::named(this, name), std::move(action)));
    };
    listen(m_BtnMask, "mask", [this] { SetMode(kMaskMode); });
    listen(m_BtnSpawn, "spawn", [this] { SetMode(kSpawnMode); });
    listen(m_BtnJump, "jump", [this] { SetMode(kJumpMode); });
    listen(m_BtnGather, "gather", [this] { SetMode(kGatherMode); });
    listen(m_BtnWalkPen, "walkPen", [this] { SetPen(true); });
    listen(m_BtnBlockPen, "blockPen", [this] { SetPen(false); });
    listen(m_BtnNpc, "npc", [this] { ToggleNpcMode(); });
    listen(m_BtnNextProto, "nextProto", [this] { NextProto(); });
    listen(m_BtnSave, "save", [this] { SaveAll(); });
    listen(m_BtnLayout, "layout", [this] { ToggleLayout(); });
    if (LayoutPanel) LayoutPanel->setActive(false);
}

// Runs its body once: ready_ is tested first, so later frames leave at once.
void MapEditorPanel::Update() {
    // The editor reads its prototypes from the tables when it is made: not before they are in.
    if (ready_ || !GlobalVar::MapEditMode || !QOR_ConfigManager::getInstance().inited) return;
    // Must be set before the calls below, since SetPen and SetMode return early while it is false
    // and the starting pen and mode would never reach the editor.
    ready_ = true;
    MapEditManager::Instance().UpdatePenSize(kPenSize, true);
    SetPen(walkPen_);
    SetMode(mapMode_);
}

// Also closes the layout view, so choosing an editing mode is one way out of it.
void MapEditorPanel::SetMode(std::int32_t mode) {
    if (!ready_) return;
    mapMode_ = mode;
    if (LayoutPanel) LayoutPanel->setActive(false);
    MapEditManager::Instance().curEditorMode = mode;
    ShowMode();
}

void MapEditorPanel::SetPen(bool walkable) {
    if (!ready_) return;
    walkPen_ = walkable;
    MapEditManager& editor = MapEditManager::Instance();
    if (walkable) {
        editor.UpdatePenColor(0, kWalkArea);
    } else {
        editor.UpdatePenColor(kBlockFlag, 0);
    }
    ShowMode();
}

void MapEditorPanel::ToggleNpcMode() {
    if (!ready_) return;
    MapEditManager& editor = MapEditManager::Instance();
    editor.npcMode = !editor.npcMode;
    // The two prototype lists differ in length, so an index from one may lie past the end of the
    // other; both restart at the first entry.
    editor.monsterIndex = 0;
    ShowMode();
}

void MapEditorPanel::NextProto() {
    if (!ready_) return;
    MapEditManager& editor = MapEditManager::Instance();
    const auto count = static_cast<std::int32_t>(editor.npcMode ? editor.npcProtos.size()
                                                                : editor.monsterProtos.size());
    // Wraps around: with 3 prototypes, index 2 goes to (2 + 1) % 3 = 0. An empty list gives 0 and
    // avoids a modulo by zero.
    editor.monsterIndex = count > 0 ? (editor.monsterIndex + 1) % count : 0;
    ShowMode();
}

// The spawns and jump points are written even when the map is not. The result reports the map
// alone, because the other saves return nothing.
bool MapEditorPanel::SaveAll() {
    if (!ready_) return false;
    MapEditManager& editor = MapEditManager::Instance();
    const bool map = editor.SaveCurMapdata();
    editor.saveMonsterSpawns();
    editor.saveNPCSpawns();
    editor.saveJumpPoint();
    engine::Log::info(map ? "map editor: the map, the spawns and the jump points are saved"
                          : "map editor: the spawns and the jump points are saved, the map not");
    return map;
}

void MapEditorPanel::ToggleLayout() {
    if (!ready_) return;
    const bool open = LayoutPanel && !LayoutPanel->activeSelf();
    // Closing goes through SetMode with the remembered mode, which hides the panel and resumes
    // editing. Without a LayoutPanel the click merely reapplies that mode.
    if (!open) return SetMode(mapMode_);
    LayoutPanel->setActive(true);
    // Written straight to the editor, leaving mapMode_ untouched, so that closing the layout can
    // restore it.
    MapEditManager::Instance().curEditorMode = kNoEditing;
    ShowMode();
}

void MapEditorPanel::ShowMode() {
    engine::Text* text = ModeText.get();
    if (!text || !ready_) return;
    const MapEditManager& editor = MapEditManager::Instance();
    const auto& protos = editor.npcMode ? editor.npcProtos : editor.monsterProtos;
    const auto& labels = editor.npcMode ? editor.npcLabels : editor.monsterLabels;
    // A negative index would turn into a huge unsigned value, so the single size check below
    // covers both ends and falls back to "(none)".
    const auto index = static_cast<std::size_t>(editor.monsterIndex);
    std::string line = std::string("Mode: ") + modeName(editor.curEditorMode) +
                       "\nPen: " + (walkPen_ ? "walkable" : "blocked") +
                       "   Places: " + (editor.npcMode ? "NPCs " : "monsters ") +
                       (index < labels.size() ? labels[index] : std::string("(none)"));
    if (protos.empty()) line += " - the tables list none";
    text->setText(line);
}

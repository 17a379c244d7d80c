#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/ComponentClass.h"
#include "engine/scene/Component.h"

// The base of the scene stubs: a scene names its game components by class name, and the stub
// adds them to its own object when it starts, from the module loaded at run time when there is
// one.
class SceneBaseDll : public engine::Component {
  public:
    // The module's name as the stubs name it: "boot", "game", "engine", "engine.ui".
    static constexpr std::string_view kMainModule = "game";

    // The boot module, the bare name in the boot and engine core modules, the named module, the
    // module before the first '.', every referenced module; the first hit wins. A module name
    // that names no module ends the lookup with null.
    static const engine::ComponentClass* GetType(std::string_view TypeName,
                                                 std::string_view assemblyname);

    std::vector<std::string> scriptNameArr;

  protected:
    void Start() override;
    // Stubs fill scriptNameArr, then call this.
    virtual void dllHandler();
    // The components added, one per name that resolved, in list order.
    virtual void added(engine::Component* component) { (void)component; }

  private:
    void addDllScript();
    void addScript();
};

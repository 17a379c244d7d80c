#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/QOR_IWindow.h"

// The registry of native windows by name. No window of the game registers today (the panels are
// scripts), so lookups miss and counts are 0; the queries still work on what is registered.
class QOR_ModuleConfig {
  public:
    static QOR_ModuleConfig& getInstance();
    void init() {}

    QOR_IWindow* getModule(const std::string& name) const;
    void closeAll();
    void removeModule(const std::string& name);
    bool hasOtherFullSizeWin(const std::string& notThis) const;
    bool isShowing(const std::string& name) const;
    int theTotelOpenNumber(const std::string& without, bool onlyModule) const;
    void resortLayer(int layer);
    static std::vector<QOR_IWindow*>& sort(std::vector<QOR_IWindow*>& list);

    // The registry has no way in of its own; tests and a future native window system use this.
    void registerModule(const std::string& name, std::shared_ptr<QOR_IWindow> window);
    static void reset();

    // Windows closed since the asset cache was last released; only the scripts raise it.
    int closeCount = 0;

  private:
    std::map<std::string, std::shared_ptr<QOR_IWindow>> moduleDic;
};

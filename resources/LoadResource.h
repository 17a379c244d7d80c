#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/web/WebRequest.h"

// The preload step: fetches the shared UI atlases, fonts and shader bundle once per run into
// MyUISettings, and loads the language again. A fetch is tried kAttempts times, spaced out;
// what still fails is logged as an error and, once the step's fetches have all ended, raises
// resFailed: the screens waiting for MyUISettings::resReady then offer a retry (offerRetry),
// and a new LoadResource fetches only what is missing.
class LoadResource : public engine::Component {
  public:
    using AtlasMap = std::map<std::string, std::shared_ptr<engine::Bundle>, std::less<>>;

    static constexpr int kAttempts = 3;
    // Real seconds before the second attempt; doubled before each further one.
    static constexpr double kRetrySpacing = 1;

    // Some shared resource could not be fetched in this step.
    static inline bool resFailed = false;

    std::vector<std::string> newlst{"common", "icon",      "fightnumber",
                                    "emoj",   "gamelogin", "mainview"};
    std::vector<std::string> fontList{"heiti_font", "hkyt_font"};

    static bool hasFontObject(std::string_view name);
    void loadAtlas(AtlasMap& dic, std::vector<std::string>& lst, std::string folder);
    void loadFont(std::string name);
    void loadShader();
    void loadLanguage();
    static std::shared_ptr<engine::Bundle> GetAssetBundle(const engine::WebRequest& request);
    // For the screens polling resReady: once a step gave up, opens the reconnect dialog whose
    // button adds a new step to host. Does nothing while no step has given up.
    static void offerRetry(engine::GameObject* host);

  protected:
    void Awake() override;
    void Start() override;

  private:
    using Arrival = std::function<void(std::shared_ptr<engine::Bundle>)>;
    // Fetches the address directly (outside the loader's queue) with bounded retries, then
    // hands the opened bundle, or null after the last failure, to `arrived`.
    void startFetch(std::string name, std::string address, Arrival arrived);
    engine::Routine fetch(std::string name, std::string address, Arrival arrived);
    void nextFont();

    int runningFetches_ = 0;
    bool anyFailed_ = false;
};

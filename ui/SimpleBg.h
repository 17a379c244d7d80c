#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class LoadParam;
class LoadRequest;

namespace engine {
class RawImage;
}

// Shows a whole picture file by its address through the asset loader, transparent until it
// arrives, and gives it back when replaced or destroyed. Local "file:" addresses are read only
// under the app's own folders, since downloaded scripts choose these addresses.
class SimpleBg : public engine::Component {
  public:
    using loadCompleteCallback = std::function<void(const std::string& url)>;
    static constexpr const char* kOwner = "SimpleBg";

    engine::RawImage* texture();
    const std::string& Url() const { return _url; }
    void setUrl(const std::string& url);
    virtual void LoadUrl(const std::string& url);
    virtual void changeSize();

    void setGray(bool show);
    void setLocation(float x, float y, float z);
    void setSize(int width, int height);
    void Unload();

    int depth() const { return _depth; }
    void setDepth(int value) { _depth = value; }
    int width() const { return w; }
    int height() const { return h; }

    int w = 1;
    int h = 1;
    loadCompleteCallback loadOverFun;

    // Whether a "file:" address lies under the package, storage or temporary cache folder.
    static bool isAppLocalFile(const std::string& url);

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    void onArrival(LoadRequest& request, const std::any& customParam);
    void onFailure(LoadRequest& request);

    int _depth = 0;
    bool _isGray = false;
    std::string _url;
    std::shared_ptr<LoadParam> curParam;
    bool isChange = false;
    std::string l_url;
    engine::Ref<engine::RawImage> _texture;
};

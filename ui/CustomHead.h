#pragma once

#include <memory>
#include <string>

#include "engine/java/JavaObject.h"
#include "engine/lua/LuaFunction.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine {
class Texture;
}

// Lets the local player pick or take a photo through the Android activity and uploads it as a
// JPEG to the account service; the outcome goes to the script's callback.
class CustomHead : public engine::Component {
  public:
    static constexpr int VERSION = 1;
    static constexpr const char* SUCCESS = "success!";
    // Larger photos are re-encoded with their short side at kShortSide.
    static constexpr std::size_t kMaxUploadBytes = 512000;
    static constexpr int kShortSide = 256;

    const std::string cameraStr = "android.permission.CAMERA";
    const std::string storageStr = "android.permission.READ_EXTERNAL_STORAGE";

    std::string GetNodePath() const;
    bool CanCustomHead() const;
    void ChooseCustomHead(const std::string& charId, engine::LuaFunction cb);
    void OnClickOpenCamera();
    void OnClickOpenPhoto();
    bool IsPermission(const std::string& methodName, const std::string& permissionName) const;
    void Call(const std::string& methodName, const std::string& savePath,
              const std::string& nodePath) const;
    void Call(const std::string& methodName, const engine::JavaArgs& args) const;
    void UploadLoadHead();
    void OnCancelChoose();
    void OnEndUpload(bool isSuccess, const std::string& msg);
    static std::shared_ptr<engine::Texture> ScaleTexture(const engine::Texture& source,
                                                         int targetWidth, int targetHeight);

    const std::string& savePath() const { return _savePath; }
    bool choosing() const { return !callback.empty(); }

  protected:
    void Awake() override;

  private:
    void OpenAndroidHead();
    // Asks for the permission with the prompt the activity's answer selects.
    void askPermission(const std::string& permission, const std::string& message,
                       const std::string& refusedConfirm);
    engine::Routine UploadHead();

    std::string _nodePath;
    std::string _savePath;
    std::string _charId;
    engine::LuaFunction callback;
    engine::JavaObject jo;
};

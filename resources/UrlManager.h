#pragma once

#include <string>
#include <string_view>

// Root folders and relative paths of resources.
class UrlManager {
  public:
    static constexpr std::string_view FIX_AUDIO = "audio";
    static constexpr std::string_view FIX_IMAGES = "images";

    static std::string GetAudioPath(std::string_view id);
    static std::string GetImagesPath(std::string_view path);
};

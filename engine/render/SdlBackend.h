#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/render/RenderBackend.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class Font;

// Draws recorded frames with SDL2: offscreen into a surface (no video driver needed) or in a
// window that also feeds the window's input to Input. Text quads are drawn with SDL2_ttf, each
// glyph at its pen position with the face that measured it. Debug lines are drawn over the frame
// in their colours.
class SdlBackend : public RenderBackend {
  public:
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Null (with an error line) when SDL cannot make the surface or the window.
    static std::shared_ptr<SdlBackend> offscreen(int width, int height);
    static std::shared_ptr<SdlBackend> window(const std::string& title, int width, int height);

    // Draws the frame; a window then takes its pending events.
    void present(const RenderFrame& frame) override;
    // The last frame drawn.
    std::shared_ptr<Texture> readPixels() const;
    // False (with an error line) when the file cannot be written.
    bool savePng(const std::filesystem::path& path) const;
    // Window events into Input; asks the application to quit when the window closes.
    void pumpEvents();

  private:
    SdlBackend() = default;
    SDL_Texture* textureFor(const std::shared_ptr<const Texture>& image);
    struct Glyph {
        SDL_Texture* texture = nullptr;
        // Where the picture starts from the pen: glyphs that reach left of it start there.
        int left = 0;
    };
    const Glyph& glyphFor(const std::shared_ptr<const Font>& font, char32_t code, int size);
    // The pass's commands onto the current target, `height` pixels tall.
    void drawCommands(const CameraPass& pass, int height);
    // A pass with a target texture or image effects: drawn into a picture of its own, which the
    // post-processing step finishes and, without a target, is shown in the pass's viewport.
    void drawOffscreen(const CameraPass& pass);
    void drawCommand(const struct DrawCommand& command, int height);
    void drawText(const struct DrawCommand& command, int height);
    void drawDebugLines(const std::vector<DebugLine>& lines, int height);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool ownsVideo_ = false;
    // An uploaded copy of a texture's pixels as they were at `revision`.
    struct Upload {
        std::weak_ptr<const Texture> source;
        std::uint64_t revision = 0;
        SDL_Texture* texture = nullptr;
    };

    std::map<const Texture*, Upload> textures_;
    // Kept alive while their glyphs are cached under their address.
    std::set<std::shared_ptr<const Font>> fonts_;
    std::map<std::tuple<const Font*, char32_t, int>, Glyph> glyphs_;
};

}  // namespace engine

/*
 * Draws recorded frames with SDL's software renderer into a surface in memory, which is copied to
 * the window if there is one and can be read back or saved as a PNG. present() walks the camera
 * passes in order: plain ones draw straight to the surface, the others go through an off-screen
 * picture and PostProcessing. Uploaded images and glyph pictures are cached between frames. The
 * engine measures y up from the bottom and SDL down from the top, so positions are flipped on the
 * way in and out.
 */
#include "engine/render/SdlBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/PostProcessing.h"
#include "engine/storage/AtomicFile.h"

namespace engine {

namespace {

SDL_Color toSdl(Color c) {
    const Color32 bytes = Color32::from(c);
    return {bytes.r, bytes.g, bytes.b, bytes.a};
}

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Screen rectangles have y up from the bottom; SDL's run down from the top.
SDL_Rect flipped(const Rect& r, int height) {
    // SDL's top edge is the height less yMax: on a target 600 high, y 100 with height 50 gives 600
    // - 150 = 450.
    return {static_cast<int>(std::lround(r.x)),
            static_cast<int>(std::lround(static_cast<float>(height) - r.yMax())),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

// Null tells pumpEvents() to try the letters next and otherwise ignore the key.
const char* keyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
            return "Return";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_DELETE:
            return "Delete";
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_UP:
            return "Up";
        case SDLK_DOWN:
            return "Down";
        case SDLK_HOME:
            return "Home";
        case SDLK_END:
            return "End";
        case SDLK_SPACE:
            return "Space";
        default:
            return nullptr;
    }
}

}  // namespace

// Order matters: textures belong to the renderer, the renderer draws into the surface, and the
// video subsystem must outlast the window. Only a backend that started video itself shuts it down,
// so an off-screen one leaves it alone.
SdlBackend::~SdlBackend() {
    for (auto& [key, upload] : textures_) SDL_DestroyTexture(upload.texture);
    for (auto& [key, glyph] : glyphs_) SDL_DestroyTexture(glyph.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Needs no window or video subsystem, since the software renderer draws into plain memory. If
// either step fails the error is logged and null is returned, and the destructor frees what was
// already made.
std::shared_ptr<SdlBackend> SdlBackend::offscreen(int width, int height) {
    std::shared_ptr<SdlBackend> backend(new SdlBackend());
    backend->surface_ =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (backend->surface_) backend->renderer_ = SDL_CreateSoftwareRenderer(backend->surface_);
    if (!backend->renderer_) {
        Log::error(std::string("offscreen drawing surface: ") + SDL_GetError());
        return nullptr;
    }
    return backend;
}

std::shared_ptr<SdlBackend> SdlBackend::window(const std::string& title, int width, int height) {
    std::shared_ptr<SdlBackend> backend(new SdlBackend());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(std::string("video: ") + SDL_GetError());
        return nullptr;
    }
    // Set as soon as video has started, so that a failure below still shuts it down when the
    // backend is destroyed.
    backend->ownsVideo_ = true;
    backend->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (backend->window_) {
        backend->surface_ =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    }
    if (backend->surface_) backend->renderer_ = SDL_CreateSoftwareRenderer(backend->surface_);
    if (!backend->renderer_) {
        Log::error(std::string("window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_StartTextInput();
    return backend;
}

// Returns the cached upload of an image, making or replacing it when needed. Null comes back for a
// missing or destroyed image or a failed upload; a failure is not cached, so the next draw tries
// again.
SDL_Texture* SdlBackend::textureFor(const std::shared_ptr<const Texture>& image) {
    if (!image || image->isDestroyed()) return nullptr;
    auto found = textures_.find(image.get());
    if (found != textures_.end()) {
        const Upload& upload = found->second;
        // The same texture unchanged; otherwise it was changed (maybe resized) or another
        // texture now lives at that address.
        if (upload.source.lock() == image && upload.revision == image->revision())
            return upload.texture;
        SDL_DestroyTexture(upload.texture);
        textures_.erase(found);
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                          image->width(), image->height());
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, image->pixels().data(), image->width() * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The source is held weakly, so the cache does not keep images alive; an old upload stays
    // until its address is looked up again or the backend goes.
    textures_[image.get()] = {image, image->revision(), texture};
    return texture;
}

const SdlBackend::Glyph& SdlBackend::glyphFor(const std::shared_ptr<const Font>& font,
                                              char32_t code, int size) {
    // The empty glyph goes into the cache before anything can fail, so a character the font cannot
    // draw is tried once and afterwards found with a null texture, which drawText() skips.
    auto [found, added] = glyphs_.try_emplace({font.get(), code, size});
    Glyph& glyph = found->second;
    if (!added) return glyph;
    // The cache key holds only the font's bare address; keeping the font here stops a later font
    // from getting the same address and its glyphs.
    fonts_.insert(font);
    TTF_Font* face = font->face(size);
    if (!face) return glyph;
    int minX = 0;
    TTF_GlyphMetrics32(face, code, &minX, nullptr, nullptr, nullptr, nullptr);
    // Only an overhang to the left of the pen is kept: a minX of -2 gives -2, a minX of 3 gives 0.
    glyph.left = std::min(0, minX);
    // Rendered in white, so that drawText() can tint the one cached picture to any colour.
    if (SDL_Surface* picture = TTF_RenderGlyph32_Blended(face, code, {255, 255, 255, 255})) {
        glyph.texture = SDL_CreateTextureFromSurface(renderer_, picture);
        SDL_FreeSurface(picture);
    }
    return glyph;
}

void SdlBackend::present(const RenderFrame& frame) {
    int height = surface_->h;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const CameraPass& pass : frame.passes) {
        if (PostProcessing::offscreen(pass)) {
            drawOffscreen(pass);
            continue;
        }
        if (PostProcessing::clearsToColour(pass)) {
            SDL_Color c = toSdl(pass.background);
            SDL_Rect area = flipped(pass.viewport, height);
            // Without blending, the background replaces what earlier passes left in this viewport,
            // alpha included.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(renderer_, &area);
        }
        drawCommands(pass, height);
    }
    drawDebugLines(frame.debugLines, height);
    // SDL may queue draw calls; presenting carries them out, so the surface is complete before it
    // is copied to the window.
    SDL_RenderPresent(renderer_);
    if (window_) {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target) {
            SDL_BlitSurface(surface_, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window_);
        }
        pumpEvents();
    }
}

void SdlBackend::drawCommands(const CameraPass& pass, int height) {
    for (const DrawCommand& command : pass.commands) {
        if (command.clip) {
            SDL_Rect clip = flipped(*command.clip, height);
            SDL_RenderSetClipRect(renderer_, &clip);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        if (command.kind == DrawKind::Text) {
            drawText(command, height);
        } else {
            drawCommand(command, height);
        }
    }
    // Left in place, the last clip would cut the next pass's background fill.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Draws a pass into a picture of its own: startPicture() supplies it, the commands run on an SDL
// target texture, the pixels are read back and finish() turns them into the result. A pass with a
// target is not shown on the screen; others are copied to their viewport. Flipping uses the
// picture's own height, not the surface's.
void SdlBackend::drawOffscreen(const CameraPass& pass) {
    std::shared_ptr<RenderTexture> picture =
        PostProcessing::startPicture(pass, surface_->w, surface_->h);
    const int width = picture->width(), height = picture->height();
    SDL_Texture* canvas = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                            SDL_TEXTUREACCESS_TARGET, width, height);
    if (!canvas || SDL_SetRenderTarget(renderer_, canvas) != 0) {
        Log::error(std::string("off-screen picture of ") + pass.camera + ": " + SDL_GetError());
        if (canvas) SDL_DestroyTexture(canvas);
        RenderTexture::releaseTemporary(picture);
        return;
    }
    // The pass draws over what it starts from: its background or the target's last picture.
    SDL_UpdateTexture(canvas, nullptr, picture->pixels().data(), width * 4);
    drawCommands(pass, height);
    std::vector<Color32> drawn(static_cast<std::size_t>(width) * height);
    // Read while the canvas is still the render target, since SDL reads from the current one.
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, drawn.data(), width * 4);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(canvas);
    picture->setPixels(drawn);

    std::shared_ptr<RenderTexture> result = PostProcessing::finish(pass, std::move(picture));
    if (!pass.target) {
        if (SDL_Texture* shown = textureFor(result)) {
            SDL_Rect area = flipped(pass.viewport, surface_->h);
            // Set at every use, as the blend mode stays with the cached upload. A pass with a
            // background colour replaces what is beneath it; one without is laid over the passes
            // before it.
            SDL_SetTextureBlendMode(shown, PostProcessing::clearsToColour(pass)
                                               ? SDL_BLENDMODE_NONE
                                               : SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(renderer_, shown, &area, &area);
        }
    }
    RenderTexture::releaseTemporary(result);
}

// Turns one command into SDL triangles. Tint and vertex colour are multiplied, and vertices
// without a colour count as white. A null texture makes SDL fill with the colours alone.
void SdlBackend::drawCommand(const DrawCommand& command, int height) {
    SDL_Texture* texture = textureFor(command.texture);
    std::vector<SDL_Vertex> vertices(command.positions.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& p = command.positions[i];
        Vector2 uv = i < command.uvs.size() ? command.uvs[i] : Vector2{};
        Color c =
            times(command.color, i < command.colors.size() ? command.colors[i] : Color{1, 1, 1, 1});
        float u = uv.x * command.textureScale.x + command.textureOffset.x;
        float v = uv.y * command.textureScale.y + command.textureOffset.y;
        // Both y axes flip: at height 600 a point at y 100 lands at 500, and a uv.y of 0.25 with
        // scale 2 and offset 0.25 gives 0.75, passed on as 1 - 0.75 = 0.25.
        vertices[i] = {{p.x, static_cast<float>(height) - p.y}, toSdl(c), {u, 1 - v}};
    }
    std::vector<int> indices(command.indices.begin(), command.indices.end());
    SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void SdlBackend::drawDebugLines(const std::vector<DebugLine>& lines, int height) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const auto h = static_cast<float>(height);
    for (const DebugLine& line : lines) {
        if (!line.onScreen) continue;
        SDL_Color c = toSdl(line.color);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderDrawLineF(renderer_, line.screenFrom.x, h - line.screenFrom.y, line.screenTo.x,
                            h - line.screenTo.y);
    }
}

void SdlBackend::drawText(const DrawCommand& command, int height) {
    const std::shared_ptr<const Font>& font = command.font ? command.font : Font::builtIn();
    int size = Font::pixelSize(command.fontSize);
    // Counts whole quads only: ten positions give two, the last two being ignored, and an empty
    // list gives none. Comparing q * 4 + 3 avoids subtracting from an unsigned size.
    for (std::size_t q = 0; q * 4 + 3 < command.positions.size(); ++q) {
        const Vector3& tl = command.positions[q * 4];
        const Vector3& br = command.positions[q * 4 + 2];
        if (std::fabs(br.x - tl.x) < 0.5f || std::fabs(tl.y - br.y) < 0.5f) continue;
        char32_t code = q < command.glyphs.size() ? command.glyphs[q] : 0;
        Color c = times(command.color, command.colors[q * 4]);
        SDL_Color sc = toSdl(c);
        SDL_FRect box{std::min(tl.x, br.x), static_cast<float>(height) - std::max(tl.y, br.y),
                      std::fabs(br.x - tl.x), std::fabs(tl.y - br.y)};
        if (code == 0) continue;
        if (code == DrawCommand::kSolidQuad) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, sc.r, sc.g, sc.b, sc.a);
            SDL_RenderFillRectF(renderer_, &box);
            continue;
        }
        const Glyph& glyph = glyphFor(font, code, size);
        if (!glyph.texture) continue;
        int w = 0, h = 0;
        SDL_QueryTexture(glyph.texture, nullptr, nullptr, &w, &h);
        // The quad is the glyph's advance cell, as tall as the font size: the glyph is drawn
        // from the pen at the size that measured it, scaled as the quad was, and centred on the
        // line's height.
        float scale = box.h / static_cast<float>(size);
        // For size 24 and a cell 48 high the scale is 2: a left of -2 starts 4 pixels before the
        // cell, and a picture 30 high becomes 60, so it starts 6 pixels above the cell's top.
        SDL_FRect dst{box.x + static_cast<float>(glyph.left) * scale,
                      box.y + (box.h - static_cast<float>(h) * scale) / 2,
                      static_cast<float>(w) * scale, static_cast<float>(h) * scale};
        // The tint stays on the cached texture, so it is set before every copy, or the glyph would
        // keep the colour of its last use.
        SDL_SetTextureColorMod(glyph.texture, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(glyph.texture, sc.a);
        SDL_RenderCopyF(renderer_, glyph.texture, nullptr, &dst);
    }
}

std::shared_ptr<Texture> SdlBackend::readPixels() const {
    auto image = std::make_shared<Texture>(surface_->w, surface_->h, "frame");
    SDL_LockSurface(surface_);
    for (int y = 0; y < surface_->h; ++y) {
        // Rows are stepped by pitch, as SDL may pad them past four bytes a pixel.
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        for (int x = 0; x < surface_->w; ++x) {
            const Uint8* p = row + x * 4;
            image->setPixel(x, y, {p[0], p[1], p[2], p[3]});
        }
    }
    SDL_UnlockSurface(surface_);
    return image;
}

bool SdlBackend::savePng(const std::filesystem::path& path) const {
    Bytes png = readPixels()->encodeToPng();
    std::string failure = png.empty() ? "cannot encode the frame" : "";
    if (!png.empty() && AtomicFile::replace(path, png, failure)) return true;
    Log::error("screenshot " + path.string() + ": " + failure);
    return false;
}

// Empties SDL's queue and passes the events on to Input and Application. An off-screen backend has
// no window and returns at once.
void SdlBackend::pumpEvents() {
    if (!window_) return;
    SDL_Event event;
    int height = surface_->h;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                Application::quit();
                break;
            case SDL_MOUSEMOTION:
                Input::setMousePosition({static_cast<float>(event.motion.x),
                                         static_cast<float>(height - event.motion.y)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                             : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                       : 2;
                // Moved first, so that the press or release is recorded with the pointer already
                // where it happened.
                Input::setMousePosition({static_cast<float>(event.button.x),
                                         static_cast<float>(height - event.button.y)});
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    Input::pressMouseButton(button);
                } else {
                    Input::releaseMouseButton(button);
                }
                break;
            }
            case SDL_MOUSEWHEEL:
                Input::scroll(static_cast<float>(event.wheel.y));
                break;
            case SDL_TEXTINPUT:
                Input::typeText(event.text.text);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const char* name = keyName(event.key.keysym.sym);
                // Declared outside the branch because name may point into it until the key is
                // passed on.
                std::string letter;
                if (!name && event.key.keysym.sym >= SDLK_a && event.key.keysym.sym <= SDLK_z) {
                    // SDL's letter codes run in order, so SDLK_c gives 'A' + 2, which is "C".
                    letter = static_cast<char>('A' + (event.key.keysym.sym - SDLK_a));
                    name = letter.c_str();
                }
                if (!name) break;
                if (event.type == SDL_KEYDOWN) {
                    Input::pressKey(name);
                } else {
                    Input::releaseKey(name);
                }
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace engine

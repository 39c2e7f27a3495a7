#pragma once
// The real window: SDL2 video and input around the engine's frame loop.
//
// - A resizable portrait window (540 x 960 by default), high-DPI aware: drawing happens at the output's
//   pixel size; wider-than-phone windows are letterboxed (platform/render/letterbox.h).
// - Mouse and touch drive the engine's one pointer; touches do not also arrive as mouse events.
// - Escape and the phone's Back key arrive as the engine's Back key.
// - Each frame's unscaled step is the real time since the last one (vsync paces the loop, or a cap of 60
//   frames a second where there is no vsync or its presents come back at once), or a fixed step for
//   screenshots and scripted runs.
// - In a window, a frame that would draw exactly what the one before drew is neither drawn nor presented
//   (a screen at rest costs next to nothing); uncovering or resizing the window draws again.
// - The game pauses (no frames, sound paused) while the window is hidden or the app is in the background.
// - Closing the window asks the engine to quit; the frame under way finishes first.
// - While it is open, addresses (hx::openAddress) open through the system (SDL_OpenURL) and the pointer's
//   picture (hx::setPointerPicture) is a colour cursor: the window installs both in its engine.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/math.h"

namespace hx {

class Engine;
class SceneRenderer;
class SdlRenderDevice;
class StillFrameFilter;

struct SdlAppOptions {
    std::string title = "Hexheal";
    int width = 540;
    int height = 960;
    bool offscreen = false;  // SDL's offscreen video driver with the software renderer (no display needed)
    bool software = false;   // the software renderer in a real window
    bool vsync = true;
    // Fixed-step frames (screenshots, scripted runs) wait for the real time they stand for, so that sound
    // played through a device (recorded by its wave writer) keeps the game's timing.
    bool realTime = false;
    std::string fontPath;  // TrueType font for all text
};

class SdlApp {
public:
    // Opens the window; on failure ok() is false and error() says why (nothing is left open).
    SdlApp(Engine& engine, SdlAppOptions options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Whether a window can be opened on a display (X11, Wayland or the console's KMS). SDL would otherwise
    // fall back to a driver without a window; unless SDL_VIDEODRIVER names a driver, the game never takes
    // one of those for a window. On false `why` says what SDL said.
    static bool displayAvailable(std::string* why);

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Runs frames until the engine quits or `maxFrames` have run (negative: no limit). With fixedStep > 0
    // every frame advances by that many seconds, else by the real time between frames. `beforeFrame`
    // runs before each frame (scripted input); `afterDraw` after drawing and before presenting (reading
    // pixels). Returns the number of frames run.
    std::int64_t run(std::int64_t maxFrames, double fixedStep = 0.0,
                     const std::function<void(std::int64_t)>& beforeFrame = {},
                     const std::function<void(std::int64_t)>& afterDraw = {});

    // Delivers pending window and input events to the engine. Returns false once quit was asked for.
    bool pumpEvents();
    // Writes what was last drawn (call from afterDraw) as a PNG file.
    bool saveScreenshot(const std::string& path, std::string* error) const;

    bool paused() const { return paused_; }
    SdlRenderDevice& device() { return *device_; }
    SceneRenderer& sceneRenderer() { return *sceneRenderer_; }
    // The filter that holds back frames like the one before; null offscreen.
    const StillFrameFilter* stillFrames() const { return stillFrames_.get(); }
    SDL_Window* window() const { return window_; }

    // Draws the mouse pointer as a picture of the content manifest (or a PNG file when no picture has that
    // name), its hot spot `hotspot` pixels from the top-left. On failure the pointer keeps its picture and
    // `error` says why.
    bool setPointerPicture(const std::string& picture, Vec2i hotspot, std::string* error);
    // The picture as setPointerPicture reads it (the caller frees it), or null with `error` filled: the
    // picture is unknown or unreadable, or the hot spot lies outside it.
    static SDL_Surface* loadPointerPicture(const std::string& picture, Vec2i hotspot, std::string* error);

    // Window coordinates (points, origin top-left) to the engine's screen pixels (origin bottom-left).
    Vec2 windowToScreen(float x, float y) const;

private:
    void handle(const SDL_Event& e);
    void setPaused(bool paused);
    void syncScreenSize();
    // Called with the time between two presents in a row: finds a vsync that does not wait.
    void noteVsync(double sincePresent);

    Engine& engine_;
    SdlAppOptions options_;
    bool ok_ = false;
    std::string error_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
    // In a window, frames like the one before are neither drawn nor presented (none offscreen, where
    // every frame is drawn for its picture).
    std::unique_ptr<StillFrameFilter> stillFrames_;
    // Vsync was asked for, but presents come back at once (a virtual display): the frame cap paces.
    bool vsyncIdle_ = false;
    int quickPresents_ = 0;
    std::uint64_t lastPresent_ = 0;  // when the last frame was presented; 0 after a frame held back
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    bool paused_ = false;
    std::uint64_t lastCounter_ = 0;
    SDL_Cursor* cursor_ = nullptr;  // the pointer picture set last, freed when replaced or at close
};

}  // namespace hx

#pragma once
// The game in a browser page: a WebGL 2 canvas and the page's input events around the engine's frame
// loop, driven by the browser's animation frames (one engine per page, one thread).
//
// - The canvas fills the page; its drawing buffer is the page size times devicePixelRatio, read again
//   on every resize, and the game keeps its portrait column with black bars like the window.
// - Touch and mouse drive the engine's one pointer: only the first finger is followed, and the mouse
//   events a browser makes up after a touch are not delivered a second time.
// - While the page is hidden (another tab, the phone's home screen) no frames run and sound is paused.
// - Escape and the browser's Back (history) reach `onBack`; without one the browser keeps its own Back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/math.h"

namespace hx {

class Engine;
class SceneRenderer;
class WebGlRenderDevice;

struct WebAppOptions {
    std::string canvas = "#canvas";                       // CSS selector of the canvas
    std::string fontPath;                                 // TrueType font for all text
    std::function<void()> onBack;                         // Escape or the browser's Back
    std::function<void(std::int64_t frame)> beforeFrame;  // runs before each frame, with its number
};

class WebApp {
public:
    // Makes the WebGL 2 context; on failure ok() is false and error() says why.
    WebApp(Engine& engine, WebAppOptions options);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Hands the frame loop to the browser and returns; frames run until the page goes away.
    void start();

    bool paused() const { return paused_; }
    // Main-thread milliseconds the last frame took (engine frame and drawing), for measurements.
    double lastFrameMilliseconds() const { return lastFrameMs_; }
    std::int64_t framesRun() const { return frames_; }
    WebGlRenderDevice& device() { return *device_; }

    // Page coordinates relative to the canvas (CSS pixels, origin top-left) to the engine's screen pixels.
    Vec2 canvasToScreen(double cssX, double cssY) const;

    // Event entry points (called from the page's event callbacks).
    void syncSize();
    void setPaused(bool paused);
    void pointer(int phase, double cssX, double cssY, bool touch, std::int64_t finger);
    // Escape or the browser's Back: false when the game has no use for it (no onBack).
    bool back();
    void frame();

private:
    Engine& engine_;
    WebAppOptions options_;
    bool ok_ = false;
    std::string error_;
    std::intptr_t context_ = 0;
    std::unique_ptr<WebGlRenderDevice> device_;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    double pixelRatio_ = 1.0;
    bool paused_ = false;
    double lastFrameStart_ = 0.0;
    double lastFrameMs_ = 0.0;
    std::int64_t frames_ = 0;
};

}  // namespace hx

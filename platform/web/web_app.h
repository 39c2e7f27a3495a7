#pragma once
// The game in a browser page: a WebGL 2 canvas and the page's input events around the engine's frame
// loop, driven by the browser's animation frames (one engine per page, one thread).
//
// - The canvas fills the page; its drawing buffer is the page size times devicePixelRatio, capped at
//   kMaxPixelRatio (a phone's 3x screen would cost 2.25 times the pixels of 2x for text and pictures
//   that look the same at arm's length), read again on every resize; the game keeps its portrait column
//   with black bars like the window.
// - Touch and mouse drive the engine's one pointer: only the first finger is followed, and the mouse
//   events a browser makes up after a touch are not delivered a second time. A cancelled touch (a system
//   gesture took it) ends the press without a release, so it never counts as a tap.
// - While the page is hidden (another tab, the phone's home screen) no frames run and sound is paused
//   (the page's Web Audio contexts are suspended too).
// - A lost WebGL context (phones drop them in the background) holds the game; when the browser gives
//   it back, the drawing device is made anew (program, buffers, pictures reloaded) and the game goes on.
// - While a picture the screen needs is still being downloaded (the page's later packages), the game
//   holds on its last picture under the page's loading look and goes on once it is there.
// - Escape and the browser's Back (history) reach `onBack`; without one the browser keeps its own Back.
//   When the game asks to quit (the menu's second Back), Back is handed to the browser.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The highest device pixel ratio the canvas is drawn at (the page may lower it with ?pixelratio=).
constexpr double kMaxPixelRatio = 2.0;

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
    // Frames are held: the context is lost, or a picture is still on its way.
    bool holding() const { return contextLost_ || waitingForContent_; }
    // Main-thread milliseconds the last frame took (engine frame and drawing), for measurements.
    double lastFrameMilliseconds() const { return lastFrameMs_; }
    std::int64_t framesRun() const { return frames_; }
    WebGlRenderDevice& device() { return *device_; }

    // Page coordinates relative to the canvas (CSS pixels, origin top-left) to the engine's screen pixels.
    Vec2 canvasToScreen(double cssX, double cssY) const;

    // Event entry points (called from the page's event callbacks).
    void syncSize();
    void setPaused(bool paused);
    // phase: 0 press, 1 move, 2 release, 3 cancelled (no release).
    void pointer(int phase, double cssX, double cssY, bool touch, std::int64_t finger);
    void contextLost();
    void contextRestored();
    // Escape or the browser's Back: false when the game has no use for it (no onBack).
    bool back();
    void frame();

private:
    bool makeDevice();
    void releasePress();
    void showLoading(bool shown);

    Engine& engine_;
    WebAppOptions options_;
    bool ok_ = false;
    std::string error_;
    std::intptr_t context_ = 0;
    std::unique_ptr<WebGlRenderDevice> device_;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    double pixelRatio_ = 1.0;
    double maxPixelRatio_ = kMaxPixelRatio;
    bool paused_ = false;
    bool contextLost_ = false;
    bool waitingForContent_ = false;
    std::vector<std::string> heldFor_;  // the files of the pictures the game waits for
    double lastFrameStart_ = 0.0;
    double lastFrameMs_ = 0.0;
    std::int64_t frames_ = 0;
};

}  // namespace hx

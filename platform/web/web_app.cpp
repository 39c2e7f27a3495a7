#include "platform/web/web_app.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/open_address.h"
#include "platform/render/scene_renderer.h"
#include "platform/web/web_packages.h"
#include "platform/web/webgl_render_device.h"

namespace hx {
namespace {

// After a touch, browsers send made-up mouse events for it; mouse events this soon after are ignored.
constexpr double kTouchShadowMs = 800.0;

WebApp* fromUser(void* user) { return static_cast<WebApp*>(user); }

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
    fromUser(user)->syncSize();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    fromUser(user)->setPaused(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    int phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? 0
                : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? 1
                : type == EMSCRIPTEN_EVENT_TOUCHEND  ? 2
                                                     : 3;  // cancelled
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        fromUser(user)->pointer(phase, static_cast<double>(t.clientX), static_cast<double>(t.clientY), true,
                                t.identifier);
    }
    // No scrolling, zooming or made-up mouse events from this touch (a cancel cannot be refused).
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    int phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? 0 : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? 1 : 2;
    fromUser(user)->pointer(phase, static_cast<double>(e->clientX), static_cast<double>(e->clientY), false, 0);
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    if (std::string_view(e->key) == "Escape" && !e->repeat) return fromUser(user)->back() ? EM_TRUE : EM_FALSE;
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void* user) {
    fromUser(user)->contextLost();
    return EM_TRUE;  // tells the browser the page will take the context back when it is restored
}

EM_BOOL onContextRestored(int, const void*, void* user) {
    fromUser(user)->contextRestored();
    return EM_TRUE;
}

void frameCallback(void* user) { fromUser(user)->frame(); }

// clang-format off
// The page's own highest pixel ratio (?pixelratio= in its address, for measurements), or 0 for none.
EM_JS(double, hx_page_max_pixel_ratio, (void), {
    var v = parseFloat(new URLSearchParams(location.search).get("pixelratio"));
    return v > 0 && v <= 8 ? v : 0;
});

// Web Audio keeps its clock and its thread running for a hidden page unless its contexts are suspended.
EM_JS(void, hx_page_audio_suspend, (int suspended), {
    (window.hexhealAudioContexts || []).forEach(function(c) {
        // Refusals (a context the browser holds until a gesture) change nothing and are not errors.
        if (suspended && c.state === "running" && c.suspend) c.suspend().catch(function() {});
        if (!suspended && c.state === "suspended" && c.resume) c.resume().catch(function() {});
    });
});

EM_JS(void, hx_page_loading_look, (int shown), {
    if (typeof hexhealLoadingLook === "function") hexhealLoadingLook("pictures", !!shown);
});

// The game asked to quit: the page steps back past its own history entries, as the browser's Back would
// have done without the game.
EM_JS(void, hx_page_leave, (void), {
    if (typeof hexhealLeave === "function") hexhealLeave(); else history.back();
});
// clang-format on

WebApp* gApp = nullptr;  // the page's one game, for the page's own script

}  // namespace

WebApp::WebApp(Engine& engine, WebAppOptions options) : engine_(engine), options_(std::move(options)) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_TRUE;
    attrs.premultipliedAlpha = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(options_.canvas.c_str(), &attrs);
    if (ctx <= 0) {
        error_ = "this browser has no WebGL 2";
        return;
    }
    emscripten_webgl_make_context_current(ctx);
    context_ = static_cast<std::intptr_t>(ctx);
    if (!makeDevice()) {
        error_ = "WebGL 2 would not draw (the drawing program was refused)";
        emscripten_webgl_destroy_context(ctx);
        context_ = 0;
        return;
    }
    if (double pageMax = hx_page_max_pixel_ratio(); pageMax > 0) maxPixelRatio_ = pageMax;
    syncSize();

    const char* canvas = options_.canvas.c_str();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
    emscripten_set_touchstart_callback(canvas, this, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, this, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_FALSE, onMouse);
    // Moves and the release are followed over the whole page, so a drag may leave the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, this, EM_FALSE, onContextRestored);
    // Addresses (the store page, credits) open in a new tab of the browser.
    setAddressOpener([](const std::string& url, std::string* error) {
        // clang-format off
        const int opened = EM_ASM_INT({
            var w = window.open(UTF8ToString($0), "_blank");
            if (!w) return 0;
            w.opener = null;  // the new tab gets no hold on the game's page
            return 1;
        }, url.c_str());
        // clang-format on
        if (opened) return true;
        if (error) *error = "the browser refused to open a window";
        return false;
    });
    gApp = this;
    ok_ = true;
}

WebApp::~WebApp() {
    if (gApp == this) gApp = nullptr;
    if (!ok_) return;
    setAddressOpener({});
    emscripten_cancel_main_loop();
    emscripten_html5_remove_all_event_listeners();
    if (engine_.renderer() == sceneRenderer_.get()) engine_.setRenderer(nullptr);
    sceneRenderer_.reset();
    device_.reset();
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

bool WebApp::makeDevice() {
    if (engine_.renderer() == sceneRenderer_.get()) engine_.setRenderer(nullptr);
    sceneRenderer_.reset();
    device_ = std::make_unique<WebGlRenderDevice>(options_.fontPath);
    if (!device_->ok()) {
        device_.reset();
        return false;
    }
    sceneRenderer_ = std::make_unique<SceneRenderer>(*device_);
    engine_.setRenderer(sceneRenderer_.get());
    return true;
}

void WebApp::contextLost() {
    if (contextLost_) return;
    contextLost_ = true;
    Log::info("WebGL context lost: the game waits for the browser to give it back");
    releasePress();
}

void WebApp::contextRestored() {
    if (!contextLost_) return;
    // Every program, buffer and picture of the old context is gone: the device is made anew and loads
    // its pictures again as they are drawn.
    emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
    if (!makeDevice()) {
        Log::error("WebGL context restored, but it would not draw; the game stays held");
        return;
    }
    contextLost_ = false;
    lastFrameStart_ = 0.0;
    syncSize();
    Log::info("WebGL context restored: the game goes on");
}

void WebApp::syncSize() {
    if (!device_) return;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &cssW, &cssH);
    pixelRatio_ = std::clamp(emscripten_get_device_pixel_ratio(), 0.25, std::max(0.25, maxPixelRatio_));
    const int w = std::max(1, static_cast<int>(std::lround(cssW * pixelRatio_)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * pixelRatio_)));
    emscripten_set_canvas_element_size(options_.canvas.c_str(), w, h);
    device_->setOutputSize(w, h);
    engine_.setScreenSize(device_->viewportSize());
}

Vec2 WebApp::canvasToScreen(double cssX, double cssY) const {
    return outputToScreen({static_cast<float>(cssX * pixelRatio_), static_cast<float>(cssY * pixelRatio_)},
                          device_->viewport());
}

void WebApp::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    engine_.audio().pauseAll(paused);
    hx_page_audio_suspend(paused ? 1 : 0);
    engine_.applicationPaused(paused);
    Log::info(paused ? "page hidden: game paused" : "page shown: game resumed");
    lastFrameStart_ = 0.0;  // the time spent away is not a frame step
    if (paused) releasePress();
}

void WebApp::releasePress() {
    // A press cannot end while the page is away or held: it is cancelled, never a tap.
    engine_.input().arbiter().pause();
}

void WebApp::pointer(int phase, double cssX, double cssY, bool touch, std::int64_t finger) {
    if (paused_ || holding()) return;
    PointerArbiter& arbiter = engine_.input().arbiter();
    arbiter.touchShadowMs = kTouchShadowMs;
    const PointerPhase p = phase == 0   ? PointerPhase::Down
                           : phase == 1 ? PointerPhase::Move
                           : phase == 2 ? PointerPhase::Up
                                        : PointerPhase::Cancel;
    const Vec2 at = canvasToScreen(cssX, cssY);
    if (touch)
        arbiter.touch(p, finger, at, emscripten_get_now());
    else
        arbiter.mouse(p, at, emscripten_get_now());
}

bool WebApp::back() {
    if (!options_.onBack) return false;
    if (!paused_ && !holding()) options_.onBack();
    return true;
}

void WebApp::start() {
    if (!ok_) return;
    emscripten_set_main_loop_arg(frameCallback, this, 0, EM_FALSE);
}

void WebApp::frame() {
    if (paused_ || contextLost_) return;
    if (waitingForContent_) {
        // Held on the last picture until the pictures it waited for are in (or nothing more can come).
        if (webPackagesPending() &&
            std::any_of(heldFor_.begin(), heldFor_.end(), [](const std::string& f) { return !webFileExists(f); }))
            return;
        waitingForContent_ = false;
        lastFrameStart_ = 0.0;
        showLoading(false);
    }
    const double now = emscripten_get_now();
    // Real time since the previous frame; a long stall counts as one short step, as in the window.
    double dt = lastFrameStart_ > 0.0 ? (now - lastFrameStart_) / 1000.0 : 1.0 / 60.0;
    dt = std::clamp(dt, 0.0, 0.1);
    lastFrameStart_ = now;
    if (options_.beforeFrame) options_.beforeFrame(frames_);
    engine_.frame(dt);
    lastFrameMs_ = emscripten_get_now() - now;
    if (device_ && device_->waitedForPictures() && webPackagesPending()) {
        waitingForContent_ = true;
        heldFor_ = device_->waitingFiles();
        showLoading(true);
        releasePress();
    }
    if (engine_.quitRequested()) {
        // A page cannot close itself: the Back goes to the browser instead.
        engine_.clearQuitRequest();
        Log::info("Back at the menu twice: the browser goes back");
        hx_page_leave();
    }
    if (frames_++ == 0) {
        // When the first picture was handed to the browser, in the page's own clock (from navigation);
        // from now on the page downloads the later packages.
        // clang-format off
        EM_ASM({
            Module.firstFrameAt = performance.now();
            if (typeof hexhealLoadLater === "function") hexhealLoadLater();
        });
        // clang-format on
    }
}

void WebApp::showLoading(bool shown) { hx_page_loading_look(shown ? 1 : 0); }

}  // namespace hx

// For the page's script and the browser tests: the measured cost of the last frame, frames run so far,
// and the browser's Back (the page turns history navigation into this call).
extern "C" {
EMSCRIPTEN_KEEPALIVE double hexheal_last_frame_ms() { return hx::gApp ? hx::gApp->lastFrameMilliseconds() : -1.0; }
EMSCRIPTEN_KEEPALIVE double hexheal_frames_run() { return hx::gApp ? static_cast<double>(hx::gApp->framesRun()) : 0.0; }
EMSCRIPTEN_KEEPALIVE int hexheal_draw_calls() { return hx::gApp ? hx::gApp->device().drawCallsLastFrame() : 0; }
// 1 when the game took the Back; 0 when it has no use for it (the page then lets the browser go back).
EMSCRIPTEN_KEEPALIVE int hexheal_back() { return hx::gApp && hx::gApp->back() ? 1 : 0; }
}

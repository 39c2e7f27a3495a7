/*
 * Opens the SDL window and carries each pass of the main loop from queued events through one
 * engine frame to the present and the wait after it. The constructor stacks window, renderer,
 * device, optional still-frame filter and scene renderer, each built on what came before, and the
 * destructor takes them down in reverse. Size changes go through syncScreenSize(), which also
 * makes the next frame pass the filter. The frame step, the vsync check and the pacing all read
 * SDL's performance counter, and a pause resets the stored time.
 */
#include "platform/sdl/sdl_app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "platform/audio.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/open_address.h"
#include "platform/pointer_picture.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/still_frame_filter.h"
#include "platform/sdl/sdl_render_device.h"

namespace hx {

namespace {

// Unless SDL_VIDEODRIVER names one, the drivers a window may be opened with: SDL's own list without the
// drivers that have no window (offscreen, dummy, evdev), which it would fall back to without a display.
// Wayland only where a compositor's socket can be (without XDG_RUNTIME_DIR its library just complains).
void chooseWindowDrivers() {
    // A variable set to an empty string counts as unset, here and for XDG_RUNTIME_DIR below.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, runtime && *runtime ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

}  // namespace

// Starts the video subsystem for real and stops it again, so the answer comes from a driver that
// did open. The driver hint stays set afterwards.
bool SdlApp::displayAvailable(std::string* why) {
    chooseWindowDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

SdlApp::SdlApp(Engine& engine, SdlAppOptions options) : engine_(engine), options_(std::move(options)) {
    if (options_.offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // An environment variable outranks a hint of normal priority, so it is overwritten too;
        // otherwise a driver named in the shell would win over offscreen.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    } else {
        chooseWindowDrivers();
    }
    if (options_.offscreen || options_.software) {
        // The software renderer draws straight into the window's own pixels; no GL driver is loaded.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // One pointer: a touch is a touch, never also a mouse press (and the other way round).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Linear filtering. SDL reads this hint when a texture is created, so it is set before the
    // device exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The phone's Back key comes to the game as a key (the game decides what it closes) instead of
    // ending the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("cannot start SDL video: ") + SDL_GetError();
        return;
    }
    // ok_ is set only at the end of the constructor, and the destructor returns at once without
    // it, so every failure from here on undoes by hand what has been started.
    if (TTF_Init() != 0) {
        error_ = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        SDL_Quit();
        return;
    }
    IMG_Init(IMG_INIT_PNG);

    // With high DPI allowed, the output can have more pixels than the window has units, which is
    // why windowToScreen() scales.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.offscreen) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags);
    if (!window_) {
        error_ = std::string("cannot open the window: ") + SDL_GetError();
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
        return;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    Uint32 rflags = (options_.offscreen || options_.software) ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (options_.vsync && !options_.offscreen) rflags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    // The second try is software drawing without the vsync flag. options_.vsync stays as it was,
    // so noteVsync() is what finds out when presents no longer wait.
    if (!renderer_ && !(rflags & SDL_RENDERER_SOFTWARE))
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error_ = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
        return;
    }
    device_ = std::make_unique<SdlRenderDevice>(renderer_, options_.fontPath);
    // Offscreen runs go without the filter, so run() presents every one of their frames.
    if (!options_.offscreen) stillFrames_ = std::make_unique<StillFrameFilter>(*device_);
    sceneRenderer_ = std::make_unique<SceneRenderer>(stillFrames_ ? static_cast<RenderDevice&>(*stillFrames_)
                                                                  : static_cast<RenderDevice&>(*device_));
    syncScreenSize();
    engine_.setRenderer(sceneRenderer_.get());
    engine_.addressOpener() = [](const std::string& url, std::string* error) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        if (error) *error = SDL_GetError();
        return false;
    };
    // This callback captures `this`, so the destructor clears it before the app goes.
    engine_.pointerPictureSetter() = [this](const std::string& picture, Vec2i hotspot) {
        std::string error;
        if (setPointerPicture(picture, hotspot, &error)) return true;
        // A warning, not an error: the game plays on with the system's pointer.
        Log::warning("Pointer picture \"" + picture + "\" not used: " + error);
        return false;
    };
    ok_ = true;
}

SdlApp::~SdlApp() {
    if (!ok_) return;
    engine_.addressOpener() = {};
    engine_.pointerPictureSetter() = {};
    if (cursor_) {
        // The system's pointer is put back first, so the cursor being freed is no longer the
        // active one.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor_);
    }
    // Only our own renderer is taken back; one set by someone else since then stays.
    if (engine_.renderer() == sceneRenderer_.get()) engine_.setRenderer(nullptr);
    sceneRenderer_.reset();
    stillFrames_.reset();
    device_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
}

// Refreshes the device before reading its viewport size, so the engine gets the size that holds
// after the change. The filter forgets first because the drawing may be the same while the window
// is not.
void SdlApp::syncScreenSize() {
    if (stillFrames_) stillFrames_->forget();
    device_->refreshOutput();
    engine_.setScreenSize(device_->viewportSize());
}

// A name the manifest knows becomes its content path; any other string is opened as a file path as
// it stands. The caller owns the returned surface, and null means `error`, when given, holds the
// reason.
SDL_Surface* SdlApp::loadPointerPicture(const std::string& picture, Vec2i hotspot, std::string* error) {
    auto fail = [error](std::string why) -> SDL_Surface* {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::string file = picture;
    if (const SpriteInfo* info = ContentManifest::shared().sprite(picture)) {
        if (info->file.empty()) return fail("the picture " + picture + " has no file");
        file = contentPath(info->file);
    }
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) return fail(file + ": " + IMG_GetError());
    // Valid hot spots run from 0 to size minus one: in a picture 32 pixels wide, x may be 31 but
    // not 32.
    if (hotspot.x < 0 || hotspot.y < 0 || hotspot.x >= surface->w || hotspot.y >= surface->h) {
        SDL_FreeSurface(surface);
        return fail("the hot spot lies outside " + file);
    }
    return surface;
}

// The previous pointer stays in use until the new one has been made, so a failure changes nothing
// on screen.
bool SdlApp::setPointerPicture(const std::string& picture, Vec2i hotspot, std::string* error) {
    SDL_Surface* surface = loadPointerPicture(picture, hotspot, error);
    if (!surface) return false;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotspot.x, hotspot.y);
    SDL_FreeSurface(surface);
    if (!cursor) {
        if (error) *error = std::string("cannot make a pointer: ") + SDL_GetError();
        return false;
    }
    SDL_SetCursor(cursor);
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = cursor;
    return true;
}

// Scales window units to output pixels, then maps them through the viewport. With a window 400
// wide and an output 800 wide, x = 100 becomes 200 before outputToScreen(). A zero window size
// falls back to a scale of 1.
Vec2 SdlApp::windowToScreen(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2i out = device_->outputSize();
    float sx = ww > 0 ? static_cast<float>(out.x) / static_cast<float>(ww) : 1.f;
    float sy = wh > 0 ? static_cast<float>(out.y) / static_cast<float>(wh) : 1.f;
    return outputToScreen({x * sx, y * sy}, device_->viewport());
}

void SdlApp::setPaused(bool paused) {
    // Several events can report the same change, such as hidden and then minimized; only the first
    // one acts.
    if (paused_ == paused) return;
    paused_ = paused;
    engine_.audio().pauseAll(paused);
    engine_.applicationPaused(paused);
    Log::info(paused ? "window hidden: game paused" : "window shown: game resumed");
    lastCounter_ = 0;                               // the time spent away is not a frame step
    if (paused) engine_.input().arbiter().pause();  // a press cannot end while the window is away
}

void SdlApp::handle(const SDL_Event& e) {
    Input& input = engine_.input();
    switch (e.type) {
        case SDL_QUIT:
            engine_.requestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            setPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(false);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The contents of render targets are lost on a reset, so kept layers must be drawn
            // anew, and the filter must not hold back a frame that looks unchanged.
            device_->forgetLayers();
            if (stillFrames_) stillFrames_->forget();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // An offscreen window is created hidden, and pausing for that would stop the
                    // run.
                    if (!options_.offscreen) setPaused(true);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_EXPOSED:
                    // An uncovered window may never have been paused; then this call does nothing
                    // and only the sync below matters.
                    setPaused(false);
                    syncScreenSize();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    syncScreenSize();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events that SDL makes from touches carry this id; they are dropped here as
            // well as by the hint, so that one touch cannot press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            input.arbiter().mouse(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                                  windowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.arbiter().mouse(PointerPhase::Move,
                                  windowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;  // a held key is one press
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                input.pushKey(Key::Back);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions are fractions of the window.
            const SDL_TouchFingerEvent& f = e.tfinger;
            // A finger at 0.5 in a window 400 wide is at 200 window units, which windowToScreen()
            // then scales like a mouse position.
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                       : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                : PointerPhase::Move;
            input.arbiter().touch(phase, static_cast<std::int64_t>(f.fingerId),
                                  windowToScreen(f.x * static_cast<float>(ww), f.y * static_cast<float>(wh)));
            break;
        }
        default:
            break;
    }
}

// Empties the whole queue, so the coming frame sees all input that has arrived so far.
bool SdlApp::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    return !engine_.quitRequested();
}

// Returns the number of frames run. A negative maxFrames runs until a quit is requested, and a
// fixedStep above zero replaces the measured time. Both callbacks get the frame's index, counted
// from 0.
std::int64_t SdlApp::run(std::int64_t maxFrames, double fixedStep, const std::function<void(std::int64_t)>& beforeFrame,
                         const std::function<void(std::int64_t)>& afterDraw) {
    if (!ok_) return 0;
    std::int64_t n = 0;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = 0;
    const std::uint64_t paceStart = SDL_GetPerformanceCounter();
    while ((maxFrames < 0 || n < maxFrames) && !engine_.quitRequested()) {
        pumpEvents();
        if (engine_.quitRequested()) break;
        if (paused_) {
            // The null pointer leaves the event in the queue for pumpEvents(). Paused passes draw
            // nothing and do not count towards maxFrames.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        std::uint64_t now = SDL_GetPerformanceCounter();
        double dt = fixedStep;
        if (dt <= 0.0) {
            // Real time since the previous frame; a long stall (a dragged window) counts as one short step.
            dt = lastCounter_ ? static_cast<double>(now - lastCounter_) / freq : 1.0 / 60.0;
            // A stall of 2 s thus moves the game on by 0.1 s. After a start or a pause
            // lastCounter_ is 0, and the step is 1/60 s.
            dt = std::clamp(dt, 0.0, 0.1);
        }
        lastCounter_ = now;
        if (beforeFrame) beforeFrame(n);
        engine_.frame(dt);
        // Runs before the present because the back buffer's contents are not defined after it; a
        // callback that reads the frame has to do so here.
        if (afterDraw) afterDraw(n);
        const bool present = !stillFrames_ || stillFrames_->frameChanged();
        if (present) {
            SDL_RenderPresent(renderer_);
            // Taken after the present returns, so the interval includes any wait for vsync.
            const std::uint64_t done = SDL_GetPerformanceCounter();
            if (lastPresent_) noteVsync(static_cast<double>(done - lastPresent_) / freq);
            lastPresent_ = done;
        } else {
            lastPresent_ = 0;  // only presents in a row tell the display's pace
        }
        ++n;
        if (fixedStep > 0.0 && options_.realTime) {
            // Frame n ends n fixed steps after the first began, whatever the frames themselves took.
            const double due = static_cast<double>(n) * fixedStep;
            const double at = static_cast<double>(SDL_GetPerformanceCounter() - paceStart) / freq;
            // With a step of 0.02 s, frame 50 is due at 1.0 s; if it is done at 0.9 s, the wait is
            // 100 ms. A late frame skips the wait, and later ones catch up because the due time is
            // counted from the start.
            if (at < due) SDL_Delay(static_cast<Uint32>((due - at) * 1000.0));
        }
        if (fixedStep <= 0.0 && (!options_.vsync || options_.offscreen || vsyncIdle_ || !present)) {
            // No vsync waited on this frame: keep to about 60 frames a second.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
            // A frame that took 5 ms waits 11 ms, the remaining 11.67 ms cut to whole
            // milliseconds.
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
    }
    return n;
}

// Once vsyncIdle_ is set the measuring stops for good, and run() does the pacing itself.
void SdlApp::noteVsync(double sincePresent) {
    if (!options_.vsync || options_.offscreen || vsyncIdle_) return;
    // With vsync, presents in a row come one display refresh apart; 30 in a row clearly faster than the
    // display refreshes mean the presents return at once and nothing paces the game.
    int refresh = 0;
    SDL_DisplayMode mode;
    // SDL gives a negative index when it cannot tell the display, and the first display is used
    // then. An unknown refresh rate counts as 60.
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0)
        refresh = mode.refresh_rate;
    const double period = 1.0 / (refresh > 0 ? refresh : 60);
    // At 60 Hz the period is about 16.7 ms, so a present counts as quick below 12.5 ms. A single
    // slower one starts the count again.
    quickPresents_ = sincePresent < 0.75 * period ? quickPresents_ + 1 : 0;
    if (quickPresents_ < 30) return;
    vsyncIdle_ = true;
    Log::info("the display does not wait for vsync; frames are kept to 60 a second");
}

// Saves what the device's output holds at the time of the call, so the place for it within a frame
// is run()'s afterDraw. The surface is freed whether or not the write succeeds.
bool SdlApp::saveScreenshot(const std::string& path, std::string* error) const {
    SDL_Surface* s = device_->readPixels();
    if (!s) {
        if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error) *error = path + ": cannot write the PNG: " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace hx

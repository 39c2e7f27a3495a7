// The menu scene's objects: camera and background picture, the menu proper (logo, the four campaign
// buttons, options, story and credits), the options window with the two volume sliders, the credits,
// the loading cover, the story viewer and page select, and the black cover of the first start.

#include "frontend/canvas_black_screen_firsttime.h"
#include "frontend/menu_back_key.h"
#include "frontend/menu_scene.h"
#include "frontend/screen_fitting.h"
#include "frontend/story_view_builder.h"
#include "frontend/ui_build.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/clip_library.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene_manager.h"
#include "platform/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progression/save_load.h"
#include "reporting/my_analytics.h"

namespace hexheal {

using namespace ui_build;

namespace {

// One string with its own line breaks: a single \n separates a heading from its entry and a double
// one leaves a blank line between sections.
const char* const kCredits =
    "Hexheal\n\n"
    "Art\nHexheal's own pictures\n\n"
    "Sound and music\nHexheal's own clips\n\n"
    "Font\nDejaVu Sans\n\n"
    "Thank you for playing!";

// A window on a shade that covers the whole screen (so presses do not reach what lies below).
hx::GameObject& ModalWindow(const std::string& name, hx::GameObject& parent, hx::Vec2 size, const std::string& title) {
    // The shade is the root and is what the function returns, so switching it off hides the window
    // too. Callers that want to add content look up the child by the name "Window", which must
    // stay in step with the name given below.
    hx::GameObject& shade = Stretched(name, parent);
    AddImage(shade, "", kShade);
    hx::GameObject& window = Element("Window", shade, {0.5f, 0.5f}, {}, size);
    AddImage(window, "Window");
    // The title is 120 units narrower than its window, so a 900-wide window gets a 780-wide title.
    hx::GameObject& t = Element("Title", window, {0.5f, 1.f}, {0.f, -110.f}, {size.x - 120.f, 110.f});
    AddText(t, title, 84.f, kInk);
    return shade;
}

// Builds icon, label and slider around one height y, measured from the window's top edge and
// therefore negative. The label sits 36 above y and the slider 36 below: for y = -300 that is -264
// and -336. The slider is handed back through the reference parameter and the icon as the result,
// because the controller keeps pointers to both.
hx::ui::Image& VolumeRow(hx::GameObject& window, float y, const std::string& icon, const std::string& label,
                         hx::ui::Slider*& slider) {
    hx::GameObject& ic = Element(label + "Icon", window, {0.f, 1.f}, {150.f, y}, {120.f, 120.f});
    hx::ui::Image& image = AddImage(ic, icon, hx::Color::white(), false);
    hx::GameObject& l = Element(label + "Label", window, {0.f, 1.f}, {250.f, y + 36.f}, {500.f, 70.f}, {0.f, 0.5f});
    AddText(l, label, 54.f, kDimInk, hx::ui::TextAnchor::MiddleLeft);
    slider = &MakeSlider(label + "Slider", window, {0.f, 1.f}, {530.f, y - 36.f}, {560.f, 56.f});
    return image;
}

}  // namespace

MenuSceneCls& buildMenuScene() {
    // Lives until the function returns, so it spans both the adding of components and the wiring
    // of their fields. MenuSceneCls::onCreate reads many of those fields, such as SaveLoadManager
    // and the canvases, and needs them filled in by then.
    hx::Engine::ConstructionGuard construction(hx::Engine::current());

    auto& camObject = hx::GameObject::create("Main Camera");
    camObject.transform().setLocalPosition({0.f, 0.f, -10.f});
    auto& camera = camObject.addComponent<hx::Camera>();
    // The size is half the view's height in world units: 2 * 3.75 * 128 = 960 pixels. A picture of
    // another height needs a new value here.
    camera.orthographicSize = 3.75f;  // the 540 x 960 background at 128 pixels per unit fills the height
    camera.backgroundColor = hx::Color::rgb(0x0b1116);

    auto& bgObject = hx::GameObject::create("Background");
    auto& bgSprite = bgObject.addComponent<hx::SpriteRenderer>();
    // Far below zero, to keep the picture behind sprites with ordinary sorting orders.
    bgSprite.sortingOrder = -100;
    auto& background = bgObject.addComponent<BackgroundCls>();

    hx::GameObject& managerObject = hx::GameObject::create("MenuManager");
    auto& menu = managerObject.addComponent<MenuSceneCls>();
    menu.SaveLoadManager = &managerObject.addComponent<SaveLoadCls>();
    menu.MyAnalyticsServer = &managerObject.addComponent<MyAnalyticsCls>();
    hx::GameObject& musicObject = hx::GameObject::create("BackgroundMusic", &managerObject);
    menu.backgroundMusic = &musicObject.addComponent<hx::AudioSource>();
    menu.music1 = hx::ClipLibrary::get("music1");
    menu.ButtonClip = hx::ClipLibrary::get("ButtonClip");
    menu.ButtonBackClip = hx::ClipLibrary::get("ButtonBackClip");
    menu.Background_ = &background;
    // Only the name is stored here; onCreate puts it on the sprite renderer of the Background
    // object.
    menu.backgroundsprite = "backgroundsprite";
    menu.CurrentCurser = "CurrentCurser";

    // --- the menu proper ---
    hx::ui::Canvas& canvasMenu = MakeCanvas("CanvasMenu", nullptr, 0);
    // The canvases made in this function take rising order numbers: menu 0, page select 5, credits
    // 10, story viewer 20, loading cover 30, black cover 40, quit note 50. Keep the gaps in mind
    // when adding one: the black cover must stay above the story it hides.
    menu.CanvasMenu = &canvasMenu;
    hx::GameObject& m = canvasMenu.gameObject();
    hx::GameObject& logo = Element("Logo", m, {0.5f, 1.f}, {0.f, -360.f}, {880.f, 440.f});
    AddImage(logo, "Logo", hx::Color::white(), false);

    // The button callbacks here and below capture the controller by reference, not a local object,
    // so they stay usable after this function returns for as long as the controller exists.
    MakeButton(
        "StartButton", m, {0.5f, 0.5f}, {0.f, 230.f}, {760.f, 210.f}, "ButtonWarm", "Play",
        [&menu] { menu.StartButton(); }, "Plant", 88.f);
    MakeButton(
        "CrystalButton", m, {0.5f, 0.5f}, {0.f, 0.f}, {680.f, 170.f}, "Button", "Crystal puzzles",
        [&menu] { menu.CrystalButton(); }, "Crystal");
    MakeButton(
        "SecretLevelButton", m, {0.5f, 0.5f}, {0.f, -200.f}, {680.f, 170.f}, "Button", "Secret puzzles",
        [&menu] { menu.SecretLevelButton(); }, "Achievement");
    MakeButton(
        "BonusButton", m, {0.5f, 0.5f}, {0.f, -400.f}, {680.f, 170.f}, "Button", "Bonus puzzles",
        [&menu] { menu.BonusButton(); }, "Perfect");

    MakeIconButton("OptionsButton", m, {0.5f, 0.f}, {-260.f, 300.f}, 180.f, "Options", [&menu] { menu.OpenOptions(); });
    MakeIconButton("StoryButton", m, {0.5f, 0.f}, {0.f, 300.f}, 180.f, "Story",
                   [&menu] { menu.ShowStoryPageSelect(); });
    MakeIconButton("CreditsButton", m, {0.5f, 0.f}, {260.f, 300.f}, 180.f, "Credits", [&menu] { menu.ShowCredits(); });

    hx::GameObject& version = Element("VersionText", m, {1.f, 0.f}, {-40.f, 40.f}, {400.f, 50.f}, {1.f, 0.f});
    // Left empty on purpose; onStart fills in the application version.
    menu.VersionText = &AddText(version, "", 38.f, kDimInk, hx::ui::TextAnchor::LowerRight);

    // --- options ---
    hx::GameObject& options = ModalWindow("OptionsWindow", m, {900.f, 900.f}, "Options");
    // Dereferenced without a check because ModalWindow has just created a child of this name.
    hx::GameObject& optionsWindow = *options.findChild("Window");
    // The two VolumeRow calls set menu.MusicVolume and menu.SFXVolume, so they must come before
    // the handlers below are attached through those pointers.
    menu.MusicIcon = &VolumeRow(optionsWindow, -300.f, "Music", "Music", menu.MusicVolume);
    menu.SFXIcon = &VolumeRow(optionsWindow, -520.f, "Sound", "Effects", menu.SFXVolume);
    menu.MusicVolume->onValueChanged = [&menu](float v) { menu.MusicVolumeChanged(v); };
    menu.SFXVolume->onValueChanged = [&menu](float v) { menu.SFXVolumeChanged(v); };
    // Dragging changes the record at every step, while the file is written only on release; the
    // float is ignored because the value is already in the record.
    menu.MusicVolume->onRelease = [&menu](float) { menu.SaveVolumes(); };
    menu.SFXVolume->onRelease = [&menu](float) { menu.SaveVolumes(); };
    MakeButton(
        "CloseOptions", optionsWindow, {0.5f, 0.f}, {0.f, 140.f}, {420.f, 140.f}, "Button", "OK",
        [&menu] { menu.CloseOptions(); }, "OkImage");
    // Points at the shade and not at the inner window, so that OpenOptions and CloseOptions switch
    // the press-blocking layer together with the window.
    menu.OptionsWindow = &Rect(options);
    options.setActive(false);

    // --- credits ---
    hx::ui::Canvas& credits = MakeCanvas("CanvasCredits", nullptr, 10);
    menu.CanvasCredits = &credits;
    hx::GameObject& creditsShade = ModalWindow("Credits", credits.gameObject(), {900.f, 1300.f}, "Credits");
    hx::GameObject& creditsWindow = *creditsShade.findChild("Window");
    hx::GameObject& creditsText = Element("Text", creditsWindow, {0.5f, 0.5f}, {0.f, 40.f}, {760.f, 860.f});
    AddText(creditsText, kCredits, 54.f, kInk).lineSpacing = 1.15f;
    MakeButton(
        "CloseCredits", creditsWindow, {0.5f, 0.f}, {0.f, 140.f}, {420.f, 140.f}, "Button", "Back",
        [&menu] { menu.CloseCredits(); }, "Back");
    // Hidden only after its content is built; ShowCredits activates the canvas, and the shade
    // inside it stays active all the time.
    credits.gameObject().setActive(false);

    // --- story ---
    menu.StoryPageSelectCanvasMobile = &buildStoryPageSelectCanvas(menu, 5);
    menu.StoryViewCanvasMobile = buildStoryViewCanvas("StoryViewCanvas", nullptr, 20).canvas;

    // --- loading cover and the first start's black cover ---
    hx::ui::Canvas& loading = MakeCanvas("CanvasLoading", nullptr, 30);
    // Not deactivated here, unlike the options and credits: onStart hides it once the menu is set
    // up, and ChooseCampaign shows it again.
    menu.CanvasLoading = &loading;
    hx::GameObject& loadingShade = Stretched("Shade", loading.gameObject());
    // The same colour as the camera background, so no other shade shows while the cover is up.
    AddImage(loadingShade, "", hx::Color::rgb(0x0b1116));
    hx::GameObject& loadingText = Element("Text", loading.gameObject(), {0.5f, 0.5f}, {}, {800.f, 120.f});
    AddText(loadingText, "Loading...", 72.f, kInk);

    hx::ui::Canvas& black = MakeCanvas("CanvasBlackScreenFirstTime", nullptr, 40);
    menu.CanvasBlackScreenFirstTime = &black;
    hx::GameObject& cover = Stretched("Cover", black.gameObject());
    // The cover only hides the story while it starts: taps and swipes go through it to the story's
    // buttons and pages from the first frame.
    AddImage(cover, "", hx::Color::black(), false);
    cover.addComponent<CanvasBlackScreenFirsttimeCls>();
    // Starts hidden; onStart activates it only on the very first start, together with the story
    // viewer beneath it.
    black.gameObject().setActive(false);

    // --- the Back key, and the line that asks for a second press before quitting ---
    hx::ui::Canvas& quitCanvas = MakeCanvas("CanvasQuitNote", nullptr, 50);
    // Below the round buttons, clear of everything else.
    hx::GameObject& quitNote = Element("QuitNote", quitCanvas.gameObject(), {0.5f, 0.f}, {0.f, 130.f}, {760.f, 120.f});
    // The final false lets presses pass through, as with the black cover above, so the note does
    // not block the menu while it is visible.
    AddImage(quitNote, "", {0.02f, 0.05f, 0.07f, 0.92f}, false);
    // Sits on the manager object and not on the note, so it keeps running while the note is
    // inactive and can show it.
    auto& backKey = managerObject.addComponent<MenuBackKeyCls>();
    backKey.Menu = &menu;
    backKey.QuitNote = &quitNote;
    AddText(Stretched("Text", quitNote, 10.f), "Press Back again to quit", 54.f, kInk);
    quitNote.setActive(false);
    return menu;
}

void registerMenuScene(hx::Engine& engine) {
    // The scene is built afresh each time the builder runs; the returned reference is dropped
    // because the engine's objects keep the controller.
    engine.scenes().registerScene("Menu", [] { buildMenuScene(); });
}

}  // namespace hexheal

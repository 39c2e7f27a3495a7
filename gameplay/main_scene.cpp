#include "gameplay/main_scene.h"

#include "frontend/achievments_panel.h"
#include "frontend/level_button.h"
#include "frontend/level_button_manager.h"
#include "frontend/level_select_screen.h"
#include "frontend/rate.h"
#include "frontend/story_view_builder.h"
#include "frontend/ui_build.h"
#include "gameplay/audio_manager.h"
#include "gameplay/back_key.h"
#include "gameplay/effect_templates.h"
#include "gameplay/hint_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene_hud.h"
#include "gameplay/massage.h"
#include "gameplay/mouse_timer.h"
#include "gameplay/won.h"
#include "platform/camera.h"
#include "platform/text_label.h"
#include "platform/clip_library.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene_manager.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/achievment_manager.h"
#include "progression/global_manager.h"
#include "progression/save_load.h"
#include "reporting/my_analytics.h"
#include "simulation/brush_shapes.h"
#include "simulation/grid_preview.h"
#include "simulation/pool.h"

namespace hexheal {

namespace {

using namespace ui_build;
using hx::Vec2;

// The clips of the sound manager, by field name; most are the manifest's sounds of the same name.
const char* const kClipFields[] = {
    "AntiNormalRotWaveClip", "AntiNormal2RotWaveClip", "AntiFastRotWaveClip", "AntiDevilRotWaveClip", "BadRotWaveClip",
    "ButtonClickClip",       "ButtonBackClickClip",    "MassageClip",         "NewLevelOpenedClip",   "WinClip",
    "LoseClip",              "DropHealingClip",        "LevelSelect",         "GreenRingBigclip",     "GreenRingSmallClip",
    "LeafExplosion1Clip",    "LeafExplosion2Clip",     "LeafExplosion3Clip",  "PerfectExplosionClip", "DropCrystalClip",
    "DropRefusedClip",       "PlantDeathClip",         "HiddenBlockFoundClip", "AchievementClip",
};

// Heights of the puzzle screen's name label and button frame in canvas units of the 1080 x 1920 layout.
constexpr float kNameBarHeight = 130.f;
constexpr float kButtonBarHeight = 210.f;

hx::ui::Text& label(hx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, float fontSize,
                    hx::ui::TextAnchor align = hx::ui::TextAnchor::MiddleCenter) {
    hx::GameObject& o = Element(name, parent, anchor, pos, size);
    return AddText(o, "", fontSize, kInk, align);
}

// The puzzle screen: the name above the map, the button frame with the counters below it.
void buildInLevelCanvas(GameManagerCls& gm, MainSceneHud& hud) {
    hx::ui::Canvas& canvas = MakeCanvas("InLevelCanvas", nullptr, 10);
    hx::GameObject& root = canvas.gameObject();
    gm.InLevelCanvas = &root;

    hx::GameObject& top = Element("LevelNameFrame", root, {0.5f, 1.f}, {0.f, 0.f}, {0.f, kNameBarHeight}, {0.5f, 1.f});
    Rect(top).anchorMin = {0.f, 1.f};
    Rect(top).anchorMax = {1.f, 1.f};
    AddImage(top, "", {0.f, 0.f, 0.f, 0.25f}, false);
    hud.LevelName = &AddText(Stretched("LevelName", top, 10.f), "", 66.f, kInk);
    gm.LevelNameRect = &Rect(top);

    hx::GameObject& frame = Element("ButtonFrame", root, {0.5f, 0.f}, {0.f, 0.f}, {0.f, kButtonBarHeight}, {0.5f, 0.f});
    Rect(frame).anchorMin = {0.f, 0.f};
    Rect(frame).anchorMax = {1.f, 0.f};
    AddImage(frame, "frames/Panel", {0.05f, 0.09f, 0.11f, 0.92f}, true);  // presses on it never reach the map
    gm.ButtonFrame = &Rect(frame);

    gm.MenuButton = &MakeIconButton("MenuButton", frame, {0.f, 0.5f}, {110.f, 0.f}, 150.f, "icons/Levels",
                                    [&gm] { gm.ToMenu(); })
                         .gameObject();
    gm.Reset = &MakeIconButton("Reset", frame, {0.f, 0.5f}, {280.f, 0.f}, 150.f, "icons/Restart",
                               [&gm] { gm.ResetButton(); })
                    .gameObject();
    gm.HintButton = &MakeIconButton("HintButton", frame, {1.f, 0.5f}, {-110.f, 0.f}, 150.f, "icons/Hint",
                                    [&gm] { gm.HintButton_(); })
                         .gameObject();
    hud.HintButtonIcon = gm.HintButton->findChild("Icon")->getComponent<hx::ui::Image>();

    hx::GameObject& drops = Element("Drops", frame, {0.5f, 0.5f}, {-50.f, 0.f}, {200.f, 130.f});
    AddImage(Element("Icon", drops, {0.f, 0.5f}, {50.f, 0.f}, {90.f, 90.f}), "icons/Drop", hx::Color::white(), false);
    hud.AntiBacteriaRemaining = &label(drops, "AntiBacteriaRemaining", {1.f, 0.5f}, {-55.f, 0.f}, {110.f, 110.f}, 72.f);

    hx::GameObject& crystals = Element("CrystalStuffInCanvas", frame, {0.5f, 0.5f}, {170.f, 0.f}, {200.f, 130.f});
    AddImage(Element("Icon", crystals, {0.f, 0.5f}, {50.f, 0.f}, {90.f, 90.f}), "icons/Crystal", hx::Color::white(), false);
    hud.CrystalRemaining = &label(crystals, "CrystalRemaining", {1.f, 0.5f}, {-55.f, 0.f}, {110.f, 110.f}, 72.f);
    gm.CrystalStuffInCanvas = &crystals;
    crystals.setActive(false);
    root.setActive(false);
}

// The message window: a shade over everything (so nothing below takes a press), the picture, the text and
// the button that shows the next message or closes the window.
MassageCls& buildMassageWindow(GameManagerCls& gm, MainSceneHud& hud) {
    hx::ui::Canvas& canvas = MakeCanvas("MassageWindow", nullptr, 40);
    hx::GameObject& root = canvas.gameObject();
    AddImage(Stretched("Shade", root), "", kShade, true);
    hx::GameObject& panel = Element("Panel", root, {0.5f, 0.5f}, {0.f, 40.f}, {940.f, 1180.f});
    AddImage(panel, "frames/MessageWindow", hx::Color::white(), true);
    hud.MassageImage = &AddImage(Element("MassageImage", panel, {0.5f, 1.f}, {0.f, -330.f}, {720.f, 540.f}), "",
                                 hx::Color::white(), false);
    hud.MassageImage->preserveAspect = true;
    hx::GameObject& text = Element("TextMassage", panel, {0.5f, 0.f}, {0.f, 430.f}, {820.f, 330.f});
    hud.TextMassage = &AddText(text, "", 54.f, kInk);
    auto& massage = root.addComponent<MassageCls>();
    massage.GameManager = &gm;
    hx::ui::Button& button = MakeIconButton("Ok_NextImage", panel, {0.5f, 0.f}, {0.f, 150.f}, 190.f, "icons/OkImage",
                                            [&massage] { massage.NextOrCloseMassage(); });
    hud.Ok_NextImage = button.gameObject().findChild("Icon")->getComponent<hx::ui::Image>();
    root.setActive(false);
    return massage;
}

// The hint window: the hints left, a button that spends one and a button that closes the window.
void buildHintWindow(GameManagerCls& gm, HintManagerCls& hints, MainSceneHud& hud) {
    hx::ui::Canvas& canvas = MakeCanvas("CanvasHint", nullptr, 30);
    hx::GameObject& root = canvas.gameObject();
    AddImage(Stretched("Shade", root), "", kShade, true);
    hx::GameObject& panel = Element("HintWindow", root, {0.5f, 0.5f}, {0.f, 0.f}, {900.f, 900.f});
    AddImage(panel, "frames/Window", hx::Color::white(), true);
    AddImage(Element("Icon", panel, {0.5f, 1.f}, {0.f, -190.f}, {220.f, 220.f}), "icons/Hint", hx::Color::white(), false);
    AddText(Element("Title", panel, {0.5f, 1.f}, {0.f, -370.f}, {800.f, 110.f}),
            "Replay this puzzle with its solution marked?", 52.f, kInk);
    hud.HintsRemaining = &label(panel, "HintsRemaining", {0.5f, 0.5f}, {0.f, -40.f}, {800.f, 90.f}, 56.f);
    hud.HintsRemaining->color = kDimInk;
    hx::ui::Button& use = MakeButton("UseHintButton", panel, {0.5f, 0.f}, {0.f, 250.f}, {560.f, 150.f},
                                     "frames/ButtonWarm", "Use 1 hint", [&hints] { hints.Use1Hint(); }, "icons/Hint");
    hud.UseHintButton = use.gameObject().getComponent<hx::ui::Image>();
    MakeIconButton("CancelHintWindow", panel, {1.f, 1.f}, {-70.f, -70.f}, 120.f, "icons/Close",
                   [&hints] { hints.CancelHintWindow(); });
    hints.HintWindow = &root;
    gm.CanvasHint = &root;
    root.setActive(false);
}

hx::SpriteRenderer& worldSprite(hx::GameObject& parent, const std::string& name, const std::string& sprite, Vec2 pos,
                                Vec2 size, int order) {
    hx::GameObject& o = hx::GameObject::create(name, &parent);
    o.transform().setLocalPosition({pos.x, pos.y, 0.f});
    auto& s = o.addComponent<hx::SpriteRenderer>();
    s.sprite = sprite;
    s.size = size;
    s.sortingOrder = order;
    return s;
}

// The win window lives in the world over the puzzle: its frame is fitted to the screen every frame.
WonCls& buildWinWindow(GameManagerCls& gm) {
    hx::GameObject& root = hx::GameObject::create("YouWon");
    auto& won = root.addComponent<WonCls>();
    won.YouWonEffect = effect_templates::YouWonEffect();
    won.YouWonPerfectEffect = effect_templates::YouWonPerfectEffect();
    won.YouWonHiddenBlockEffect = effect_templates::YouWonHiddenBlockEffect();
    hx::SpriteRenderer& frame = worldSprite(root, "Frame", "frames/YouWonFrame", {0.f, 0.f}, {5.f, 6.25f}, 100);
    won.Frame = &frame;
    hx::GameObject& f = frame.gameObject();
    // The frame takes the presses that miss its buttons, so nothing beneath the window receives them.
    f.addComponent<hx::BoxCollider2D>().size = frame.size;
    auto& title = hx::GameObject::create("Title", &f).addComponent<hx::TextLabel>();
    title.transform().setLocalPosition({0.f, 2.35f, 0.f});
    title.text = "Puzzle healed!";
    title.characterSize = 0.42f;
    title.sortingOrder = 105;
    won.Plant1 = &worldSprite(f, "Plant1", "icons/Plant", {-1.45f, 0.85f}, {1.2f, 1.2f}, 101);
    won.Plant2 = &worldSprite(f, "Plant2", "icons/Plant", {0.f, 1.15f}, {1.35f, 1.35f}, 101);
    won.Plant3 = &worldSprite(f, "Plant3", "icons/Plant", {1.45f, 0.85f}, {1.2f, 1.2f}, 101);
    won.Perfect = &worldSprite(f, "Perfect", "icons/Perfect", {0.f, -0.55f}, {1.5f, 1.5f}, 101);
    won.HiddenBlock = &worldSprite(f, "HiddenBlock", "icons/HiddenBlock", {1.7f, -0.55f}, {0.7f, 0.7f}, 101);
    auto button = [&](const char* name, const char* icon, float x) -> hx::GameObject& {
        hx::SpriteRenderer& back = worldSprite(f, name, "frames/ButtonRound", {x, -2.05f}, {1.15f, 1.15f}, 102);
        back.transform().setLocalPosition({x, -2.05f, -0.1f});  // in front of the frame's own collider
        worldSprite(back.gameObject(), "Icon", icon, {0.f, 0.f}, {0.7f, 0.7f}, 103);
        back.gameObject().addComponent<hx::BoxCollider2D>().size = {1.15f, 1.15f};
        return back.gameObject();
    };
    button("Continue", "icons/Levels", -1.1f).addComponent<WonContinueButtonCls>().GameManager = &gm;
    button("PlayAgain", "icons/Restart", 1.1f).addComponent<WonPlayAgainButtonCls>().GameManager = &gm;
    root.setActive(false);
    return won;
}

// The in-puzzle sound: the sound manager with its clips and the background music.
void buildSound(GameManagerCls& gm, const MainSceneOptions& options, MainScene& scene) {
    hx::GameObject& audioObject = hx::GameObject::create("AudioManager");
    auto& audio = audioObject.addComponent<AudioManagerCls>();
    audio.GameManager = &gm;
    for (const char* field : kClipFields)
        audio.Clips[field] = options.clips ? options.clips(field) : hx::ClipLibrary::get(field);
    hx::GameObject& musicObject = hx::GameObject::create("BackgroundMusic", &audioObject);
    audio.BackgroundMusic = &musicObject.addComponent<hx::AudioSource>();
    audio.BackgroundMusic->clip = options.clips ? options.clips("musicClip") : hx::ClipLibrary::get("musicClip");
    gm.AudioManager = &audio;
    scene.audio = &audio;
}

// The hint manager.
HintManagerCls& buildHints(GameManagerCls& gm, MainScene& scene) {
    hx::GameObject& hintObject = hx::GameObject::create("HintManager");
    auto& hints = hintObject.addComponent<HintManagerCls>();
    hints.GameManager = &gm;
    hints.HintLocatorTemplate = effect_templates::HintLocatorTemplate();
    gm.HintManager = &hints;
    scene.hints = &hints;
    return hints;
}

// The level-select screen of the four campaigns and the achievement panel, wired to the controller.
void buildLevelSelect(GameManagerCls& gm, AchievmentManagerCls& achievements, MainSceneHud& hud,
                      BackKeyCls& backKey) {
    auto screen = std::make_shared<LevelSelectScreen>();
    AchievmentsPanelActions pa;
    pa.PlayClip = [&gm](const std::string& clip) {
        gm.PlayClipAndThenKillIt(clip, &gm.gameObject(), true, false, 0.f, 1.f, 1.f);
    };
    pa.LevelSelectObjects = [screen, &gm] {
        std::vector<hx::GameObject*> out;
        if (screen->LevelSelectCanvas) out.push_back(&screen->LevelSelectCanvas->gameObject());
        if (gm.LevelButtonManagerCurrent) out.push_back(&gm.LevelButtonManagerCurrent->gameObject());
        return out;
    };
    auto panel = std::make_shared<AchievmentsPanelScreen>(buildAchievmentsPanel(nullptr, achievements, pa));
    backKey.AchievmentPanelShowing = [panel] {
        return panel->AchievmentCanvasCurrent && panel->AchievmentCanvasCurrent->activeInHierarchy();
    };
    gm.AchievmentPanelShow = [panel] { panel->ShowAchievments(); };
    gm.AchievmentPanelClose = [panel] { panel->CloseAchievments(); };
    hud.HiddenBlockText = panel->Panel ? panel->Panel->HiddenBlockText : nullptr;

    LevelSelectActions actions;
    actions.BackToMenu = [&gm] { gm.BackToMenuScene(); };
    actions.ShowAchievments = [&gm] { gm.ShowAchievments(); };
    *screen = buildLevelSelectScreen(nullptr, gm, gm.LevelTemplateInfos(), actions);
    gm.LevelSelectBackground = screen->LevelSelectBackground;
    gm.LevelSelect = screen;
}

}  // namespace

std::optional<MainScene> buildMainScene(const MainSceneOptions& options, std::string* error) {
    std::string shapesError;
    auto shapes = loadBrushShapes(&shapesError);
    if (!shapes) {
        if (error) *error = shapesError;
        return std::nullopt;
    }
    MainScene scene;
    auto& camObject = hx::GameObject::create("Main Camera");
    scene.camera = &camObject.addComponent<hx::Camera>();
    camObject.transform().setPosition({0.f, 0.f, -10.f});

    hx::GameObject& gmObject = hx::GameObject::create("GameManager");
    gmObject.addComponent<SaveLoadCls>();
    auto& analytics = gmObject.addComponent<MyAnalyticsCls>();
    auto& achievements = gmObject.addComponent<AchievmentManagerCls>();
    achievements.AchievementAchievevedMassageSprite = "AchievementAchievevedMassageSprite";
    // The controller waits for the whole scene before its creation hook runs (it reads its neighbours).
    std::optional<hx::Engine::ConstructionGuard> construction;
    construction.emplace(hx::Engine::current());
    auto& gm = gmObject.addComponent<GameManagerCls>(options.levels);
    scene.gameManager = &gm;
    gm.endsAtWinOrRestart = options.endsAtWinOrRestart;
    achievements.GameManager = &gm;
    gm.AchievmentManager = &achievements;
    gm.MyAnalyticsServer = &analytics;

    // Templates.
    gm.PortalVisualTemplate = effect_templates::PortalVisualTemplate();
    gm.DropEffect = effect_templates::DropEffect();
    gm.GreenDieEffect = effect_templates::GreenDieEffect();
    gm.HiddenBlockTemplate = effect_templates::HiddenBlockTemplate();
    gm.HiddenBlockEffect = effect_templates::HiddenBlockEffect();
    gm.LevelFinishPlantsEffect = effect_templates::LevelFinishPlantsEffect();
    gm.LevelCleanEffect = effect_templates::LevelCleanEffect();
    gm.ParticleForNewlyEnabledLevel = effect_templates::ParticleForNewlyEnabledLevel();
    gm.PreviewBirthTemplate = effect_templates::PreviewBirthTemplate();
    gm.PreviewDeathTemplate = effect_templates::PreviewDeathTemplate();
    gm.PreviewBirthForWavesTemplate = effect_templates::PreviewBirthForWavesTemplate();

    hx::GameObject& poolObject = hx::GameObject::create("Pool");
    gm.Pool = &poolObject.addComponent<PoolCls>();
    gm.Pool->GameManager = &gm;

    buildSound(gm, options, scene);

    HintManagerCls& hints = buildHints(gm, scene);

    // The crystal brush previews.
    hx::GameObject& holder = hx::GameObject::create("GridPreviewParent");
    scene.gridPreviews = &holder.addComponent<GridPreviewParentCls>();
    gm.GridPreviewParentCls_ = scene.gridPreviews;

    // The interface.
    hx::GameObject& hudObject = hx::GameObject::create("Interface");
    auto& hud = hudObject.addComponent<MainSceneHud>();
    hud.GameManager = &gm;
    buildInLevelCanvas(gm, hud);
    scene.massageWindow = &buildMassageWindow(gm, hud);
    gm.MassageWindow = scene.massageWindow;
    hud.MassageWindow = scene.massageWindow;
    buildHintWindow(gm, hints, hud);
    hud.Hints = &hints;
    scene.wonWindow = &buildWinWindow(gm);
    gm.YouWon = scene.wonWindow;

    // Escape and the phone's Back key.
    auto& backKey = hx::GameObject::create("BackKey").addComponent<BackKeyCls>();
    backKey.GameManager = &gm;

    if (options.debugOverlay) {
        // Two world labels that follow the pointer, drawn above the map.
        auto& overlay = hx::GameObject::create("MouseTimer");
        auto& timer = overlay.addComponent<mouseTimerCls>();
        auto label = [&overlay](const char* name, float dy) -> hx::TextLabel& {
            auto& o = hx::GameObject::create(name, &overlay);
            o.transform().setLocalPosition({0.f, dy, -1.f});
            auto& t = o.addComponent<hx::TextLabel>();
            t.characterSize = 0.35f;
            t.sortingOrder = 100;
            return t;
        };
        timer.TextBoxTimer = &label("TextBoxTimer", 0.9f);
        timer.BlockInfo = &label("BlockInfo", 0.5f);
        gm.MouseTimer = &timer;
    }

    construction.reset();  // the controller's creation hook: catalogue, puzzles, saves

    // The level-select screen of the four campaigns, made for the puzzles just loaded, and the achievement
    // panel that takes its place.
    if (options.levelSelect) buildLevelSelect(gm, achievements, hud, backKey);

    // The story viewer (opened on coming back from certain puzzles) and the rate window.
    StoryViewObjects story = buildStoryViewCanvas("CanvasStoryViewMobile", nullptr, 45);
    if (story.canvas) gm.CanvasStoryViewCurrent = &story.canvas->gameObject();
    gm.RateWindow = &buildRateWindow(nullptr, gm);

    // The brush previews are painted with the catalogue's tiles, which exist now.
    buildGridPreviews(holder, *shapes, gm);
    if (options.extend) options.extend(scene);
    return scene;
}

void registerMainScene(hx::Engine& engine, MainSceneOptions options) {
    engine.scenes().registerScene("MainScene", [options] {
        std::string error;
        if (!buildMainScene(options, &error)) hx::Log::error("MainScene cannot be built: " + error);
    });
}

}  // namespace hexheal

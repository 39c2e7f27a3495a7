#include "gameplay/main_scene.h"

#include "frontend/rate.h"
#include "frontend/story_view_builder.h"
#include "gameplay/back_key.h"
#include "gameplay/effect_templates.h"
#include "gameplay/hint_builder.h"
#include "gameplay/in_level_canvas_builder.h"
#include "gameplay/level_select_builder.h"
#include "gameplay/main_scene_hud.h"
#include "gameplay/massage_window_builder.h"
#include "gameplay/mouse_timer_builder.h"
#include "gameplay/sound_builder.h"
#include "gameplay/win_window_builder.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"
#include "progression/achievment_manager.h"
#include "progression/save_load.h"
#include "reporting/my_analytics.h"
#include "simulation/brush_shapes.h"
#include "simulation/grid_preview.h"
#include "simulation/pool.h"

namespace hexheal {

namespace {

// The controller's effect and preview templates (the win window and the hint manager get theirs from
// their own builders).
void giveEffectTemplates(GameManagerCls& gm) {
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
}

// Who the controller talks to, before its creation hook (which reads the saves and reports through the
// reporting client).
void connectController(GameManagerCls& gm, const MainScene& s) {
    gm.SaveLoadManager = s.saves;
    gm.MyAnalyticsServer = s.analytics;
    gm.AchievmentManager = s.achievements;
    gm.Pool = s.pool;
    gm.GridPreviewParentCls_ = s.gridPreviews;
    gm.AudioManager = s.audio;
    gm.HintManager = s.hints;
    gm.InLevelCanvas = s.puzzleScreen.canvas;
    gm.LevelNameRect = s.puzzleScreen.levelNameRect;
    gm.ButtonFrame = s.puzzleScreen.buttonFrame;
    gm.MenuButton = s.puzzleScreen.menuButton;
    gm.Reset = s.puzzleScreen.reset;
    gm.HintButton = s.puzzleScreen.hintButton;
    gm.CrystalStuffInCanvas = s.puzzleScreen.crystalCounter;
    gm.MassageWindow = s.massageWindow;
    gm.YouWon = s.wonWindow;
}

// ... and the screens made for the puzzles it has loaded.
void connectScreens(GameManagerCls& gm, const MainScene& s) {
    gm.LevelSelect = s.levelSelect.screen;
    gm.AchievmentPanelShow = s.levelSelect.showAchievments;
    gm.AchievmentPanelClose = s.levelSelect.closeAchievments;
    gm.CanvasStoryViewCurrent = s.storyView;
    gm.RateWindow = s.rateWindow;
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

    // The controller "GameManager" and the services on its object.
    hx::GameObject& gmObject = hx::GameObject::create("GameManager");
    scene.saves = &gmObject.addComponent<SaveLoadCls>();
    scene.analytics = &gmObject.addComponent<MyAnalyticsCls>();
    scene.achievements = &gmObject.addComponent<AchievmentManagerCls>();
    scene.achievements->AchievementAchievevedMassageSprite = "AchievementAchievevedMassageSprite";
    // The controller waits for the whole scene before its creation hook runs (it reads its neighbours).
    std::optional<hx::Engine::ConstructionGuard> construction;
    construction.emplace(hx::Engine::current());
    auto& gm = gmObject.addComponent<GameManagerCls>(options.levels);
    scene.gameManager = &gm;
    gm.endsAtWinOrRestart = options.endsAtWinOrRestart;
    gm.OpensLevelSelect = options.levelSelect;
    scene.achievements->GameManager = &gm;
    giveEffectTemplates(gm);

    hx::GameObject& poolObject = hx::GameObject::create("Pool");
    scene.pool = &poolObject.addComponent<PoolCls>();
    scene.pool->GameManager = &gm;

    scene.audio = &buildSound(gm, options.clips);
    scene.hints = &buildHints(gm);

    // The crystal brush previews (painted once the catalogue exists, below).
    hx::GameObject& holder = hx::GameObject::create("GridPreviewParent");
    scene.gridPreviews = &holder.addComponent<GridPreviewParentCls>();

    // The interface: the display that fills every screen's labels, then the screens.
    hx::GameObject& hudObject = hx::GameObject::create("Interface");
    scene.hud = &hudObject.addComponent<MainSceneHud>();
    scene.hud->GameManager = &gm;
    scene.puzzleScreen = buildInLevelCanvas(gm, *scene.hud);
    scene.massageWindow = &buildMassageWindow(gm, *scene.hud);
    scene.hintWindow = &buildHintWindow(*scene.hints, *scene.hud);
    scene.wonWindow = &buildWinWindow(gm);

    // Escape and the phone's Back key.
    scene.backKey = &hx::GameObject::create("BackKey").addComponent<BackKeyCls>();
    scene.backKey->GameManager = &gm;

    if (options.debugOverlay) {
        scene.pointerOverlay = &buildMouseTimer(gm);
        gm.authorLog = true;
    }

    connectController(gm, scene);
    construction.reset();  // the controller's creation hook: catalogue, puzzles, saves

    // The level-select screen of the four campaigns, made for the puzzles just loaded, and the achievement
    // panel that takes its place.
    if (options.levelSelect) scene.levelSelect = buildLevelSelect(gm, *scene.achievements, *scene.hud, *scene.backKey);

    // The story viewer (opened on coming back from certain puzzles) and the rate window, front-end screens
    // that know nothing of the controller.
    StoryViewObjects story = buildStoryViewCanvas("CanvasStoryViewMobile", nullptr, 45);
    if (story.canvas) scene.storyView = &story.canvas->gameObject();
    scene.rateWindow = &buildRateWindow(nullptr, gm);
    connectScreens(gm, scene);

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

// screens_screenshot: draws one of the front end's screens offscreen and writes it as a PNG, to look at
// the layout on a phone-shaped screen.
//
//   screens_screenshot OUT.png SCREEN [--size WxH] [--frames N]
//   SCREEN: menu, options, credits, select, first, story:N, levels:CAMPAIGN:PAGE (CAMPAIGN 1 to 4),
//           panel (the achievement panel over level select, with some progress), rate (the rate window),
//           muted (options with the music at 0), quit (the menu after one Back), locked (the story page
//           select after a tap on a locked page)
//
// Saves go to a fresh folder under the system's temporary folder unless HEXHEAL_DATA_DIR is set.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "frontend/achievments_panel.h"
#include "frontend/level_button_manager.h"
#include "frontend/level_select_screen.h"
#include "frontend/menu_scene.h"
#include "platform/camera.h"
#include "platform/files.h"
#include "progression/achievment_manager.h"
#include "progression/global_manager.h"
#include "progression/level_host.h"
#include "frontend/page_swiper.h"
#include "frontend/rate.h"
#include "frontend/saved_state.h"
#include "frontend/story_page.h"
#include "platform/input.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/sdl/sdl_app.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

using namespace hexheal;

namespace {

// Stands in for the main scene's controller: the puzzle list of content/Levels, some progress.
struct ShotController : LevelHost {
  // LevelTemplateInfos returns a view into this vector, so it is filled before the screens are
  // built and must not grow afterwards.
  std::vector<LevelTemplateInfo> levels;
  InterstitialPacing pacing;
  bool IsMassageWindowActive() const override { return false; }
  void ShowMassage(std::vector<MassageRequest>) override {}
  void SaveAchievmentInfo() override {}
  void OpenNewWorld() override {}
  bool IsInLevelSelect() const override { return true; }
  bool IsRateWindowActive() const override { return false; }
  bool IsStoryViewActive() const override { return false; }
  void SetLevel(std::int32_t, const std::string&) override {}
  bool SaveLevelInfo() override { return true; }
  std::span<const LevelTemplateInfo> LevelTemplateInfos() const override { return levels; }
  // Puzzles 2, 6, 10 and so on report (2, 3), the others (0, 0); the optional is never empty.
  std::optional<hx::Vec2i> HiddenBlockPos(std::int32_t n) const override {
    return n % 4 == 2 ? hx::Vec2i{2, 3} : hx::Vec2i{0, 0};
  }
  InterstitialPacing& InterstitialAdPacing() override { return pacing; }
};

// Reads one puzzle per file. Unreadable files, broken JSON and objects without a number or world
// are skipped, so stray files in the folder do no harm.
void loadLevels(ShotController& c) {
  for (const auto& e : std::filesystem::directory_iterator(hx::contentPath("Levels"))) {
    auto text = hx::readWholeFile(e.path().string());
    if (!text) continue;
    // With exceptions turned off, a parse error comes back as a discarded value, tested on the
    // next line.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.contains("number") || !j.contains("world")) continue;
    c.levels.push_back({std::to_string(j["number"].get<int>()), j["world"].get<std::string>()});
  }
  // A directory is listed in no fixed order. Comparing as numbers puts 9 before 10, which
  // comparing the names as text would not.
  std::sort(c.levels.begin(), c.levels.end(),
            [](const auto& a, const auto& b) { return std::stoi(a.objectName) < std::stoi(b.objectName); });
}

}  // namespace

// Returns 2 for missing arguments, 1 when the app cannot start or the picture cannot be saved, and
// 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screens_screenshot OUT.png SCREEN [--size WxH] [--frames N]\n");
    return 2;
  }
  std::string out = argv[1], screen = argv[2];
  int w = 540, h = 960;
  long long frames = 30;
  // Options are read in pairs. A last option without a value is ignored, and so is an unknown name
  // together with its value.
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    if (a == "--frames") frames = std::atoll(argv[i + 1]);
  }
  // Done before the engine exists, so that what reads the variable later finds the fresh folder.
  // The process id keeps runs apart.
  if (!std::getenv("HEXHEAL_DATA_DIR")) {
    auto dir = std::filesystem::temp_directory_path() / ("hexheal-screens-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("HEXHEAL_DATA_DIR", dir.c_str(), 1);
  }

  hx::Engine engine;
  hx::ContentManifest::shared().loadDefault();
  hx::SdlAppOptions o;
  o.width = w;
  o.height = h;
  o.offscreen = true;
  o.fontPath = HEXHEAL_FONT_PATH;
  hx::SdlApp app(engine, o);
  if (!app.ok()) {
    std::fprintf(stderr, "screens_screenshot: %s\n", app.error().c_str());
    return 1;
  }

  ShotController controller;
  // rfind at position 0 is a prefix test. The panel and the rate window are drawn over level
  // select, so they share its set-up.
  const bool levelSelect = screen.rfind("levels:", 0) == 0 || screen == "panel" || screen == "rate";
  if (levelSelect) {
    int campaign = 1, page = 0;
    // "levels:3:2" gives campaign 3, page 2. For panel and rate nothing matches, and the defaults
    // of campaign 1, page 0 stay.
    std::sscanf(screen.c_str(), "levels:%d:%d", &campaign, &page);
    loadLevels(controller);
    GlobalManager* gm = GlobalManager::Instance();
    gm->AchievmentsSave = std::make_shared<AchievmentSaveCls>();
    gm->CurrentCampain = static_cast<GlobalManager::Campaign>(campaign);
    // The save entries are made from the puzzle list, so loadLevels has to come first.
    makeAllLevelSavesInfos(gm->LevelsSaveInfo, controller.levels);
    int k = 0;
    for (const auto& r : gm->LevelsSaveInfo) {  // some progress to look at
      // The first nine puzzles are open. Green counts of the first eight run 0, 3, 2, 1, 0, 3, 2,
      // 1, so every value shows up, and each third puzzle has its hidden block found.
      r->IsEnable = k < 9;
      r->GreenCount = k < 8 ? (k * 7) % 4 : 0;
      r->HiddenBlockFound = k % 3 == 0;
      ++k;
    }
    auto& cam = hx::GameObject::create("Main Camera");
    cam.addComponent<hx::Camera>();
    // Static because the frames are drawn after this block has ended, and because the lambda
    // further down can then use it without capturing it.
    static hexheal::LevelSelectScreen ls = hexheal::buildLevelSelectScreen(nullptr, controller, controller.levels, {});
    gm->AchievmentsSave->VeryFirstTimeLevelSelect = false;
    auto* manager = ls.SetButtonManager(gm->CurrentCampain);
    manager->Init();
    manager->UpdateLevelsInfo();
    ls.Show(*manager);
    ls.PageSwiper->GoToPage(page);
    if (screen == "panel") {
      // Progress to look at: some achievements, the first secret world open, counts under way.
      AchievmentSaveCls& a = *gm->AchievmentsSave;
      a.VeryFirstTimeAchievmentPanel = false;
      a.CleanedBlocksCountInwinningGames = 31250;
      a.SecretLevelSet1Opened = true;
      int n = 0;
      for (const auto& r : gm->LevelsSaveInfo) {
        // Replaces the light progress set above: 3 for the first 40 puzzles, 2 for the next 12, 0
        // for the rest.
        r->GreenCount = n < 40 ? 3 : n < 52 ? 2 : 0;
        r->LoseCount = n < 4 ? 0 : 1;
        r->MostDropsRemainingWhenWinning = n % 5 == 0 ? 1 : 0;
        r->HiddenBlockFound = n % 6 == 0;
        ++n;
      }
      auto& managerObject = hx::GameObject::create("AchievmentManager");
      auto& achievements = managerObject.addComponent<AchievmentManagerCls>();
      achievements.GameManager = &controller;
      // Static for the same reason as the level select screen: it has to last until the frames are
      // drawn.
      static hexheal::AchievmentsPanelScreen panel = hexheal::buildAchievmentsPanel(
          nullptr, achievements,
          {{}, [manager] {
             return std::vector<hx::GameObject*>{&ls.LevelSelectCanvas->gameObject(), &manager->gameObject()};
           }});
      panel.ShowAchievments();
      int found = 0;
      // Counted from the entries just written, so the text agrees with the progress on show.
      for (const auto& r : gm->LevelsSaveInfo) found += r->HiddenBlockFound ? 1 : 0;
      panel.Panel->HiddenBlockText->text = std::to_string(found) + "/24";  // what the controller writes
    }
    // The window is built hidden, and its parent is the object that has to be switched on.
    if (screen == "rate") hexheal::buildRateWindow(nullptr, controller).gameObject().parent()->setActive(true);
  }
  // The menu is built when level select is not wanted; a null pointer sends the run down the short
  // branch below, which saves the picture and returns.
  hexheal::MenuSceneCls* menuPtr = levelSelect ? nullptr : &hexheal::buildMenuScene();
  if (!menuPtr) {
    int rc = 0;
    app.run(frames, 1.0 / 60.0, {}, [&](std::int64_t k) {
      // k counts from 0, so with 30 frames the picture is taken at k = 29, once the layout has had
      // time to settle.
      if (k + 1 != frames) return;
      std::string error;
      if (!app.saveScreenshot(out, &error)) rc = 1;
    });
    engine.destroyAllObjects(false);
    return rc;
  }
  hexheal::MenuSceneCls& menu = *menuPtr;
  // Every screen but "first" is drawn as for a player who has been here before.
  if (screen != "first")
    if (auto* save = hexheal::SavedAchievments()) save->VeryFirstTimeGamePlayed = false;
  if (screen == "options") menu.OpenOptions();
  if (screen == "muted") {
    // Set before the options open, so that they come up with the music already at 0.
    if (auto* save = hexheal::SavedAchievments()) save->MusicVolume = 0.f;
    menu.OpenOptions();
  }
  if (screen == "quit") {
    app.run(5, 1.0 / 60.0);  // the menu settles (its loading cover goes) before the key
    // The key is only queued here; the frames run at the end act on it.
    engine.input().pushKey(hx::Key::Back);
  }
  if (screen == "locked") {
    // The thumbnails are looked up under the canvas this call shows, so it comes first. Page 12 is
    // locked on a new save; in a data folder with more progress the tap would open the page
    // instead.
    menu.ShowStoryPageSelect();
    for (auto* t : menu.StoryPageSelectCanvasCurrent->gameObject().getComponentsInChildren<hexheal::StoryPageCls>())
      if (t->PageNumber == 12) t->GoFullScreen();
  }
  if (screen == "credits") menu.ShowCredits();
  if (screen == "select") menu.ShowStoryPageSelect();
  if (screen.rfind("story:", 0) == 0) {
    menu.StoryViewCanvasCurrent->gameObject().setActive(true);
    auto* swiper = menu.StoryViewCanvasCurrent->gameObject().getComponentInChildren<hexheal::PageSwiperCls>();
    // Skips the six characters of "story:". Text that is not a number gives page 0, and a page
    // outside the row leaves the swiper where it is.
    swiper->GoToPage(std::atoi(screen.c_str() + 6));
  }

  int rc = 0;
  app.run(frames, 1.0 / 60.0, {}, [&](std::int64_t k) {
    if (k + 1 != frames) return;
    std::string error;
    if (!app.saveScreenshot(out, &error)) {
      std::fprintf(stderr, "screens_screenshot: %s\n", error.c_str());
      rc = 1;
    }
  });
  // The objects go while the app and the engine are still alive; both are destroyed when main
  // returns.
  engine.destroyAllObjects(false);
  return rc;
}

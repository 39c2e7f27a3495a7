// screens_screenshot: draws one of the front end's screens offscreen and writes it as a PNG, to look at
// the layout on a phone-shaped screen.
//
//   screens_screenshot OUT.png SCREEN [--size WxH] [--frames N]
//   SCREEN: menu, options, credits, select, first, story:N
//
// Saves go to a fresh folder under the system's temporary folder unless HEXHEAL_DATA_DIR is set.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/menu_scene.h"
#include "frontend/page_swiper.h"
#include "frontend/saved_state.h"
#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/sdl/sdl_app.h"
#include "platform/ui/canvas.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screens_screenshot OUT.png SCREEN [--size WxH] [--frames N]\n");
    return 2;
  }
  std::string out = argv[1], screen = argv[2];
  int w = 540, h = 960;
  long long frames = 30;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    if (a == "--frames") frames = std::atoll(argv[i + 1]);
  }
  if (!std::getenv("HEXHEAL_DATA_DIR")) {
    auto dir = std::filesystem::temp_directory_path() / ("hexheal-screens-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("HEXHEAL_DATA_DIR", dir.c_str(), 1);
  }

  hx::ContentManifest::shared().loadDefault();
  hx::Engine engine;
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

  hexheal::MenuSceneCls& menu = hexheal::buildMenuScene();
  if (screen != "first")
    if (auto* save = hexheal::SavedAchievments()) save->VeryFirstTimeGamePlayed = false;
  if (screen == "options") menu.OpenOptions();
  if (screen == "credits") menu.ShowCredits();
  if (screen == "select") menu.ShowStoryPageSelect();
  if (screen.rfind("story:", 0) == 0) {
    menu.StoryViewCanvasCurrent->gameObject().setActive(true);
    auto* swiper = menu.StoryViewCanvasCurrent->gameObject().getComponentInChildren<hexheal::PageSwiperCls>();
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
  engine.destroyAllObjects(false);
  return rc;
}

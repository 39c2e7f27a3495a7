// The small timed components: countdown, fade in and out, turning glow; the pointer overlay's clock.

#include <gtest/gtest.h>

#include "gameplay/effect_templates.h"
#include "gameplay/fade_in_show_fade_out.h"
#include "gameplay/glow.h"
#include "gameplay/mouse_timer.h"
#include "gameplay/timer.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/object_template.h"
#include "platform/time.h"
#include "platform/ui/image.h"

namespace hexheal {
namespace {

TEST(Timer, ShowsTruncatedWholeSecondsAndStopsAtZero) {
    hx::Engine engine;
    ShownText text;
    auto& t = hx::GameObject::create("Timer").addComponent<TimerCls>();
    t.TimeTotal = 10.f;
    t.TextBoxGUI = &text;
    engine.frame(0.1);
    EXPECT_EQ(text.text, "9");  // the step comes off before the text is set, and 9.9 shows as 9
    for (int i = 0; i < 120; ++i) engine.frame(0.1);
    EXPECT_EQ(text.text, "0");
    EXPECT_TRUE(t.isPuased);
    EXPECT_EQ(t.TimeRemaining, 0.f);
    t.RestartTimer();
    EXPECT_FALSE(t.isPuased);
    EXPECT_EQ(t.TimeRemaining, 10.f);
    t.StopTimer();
    engine.frame(0.1);
    EXPECT_EQ(text.text, "10");
}

TEST(Timer, StandsStillWhileTheGameIsPaused) {
    hx::Engine engine;
    ShownText text;
    auto& t = hx::GameObject::create("Timer").addComponent<TimerCls>();
    t.TimeTotal = 5.f;
    t.TextBoxGUI = &text;
    engine.frame(0.5);
    EXPECT_EQ(t.TimeRemaining, 4.5f);
    hx::Time::setTimeScale(0.f);
    for (int i = 0; i < 20; ++i) engine.frame(0.5);
    EXPECT_EQ(t.TimeRemaining, 4.5f);
    EXPECT_EQ(text.text, "4");
}

TEST(Fade, AHalfSecondFadeInReachesAQuarterOfTheColour) {
    hx::Engine engine;
    auto& o = hx::GameObject::create("Fade");
    auto& img = o.addComponent<hx::ui::Image>();
    img.color = {0.8f, 0.4f, 1.f, 1.f};
    auto& f = o.addComponent<FadeInShowFadeOutCls>();
    f.Image_ = &img;
    f.FadeInTime = 0.5f;
    f.FadeOutTime = 1.f;
    f.TotalTime = 3.f;
    engine.frame(0.01);
    // From black, each frame adds FadeInTime x the frame's step of the colour.
    EXPECT_NEAR(img.color.r, 0.5f * 0.01f * 0.8f, 1e-6);
    for (int i = 0; i < 49; ++i) engine.frame(0.01);  // 0.5 s of fade-in
    EXPECT_NEAR(img.color.r, 0.25f * 0.8f, 0.01f);
    EXPECT_NEAR(img.color.b, 0.25f, 0.01f);
    EXPECT_EQ(img.color.a, 1.f);
    for (int i = 0; i < 400; ++i) engine.frame(0.01);  // past the total time: black, and lower still
    EXPECT_LE(img.color.r, 0.f);
}

TEST(Glow, TurnsAHundredDegreesASecondOfGameTime) {
    hx::Engine engine;
    auto& o = hx::GameObject::create("Glow");
    o.addComponent<GlowCls>();
    for (int i = 0; i < 4; ++i) engine.frame(0.25);
    EXPECT_NEAR(o.transform().localRotationZ(), 100.f, 1e-3);
    hx::Time::setTimeScale(0.f);
    for (int i = 0; i < 4; ++i) engine.frame(0.25);
    EXPECT_NEAR(o.transform().localRotationZ(), 100.f, 1e-3);
}

}  // namespace
}  // namespace hexheal

namespace {

TEST(MouseTimer, SecondsHaveOneDecimalAndGroupSeparators) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (auto c : {Case{0.f, "0.0"}, Case{9.96f, "10.0"}, Case{1234.56f, "1,234.6"}, Case{1234567.f, "1,234,567.0"},
                   Case{-1234.5f, "-1,234.5"}})
        EXPECT_EQ(hexheal::mouseTimerCls::formatSeconds(c.seconds), c.text) << c.seconds;
}

// The scene controller's effects and the hidden-block marker leave by themselves: present on the
// frame after they were made, gone within a few seconds of game time, and never while the game is
// paused.
TEST(EffectTemplates, EveryControllerEffectAndTheHiddenBlockMarkerLeaveAfterTheirLifeTime) {
    namespace fx = hexheal::effect_templates;
    const std::pair<const char*, hx::ObjectTemplate (*)()> cases[] = {
        {"DropEffect", fx::DropEffect},
        {"GreenDieEffect", fx::GreenDieEffect},
        {"LevelFinishPlantsEffect", fx::LevelFinishPlantsEffect},
        {"LevelCleanEffect", fx::LevelCleanEffect},
        {"HiddenBlockEffect", fx::HiddenBlockEffect},
        {"HiddenBlockTemplate", fx::HiddenBlockTemplate},
        {"ParticleForNewlyEnabledLevel", fx::ParticleForNewlyEnabledLevel},
    };
    for (const auto& [name, make] : cases) {
        hx::Engine engine;
        hx::ObjectTemplate t = make();
        hx::Ref<hx::GameObject> copy(&t.instantiate());
        hx::Time::setTimeScale(0.f);
        for (int i = 0; i < 600; ++i) engine.frame(1.0 / 60.0);
        EXPECT_TRUE(copy) << name << " left while the game was paused";
        hx::Time::setTimeScale(1.f);
        for (int i = 0; i < 60 && copy; ++i) engine.frame(1.0 / 60.0);
        EXPECT_TRUE(copy) << name << " left within a second";
        for (int i = 0; i < 600 && copy; ++i) engine.frame(1.0 / 60.0);
        EXPECT_FALSE(copy) << name << " is still there after ten seconds of play";
    }
}

}  // namespace

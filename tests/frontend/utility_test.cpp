/*
 * Checks the sound helper, the delayed removal of objects and the screen fitting helpers against
 * numbers worked out by hand. The sound tests share a fixture that owns an engine, reads what was
 * played from its recording back end and moves the game clock in steps of 0.05 s. The screen tests
 * set a screen size on an engine of their own, except for the resize coefficient, which is plain
 * arithmetic on two sizes. Settings such as the volume and the platform live in the GlobalManager
 * instance, so tests set what they depend on first.
 */
#include "frontend/utility.h"

#include <gtest/gtest.h>

#include <memory>

#include "frontend/die_after_delay.h"
#include "frontend/screen_fitting.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "platform/ui/rect_transform.h"
#include "progression/global_manager.h"

using namespace hexheal;

namespace {

using hexheal::UtilityCls;

struct Sound : ::testing::Test {
    hx::Engine engine;
    // The cast is unchecked: it relies on a default-constructed engine playing through the
    // recording back end.
    hx::RecordingAudioBackend& audio() { return static_cast<hx::RecordingAudioBackend&>(engine.audio()); }
    hx::ClipRef clip(double length) {
        auto c = std::make_shared<hx::AudioClip>();
        c->name = "Click";
        c->length = length;
        return c;
    }
    // A new save object for each test, so that a volume set by one does not carry over into the
    // next.
    void SetUp() override { GlobalManager::Instance()->AchievmentsSave = std::make_shared<AchievmentSaveCls>(); }
    // Stops at the first frame at or past t, so it can overshoot by almost one 0.05 s step. The
    // clock must be running: with a time scale of 0 the loop would not end.
    void runUntil(float t) {
        while (engine.time() < t) engine.frame(0.05);
    }
};

TEST_F(Sound, PlaysAtTheEffectsVolumeTimesTheFactor) {
    GlobalManager::Instance()->AchievmentsSave->SFXVolume = 0.5f;
    auto& parent = hx::GameObject::create("Swiper");
    parent.transform().setPosition({3.f, 4.f, 0.f});
    // After the parent come removal, looping, delay, volume factor and pitch. The volume played is
    // 0.5 * 0.6 = 0.3.
    auto& src = UtilityCls::PlayClipAndThenKillIt(clip(0.2), &parent, true, false, 0.f, 0.6f, 0.5f);
    EXPECT_EQ(src.gameObject().parent(), &parent);
    EXPECT_EQ(src.transform().position(), (hx::Vec3{0.f, 0.f, 0.f}));  // world origin kept
    ASSERT_EQ(audio().events().size(), 1u);
    EXPECT_FLOAT_EQ(audio().events()[0].params.volume, 0.3f);
    EXPECT_FLOAT_EQ(audio().events()[0].params.pitch, 0.5f);
    EXPECT_FALSE(audio().events()[0].params.loop);
    // A later change of the volume does not reach it.
    GlobalManager::Instance()->AchievmentsSave->SFXVolume = 1.f;
    EXPECT_FLOAT_EQ(src.volume(), 0.3f);
}

TEST_F(Sound, RemovedAfterDelayPlusLengthOnlyWhenAsked) {
    engine.frame(0.05);
    const float called = engine.time();
    auto& kept = UtilityCls::PlayClipAndThenKillIt(clip(0.5), nullptr, false, true, 2.f, 1.f, 1.f);
    // A Ref turns false once its object is destroyed, so removal can be tested without touching a
    // dead object.
    hx::Ref<hx::GameObject> keptObj(&kept.gameObject());
    hx::Ref<hx::GameObject> gone(
        &UtilityCls::PlayClipAndThenKillIt(clip(0.5), nullptr, true, false, 2.f, 1.f, 1.f).gameObject());
    EXPECT_DOUBLE_EQ(audio().events().back().params.delay, 2.0);
    EXPECT_TRUE(audio().events()[0].params.loop);
    // Removal is due at delay plus length, 2 + 0.5 = 2.5 s after the call. The checks at 2.4 and
    // 2.6 leave room for the overshoot of one frame.
    runUntil(called + 2.4f);
    EXPECT_TRUE(gone);
    runUntil(called + 2.6f);
    EXPECT_FALSE(gone);
    runUntil(called + 10.f);
    EXPECT_TRUE(keptObj);
}

TEST_F(Sound, SelfRemovalCountsFromTheFirstFrameOnTheGameClock) {
    engine.setTimeScale(0.f);
    auto& fx = hx::GameObject::create("Effect");
    fx.addComponent<hexheal::DieAfterDelayCls>().LifeTime = 3.f;
    hx::Ref<hx::GameObject> ref(&fx);
    // 100 frames of 0.05 s are 5 s of frame time, well over the 3 s lifetime, so a count that
    // ignored the time scale would remove the object here.
    for (int i = 0; i < 100; ++i) engine.frame(0.05);  // paused: the clock stands still
    EXPECT_TRUE(ref);
    engine.setTimeScale(1.f);
    const float resumed = engine.time();
    runUntil(resumed + 2.9f);
    EXPECT_TRUE(ref);
    runUntil(resumed + 3.1f);
    EXPECT_FALSE(ref);
}

TEST(Screen, AspectRatioIsTheSameUpright) {
    hx::Engine engine;
    engine.setScreenSize({1080.f, 1920.f});
    // The longer side over the shorter: 1920 / 1080 = 1.7778 both ways round.
    const float upright = UtilityCls::GetScreenAspectRatio();
    engine.setScreenSize({1920.f, 1080.f});
    EXPECT_FLOAT_EQ(UtilityCls::GetScreenAspectRatio(), upright);
    EXPECT_NEAR(upright, 1.7777778f, 1e-6f);
}

TEST(Screen, ResizeCoefficientKeepsProportions) {
    // A 500 x 1000 picture on a 1000 x 1000 screen: limited by the height, it stays as it is.
    EXPECT_FLOAT_EQ(UtilityCls::GetResizeCoeWithoutLosingAspectRatio({500.f, 1000.f}, {1000.f, 1000.f}), 0.f);
    // The result is the smaller of the two side ratios, less one: 1080 / 540 = 2 and 2340 / 960 =
    // 2.4375, so 2 - 1 = 1.
    EXPECT_FLOAT_EQ(UtilityCls::GetResizeCoeWithoutLosingAspectRatio({540.f, 960.f}, {1080.f, 2340.f}), 1.f);
}

TEST(Screen, SpriteStretchedOverTheView) {
    hx::Engine engine;
    engine.setScreenSize({1000.f, 2000.f});
    auto& camObj = hx::GameObject::create("Main Camera");
    camObj.addComponent<hx::Camera>().orthographicSize = 10.f;  // 20 high, 10 wide
    auto& bg = hx::GameObject::create("Background");
    auto& sr = bg.addComponent<hx::SpriteRenderer>();
    sr.size = {4.f, 5.f};
    // Starting from 7 shows that the scale is replaced, not multiplied: 10 / 4 = 2.5 across and 20
    // / 5 = 4 up.
    bg.transform().setLocalScale({7.f, 7.f, 1.f});
    UtilityCls::ResizeSpriteToScreen(&sr, bg.transform());
    EXPECT_FLOAT_EQ(bg.transform().localScale().x, 2.5f);
    EXPECT_FLOAT_EQ(bg.transform().localScale().y, 4.f);
    UtilityCls::ResizeSpriteToScreen(nullptr, bg.transform());  // nothing
    EXPECT_FLOAT_EQ(bg.transform().localScale().x, 2.5f);
}

TEST(Screen, KeepCanvasSizeGrowsWithTheScreenHeight) {
    hx::Engine engine;
    engine.setScreenSize({1080.f, 2340.f});
    // Cleared first, so the last check shows that the component itself fills the platform in.
    GlobalManager::Instance()->Platform = GlobalManager::Platforms::NotSet;
    auto& el = hx::GameObject::create("Element");
    el.transform().setLocalScale({2.f, 1.f, 1.f});
    el.addComponent<hx::ui::RectTransform>().anchoredPosition = {100.f, -40.f};
    // Added last because it adjusts the element at once, with no frame run before the checks. The
    // factor is 2340 / 1920 = 1.21875, which takes x from 100 to 121.875 and y from -40 to -48.75.
    el.addComponent<hexheal::KeepCanvasSizeCls>();
    EXPECT_FLOAT_EQ(el.getComponent<hx::ui::RectTransform>()->anchoredPosition.x, 121.875f);
    EXPECT_FLOAT_EQ(el.getComponent<hx::ui::RectTransform>()->anchoredPosition.y, -48.75f);
    EXPECT_FLOAT_EQ(el.transform().localScale().x, 2.f * 1.21875f);
    EXPECT_FLOAT_EQ(el.transform().localScale().y, 1.21875f);
    EXPECT_EQ(GlobalManager::Instance()->Platform, GlobalManager::Platforms::Android_IOS);
}

}  // namespace

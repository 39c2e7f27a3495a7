// Interface canvases: scale factor, anchored rectangles, buttons, sliders and modal input.
#include <gtest/gtest.h>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace {

using hx::GameObject;
using hx::Vec2;
namespace ui = hx::ui;

// Each test starts with its own engine and a 540 x 960 screen with one canvas. Against the
// reference of 1080 x 1920 the scale is 0.5, so 400 canvas units make 200 px. Elements are placed
// in units, but pointer positions are given in pixels.
struct UiFixture : ::testing::Test {
    hx::Engine engine;
    GameObject* canvasObject = nullptr;
    ui::Canvas* canvas = nullptr;

    void SetUp() override {
        engine.setScreenSize({540.f, 960.f});
        canvasObject = &GameObject::create("Canvas");
        canvas = &canvasObject->addComponent<ui::Canvas>();
    }
    ui::RectTransform& element(const char* name, GameObject* parent = nullptr) {
        auto& o = GameObject::create(name, parent ? parent : canvasObject);
        return o.addComponent<ui::RectTransform>();
    }
    // The pointer helpers only push events; the tests look at the outcome after frame() has run
    // the engine for one step. Events pushed before the same frame() take effect in the order they
    // were pushed.
    void press(Vec2 p) { engine.input().pushScreen(hx::PointerPhase::Down, p); }
    void release(Vec2 p) { engine.input().pushScreen(hx::PointerPhase::Up, p); }
    void move(Vec2 p) { engine.input().pushScreen(hx::PointerPhase::Move, p); }
    void frame() { engine.frame(1.0 / 60.0); }
};

void expectRect(const ui::Rect& r, Vec2 min, Vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

TEST_F(UiFixture, ScaleFactorFollowsTheReferenceSize) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
    };
    const Case cases[] = {
        {{540.f, 960.f}, 0.f, 0.5f},               // half the reference phone
        {{1080.f, 1920.f}, 0.f, 1.f},              // the reference itself
        {{1080.f, 2340.f}, 1.f, 2340.f / 1920.f},  // a tall phone matched by height
        {{1080.f, 2340.f}, 0.f, 1.f},              // ... and by width
        {{1000.f, 1000.f}, 0.5f, 0.6944444f},      // geometric mean of 1000/1080 and 1000/1920
    };
    for (const auto& c : cases) {
        engine.setScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        // In the last case the ratios are 0.9259 and 0.5208. The root of their product is 0.6944,
        // while a plain average would give 0.7234 and fail.
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    // The screen is still 1000 x 1000 with match 0.5, which gave 0.694 above. A result of 1 shows
    // that neither counts in this mode.
    canvas->scaleMode = ui::Canvas::ScaleMode::ConstantPixelSize;
    canvas->constantScaleFactor = 1.f;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f);
}

TEST_F(UiFixture, AnchorsPlaceRectanglesInCanvasUnits) {
    // 540 x 960 screen, scale 0.5: the canvas is 1080 x 1920 units.
    auto& bottomBar = element("Bar");
    bottomBar.anchorMin = {0.f, 0.f};
    bottomBar.anchorMax = {1.f, 0.f};
    bottomBar.pivot = {0.5f, 0.f};
    // The anchors span the canvas in x, so sizeDelta.x is added to that span and 0 keeps the full
    // 1080 units. In y both anchors sit at 0, so sizeDelta.y is the height itself: 200 units, or
    // 100 px.
    bottomBar.sizeDelta = {0.f, 200.f};
    expectRect(bottomBar.screenRect(), {0.f, 0.f}, {540.f, 100.f});

    auto& centred = element("Window");
    centred.place({0.5f, 0.5f}, {100.f, -40.f}, {600.f, 400.f});
    expectRect(centred.screenRect(), {270.f + 50.f - 150.f, 480.f - 20.f - 100.f}, {300.f, 200.f});
    EXPECT_NEAR(centred.rectSize().x, 600.f, 1e-3f);

    // A child stretched over its parent with a margin, and the parent's scale applied to both.
    auto& inner = element("Inner", &centred.gameObject());
    inner.stretch(20.f);
    expectRect(inner.screenRect(), {180.f, 370.f}, {280.f, 180.f});
    // The window doubles around its pivot, which stays at (320, 460), so its corner moves to (20,
    // 260). The child's margin doubles to 20 px, which gives (40, 280). rectSize() leaves the
    // scale out, while pixelsPerUnit() takes it in: 0.5 x 2 = 1.
    centred.transform().setLocalScale({2.f, 2.f, 1.f});
    expectRect(centred.screenRect(), {320.f - 300.f, 460.f - 200.f}, {600.f, 400.f});
    expectRect(inner.screenRect(), {40.f, 280.f}, {560.f, 360.f});
    EXPECT_NEAR(inner.rectSize().x, 560.f, 1e-3f);  // the parent's 600 units less 2 x 20
    EXPECT_NEAR(inner.pixelsPerUnit(), 1.f, 1e-5f);

    // Top-right corner pin with a pivot in the corner.
    auto& corner = element("Corner");
    // With the pivot in its own top-right corner, the offset of -10 units puts the right and top
    // edges at 535 and 955 px, and the size reaches back from there.
    corner.place({1.f, 1.f}, {-10.f, -10.f}, {100.f, 60.f}, {1.f, 1.f});
    expectRect(corner.screenRect(), {540.f - 5.f - 50.f, 960.f - 5.f - 30.f}, {50.f, 30.f});
}

TEST_F(UiFixture, ButtonClicksOnReleaseOverItAndNotAfterSlidingOff) {
    auto& rt = element("Button");
    rt.place({0.5f, 0.5f}, {}, {400.f, 200.f});  // 200 x 100 px centred at (270, 480)
    rt.gameObject().addComponent<ui::Image>();
    auto& button = rt.gameObject().addComponent<ui::Button>();
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    frame();

    press({270.f, 480.f});
    frame();
    EXPECT_TRUE(button.pressed());
    EXPECT_EQ(clicks, 0);
    // This is 10 px off the press both ways but still over the button, which spans x 170 to 370
    // and y 430 to 530.
    release({280.f, 490.f});
    frame();
    EXPECT_EQ(clicks, 1);

    press({270.f, 480.f});
    move({10.f, 10.f});
    release({10.f, 10.f});
    frame();
    EXPECT_EQ(clicks, 1) << "released away from the button";

    button.interactable = false;
    press({270.f, 480.f});
    release({270.f, 480.f});
    frame();
    EXPECT_EQ(clicks, 1) << "a button that is not interactable ignores the pointer";

    button.interactable = true;
    button.trigger = ui::Button::Trigger::Press;
    press({270.f, 480.f});
    frame();
    EXPECT_EQ(clicks, 2) << "press-triggered buttons fire on the press";
    // The release after a press-triggered click adds no second one.
    release({270.f, 480.f});
    frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiFixture, PressOnALabelReachesTheButtonBehindIt) {
    auto& rt = element("Button");
    rt.place({0.5f, 0.5f}, {}, {400.f, 200.f});
    rt.gameObject().addComponent<ui::Image>();
    auto& button = rt.gameObject().addComponent<ui::Button>();
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    auto& label = element("Label", &rt.gameObject());
    // The label covers its whole button, so the press lands on both. The label is a child of the
    // button's object and has no click handler itself.
    label.stretch();
    auto& text = label.gameObject().addComponent<ui::Text>();
    text.raycastTarget = true;  // even a label that takes presses hands them to its button
    frame();
    press({270.f, 480.f});
    release({270.f, 480.f});
    frame();
    EXPECT_EQ(clicks, 1);
}

// Counts presses that reach a world object.
struct WorldTarget : hx::Component {
    int presses = 0;
    void onPointerDown(const hx::PointerEvent&) override { ++presses; }
};

TEST_F(UiFixture, InterfaceIsModalOverTheWorld) {
    // A world object under the whole screen (no camera: world = screen pixels).
    auto& world = GameObject::create("Map");
    world.transform().setPosition({270.f, 480.f, 0.f});
    world.addComponent<hx::BoxCollider2D>().size = {540.f, 960.f};
    auto& target = world.addComponent<WorldTarget>();

    auto& panel = element("Window");
    panel.place({0.5f, 0.5f}, {}, {600.f, 600.f});  // 300 x 300 px in the middle
    auto& image = panel.gameObject().addComponent<ui::Image>();
    frame();

    press({270.f, 480.f});
    release({270.f, 480.f});
    frame();
    EXPECT_EQ(target.presses, 0) << "the open window takes the press";

    // The window spans x 120 to 420 and y 330 to 630, so this point is over the map alone.
    press({20.f, 20.f});
    release({20.f, 20.f});
    frame();
    EXPECT_EQ(target.presses, 1) << "outside the window the map gets it";

    image.raycastTarget = false;
    press({270.f, 480.f});
    release({270.f, 480.f});
    frame();
    EXPECT_EQ(target.presses, 2) << "an image that is not a raycast target lets presses through";

    image.raycastTarget = true;
    panel.gameObject().setActive(false);
    press({270.f, 480.f});
    release({270.f, 480.f});
    frame();
    EXPECT_EQ(target.presses, 3) << "a closed window takes nothing";

    // The window is switched on again only after its canvas is off. Its own flag and raycastTarget
    // are then both true, so the inactive canvas alone explains why the press gets through.
    canvasObject->setActive(false);
    panel.gameObject().setActive(true);
    press({270.f, 480.f});
    release({270.f, 480.f});
    frame();
    EXPECT_EQ(target.presses, 4) << "an inactive canvas takes nothing";
}

TEST_F(UiFixture, HigherSortingOrderCanvasIsOnTop) {
    auto& lowButton = element("Low");
    lowButton.place({0.5f, 0.5f}, {}, {400.f, 400.f});
    lowButton.gameObject().addComponent<ui::Image>();
    int low = 0, high = 0;
    lowButton.gameObject().addComponent<ui::Button>().onClick = [&] { ++low; };

    auto& topObject = GameObject::create("TopCanvas");
    topObject.addComponent<ui::Canvas>().sortingOrder = 5;
    auto& highRt = topObject.getComponent<ui::Canvas>()->gameObject();
    // This button belongs to the second canvas. It covers 100 x 100 px in the middle of the 200 x
    // 200 px low button, so the centre lies in both and x 350 in the low one only.
    auto& hb = GameObject::create("High", &highRt).addComponent<ui::RectTransform>();
    hb.place({0.5f, 0.5f}, {}, {200.f, 200.f});
    hb.gameObject().addComponent<ui::Image>();
    hb.gameObject().addComponent<ui::Button>().onClick = [&] { ++high; };
    frame();

    press({270.f, 480.f});
    release({270.f, 480.f});
    frame();
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    press({270.f + 80.f, 480.f});  // inside the low button only
    release({270.f + 80.f, 480.f});
    frame();
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 1);
}

TEST_F(UiFixture, SliderFollowsThePointerAndReportsChanges) {
    auto& rt = element("Volume");
    rt.place({0.5f, 0.5f}, {}, {800.f, 80.f});  // 400 px wide, from x 70 to 470
    rt.gameObject().addComponent<ui::Image>();
    auto& fill = element("Fill", &rt.gameObject());
    auto& slider = rt.gameObject().addComponent<ui::Slider>();
    // The slider shows its value through this rectangle's right anchor: a value of 0.4 puts
    // anchorMax.x at 0.4.
    slider.fillRect = &fill;
    std::vector<float> seen;
    slider.onValueChanged = [&](float v) { seen.push_back(v); };
    frame();

    // (170 - 70) / 400 = 0.25, and the later move to x 370 gives 300 / 400 = 0.75. That move's y
    // of 400 is outside the bar, which spans 460 to 500.
    press({170.f, 480.f});
    frame();
    EXPECT_NEAR(slider.value(), 0.25f, 1e-4f);
    move({370.f, 400.f});  // off the bar vertically: the drag still counts
    frame();
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4f);
    // (900 - 70) / 400 would be 2.075, so the value stops at 1. The release at the same place
    // reports nothing more, which leaves three calls: 0.25, 0.75 and 1.
    move({900.f, 480.f});
    release({900.f, 480.f});
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 1.f) << "clamped to the end";
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.f);

    slider.setValue(1.f);
    EXPECT_EQ(seen.size(), 3u) << "no call when the value does not change";
    slider.setValueWithoutNotify(0.4f);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NEAR(fill.anchorMax.x, 0.4f, 1e-6f);
    // The value is limited to 0, and coming from 0.4 that is a change, so the fourth call is made.
    slider.setValue(-3.f);
    EXPECT_FLOAT_EQ(slider.value(), 0.f);
    EXPECT_EQ(seen.size(), 4u);
}

}  // namespace

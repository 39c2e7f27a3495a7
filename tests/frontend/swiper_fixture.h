/*
 * Builds a canvas holding a row, a button box and a page label; the row carries the swiper, its
 * background and its panels, and the parts are then wired into the swiper's fields. An engine must
 * be current before build is called, because the objects are created in it. The struct keeps plain
 * pointers to the pieces a test wants to press or read and frees none of them, so they hold only
 * while the scene's objects live. They are null until build has run.
 */
#pragma once
// A page swiper built the way the screens build theirs, on a 1000 x 2000 screen (so one page is 1000
// pixels), with a recording sound back end to read the clicks from.

#include <memory>
#include <string>

#include "frontend/page_swiper.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

struct SwiperScene {
    hx::GameObject* canvasObject = nullptr;
    hx::GameObject* row = nullptr;
    hexheal::PageSwiperCls* swiper = nullptr;
    hx::ui::Image* nextImage = nullptr;
    hx::ui::Image* previousImage = nullptr;
    hx::ui::Text* label = nullptr;
    hx::ClipRef click = std::make_shared<hx::AudioClip>(hx::AudioClip{"Click", 0.1, 22050, 1, {}, 0});

    // `configure` sets authored fields before the swiper is created (and laid out).
    template <class Configure>
    void build(int panels, Configure configure) {
        // Held to the end of this function: the swiper component is added before its panels,
        // buttons and sprites exist, and it must not be laid out until they and the authored
        // fields are in place.
        hx::Engine::ConstructionGuard construction(hx::Engine::current());
        canvasObject = &hx::GameObject::create("Canvas");
        canvasObject->addComponent<hx::ui::RectTransform>();
        auto& canvas = canvasObject->addComponent<hx::ui::Canvas>();
        canvas.scaleMode = hx::ui::Canvas::ScaleMode::ConstantPixelSize;
        row = &hx::GameObject::create("Row", canvasObject);
        row->addComponent<hx::ui::RectTransform>().stretch();
        swiper = &row->addComponent<hexheal::PageSwiperCls>();
        auto& bg = hx::GameObject::create("Background", row);
        bg.addComponent<hx::ui::RectTransform>();
        swiper->BackgroundImage = &bg.addComponent<hx::ui::Image>();
        swiper->BackgroundImage->raycastTarget = false;
        // The panels are children of the row like the background, and differ from it by the panel
        // component. They are added in page order, Panel0 first; with 0 panels the row holds just
        // the background.
        for (int i = 0; i < panels; ++i) {
            auto& p = hx::GameObject::create("Panel" + std::to_string(i), row);
            p.addComponent<hx::ui::RectTransform>();
            p.addComponent<hexheal::PageSwiperPanelCls>();
        }
        auto& box = hx::GameObject::create("Buttons", canvasObject);
        swiper->ButtonsContainer = &box.addComponent<hx::ui::RectTransform>();
        auto& next = hx::GameObject::create("Next", &box);
        next.addComponent<hx::ui::RectTransform>();
        nextImage = &next.addComponent<hx::ui::Image>();
        auto& prev = hx::GameObject::create("Previous", &box);
        prev.addComponent<hx::ui::RectTransform>();
        previousImage = &prev.addComponent<hx::ui::Image>();
        auto& number = hx::GameObject::create("Number", canvasObject);
        number.addComponent<hx::ui::RectTransform>();
        label = &number.addComponent<hx::ui::Text>();
        swiper->LevelPageNumber = label;
        swiper->ButtonClickClip = click;
        swiper->ShowButtons = true;
        swiper->Nextbutton_ = nextImage;
        swiper->PreviousButton_ = previousImage;
        swiper->NextbuttonEnableSprite = "next-on";
        swiper->NextbuttonDisableSprite = "next-off";
        swiper->PreviousButtonEnableSprite = "prev-on";
        swiper->PreviousButtonDisableSprite = "prev-off";
        // Runs last, so a test can override whatever was set above, such as ShowButtons or the
        // click clip.
        configure(*swiper);
    }
    void build(int panels) {
        build(panels, [](hexheal::PageSwiperCls&) {});
    }
};

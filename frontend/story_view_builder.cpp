/*
 * Builds the two story screens: the viewer, with a row of full-size pages and its controls, and
 * the menu's grid of page thumbnails. Both loop over the same page count, so index i means the
 * same page in the captions, the sprite names and the thumbnail's PageNumber. The viewer's
 * captions are handed to the page components as transparent overlays that fade in later. Both
 * canvases are returned hidden, with their buttons already connected to the components they drive.
 */
#include "frontend/story_view_builder.h"

#include <array>
#include <vector>

#include "frontend/menu_scene.h"
#include "frontend/page_swiper.h"
#include "frontend/refusal_feedback.h"
#include "frontend/story_page.h"
#include "frontend/story_page_view.h"
#include "frontend/story_view_page_manager.h"
#include "frontend/ui_build.h"
#include "platform/clip_library.h"
#include "platform/content_manifest.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace hexheal {

using namespace ui_build;

namespace {

struct Caption {
    const char* text;
    float delay;  // seconds before it fades in
    bool top;     // at the top of the picture, else at the bottom
};

// The story, page by page: the captions that appear over each picture.
const std::array<std::vector<Caption>, kStoryPageCount>& StoryCaptions() {
    // The position in the array is the page index, and the order within a page is the order of
    // appearance. A delay counts from the moment the previous caption became opaque, so on the
    // second page the upper caption starts 1.2 s after the lower one is fully visible.
    static const std::array<std::vector<Caption>, kStoryPageCount> captions{{
        {{"Morning came softly over the valley of plants.", 0.6f, false}},
        {{"Then, one night, the rot arrived.", 0.6f, false}, {"It crept from leaf to leaf.", 1.2f, true}},
        {{"Soon the rot was everywhere.", 0.6f, false}},
        {{"But from the clouds fell a single healing drop.", 0.6f, false}},
        {{"Where it landed, the healing spread.", 0.6f, false}, {"It ate the rot, and then it was gone.", 1.2f, true}},
        {{"And the plants came back.", 0.6f, false}},
        {{"Fast rot streaked in from the east.", 0.6f, false}},
        {{"So we raised walls of crystal to hold it back.", 0.6f, false},
         {"Save the plants. Every one you can.", 1.5f, true}},
        {{"Deep below, the devil rot woke up.", 0.6f, false}},
        {{"A golden light answered it.", 0.6f, false}},
        {{"Portals opened between far places.", 0.6f, false}},
        {{"The stones kept watch under the moon.", 0.6f, false}},
        {{"Drop by drop, the great garden grew again.", 0.6f, false}},
        {{"The valley grew quiet, but not yet at peace.", 0.6f, false},
         {"Beyond the hills, the last of the rot still waits.", 1.5f, true}},
    }};
    return captions;
}

// The page element, its caption plates and the caption text are all sized from this result, so an
// unknown sprite gets a portrait size instead of zero, which would collapse them.
hx::Vec2 PictureSize(const std::string& sprite) {
    if (const hx::SpriteInfo* info = hx::ContentManifest::shared().sprite(sprite)) return info->pixelSize;
    return {540.f, 960.f};
}

// Fields are set before the creation hooks run: the swiper lays out its row when created.
struct ConstructionBracket {
    hx::Engine::ConstructionGuard guard{hx::Engine::current()};
};

}  // namespace

StoryViewObjects buildStoryViewCanvas(const std::string& name, hx::GameObject* parent, int sortingOrder) {
    // Being the first local, the bracket is destroyed last, so construction stays open until the
    // fields below are set and the result is made. Keep it ahead of the first object created.
    ConstructionBracket bracket;
    // The pages are laid out in this canvas, while the buttons get a canvas of their own, one
    // sorting step higher, so that they are drawn over the pictures.
    hx::ui::Canvas& canvas = MakeCanvas(name, parent, sortingOrder, /*pixels=*/true);
    hx::GameObject& root = canvas.gameObject();
    auto& viewer = root.addComponent<StoryViewPageManagerCls>();

    hx::GameObject& row = Stretched("PageSwiper", root);
    auto& swiper = row.addComponent<PageSwiperCls>();
    // Made before the page panels, so that it is drawn behind them.
    hx::GameObject& bg = Element("Background", row, {0.5f, 0.5f}, {}, {100.f, 100.f});
    swiper.BackgroundImage = &AddImage(bg, "", hx::Color::rgb(0x0b1116));

    for (int i = 0; i < kStoryPageCount; ++i) {
        hx::GameObject& panel = Element("Panel" + std::to_string(i), row, {0.5f, 0.5f}, {}, {100.f, 100.f});
        panel.addComponent<PageSwiperPanelCls>();
        const std::string sprite = "page" + std::to_string(i);
        hx::Vec2 px = PictureSize(sprite);
        hx::GameObject& pageObj = Element("Page" + std::to_string(i), panel, {0.5f, 0.5f}, {}, px);
        AddImage(pageObj, sprite);
        auto& page = pageObj.addComponent<StoryPageViewCls>();
        int k = 0;
        for (const Caption& c : StoryCaptions()[i]) {
            // A dark plate across the picture with the caption on it, in picture pixels.
            hx::Vec2 anchor{0.5f, c.top ? 1.f : 0.f};
            // The plate's pivot is on the same edge as its anchor, so the offset is the gap to
            // that edge. For a picture of 540 by 960, a top plate hangs 96 below the upper edge, a
            // bottom one stands 115.2 above the lower edge, and both measure 486 by 115.2.
            hx::Vec2 pos{0.f, c.top ? -px.y * 0.1f : px.y * 0.12f};
            hx::GameObject& plate = Element("Narrative" + std::to_string(k++), pageObj, anchor, pos,
                                            {px.x * 0.9f, px.y * 0.12f}, {0.5f, c.top ? 1.f : 0.f});
            // The plate has to start transparent: the fade raises the opacity it finds until it
            // reaches 1, so an opaque plate would be visible from the beginning and its fade would
            // end at once.
            auto& plateImage = AddImage(plate, "MessageWindow", {1.f, 1.f, 1.f, 0.f}, false);
            hx::GameObject& text = Stretched("Caption", plate, px.y * 0.012f);
            // The text starts transparent too. During the fade it takes only the plate's opacity
            // and keeps its own ink colour.
            AddText(text, c.text, px.y * 0.034f, kInk).color.a = 0.f;
            // The page shows its overlays in the order they are added here, and the initial false
            // marks this one as not yet started.
            page.Narratives.push_back({&plateImage, c.delay, false});
        }
    }

    // The controls scale with the screen like the rest of the interface.
    hx::ui::Canvas& controls = MakeCanvas("Controls", &root, sortingOrder + 1);
    hx::GameObject& buttonsBox = Stretched("Buttons", controls.gameObject());
    // The button lambdas hold references to the viewer and the swiper, so these components must
    // live as long as the buttons. All of them are below the same root.
    auto& prev = MakeIconButton("Previous", buttonsBox, {0.f, 0.f}, {130.f, 150.f}, 170.f, "PreviousButtonEnableSprite",
                                [&viewer] { viewer.Previuos(); });
    auto& next = MakeIconButton("Next", buttonsBox, {1.f, 0.f}, {-130.f, 150.f}, 170.f, "NextPagebuttonsprite",
                                [&viewer] { viewer.Next(); });
    auto& skip = MakeIconButton("Skip", buttonsBox, {1.f, 1.f}, {-110.f, -110.f}, 140.f, "Skip",
                                [&swiper] { swiper.HideParentCanvas(); });
    hx::GameObject& number = Element("PageNumber", controls.gameObject(), {0.5f, 1.f}, {0.f, -80.f}, {300.f, 70.f});
    auto& numberText = AddText(number, "1", 56.f, kDimInk);

    swiper.ButtonsContainer = &Rect(buttonsBox);
    swiper.LevelPageNumber = &numberText;
    swiper.ShowButtons = true;
    swiper.ButtonsVanishAfter = 4.f;
    swiper.ButtonAlphaWhenNotVanished = 0.85f;
    swiper.DisableOnEnding = true;
    swiper.ButtonClickClip = hx::ClipLibrary::get("PageSwipeClip");

    viewer.PageSwiperStoryView = &swiper;
    viewer.NextPagebuttonsprite = "NextPagebuttonsprite";
    viewer.LastPageButtonSprite = "LastPageButtonSprite";
    viewer.ButtonClickClip = hx::ClipLibrary::get("ButtonClickClip");
    viewer.SkippButton = skip.gameObject().getComponent<hx::ui::Image>();
    // For this button the viewer gets the image on the child named Icon, while for the other two
    // it gets the image on the button object itself. The child is used without a null test, so
    // MakeIconButton must keep creating it under that name.
    viewer.NextButton = next.gameObject().findChild("Icon")->getComponent<hx::ui::Image>();
    viewer.previousButton = prev.gameObject().getComponent<hx::ui::Image>();

    root.setActive(false);
    return {&canvas, &swiper, &viewer};
}

hx::ui::Canvas& buildStoryPageSelectCanvas(MenuSceneCls& menu, int sortingOrder) {
    ConstructionBracket bracket;
    hx::ui::Canvas& canvas = MakeCanvas("StoryPageSelect", nullptr, sortingOrder);
    hx::GameObject& root = canvas.gameObject();
    hx::GameObject& shade = Stretched("Shade", root);
    AddImage(shade, "", hx::Color{0.03f, 0.06f, 0.08f, 0.94f});

    hx::GameObject& title = Element("Title", root, {0.5f, 1.f}, {0.f, -150.f}, {900.f, 120.f});
    AddText(title, "Story", 96.f, kInk);

    std::vector<StoryPageCls*> thumbs;
    constexpr int kColumns = 5;
    const hx::Vec2 thumb{171.f, 304.f};
    const float gapX = 34.f, gapY = 100.f;
    // The x of the first column's centre, chosen so that the grid is centred on the screen. Five
    // thumbnails of 171 and four gaps of 34 make 991, so the first centre is at -495.5 + 85.5 =
    // -410 and the last at 410.
    const float left = -(kColumns * thumb.x + (kColumns - 1) * gapX) * 0.5f + thumb.x * 0.5f;
    for (int i = 0; i < kStoryPageCount; ++i) {
        int col = i % kColumns, rowIndex = i / kColumns;
        // Pages fill the grid row by row. Page 6 falls in column 1 of row 1: x is -410 + 205 =
        // -205 and y is -320 - 152 - 404 = -876, measured from the top edge.
        hx::Vec2 pos{left + col * (thumb.x + gapX), -320.f - thumb.y * 0.5f - rowIndex * (thumb.y + gapY)};
        hx::GameObject& t = Element("Thumb" + std::to_string(i), root, {0.5f, 1.f}, pos, thumb);
        AddImage(t, "thumb" + std::to_string(i));
        auto& sp = t.addComponent<StoryPageCls>();
        sp.MenuManager = &menu;
        // Counted from 0, as the saved progress and the swiper are given it; only the label under
        // the thumbnail adds 1.
        sp.PageNumber = i;
        sp.RefusedClip = hx::ClipLibrary::get("DropRefusedClip");
        thumbs.push_back(&sp);
        auto& button = t.addComponent<hx::ui::Button>();
        button.onClick = [&sp] { sp.GoFullScreen(); };
        hx::GameObject& lock = Element("Lock", t, {0.5f, 0.5f}, {}, {100.f, 100.f});
        // The last argument keeps the symbol from taking the press, so a tap on the lock still
        // reaches the thumbnail's button and gets the refusal.
        AddImage(lock, "Lock", hx::Color::white(), false);
        lock.setActive(false);  // shown by the thumbnail while its page is locked
        sp.Lock = &lock;
        hx::GameObject& n = Element("Number", t, {0.5f, 0.f}, {0.f, -36.f}, {thumb.x, 50.f});
        AddText(n, std::to_string(i + 1), 42.f, kDimInk);
    }

    MakeButton(
        "Back", root, {0.5f, 0.f}, {0.f, 220.f}, {520.f, 150.f}, "Button", "Back",
        [&menu] { menu.HideStoryPageSelect(); }, "Back");
    // Between the title and the thumbnails; made after them, so it is drawn over them.
    NoteCls* lockedNote = &MakeNote("LockedNote", root, {0.5f, 1.f}, {0.f, -265.f}, 900.f);
    // The thumbnails share one note, so a second refusal replaces the text of the first and
    // restarts its time. It is assigned in a loop of its own because the note is made only after
    // the thumbnails.
    for (StoryPageCls* t : thumbs) t->LockedNote = lockedNote;
    root.setActive(false);
    return canvas;
}

}  // namespace hexheal

#pragma once
// One page of the story: a full-screen picture on which narrative overlays (captions, picture details)
// fade in one after another, each after its own pause. The page is fitted to the screen on its first
// frame, keeping its proportions.

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace hx::ui {
class Image;
}

namespace hexheal {

class StoryViewPageManagerCls;

// An overlay of a page. Its colour (and the opacity of the elements below it, such as a caption on a
// plate) goes from transparent to opaque white when it appears.
struct NarrativeCls {
    hx::ui::Image* Image_ = nullptr;
    float DelayBeforeShow = 0.f;  // seconds after the previous narrative became opaque (or the page came)
    bool Showen = false;          // its fade has started, or it was shown at once
};

class StoryPageViewCls : public hx::Component {
public:
    bool IsRotated = false;     // drawn a quarter turn: width and height swap for fitting
    float SpriteSizeCoe = 1.f;  // applied to the picture's pixel size before fitting
    std::vector<NarrativeCls> Narratives;
    std::int32_t currentNarrative = 0;
    StoryViewPageManagerCls* StoryManager = nullptr;
    float startTimeOrLastNarrativeShowenTime = 0.f;
    hx::RoutineHandle currentFade;
    bool EndOfNarratives = false;
    std::int32_t ThisPageIndex = 0;
    float DelayBeforeGoingNextPage = 5.f;  // 0 or less: the page never turns by itself

    // Shows the next narrative at once (finishing a fade in progress); false when none is left.
    bool NextNarrative();
    // Hides every narrative and starts the page again from its first.
    void ResetAllNarratives();
    hx::Routine FadeInNarrative(std::int32_t narrativeIndex);

    void onStart() override;
    void onEnable() override;
    void update() override;

private:
    static void SetNarrativeColor(const NarrativeCls& n, hx::Color c);
    static float Alpha(const NarrativeCls& n);
    float FadeInTime() const;
    void StartFade(std::int32_t k);
    // Scales the picture to fill the screen without losing its shape, from its scale before any fitting.
    void FitToScreen();
    bool fitted_ = false;
    hx::Vec3 unfittedScale_{1.f, 1.f, 1.f};
    hx::Vec2 fittedFor_{};  // the screen size the picture was last fitted to
    bool fadeEnded_ = false;
};

}  // namespace hexheal

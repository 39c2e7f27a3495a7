#pragma once
// What the puzzle's grid and blocks need from the scene controller: the cell catalogue, the two drop
// counters, portal colours, effect templates, the window states that make input modal, and the calls out
// to sound, previews and saved progress. The scene controller (GameManagerCls) derives from this and
// fills in what the scene has; the defaults here do nothing, which is what the grid's own tests run on.

#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object_template.h"
#include "simulation/cell_catalogue.h"
#include "simulation/shown_text.h"

namespace hexheal {

class GridPreviewParentCls;
class PoolCls;
class PreviewAbs;
class PuzzleObserver;

class GameManagerBase : public hx::Component, public CellCatalogue {
public:
    // Healing drops and crystals left in the puzzle in play, as shown on screen.
    ShownText AntiBacteriaRemaining;
    ShownText CrystalRemaining;

    int CurrentActiveLevelNumber = 1;

    hx::Color PortalVisualSampleColor1 = hx::Color::rgb(0x40c4ff);
    hx::Color PortalVisualSampleColor2 = hx::Color::rgb(0xffab40);
    hx::Color PortalVisualSampleColor3 = hx::Color::rgb(0xe040fb);

    // Object templates the grid copies. An empty template makes nothing.
    hx::ObjectTemplate PortalVisualTemplate;
    hx::ObjectTemplate DropEffect;
    hx::ObjectTemplate GreenDieEffect;
    hx::ObjectTemplate HiddenBlockTemplate;
    hx::ObjectTemplate HiddenBlockEffect;
    // Growth and death previews (kept in the pool under these templates' names) and wave previews.
    hx::ObjectTemplate PreviewBirthTemplate;
    hx::ObjectTemplate PreviewDeathTemplate;
    hx::ObjectTemplate PreviewBirthForWavesTemplate;
    // The pool of growth and death previews; none: blocks show no previews.
    PoolCls* Pool = nullptr;

    // The holder of the crystal brush previews.
    GridPreviewParentCls* GridPreviewParentCls_ = nullptr;

    // Watches the puzzle (headless runs); null in the game.
    PuzzleObserver* Observer = nullptr;
    // The run ends at the win or the restart (headless runs): the win writes no records and opens no
    // window, and a lost puzzle is not restarted.
    bool endsAtWinOrRestart = false;
    // Puzzle authors' log lines (the grid's size when a puzzle is built, the cell and time of each press
    // on the grid); off in a normal run, on with the pointer overlay.
    bool authorLog = false;

    // Copies `t` at `position` (no rotation) under `parent`; nothing when the template is empty.
    hx::GameObject* spawnCopy(const hx::ObjectTemplate& t, hx::Vec3 position, hx::GameObject* parent) const;

    // --- windows that make the grid's input modal ---
    virtual bool massageWindowShowing() const { return false; }
    // The hint window (the hint manager's HintWindow) is open.
    virtual bool hintWindowShowing() const { return false; }
    // The win window (YouWon) is open.
    virtual bool winWindowShowing() const { return false; }

    // The one-shot sound helper with one of the scene's clips; `clip` names the sound manager's clip field,
    // e.g. "DropHealingClip". Without a sound manager nothing plays.
    virtual void PlayClipAndThenKillIt(const std::string& clip, hx::GameObject* parent, bool dieAfterEnd, bool onLoop,
                                       float playDelay, float volumeCoe, float pitch);

    // A preview from the pool (under the growth- or death-preview template's name), or null when the pool
    // is empty or missing.
    PreviewAbs* PopPreviewBirth();
    PreviewAbs* PopPreviewDeath();
    // Back to the pool (a preview whose life is over).
    void PushPreviewBirth(PreviewAbs& p);
    void PushPreviewDeath(PreviewAbs& p);
    // The local scale of a fresh growth / death preview.
    hx::Vec3 PreviewBirthTemplateScale() const;
    hx::Vec3 PreviewDeathTemplateScale() const;

    // The hidden block of puzzle `levelNumber` is already found in the save (its record's HiddenBlockFound).
    virtual bool savedHiddenBlockFound(int /*levelNumber*/) { return false; }
    // A hidden block was uncovered and not found before: the first-time messages when this is the first
    // one of the save (VeryFirstTimeHiddenBlockFound), then achievements and the global save.
    virtual void hiddenBlockUncovered() {}
};

}  // namespace hexheal

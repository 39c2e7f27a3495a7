#pragma once
// The puzzle component on the root of every puzzle copy: the puzzle's clock, the release of its waves,
// its portals, its start messages, the hint run's pauses, and the win and lose rules checked after every
// frame together with the win and lose sequences.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/massage_info.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "simulation/level_state.h"

namespace hexheal {

class LevelSaveInfoCls;

class GameManagerCls;
class GridPreviewCls;

class LevelAbs : public LevelStateBase {
public:
    struct forSort {
        forSort(int id, hx::Vec2 pos, float distance) : Id(id), Pos(pos), Distance(distance) {}
        int Id;
        hx::Vec2 Pos;
        float Distance;
    };

    virtual void Init();
    void update() override;
    void lateUpdate() override;

    void ShowIncomingRotPreview();
    void setPortals();
    void setWaves();
    void ShowHints();

    // Asks the win and lose rules (simulation/puzzle_judge.h) after the frame, counting what they read when
    // it is time to look, and starts the sequence they find.
    void judge(float now);
    int countGreen() const;
    int plantWaveCount() const;
    void ShowLevelFinishEffects();
    void OnLosingSaveStuff();
    hx::Routine delayedWin(int count, float delay);
    hx::Routine delayedLose(float delay);

    GameManagerCls* GameManager = nullptr;
    bool HintEnableByDefalut = false;
    std::string WorldName;
    std::string FirstOfAnything_Name_ID_Description;
    std::string UniqueName;
    int DifficultyNumber = 0;
    std::vector<MassageInfo> LevelStartMassages;
    bool defaultWinCondition = true;
    bool defaultLoseCondition = true;
    bool firstTime = true;
    int framecounter = 0;
    hx::Ref<hx::GameObject> tempgameobj;
    GridPreviewCls* gridtemp = nullptr;
    int lasGreenCount = 0;
    bool watingForDelayedReset = false;
    std::shared_ptr<LevelSaveInfoCls> lsi;
    bool SetLevelRequested = false;
    bool watingForDelayedWin = false;
    int wavesThatNotHappendYet = 1;
    float dif = 0.05f;
    float lastGreenCountTime = 0.f;

private:
    // When the board was last looked at for a win, and the drops for a loss.
    float lastWinLook_ = -1.f;
    float lastLoseLook_ = 0.f;

    hx::Routine destroyMarkerLater(hx::Ref<hx::GameObject> marker, float delay);
    // Brings the wave schedule and the plant waves up to date when the wave list has changed (made by the
    // grid's Init, or waves added afterwards).
    void refreshWaveIndex() const;

    // The waves not yet released, by start time (list order among equal times), and how many of them are
    // released: a frame looks only at the waves that are due. A wave whose start time is no number never
    // comes, so it is left out. Only this component releases waves; a wave's start time or Happend
    // written elsewhere after the puzzle started is not seen again.
    mutable std::vector<std::uint32_t> waveSchedule_;
    mutable std::size_t waveScheduleNext_ = 0;
    // The waves due in the current frame, released in list order.
    std::vector<std::uint32_t> dueWaves_;
    // The plant waves, in list order: only their start blocks count as living plants.
    mutable std::vector<std::uint32_t> plantWaves_;
    // The wave list (and plant kind) the two indexes above were made from.
    mutable const BacteriaWaves* indexedWaves_ = nullptr;
    mutable std::size_t indexedWaveCount_ = 0;
    mutable const CellCls* indexedGreen_ = nullptr;
};

class LevelEmptyCls : public LevelAbs {};

class Level300Cls : public LevelAbs {
public:
    void Init() override { LevelAbs::Init(); }
};

}  // namespace hexheal

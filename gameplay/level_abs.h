#pragma once
// The puzzle component on the root of every puzzle copy: the puzzle's clock, the release of its waves,
// its portals, its start messages, the hint run's pauses, and the win and lose rules checked after every
// frame together with the win and lose sequences.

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

    void checkWon();
    void checkLose();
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
    float lastAntiCount = 0.f;
    bool watingForDelayedWin = false;
    int wavesThatNotHappendYet = 1;
    float GoodCellCount = 0.f;
    float lasttimeCheck = -1.f;
    float PercentCheckDelay = 1.f;
    float dif = 0.05f;
    float lastGreenCountTime = 0.f;

private:
    hx::Routine destroyMarkerLater(hx::Ref<hx::GameObject> marker, float delay);
};

class LevelEmptyCls : public LevelAbs {};

class Level300Cls : public LevelAbs {
public:
    void Init() override { LevelAbs::Init(); }
};

}  // namespace hexheal

/*
 * Plays small boards, built from rows of text, through the grid: neighbour order, set-up from cell
 * starts, spreading and healing, drops, hints, portals, crystal placement, memory use and the
 * previews shown. Most tests build a board, run a frame, make kinds arrive and run another frame,
 * because an arrival takes effect at the next step. The grid and its board then tell what a cell
 * holds, what is pending on it and when that changes. Frames last a hundredth of a second of game
 * time, and y counts upward from the bottom row.
 */
#include <gtest/gtest.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of the bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "grid_fixture.h"
#include "platform/log.h"
#include "platform/object_template.h"
#include "simulation/game_clock.h"
#include "simulation/grid_preview.h"
#include "simulation/pool.h"
#include "simulation/preview_birth.h"
#include "simulation/preview_death.h"

namespace hexheal {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// Keeps the order of the list, so comparing the result checks the order of the blocks as well as
// which ones they are.
Cells cellsOf(const std::vector<TileBlockCls*>& list) {
    Cells out;
    for (auto* b : list) out.emplace_back(b->X, b->Y);
    return out;
}

class Grid : public GridFixture {};

TEST_F(Grid, NeighbourOrderFollowsTheRowParity) {
    build({"_ _ _", "_ _ _", "_ _ _"});
    EXPECT_EQ(grid->Cols, 3);
    EXPECT_EQ(grid->Rows, 3);
    // The order is right, left, same column above, same column below, then the other column above
    // and below. That other column is x + 1 on odd rows and x - 1 on even ones: (1, 1) reaches (2,
    // 2) and (2, 0), while (1, 2) reaches (0, 1). Places outside the map are skipped without
    // disturbing the rest.
    EXPECT_EQ(cellsOf(grid->GetSurroundingBlocks(0, 0)), (Cells{{1, 0}, {0, 1}}));
    EXPECT_EQ(cellsOf(grid->GetSurroundingBlocks(1, 1)), (Cells{{2, 1}, {0, 1}, {1, 2}, {1, 0}, {2, 2}, {2, 0}}));
    EXPECT_EQ(cellsOf(grid->GetSurroundingBlocks(1, 2)), (Cells{{2, 2}, {0, 2}, {1, 1}, {0, 1}}));
    // Portal partners come after the grid neighbours, once.
    grid->SetPortal(PortalsCls({{2, 2}, {1, 1}, {0, 0}}, hx::Color::black()));
    // (2, 2) is in the portal group but already a grid neighbour of (1, 1), so just (0, 0) is
    // added at the end.
    EXPECT_EQ(cellsOf(grid->GetSurroundingBlocks(1, 1)),
              (Cells{{2, 1}, {0, 1}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {0, 0}}));
    // The list is reused: a warm query does not allocate.
    const auto* data = grid->GetSurroundingBlocks(1, 1).data();
    // Asking for other blocks in between shows that the storage is shared between blocks, not held
    // by one of them. A caller that needs a list after the next query has to copy it, as cellsOf
    // does.
    grid->GetSurroundingBlocks(0, 0);
    EXPECT_EQ(grid->GetSurroundingBlocks(2, 2).data(), data);
}

TEST_F(Grid, UnpaintedNeighboursAreLeftOut) {
    build({"_ _ _", "_ _ .", "_ _ _"});
    EXPECT_EQ(grid->GetNotNullBlocksCount(), 8);
    EXPECT_EQ(grid->blockAt(2, 1), nullptr);
    // The same order as on a full map with the missing right-hand block (2, 1) taken out; the
    // later entries do not shift into other places.
    EXPECT_EQ(cellsOf(grid->GetSurroundingBlocks(1, 1)), (Cells{{0, 1}, {1, 2}, {1, 0}, {2, 2}, {2, 0}}));
}

TEST_F(Grid, InitMakesGroundBlocksAndTimedWaves) {
    build({"_ N _ G", "S . P1 P1"}, [](TileBlockManagerCls& g) { g.WaveStarts = {{{1, 1}, 5.5f}}; });
    EXPECT_EQ(grid->GetNotNullBlocksCount(), 7);
    // The painted N and G do not stand on the board yet. They become waves, and their blocks are
    // ground until the waves bring the kinds in, which is why all 7 blocks count as DefaultRot
    // below.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(kind(x, 1), "DefaultRot");
    ASSERT_EQ(level->waves.size(), 3u);  // scan order: x outer, y inner
    EXPECT_EQ(level->waves[0].Cell->Name, "StoneRot");
    EXPECT_EQ(level->waves[1].Cell->Name, "NormalRot");
    EXPECT_EQ(level->waves[1].StartTime, 5.5f);
    EXPECT_EQ(level->waves[0].StartTime, 0.f);
    EXPECT_NE(level->waves[1].Cell, gm->NormalRot);  // its own copy
    EXPECT_EQ(level->waves[2].Cell->Name, "GreenRot");
    ASSERT_EQ(level->Portals.size(), 1u);
    EXPECT_EQ(level->Portals[0].BlockGridPositions, (std::vector<hx::Vec2i>{{2, 0}, {3, 0}}));
    EXPECT_EQ(counted("DefaultRot"), 7);
}

// The grid is built from the cells' starts; the tile map's names are only pictures. Here the two
// disagree on every cell that matters.
TEST_F(Grid, InitBuildsFromTheCellStartsNotFromTheTileNames) {
    // The author function runs after build has filled CellStarts from the rows and before Init
    // reads them, so assigning the whole list here replaces what the rows gave.
    build({"N _ P1", "G P1 _"}, [](TileBlockManagerCls& g) {
        g.CellStarts = {{{0, 1}, CellKind::FastRot},    {{1, 1}, CellKind::DefaultRot, 2},
                        {{2, 1}, CellKind::DefaultRot}, {{0, 0}, CellKind::DefaultRot, 2},
                        {{1, 0}, CellKind::DevilRot},   {{2, 0}, CellKind::GreenRot, 3}};
        g.WaveStarts = {{{1, 0}, 2.f}};
    });
    EXPECT_EQ(grid->GetNotNullBlocksCount(), 6);
    // Two waves from six starts: FastRot at (0, 1) and DevilRot at (1, 0). The GreenRot start at
    // (2, 0) carries a portal group and so makes no wave.
    ASSERT_EQ(level->waves.size(), 2u);
    EXPECT_EQ(level->waves[0].Cell->Kind, CellKind::FastRot);
    EXPECT_EQ((hx::Vec2i{level->waves[0].StartBlockPositionX, level->waves[0].StartBlockPositionY}), (hx::Vec2i{0, 1}));
    EXPECT_EQ(level->waves[1].Cell->Kind, CellKind::DevilRot);
    EXPECT_EQ(level->waves[1].StartTime, 2.f);
    // Groups come from the numbers: 2 holds (0, 0) and (1, 1), painted G and "_"; the portal at (2, 0),
    // painted "_", is group 3 and starts as ground, whatever kind its start holds.
    ASSERT_EQ(level->Portals.size(), 2u);
    EXPECT_EQ(level->Portals[0].BlockGridPositions, (std::vector<hx::Vec2i>{{0, 0}, {1, 1}}));
    EXPECT_EQ(level->Portals[0].BaseColor, gm->PortalVisualSampleColor2);
    EXPECT_EQ(level->Portals[1].BlockGridPositions, (std::vector<hx::Vec2i>{{2, 0}}));
    EXPECT_EQ(level->Portals[1].BaseColor, gm->PortalVisualSampleColor3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(kind(x, y), "DefaultRot") << x << "," << y;
    // Every block is drawn as ground.
    EXPECT_EQ(grid->TileMap_->getTile({2, 1, 0})->name, "DefaultRot");
    EXPECT_EQ(grid->TileMap_->getTile({0, 0, 0})->name, "DefaultRot");
}

// Starts the grid cannot build are left out, each with one line naming the cell and the problem; a tile
// the map paints where no cell starts is no block.
TEST_F(Grid, StartsTheGridCannotBuildAreLeftOutWithOneLineEach) {
    // The receiver below writes into this vector by reference, so it has to be removed before the
    // test returns. That is done right after build, ahead of the first assertion that can leave
    // the test early.
    std::vector<std::string> errors;
    const auto id = hx::Log::addReceiver([&errors](const hx::LogMessage& m) {
        if (m.type == hx::LogType::Error) errors.push_back(m.message);
    });
    build({"_ N _ _", "_ _ _ _"}, [](TileBlockManagerCls& g) {
        g.CellStarts = {{{0, 0}, CellKind::NormalRot},  {{0, 0}, CellKind::FastRot},    // twice: the first counts
                        {{4, 0}, CellKind::NormalRot},  {{-1, 1}, CellKind::GreenRot},  // outside the map
                        {{1, 0}, CellKind::Other},      {{2, 0}, static_cast<CellKind>(200)},
                        {{3, 0}, CellKind::DefaultRot}, {{1, 1}, CellKind::GreenRot}};
    });
    hx::Log::removeReceiver(id);
    // The lines come in two rounds: first the starts refused for their position, in list order,
    // then one line for all painted cells without a start, then the starts with no valid kind.
    // Five of the eight painted cells have a usable start, which leaves the 3 named in errors[3].
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_NE(errors[0].find("cell 0,0 is started twice"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("cell 4,0 lies outside the map (4 x 2 cells)"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("cell -1,1 lies outside the map"), std::string::npos) << errors[2];
    EXPECT_NE(errors[3].find("the tile map paints 3 cells where no cell starts (the first at 0,1)"), std::string::npos)
        << errors[3];
    EXPECT_NE(errors[4].find("cell 1,0 starts as no cell kind"), std::string::npos) << errors[4];
    EXPECT_NE(errors[5].find("cell 2,0 starts as no cell kind"), std::string::npos) << errors[5];
    // The cells that start are blocks (a kind that is none stays ground); the others are not.
    EXPECT_EQ(grid->GetNotNullBlocksCount(), 5);
    EXPECT_EQ(grid->blockAt(0, 1), nullptr);
    EXPECT_EQ(grid->blockAt(2, 1), nullptr);
    ASSERT_EQ(level->waves.size(), 2u);
    EXPECT_EQ(level->waves[0].Cell->Kind, CellKind::NormalRot);
    EXPECT_EQ(level->waves[1].Cell->Kind, CellKind::GreenRot);
    EXPECT_EQ(level->waves[1].StartBlockPositionY, 1);
    // And the board plays on.
    frame();
    arrive(0, 0, "NormalRot");
    frame();
    EXPECT_EQ(kind(0, 0), "NormalRot");
    // The cell whose start named no kind is claimed like other ground.
    EXPECT_EQ(pending(1, 0), "NormalRot");
}

TEST_F(Grid, HintsBecomeThePuzzlesHints) {
    build({"_ _ _ _ _", "_ _ _ _ _", "_ _ _ _ _"}, [](TileBlockManagerCls& g) {
        g.CrystalCount = 0;
        g.Hints = {{{4, 2}, 10.f, HintType::Crystal}, {{1, 0}, 2.f, HintType::Rot}};
    });
    // The hints keep the order they were written in, not the order of their times: the one at 10 s
    // stays ahead of the one at 2 s.
    ASSERT_EQ(level->HintInfos.size(), 2u);
    EXPECT_EQ(level->HintInfos[0]->GridPos, (hx::Vec2i{4, 2}));
    EXPECT_EQ(level->HintInfos[0]->StartTime, 10.f);
    EXPECT_EQ(level->HintInfos[0]->HintType_, HintType::Crystal);
    EXPECT_EQ(level->HintInfos[1]->HintType_, HintType::Rot);
}

TEST_F(Grid, ARotClaimsTheIdleNeighbourWithItsDelay) {
    build({"_ _ _"});
    frame();
    arrive(0, 0, "NormalRot");
    frame();
    // The rot arrives and makes its claim in the same step, so both are timed from this frame.
    const float t0 = now();
    EXPECT_EQ(kind(0, 0), "NormalRot");
    EXPECT_EQ(pending(1, 0), "NormalRot");
    // Exact float equality works here because the expected value is the same float sum of step
    // time and delay; computing it in double could break the match.
    EXPECT_EQ(grid->board().changeTime(cell(1, 0)), t0 + 0.8f);
    EXPECT_EQ(grid->board().claimer(cell(1, 0)), cell(0, 0));
    // An end time of -100 stands for a cell that has no end of its own, as with rot that stays
    // until something takes it.
    EXPECT_EQ(grid->board().endsAt(cell(0, 0)), -100.f);
    while (now() < t0 + 0.8f) {
        EXPECT_EQ(kind(1, 0), "DefaultRot");
        frame();
    }
    EXPECT_EQ(kind(1, 0), "NormalRot");  // at the first step at or after the change time
    EXPECT_EQ(counted("NormalRot"), 2);
    // The third block is still ground: its claim could start only when the middle one turned, and
    // that claim runs its own 0.8 s.
    EXPECT_EQ(counted("DefaultRot"), 1);
}

TEST_F(Grid, APlantIsTakenAHundredthOfASecondAfterItsClaim) {
    build({"_ G"});
    frame();
    arrive(1, 0, "GreenRot");
    frame();
    arrive(0, 0, "NormalRot");
    frame();
    // A claimed plant does not wait for the claimer's own delay, which for NormalRot would be 0.8
    // s.
    EXPECT_EQ(grid->board().changeTime(cell(1, 0)), now() + 0.01f);
    // The change is due about one frame later. The second frame covers the case where float
    // rounding leaves the first just short of the due time.
    frames(2);
    EXPECT_EQ(kind(1, 0), "NormalRot");
}

TEST_F(Grid, LastClaimOfAnotherKindWinsAndRestartsTheCountdown) {
    build({"_ _ _"});
    frame();
    arrive(0, 0, "NormalRot");
    frame();
    const float due = now() + 0.8f;
    frames(50);
    arrive(2, 0, "FastRot");
    frame();
    EXPECT_EQ(pending(1, 0), "FastRot");
    EXPECT_EQ(grid->board().changeTime(cell(1, 0)), now() + 0.45f);
    // FastRot is the quicker kind, yet the change moves back. NormalRot's claim was due at 0.8 s;
    // FastRot claims 51 frames after it, at about 0.51 s, and its own 0.45 s then run from there
    // to about 0.96 s.
    EXPECT_GT(grid->board().changeTime(cell(1, 0)), due);
}

TEST_F(Grid, AClaimByThePendingKindKeepsTheCountdown) {
    build({"_ _ _"});
    frame();
    arrive(0, 0, "NormalRot");
    frame();
    const float due = now() + 0.8f;
    frames(20);
    arrive(2, 0, "NormalRot");
    frame();
    // A second claim 21 frames later, by the same kind but from the other side, changes neither
    // the due time nor the claimer. If it did, a block between several rots could be put off again
    // and again.
    EXPECT_EQ(grid->board().changeTime(cell(1, 0)), due);
    EXPECT_EQ(grid->board().claimer(cell(1, 0)), cell(0, 0));
}

TEST_F(Grid, AHealingCellEndsAfterItsLifeAndTheBlockIsIdleOneStepLater) {
    build({"_"});
    frame();
    arrive(0, 0, "AntiNormalRot");
    frame();
    const float t0 = now();
    EXPECT_EQ(grid->board().endsAt(cell(0, 0)), t0 + 0.27f);
    while (now() < t0 + 0.27f) {
        EXPECT_EQ(pending(0, 0), "AntiNormalRot");
        frame();
    }
    // When its life is over the cell still holds the healing kind for one step, with ground
    // already pending. Code that asks for the kind and code that asks for the pending kind get
    // different answers in this step.
    EXPECT_EQ(kind(0, 0), "AntiNormalRot");
    EXPECT_EQ(pending(0, 0), "DefaultRot");
    EXPECT_EQ(grid->board().endsAt(cell(0, 0)), -100.f);
    frame();
    EXPECT_EQ(kind(0, 0), "DefaultRot");
}

TEST_F(Grid, AnAntiDevilRotIsSpentAndStays) {
    build({"_ _"});
    frame();
    arrive(0, 0, "AntiDevilRot");
    frame();
    const float t0 = now();
    // The two blocks are the living healing cell and one ground block, and just the ground block
    // is counted. Once the cell is spent it moves from the healing count to the good count, which
    // makes 2 below.
    EXPECT_EQ(grid->GetGoodBlockExceptAntiCount(), 1);  // the living one is not good
    EXPECT_EQ(grid->GetAntiBlocksCount(), 1);
    // The 0.4 s do not come from the catalogue, where AntiDevilRot has a LifeTime of 0. Instead of
    // reverting to ground like AntiNormalRot, the cell then becomes spent and keeps its kind.
    while (now() < t0 + 0.4f) {
        EXPECT_FALSE(grid->board().spent(cell(0, 0)));
        frame();
    }
    EXPECT_TRUE(grid->board().spent(cell(0, 0)));
    EXPECT_FALSE(grid->board().healing(cell(0, 0)));
    EXPECT_TRUE(gm->AntiDevilRot->IsAnti);  // the catalogue's record is untouched
    EXPECT_EQ(grid->TileMap_->getTile({0, 0, 0})->name, "AntiDevilRotDeath");
    EXPECT_EQ(counted("AntiDevilRot"), 0);
    EXPECT_EQ(grid->GetGoodBlockExceptAntiCount(), 2);
    EXPECT_EQ(grid->GetAntiBlocksCount(), 0);
    // It claims nothing and never reverts.
    arrive(1, 0, "DevilRot");
    // These 2 s outlast both delays, 0.15 s for AntiDevilRot and 1.2 s for DevilRot, so a claim in
    // either direction would have shown by now.
    frames(200);
    EXPECT_EQ(kind(0, 0), "AntiDevilRot");
    EXPECT_EQ(kind(1, 0), "DevilRot");
    // What takes the spent block later counts in; the spent one is not counted out a second time.
    arrive(0, 0, "NormalRot");
    frame();
    EXPECT_EQ(kind(0, 0), "NormalRot");
    EXPECT_EQ(counted("AntiDevilRot"), 0);
    EXPECT_EQ(counted("NormalRot"), 1);
}

TEST_F(Grid, ALivingAntiDevilRotTakesDevilRot) {
    build({"_ _"});
    frame();
    arrive(1, 0, "DevilRot");
    frame();
    arrive(0, 0, "AntiDevilRot");
    frame();
    EXPECT_EQ(pending(1, 0), "AntiDevilRot");
    // The delay is that of the claiming kind, 0.15 s, not the 1.2 s of the DevilRot being taken.
    EXPECT_EQ(grid->board().changeTime(cell(1, 0)), now() + 0.15f);
}

// The count follows what a block held before and after a change. NormalRot arriving on ground adds
// nothing, and AntiNormalRot arriving on NormalRot adds one.
TEST_F(Grid, CleanedCountsChangesFromNonAntiToAnti) {
    build({"_"});
    frame();
    arrive(0, 0, "NormalRot");
    frame();
    arrive(0, 0, "AntiNormalRot");
    frame();
    EXPECT_EQ(grid->cleanedCount(), 1);
    arrive(0, 0, "AntiFastRot");  // anti to anti adds nothing
    frame();
    EXPECT_EQ(kind(0, 0), "AntiFastRot");
    EXPECT_EQ(grid->cleanedCount(), 1);
}

TEST_F(Grid, PressesThatAreRefusedLeaveTheDropsAlone) {
    // Blocks apart from each other, so nothing spreads.
    const std::vector<std::string> kinds = {"GreenRot",   "StoneRot",      "StoneRot2",    "StoneRot3",   "DefaultRot",
                                            "CrystalRot", "AntiNormalRot", "AntiDevilRot", "AntiStoneRot"};
    std::string row;
    // Each kind gets a block followed by an unpainted gap, which puts kind i in column 2i; the
    // arrivals and presses below rely on that.
    for (std::size_t i = 0; i < kinds.size(); ++i) row += "_ . ";
    build({row}, [](TileBlockManagerCls& g) { g.BrushCount = 3; });
    frame();
    for (std::size_t i = 0; i < kinds.size(); ++i) arrive(static_cast<int>(2 * i), 0, kinds[i]);
    frame();
    // Ground, plants, crystals, stones and healing cells all refuse a press without using up a
    // drop. The stones do so even though GetProperAnti has an answer for them.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        press(static_cast<int>(2 * i), 0);
        EXPECT_EQ(grid->BrushCount, 3) << kinds[i];
    }
}

TEST_F(Grid, ADropOnRotPendsItsHealingKind) {
    build({"_ . _"}, [](TileBlockManagerCls& g) { g.BrushCount = 1; });
    frame();
    arrive(0, 0, "NormalRot");
    arrive(2, 0, "FastRot");
    frame();
    // The press writes the healing kind as pending at once, with the block as its own claimer, and
    // uses the drop. The kind itself changes at the next frame.
    press(0, 0);
    EXPECT_EQ(grid->BrushCount, 0);
    EXPECT_EQ(pending(0, 0), "AntiNormalRot");
    EXPECT_EQ(pending(0, 0), "AntiNormalRot");
    EXPECT_EQ(grid->board().claimer(cell(0, 0)), cell(0, 0));
    EXPECT_EQ(gm->clips, std::vector<std::string>{"DropHealingClip"});
    press(2, 0);  // no drops left
    EXPECT_EQ(pending(2, 0), "FastRot");
    frame();
    EXPECT_EQ(kind(0, 0), "AntiNormalRot");
}

TEST_F(Grid, TheMessageWindowBlocksPresses) {
    build({"_"}, [](TileBlockManagerCls& g) { g.BrushCount = 1; });
    frame();
    arrive(0, 0, "NormalRot");
    frame();
    // There is a drop left and the block holds rot that would take it, so the open window is the
    // one thing that can refuse this press.
    gm->massageOpen = true;
    press(0, 0);
    EXPECT_EQ(grid->BrushCount, 1);
}

TEST_F(Grid, AHintRunMovesTheTapOntoTheHintedBlock) {
    build({"_ . _"}, [](TileBlockManagerCls& g) { g.BrushCount = 2; });
    frame();
    arrive(2, 0, "NormalRot");
    frame();
    level->IsHintBeignShowen = true;
    press(2, 0);  // the clock runs: ignored
    EXPECT_EQ(grid->BrushCount, 2);
    // A hint is carried out once it is set and the clock is paused for it. The tap at (0, 0) then
    // counts as one on (2, 0): it uses a drop, ends the pause and clears the hint.
    level->CurrentHint = std::make_shared<HintInfoCls>(hx::Vec2i{2, 0}, 0.f, HintType::Rot);
    GameClock::current().pause(PauseReason::HintShown);
    press(0, 0);  // anywhere
    EXPECT_EQ(grid->BrushCount, 1);
    EXPECT_EQ(pending(2, 0), "AntiNormalRot");
    EXPECT_EQ(hx::Time::timeScale(), 1.f);
    EXPECT_EQ(level->CurrentHint, nullptr);
}

TEST_F(Grid, ThePointerColliderCoversTheGridFromTheFirstFrame) {
    build({"_ _ _", "_ _ _"});
    auto* collider = grid->gameObject().getComponent<hx::BoxCollider2D>();
    EXPECT_FALSE(collider->enabled());
    frame();
    // Cell (3, 2) lies one past the last column and row of this 3 by 2 map, so its position gives
    // the extent of the grid. The collider is 1.2 times that size, and its vertical offset is 0.4
    // of its own height.
    const hx::Vec2 s = grid->TileMap_->cellToWorld({3, 2, 0}).xy();
    EXPECT_TRUE(collider->enabled());
    EXPECT_FLOAT_EQ(collider->size.x, s.x * 1.2f);
    EXPECT_FLOAT_EQ(collider->offset.y, s.y * 1.2f * 0.4f);
    EXPECT_TRUE(collider->containsWorldPoint({0.f, 0.f}));
}

TEST_F(Grid, PortalsJoinTheirGroup) {
    build({"_ _ _ _ _ P1", "_ _ _ _ _ _", "_ _ P2 _ _ P2", "_ P4 _ _ _ P7", "P1 _ _ _ _ P2"});
    // The scan goes up each column from the left, and a group takes its place in the list when its
    // first cell is met: (0, 0), then (1, 1), then (2, 2). Cells within a group follow the same
    // scan, so (5, 0) comes before (5, 2). Numbers 4 and 7 fall together into one black group.
    ASSERT_EQ(level->Portals.size(), 3u);
    EXPECT_EQ(level->Portals[0].BlockGridPositions, (std::vector<hx::Vec2i>{{0, 0}, {5, 4}}));
    EXPECT_EQ(level->Portals[0].BaseColor, gm->PortalVisualSampleColor1);
    EXPECT_EQ(level->Portals[1].BlockGridPositions, (std::vector<hx::Vec2i>{{1, 1}, {5, 1}}));  // 4 and 7: black
    EXPECT_EQ(level->Portals[1].BaseColor, hx::Color::black());
    EXPECT_EQ(level->Portals[2].BlockGridPositions, (std::vector<hx::Vec2i>{{2, 2}, {5, 0}, {5, 2}}));
    EXPECT_LT(grid->board().portalGroupOf(cell(0, 0)), 0);  // until the puzzle sets them up
    for (const PortalsCls& p : level->Portals) grid->SetPortal(p);
    EXPECT_EQ(cellsOf(grid->GetSurroundingBlocks(0, 0)), (Cells{{1, 0}, {0, 1}, {5, 4}}));
    // (5, 0) is on an even row at the right edge, so three grid neighbours remain: (4, 0), (5, 1)
    // and (4, 1). Its two portal partners follow them.
    EXPECT_EQ(cellsOf(grid->GetSurroundingBlocks(5, 0)), (Cells{{4, 0}, {5, 1}, {4, 1}, {2, 2}, {5, 2}}));
    frame();
    arrive(0, 0, "NormalRot");
    frame();
    EXPECT_EQ(pending(5, 4), "NormalRot");
    // A claim through a portal has the same 0.8 s delay as one on an adjoining block.
    EXPECT_EQ(grid->board().changeTime(cell(5, 4)), now() + 0.8f);
}

// Bytes the program holds on the heap right now.
std::size_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer replaces malloc, so mallinfo2 would not describe the heap in such a build.
    return __sanitizer_get_current_allocated_bytes();
#else
    // glibc serves large requests through mmap and counts them apart from its ordinary heap. Both
    // figures are needed, or a big array would drop out of the total once it crossed that
    // threshold.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

TEST_F(Grid, AMapOfPortalsTakesMemoryInProportionToItsCells) {
    // Every cell a portal of one group, all claimed through the portals: each block's neighbours are all the
    // others, yet the group is kept once, so four times the cells take about four times the memory.
    auto heapOfPortalMap = [&](int side) {
        std::string row;
        for (int x = 0; x < side; ++x) row += x ? " P4" : "P4";
        const std::vector<std::string> rows(static_cast<std::size_t>(side), row);
        // Read after the rows are made, so that they are not counted. The map of the first call is
        // still alive during the second, but it is part of this starting figure and largely drops
        // out of the difference.
        const std::size_t before = liveHeapBytes();
        build(rows);
        for (const PortalsCls& p : level->Portals) grid->SetPortal(p);
        frame();
        arrive(0, 0, "NormalRot");
        const float start = now();
        runUntil(start + 1.f);  // past the 0.8 s delay: every block has arrived and claimed once
        EXPECT_EQ(counted("NormalRot"), side * side);
        return liveHeapBytes() - before;
    };
    const std::size_t small = heapOfPortalMap(30);
    const std::size_t large = heapOfPortalMap(60);
    // The sides 30 and 60 give 900 and 3600 cells, a ratio of 4. A partner list kept for each
    // block would grow with the square of that, about 16 times, so a limit of 6 tells the two
    // apart and leaves room for overhead.
    EXPECT_LT(static_cast<double>(large), 6.0 * static_cast<double>(small)) << small << " then " << large;
}

TEST_F(Grid, TheHiddenBlockIsUncoveredOnceByAnAntiCell) {
    build({"_ _"}, [](TileBlockManagerCls& g) { g.HiddenBlockPos = {1, 0}; });
    frame();
    arrive(1, 0, "NormalRot");
    frame();
    // Rot arriving on the hidden block does not uncover it; the healing cell that follows does. A
    // second healing cell must not report it again, hence the count of 1 at the end.
    EXPECT_FALSE(grid->justFoundHiddenBlock);
    arrive(1, 0, "AntiNormalRot");
    frame();
    EXPECT_TRUE(grid->justFoundHiddenBlock);
    arrive(1, 0, "AntiFastRot");
    frames(2);
    EXPECT_EQ(gm->uncovered, 1);
}

TEST_F(Grid, AHiddenBlockFoundBeforeIsNotUncoveredAgain) {
    // The manager is made here, before build would make one itself, so that the saved answer is
    // already in place when Init runs.
    makeManager();
    gm->savedFound = true;
    build({"_ _"}, [](TileBlockManagerCls& g) { g.HiddenBlockPos = {1, 0}; });
    frame();
    arrive(1, 0, "AntiNormalRot");
    frames(2);
    EXPECT_FALSE(grid->justFoundHiddenBlock);
    EXPECT_EQ(gm->uncovered, 0);
}

TEST_F(Grid, BrushCellsOnAnOddCentreRowShiftHalfACell) {
    // The previews have to exist before build, because the grid has already found its brush by
    // name when build returns.
    withBrushes();
    build({"_ _ _ _", "_ _ _ _", "_ _ _ _", "_ _ _ _"}, [](TileBlockManagerCls& g) {
        g.CrystalCount = 1;
        g.CurrentCrystalBrushGridPreviewName = AllGridPreviewNames::GridPreview3Pyramid;
    });
    ASSERT_NE(grid->CurrentCrystalBrushGridPreview, nullptr);
    EXPECT_EQ(grid->CurrentCrystalBrushGridPreview->gameObject().name(), "GridPreview3Pyramid");
    EXPECT_FALSE(grid->CurrentCrystalBrushGridPreview->gameObject().activeSelf());  // shown at the first press
    EXPECT_TRUE(grid->GetCrystalNeigbours({1, 1, 0}));
    // The brush covers its centre, the block to the right and one in the row above. From the odd
    // row 1 that upper block is at x + 1, from the even row 2 it is at x: (2, 2) for centre (1,
    // 1), and (1, 3) for centre (1, 2).
    EXPECT_EQ(cellsOf(grid->CrystalBrushBlocksSelected), (Cells{{1, 1}, {2, 2}, {2, 1}}));
    EXPECT_TRUE(grid->GetCrystalNeigbours({1, 2, 0}));
    EXPECT_EQ(cellsOf(grid->CrystalBrushBlocksSelected), (Cells{{1, 2}, {1, 3}, {2, 2}}));
    // Not on a wave's start cell, released or not, and only on idle blocks.
    level->waves.emplace_back(9.f, *gm->GreenRot, 2, 1);
    // The wave starts on (2, 1), which the brush covers from (1, 1). A refusal also empties the
    // selection, so no blocks of an earlier try are left to be placed.
    EXPECT_FALSE(grid->GetCrystalNeigbours({1, 1, 0}));
    EXPECT_TRUE(grid->CrystalBrushBlocksSelected.empty());
    // The block at (1, 3) is still ground, but with a change pending it no longer counts as idle.
    // That is enough to refuse the brush centred on (1, 2).
    grid->board().arrive(cell(1, 3), CellKind::NormalRot, now() + 1.f);
    EXPECT_FALSE(grid->GetCrystalNeigbours({1, 2, 0}));
    EXPECT_TRUE(grid->GetCrystalNeigbours({0, 0, 0}));
}

TEST_F(Grid, TheCrystalPhaseIsFrozenUntilTheLastCrystal) {
    withBrushes();
    build({"_ _ _ _ _", "_ _ _ _ _", "_ _ _ _ _"}, [](TileBlockManagerCls& g) {
        g.CrystalCount = 1;
        g.CurrentCrystalBrushGridPreviewName = AllGridPreviewNames::GridPreview3RowRight;
    });
    EXPECT_EQ(grid->DropState_, TileBlockManagerCls::DropState::DroppingCrystal);
    EXPECT_EQ(hx::Time::timeScale(), 0.f);
    frame();  // sizes the pointer collider
    auto& in = engine.input();
    const hx::Vec3 c = centre(1, 1);
    in.pushWorld(hx::PointerPhase::Down, c);
    frame();
    EXPECT_TRUE(grid->CurrentCrystalBrushGridPreview->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(grid->CurrentCrystalBrushGridPreview->transform().position().y, c.y + hexheal::kBrushLift);
    // The brush floats kBrushLift above the pointer. To bring it onto the middle of cell (1, 1),
    // the pointer has to go the same distance below it.
    in.pushWorld(hx::PointerPhase::Move, {c.x, c.y - hexheal::kBrushLift, 0.f});
    frame();
    EXPECT_TRUE(grid->CurrentCrystalBrushGridPreview->currentPossibleState);
    in.pushWorld(hx::PointerPhase::Up, {c.x, c.y - hexheal::kBrushLift, 0.f});
    frame();
    EXPECT_EQ(grid->CrystalCount, 0);
    // The brush runs to the right from its centre, so a release over (1, 1) fills columns 1 to 3.
    // As this was the last crystal, the clock starts again and presses go over to healing drops.
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(kind(x, 1), "CrystalRot");
    EXPECT_EQ(kind(0, 1), "DefaultRot");
    EXPECT_EQ(hx::Time::timeScale(), 1.f);
    EXPECT_EQ(grid->DropState_, TileBlockManagerCls::DropState::DroppingHealing);
    EXPECT_FALSE(grid->CurrentCrystalBrushGridPreview->gameObject().activeSelf());
}

TEST_F(Grid, ACancelledPressPlacesNoCrystalAndPutsTheBrushAway) {
    withBrushes();
    build({"_ _ _ _ _", "_ _ _ _ _", "_ _ _ _ _"}, [](TileBlockManagerCls& g) {
        g.CrystalCount = 1;
        g.CurrentCrystalBrushGridPreviewName = AllGridPreviewNames::GridPreview3RowRight;
    });
    // The fixture leaves the pointer collider disabled, and the grid sizes and enables it in this
    // first frame, before the pointer events are sent.
    frame();
    auto& in = engine.input();
    const hx::Vec3 c = centre(1, 1);
    in.pushWorld(hx::PointerPhase::Down, c);
    frame();
    in.pushWorld(hx::PointerPhase::Move, {c.x, c.y - hexheal::kBrushLift, 0.f});
    frame();
    // Placement is possible at this point, so a release here would set the crystal. What keeps it
    // back is the Cancel phase in place of Up.
    EXPECT_TRUE(grid->CurrentCrystalBrushGridPreview->currentPossibleState);
    in.pushWorld(hx::PointerPhase::Cancel, {c.x, c.y - hexheal::kBrushLift, 0.f});
    frame();
    EXPECT_EQ(grid->CrystalCount, 1);
    EXPECT_EQ(kind(1, 1), "DefaultRot");
    EXPECT_FALSE(grid->CurrentCrystalBrushGridPreview->gameObject().activeSelf());
    EXPECT_EQ(hx::Time::timeScale(), 0.f);  // still placing crystals
}

TEST_F(Grid, AReleaseWherePlacementIsRefusedKeepsTheCrystal) {
    withBrushes();
    build({"_ _ _ _ _"}, [](TileBlockManagerCls& g) {
        g.CrystalCount = 2;
        g.CurrentCrystalBrushGridPreviewName = AllGridPreviewNames::GridPreview3RowRight;
    });
    // From (2, 0) the brush covers columns 2 to 4 and fits the five-column map exactly. The
    // refusal therefore comes from this wave's start cell at (3, 0), not from the edge.
    level->waves.emplace_back(5.f, *gm->NormalRot, 3, 0);
    frame();
    auto& in = engine.input();
    const hx::Vec3 c = centre(2, 0);
    in.pushWorld(hx::PointerPhase::Down, c);
    frame();
    in.pushWorld(hx::PointerPhase::Move, {c.x, c.y - hexheal::kBrushLift, 0.f});
    frame();
    EXPECT_FALSE(grid->CurrentCrystalBrushGridPreview->currentPossibleState);
    in.pushWorld(hx::PointerPhase::Up, {c.x, c.y - hexheal::kBrushLift, 0.f});
    frame();
    EXPECT_EQ(grid->CrystalCount, 2);
    EXPECT_EQ(kind(2, 0), "DefaultRot");
    EXPECT_EQ(hx::Time::timeScale(), 0.f);
}

}  // namespace
}  // namespace hexheal

namespace hexheal {
namespace {

// A plant's step notes the time of its empty claim pass, which the rot that takes it later starts from:
// it reads the time of the plant's last step, whichever side of it the claimer stands on.
TEST_F(Grid, APlantKeepsTheTimeOfItsLastStepWhenClaimed) {
    struct Case {
        const char* what;
        int plantX, rotX;
        bool claimedInTick;  // by a rot arriving during the tick, else written between frames
        bool plantSteppedThisTick;
    };
    // Blocks step from the left. A rot in column 0 claims the plant in column 1 before the plant's
    // own step, which leaves the plant with the time of the frame before; with the columns swapped
    // the plant has stepped first and notes the current time.
    const Case cases[] = {
        {"claimed in the tick before its own step", 1, 0, true, false},
        {"claimed in the tick after its own step", 0, 1, true, true},
        {"claimed between two frames", 1, 0, false, true},
    };
    for (const Case& c : cases) {
        build({"_ _"});
        frame();
        arrive(c.plantX, 0, "GreenRot");
        frames(30);
        const float lastFrame = now();
        if (c.claimedInTick) {
            arrive(c.rotX, 0, "NormalRot");
            frame();
            ASSERT_EQ(pending(c.plantX, 0), "NormalRot") << c.what;
        } else {
            // Written straight to the board, with NormalRot's 0.8 s delay, so that no step runs
            // around the claim. thisFrame and lastFrame are then the same time, that of the
            // plant's last step.
            grid->board().arrive(cell(c.plantX, 0), CellKind::NormalRot, now() + 0.8f);
        }
        const float thisFrame = now();
        EXPECT_EQ(grid->board().lastClaimPass(cell(c.plantX, 0)), c.plantSteppedThisTick ? thisFrame : lastFrame)
            << c.what;
        // The old board is taken away, and a frame run, before the next case builds its own on the
        // same engine.
        hx::destroyImmediate(level->gameObject());
        frame();
    }
}

}  // namespace
}  // namespace hexheal

namespace hexheal {
namespace {

// What the board keeps of the previews shown must be what the grid's blocks show, frame after frame,
// with a pool so small that it runs dry: a block the board counts as showing a growth preview of a kind
// holds one of that kind, still shown, and the other way round; the same for death previews.
TEST_F(Grid, TheBoardKnowsWhichPreviewsTheBlocksShowWhenThePoolRunsDry) {
    // Both passes leave three usable copies of each preview. In the first they have never been
    // popped; in the second they have been popped and pushed back, so the previews are also tested
    // after a return to the pool.
    for (bool madeFirst : {false, true}) {
        // Made by hand, because the templates and the pool have to be attached to the manager
        // before build runs Init with it.
        makeManager();
        gm->PreviewBirthTemplate =
            hx::ObjectTemplate("PreviewBirth", [](hx::GameObject& root) { root.addComponent<PreviewBirthCls>(); });
        gm->PreviewDeathTemplate =
            hx::ObjectTemplate("PreviewDeath", [](hx::GameObject& root) { root.addComponent<PreviewDeathCls>(); });
        PoolCls* pool = &hx::GameObject::create("Pool").addComponent<PoolCls>();
        pool->GameManager = gm;
        gm->Pool = pool;
        pool->Init();
        constexpr int kCopies = 3;
        for (const std::string& name : {gm->PreviewBirthTemplate.name(), gm->PreviewDeathTemplate.name()}) {
            std::vector<PreviewAbs*> out;
            for (int i = 0; i < PoolCls::kCopiesPerTemplate - (madeFirst ? 0 : kCopies); ++i)
                out.push_back(pool->Pop(name));
            // Pushing starts after all the popping is done. A copy pushed back earlier could be
            // handed out again by the next Pop and end up in the list twice.
            for (std::size_t i = 0; i < out.size(); ++i) {
                ASSERT_NE(out[i], nullptr);
                if (madeFirst && static_cast<int>(i) < kCopies)
                    pool->Push(name, *out[i]);
                else
                    hx::destroyImmediate(out[i]->gameObject());
            }
        }
        build({"N _ _ F _ _", "_ G _ _ V _", "M _ _ G _ N"}, [](TileBlockManagerCls& g) { g.BrushCount = 50; });
        // All the waves' kinds are sent in together for the next step, without waiting for their
        // start times, so that many blocks want previews at once.
        for (const BacteriaWaves& w : level->waves) arrive(w.StartBlockPositionX, w.StartBlockPositionY, w.Cell->Name);
        int growthSeen = 0, deathSeen = 0;
        for (int f = 0; f < 500; ++f) {
            // Every cell is pressed at frames 20, 60, 100 and so on. Drops landing on rot mix
            // healing into the spread, until the 50 drops are used up.
            if (f % 40 == 20)
                for (int x = 0; x < grid->Cols; ++x)
                    for (int y = 0; y < grid->Rows; ++y) press(x, y);
            frame();
            int shown = 0;
            for (const auto& b : grid->Blocks) {
                if (!b) continue;
                const RotBoard& board = grid->board();
                const PreviewAbs* g = b->PreviewBirth.get();
                const bool growth = g && g->gameObject().activeInHierarchy();
                // CellKind::Other is the board's value for no growth preview. A block may still
                // point to a preview that has been put away, so the pointer alone is not enough
                // and the object must also be active.
                ASSERT_EQ(board.growthShown(b->Cell) != CellKind::Other, growth) << madeFirst << " frame " << f;
                if (growth) {
                    EXPECT_EQ(g->CellToBe->Kind, board.growthShown(b->Cell));
                    ++growthSeen, ++shown;
                }
                const PreviewAbs* d = b->PreviewDeath.get();
                const bool death = d && d->gameObject().activeInHierarchy();
                ASSERT_EQ(board.deathShown(b->Cell), death) << madeFirst << " frame " << f;
                deathSeen += death;
            }
            // The blocks together can show no more growth previews than the three copies the pool
            // was left with.
            EXPECT_LE(shown, kCopies);
        }
        // Without these two checks the test would also pass if no preview were ever shown and both
        // sides agreed on nothing.
        EXPECT_GT(growthSeen, 0);
        EXPECT_GT(deathSeen, 0);
        hx::destroyImmediate(level->gameObject());
        hx::destroyImmediate(pool->gameObject());
        hx::destroyImmediate(gm->gameObject());
        // build makes a manager just when gm is null, so a pointer to the destroyed one must not
        // stay behind.
        gm = nullptr;
        frame();
    }
}

}  // namespace
}  // namespace hexheal

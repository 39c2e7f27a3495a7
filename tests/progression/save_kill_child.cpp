// The game's save path run as a process of its own, for the kill test.
//   save_kill_child loop DIR    loads both files as a scene start does, then saves both records
//                               again and again, each save one step further, until killed; prints
//                               "ready" once the first save is done
//   save_kill_child check DIR   loads both files and prints "levels=L achievements=A" (the step
//                               each file holds, 0 for none) and then each error line logged

#include <cstdio>
#include <string>
#include <vector>

#include "platform/log.h"
#include "progression/save_load.h"

using namespace hexheal;

namespace {

std::int32_t stepOf(const LevelSaveInfoList& list) { return list.empty() ? 0 : list[0]->LoseCount; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 1;
    const std::string mode = argv[1], dir = argv[2];
    const std::string levelsPath = dir + "/OruLevelsInfoSave173.dat";
    const std::string achievmentsPath = dir + "/OruAchievmentSave173.dat";
    hx::Log::setEchoEnabled(false);
    std::vector<std::string> errors;
    auto id = hx::Log::addReceiver([&](const hx::LogMessage& m) {
        if (m.type == hx::LogType::Error) errors.push_back(m.message);
    });

    LevelSaveInfoList levels = loadLevelSavesFile(levelsPath, achievmentsPath);
    AchievmentSaveCls achievments = loadAchievmentsFile(achievmentsPath, levelsPath);
    if (mode == "check") {
        std::printf("levels=%d achievements=%d\n", stepOf(levels), achievments.CleanedBlocksCountInwinningGames);
        for (const auto& e : errors) std::printf("%s\n", e.c_str());
        hx::Log::removeReceiver(id);
        return 0;
    }
    if (mode != "loop") return 1;
    const std::int32_t first = stepOf(levels) + 1;
    for (std::int32_t step = first;; ++step) {
        LevelSaveInfoList next;
        for (int n = 1; n <= 40; ++n) {
            auto r = std::make_shared<LevelSaveInfoCls>(n, std::to_string(1 + n / 10));
            r->LoseCount = step;
            next.Add(r);
        }
        achievments.CleanedBlocksCountInwinningGames = step;
        bool saved = saveSaveFiles(levelsPath, &next, achievmentsPath, &achievments);
        if (step == first) {
            // The parent kills only once one save has gone through, so every run moves progress on.
            std::printf(saved ? "ready\n" : "failed\n");
            std::fflush(stdout);
            if (!saved) return 2;
        }
    }
}

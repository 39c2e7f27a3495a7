#pragma once
// The save record of one puzzle. Field order is the order in the levels file.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "progression/date_time.h"

namespace hexheal {

class LevelSaveInfoCls {
public:
    LevelSaveInfoCls(std::int32_t levelNumber, std::optional<std::string> worldName)
        : LevelNumber(levelNumber), WorldName(std::move(worldName)) {}

    std::int32_t LevelNumber = 0;
    std::int32_t GreenCount = 0;  // best win rating, 0 to 3; 3 is a perfect puzzle
    std::int32_t LoseCount = 0;
    bool IsEnable = false;
    std::int32_t MostDropsRemainingWhenWinning = 0;
    DateTime LastWinDate;
    std::optional<std::string> WorldName;  // absent is a null in the file
    bool HintEnabled = false;
    bool HiddenBlockFound = false;

    // Field-for-field equality, the date by its full 64-bit value.
    friend bool operator==(const LevelSaveInfoCls& a, const LevelSaveInfoCls& b) {
        return a.LevelNumber == b.LevelNumber && a.GreenCount == b.GreenCount && a.LoseCount == b.LoseCount &&
               a.IsEnable == b.IsEnable && a.MostDropsRemainingWhenWinning == b.MostDropsRemainingWhenWinning &&
               a.LastWinDate.raw() == b.LastWinDate.raw() && a.WorldName == b.WorldName &&
               a.HintEnabled == b.HintEnabled && a.HiddenBlockFound == b.HiddenBlockFound;
    }
};

}  // namespace hexheal

// Both saves in one file, to move progress between devices: what goes out comes back the same, and
// anything else is refused whole with a sentence for the player.

#include "progression/save_bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/files.h"
#include "progression/save_format.h"
#include "progression/save_load.h"
#include "tests/support/temp_folder.h"

using namespace hexheal;

namespace {

// Checks that the level and achievement records survive being packed into one text and unpacked
// again, and that a text which is not a whole bundle is refused with a fitting message. Small
// builders supply the same two records to each test, and text helpers derive altered bundles from
// a good one. The first two tests work in memory on encodeSaveBundle and decodeSaveBundle. The
// last goes through real folders: it writes both saves, exports the folder to text, imports that
// elsewhere, then repeats the import with a text that must be refused.
LevelSaveInfoList someLevels() {
    std::vector<LevelSaveInfoList::Record> records;
    for (int i = 1; i <= 5; ++i) {
        auto r = std::make_shared<LevelSaveInfoCls>(i, "world" + std::to_string(i % 2));
        // Gives 1, 2, 3, 0, 1 for the five levels, so neighbouring records differ and a swapped or
        // dropped one shows in the comparison.
        r->GreenCount = i % 4;
        r->IsEnable = i < 4;
        records.push_back(r);
    }
    return LevelSaveInfoList(records, 8, 5);
}

// Sets one field away from its default, so that a decoder handing back a fresh record would fail.
// 0.25 is exact in binary, which keeps the equality test free of rounding.
AchievmentSaveCls someAchievments() {
    AchievmentSaveCls a;
    a.MusicVolume = 0.25f;
    return a;
}

// Changes the first occurrence alone. A piece that is not found fails the test but returns the
// text unchanged, since ASSERT cannot be used in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string everyLineEndAsCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(SaveBundle, BothRecordsComeBackTheSame) {
    const LevelSaveInfoList levels = someLevels();
    const AchievmentSaveCls achievments = someAchievments();
    const std::string text = encodeSaveBundle(levels, achievments);
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" test.
    EXPECT_EQ(text.rfind(std::string(kSaveBundleHeader) + "\n", 0), 0u);
    // Mail and editors may turn the line ends into CR LF and add empty lines at the end.
    for (const std::string& t : {text, everyLineEndAsCrLf(text) + "\r\n\r\n"}) {
        std::string error;
        auto back = decodeSaveBundle(t, &error);
        ASSERT_TRUE(back) << error;
        // Encoding both lists compares the records' contents byte for byte; the records themselves
        // sit behind shared pointers.
        EXPECT_EQ(save_format::encodeLevelSaves(back->levels), save_format::encodeLevelSaves(levels));
        EXPECT_EQ(back->achievments, achievments);
    }
}

TEST(SaveBundle, WhatIsNotAWholeBundleOfThisGameIsRefused) {
    const std::string good = encodeSaveBundle(someLevels(), someAchievments());
    const std::size_t secondPart = good.find(kAchievmentsSaveName);
    // Runs from just after the header's line end up to the second part's name: with the line end
    // at 15 and the name at 100, it takes 84 characters from 16, its own final line end included.
    const std::string levelsPart = good.substr(good.find('\n') + 1, secondPart - good.find('\n') - 1);
    const std::string achievmentsPart = good.substr(secondPart);
    // A line of one part: its name, size and check sum, then its base64.
    const std::string levelsHead = levelsPart.substr(0, levelsPart.find('\n'));
    // Source of the four-character pieces altered below. The changed byte becomes "AAAA", or
    // "AAAB" where "AAAA" already stood, so the text really differs while its length stays the
    // same.
    const std::string levelsBody = levelsPart.substr(levelsPart.find('\n') + 1);
    const std::string junk = "not a save at all";
    char junkHead[96];
    // Size (17) and check sum are right for the junk, so this case has to be refused for what the
    // bytes are, not for a mismatch.
    std::snprintf(junkHead, sizeof junkHead, "%s %zu %08x\n", kLevelsSaveName, junk.size(), saveChecksum(junk));
    // `says` is a fragment the message must contain. The swapped names go through "@" because
    // replaced() changes the first match: without it the second replacement would undo the first.
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"an empty file", "", "not a Hexheal save"},
        {"another program's file", "{\"levels\": []}\n", "not a Hexheal save"},
        {"another version", replaced(good, "saves 1", "saves 2"), "not a Hexheal save"},
        {"a part of another name", replaced(good, kAchievmentsSaveName, "Other.dat"), "Other.dat"},
        {"the achievements missing", std::string(kSaveBundleHeader) + "\n" + levelsPart, "missing"},
        {"the levels twice", std::string(kSaveBundleHeader) + "\n" + levelsPart + levelsPart + achievmentsPart,
         "twice"},
        {"a changed byte",
         replaced(good, levelsBody.substr(10, 4), levelsBody.substr(10, 4) == "AAAA" ? "AAAB" : "AAAA"), "changed"},
        {"cut short", good.substr(0, good.size() - 20), "damaged"},
        {"not base64", replaced(good, levelsBody.substr(0, 4), "!!!!"), "changed"},
        {"an unreadable size line", replaced(good, levelsHead, std::string(kLevelsSaveName) + " many"), "not readable"},
        {"bytes that are no save",
         std::string(kSaveBundleHeader) + "\n" + junkHead + "bm90IGEgc2F2ZSBhdCBhbGw=\n" + achievmentsPart,
         kLevelsSaveName},
        {"the parts' names swapped",
         std::string(kSaveBundleHeader) + "\n" +
             replaced(replaced(replaced(good.substr(good.find('\n') + 1), kLevelsSaveName, "@"), kAchievmentsSaveName,
                               kLevelsSaveName),
                      "@", kAchievmentsSaveName),
         "damaged"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by the previous one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(decodeSaveBundle(c.text, &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(SaveBundle, AFolderGoesToAnotherThroughOneFileAndARefusedFileChangesNothing) {
    hx::Engine engine;
    test::TempFolder fromFolder{"hexheal-bundle-from"}, toFolder{"hexheal-bundle-to"};
    const std::string from = fromFolder.path().string(), to = toFolder.path().string();
    const std::string fromLevels = from + "/" + kLevelsSaveName;
    const std::string fromAchievments = from + "/" + kAchievmentsSaveName;
    const LevelSaveInfoList levels = someLevels();
    const AchievmentSaveCls achievments = someAchievments();
    // The export is given only the folder, so both files must be on disk before it runs.
    ASSERT_TRUE(saveSaveFiles(fromLevels, &levels, fromAchievments, &achievments));
    const std::string text = exportSaveFolder(from);

    std::string error;
    ASSERT_TRUE(importSaveFolder(text, to, &error)) << error;
    const std::string toLevels = to + "/" + kLevelsSaveName;
    EXPECT_EQ(hx::readWholeFile(toLevels), hx::readWholeFile(fromLevels));
    EXPECT_EQ(loadAchievmentsFile(to + "/" + kAchievmentsSaveName), achievments);

    // Taken after the good import: the refused one meets a folder that already holds progress, and
    // must leave it alone.
    const auto before = hx::readWholeFile(toLevels);
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(to)) names.push_back(e.path().filename());
        // Directory iteration has no fixed order, so the names are sorted before two listings are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto namesBefore = listing();
    EXPECT_FALSE(importSaveFolder(replaced(text, "saves 1", "saves 9"), to, &error));
    EXPECT_EQ(hx::readWholeFile(toLevels), before);
    // Comparing names as well catches files that a refused import would add or remove beside the
    // levels save.
    EXPECT_EQ(listing(), namesBefore);
}

}  // namespace

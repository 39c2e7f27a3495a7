/*
 * Checks the codec that turns the global record and the level list into the bytes of the two save
 * files and back. Some tests encode and decode again, comparing the result with what went in;
 * others look for exact byte runs in the output, because a round trip alone can't show that the
 * layout itself is right. The rest feed the decoder streams that the encoder did not make: one
 * built by hand through nrbf::Writer, some patched copies of good files, and hostile ones. The
 * tests share constants and helpers but no mutable state, so they can run in any order.
 */
#include "progression/save_format.h"

#include <gtest/gtest.h>

#include "hostile_saves.h"
#include "progression/nrbf.h"

using namespace hexheal;

using namespace save_format;

namespace {

// The explicit length is needed because the bytes contain zeros: built from the bare literal, the
// string would end at its first byte and be empty.
const std::string kHeader("\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00", 17);

// The last byte before the name, 0x46, is its length, 4 * 16 + 6 = 70. A library name of another
// length needs a new byte here as well as in the size check of the first test.
std::string prefix() { return kHeader + std::string("\x0C\x02\x00\x00\x00\x46", 6) + std::string(kLibraryName); }

LevelSaveInfoList::Record rec(std::int32_t n, std::optional<std::string> world) {
    return std::make_shared<LevelSaveInfoCls>(n, std::move(world));
}

// A failed decode is recorded with the decoder's message, and the caller goes on with an empty
// list, so it should check the size before it indexes the result.
LevelSaveInfoList roundTrip(const LevelSaveInfoList& list) {
    std::string error;
    auto back = decodeLevelSaves(encodeLevelSaves(list), &error);
    EXPECT_TRUE(back.has_value()) << error;
    return back.value_or(LevelSaveInfoList{});
}

// Compares the records themselves, not the pointers, since decoding creates new objects. The size
// check comes first so that the loop can't index past a shorter list; ASSERT_EQ leaves just this
// helper, and the calling test continues.
void expectSameRecords(const LevelSaveInfoList& a, const LevelSaveInfoList& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::int32_t i = 0; i < a.size(); ++i) EXPECT_EQ(*a[i], *b[i]) << "record " << i;
}

}  // namespace

TEST(SaveFormat, BothFilesStartWithTheHeaderAndLibrary) {
    EXPECT_TRUE(encodeAchievments({}).starts_with(prefix()));
    EXPECT_TRUE(encodeLevelSaves({}).starts_with(prefix()));
    EXPECT_EQ(kLibraryName.size(), 70u);
}

TEST(SaveFormat, NewGlobalRecordHasTheDefaults) {
    AchievmentSaveCls a;
    EXPECT_EQ(a.OpenedWorldsNames, "1|");
    EXPECT_EQ(a.RemainingHints, 2);
    EXPECT_EQ(a.MusicVolume, 1.0f);
    EXPECT_EQ(a.SFXVolume, 1.0f);
    std::string error;
    auto back = decodeAchievments(encodeAchievments(a), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, a);
}

// A field that the codec skipped would come back with its default and break the final comparison.
// The values also cover a negative count and 0.7f, which has no exact binary form and so compares
// equal only if the float's bits are kept.
TEST(SaveFormat, AchievmentsRoundTripEveryFieldChanged) {
    AchievmentSaveCls a;
    a.VeryFirstTimeLevelSelect = a.VeryFirstTimeAchievmentPanel = a.VeryFirstTimeGamePlayed = false;
    a.VeryFirstTimeHiddenBlockFound = false;
    a.MusicVolume = 0.25f;
    a.SFXVolume = 0.7f;
    a.LastStoryActivatedPageNumber = 13;
    a.ShowenRateWindow1 = a.ShowenRateWindow2 = true;
    a.RemainingHints = -3;
    a.ShowAds = false;
    a.OpenedWorldsNames = "1|2|c1|s1|";
    a.AchievmentTotalCount = 99;
    a.CompletedAchievmentsAcount = 8;
    a.SecretLevelSet1Opened = a.SecretLevelSet2Opened = a.SecretLevelSet3Opened = true;
    a.FirstPerfectLevel = a.Win1LevelAtFirstTry = a.Died10TimeInOneLevel = true;
    a.OneWorldAllPerfect = a.Win50PerfectLevel = a.Win10LevelsWith1ExtraDrop = true;
    a.Win20LevelsInOneDay = a.Clean20000BlocksInWinningGames = true;
    a.Clean40000BlocksInWinningGames = true;
    a.CleanedBlocksCountInwinningGames = 123456;
    a.SeventhyLevelsPerfect = a.HiddenBlock15Found = a.PerfectS2Puzzles = true;
    auto back = decodeAchievments(encodeAchievments(a), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);

    // An absent string is a separate case from any text, so the same record is sent through once
    // more without one.
    a.OpenedWorldsNames.reset();
    back = decodeAchievments(encodeAchievments(a), nullptr);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->OpenedWorldsNames.has_value());
}

TEST(SaveFormat, AbsentAndEmptyWorldNamesStayApart) {
    LevelSaveInfoList list;
    list.Add(rec(1, std::nullopt));
    list.Add(rec(2, ""));
    auto back = roundTrip(list);
    expectSameRecords(list, back);
    EXPECT_FALSE(back[0]->WorldName.has_value());
    EXPECT_EQ(back[1]->WorldName, "");
}

// Level numbers run downwards, so a decoder that sorted by number would fail. Most sizes leave
// spare capacity: 5 records sit in an array of 8, and the three unused slots must survive as nulls
// for the capacity to match.
TEST(SaveFormat, ListKeepsCapacityVersionAndOrder) {
    for (int n : {0, 1, 3, 5, 300}) {
        LevelSaveInfoList list;
        for (int i = 0; i < n; ++i) {
            auto r = rec(n - i, i % 3 == 0 ? "1" : "c2");
            r->GreenCount = i % 4;
            r->LastWinDate = DateTime::fromTicks(637000000000000000 + i, DateTime::Kind(i % 3));
            list.Add(r);
        }
        auto back = roundTrip(list);
        expectSameRecords(list, back);
        EXPECT_EQ(back.capacity(), list.capacity()) << n;
        // Building the list took n calls of Add, each of which raises the version by one, and
        // decoding must restore that number.
        EXPECT_EQ(back.version(), n);
    }
}

TEST(SaveFormat, ListGrowsLikeThePlatformList) {
    LevelSaveInfoList list;
    std::vector<std::int32_t> caps;
    for (int i = 0; i < 9; ++i) {
        list.Add(rec(i, "1"));
        caps.push_back(list.capacity());
    }
    // The first Add allocates 4 slots, and a full list doubles: the 5th record makes it 8 and the
    // 9th makes it 16.
    EXPECT_EQ(caps, (std::vector<std::int32_t>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
}

TEST(SaveFormat, UnsetDateIsEightZeroBytesAndKindsSurvive) {
    LevelSaveInfoList list;
    list.Add(rec(1, "1"));
    std::string bytes = encodeLevelSaves(list);
    // LevelNumber..MostDrops (4+4+4+1+4 bytes) follow the record header, then the date.
    std::string head = "HiddenBlockFound" + std::string("\0\0\0\0\0\0\x01\0\0", 9) +
                       std::string("\x08\x08\x08\x01\x08\x0D\x01\x01\x02\x00\x00\x00", 12);
    // The pattern spans the last member name, nine member kinds, eight primitive types (WorldName,
    // a string, has none) and the library id. Its end is therefore exactly where the first value
    // of the record starts.
    std::size_t at = bytes.find(head);
    ASSERT_NE(at, std::string::npos);
    // The 17 bytes skipped are the five values before LastWinDate.
    EXPECT_EQ(bytes.substr(at + head.size() + 17, 8), std::string(8, '\0'));

    // The top two bits of the raw value hold the kind and the lower 62 the ticks. The tick count
    // used here is below 2^62, so the OR leaves both parts intact.
    for (std::uint64_t top : {0ull, 1ull, 2ull, 3ull}) {
        LevelSaveInfoList l;
        auto r = rec(1, "1");
        r->LastWinDate = DateTime::fromRaw((top << 62) | 638000000000000000ull);
        l.Add(r);
        auto back = roundTrip(l);
        ASSERT_EQ(back.size(), 1);
        // Compares raw values because DateTime equality ignores the kind, as the Utc and Local
        // dates of 5 ticks below show.
        EXPECT_EQ(back[0]->LastWinDate.raw(), r->LastWinDate.raw());
    }
    // Top bits of 3 are a second form of Local that also marks an ambiguous daylight-saving hour;
    // a plain Local date has 2 there. Reducing 3 to its kind would lose that mark when saving.
    EXPECT_EQ(DateTime::fromRaw(3ull << 62).kind(), DateTime::Kind::Local);
    EXPECT_TRUE(DateTime::fromRaw(3ull << 62).ambiguousDst());
    EXPECT_EQ(DateTime::fromTicks(5, DateTime::Kind::Utc), DateTime::fromTicks(5, DateTime::Kind::Local));
    EXPECT_EQ(DateTime::nowLocal().kind(), DateTime::Kind::Local);
}

TEST(SaveFormat, EqualWorldNamesAreWrittenOnceAndReferenced) {
    LevelSaveInfoList list;
    list.Add(rec(1, "1"));
    list.Add(rec(2, "1"));
    list.Add(rec(3, "2"));
    std::string bytes = encodeLevelSaves(list);
    // Records are 4, 5, 6; the strings come after them: "1" as 7, referenced once, "2" as 8.
    EXPECT_NE(bytes.find(std::string("\x06\x07\x00\x00\x00\x01"
                                     "1",
                                     6)),
              std::string::npos);
    // The second record's name is a five-byte reference to string 7 in place of another copy of
    // the text.
    EXPECT_NE(bytes.find(std::string("\x09\x07\x00\x00\x00", 5)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\x06\x08\x00\x00\x00\x01"
                                     "2",
                                     6)),
              std::string::npos);
    auto back = roundTrip(list);
    expectSameRecords(list, back);
}

TEST(SaveFormat, ReadsListsOtherWritersProduce) {
    // The array and records come in another order than their ids, names are written by a later
    // record and referenced by an earlier one, one record appears twice, and the null run comes
    // as single nulls.
    nrbf::Writer w;
    w.header(1);
    w.library(2, kLibraryName);
    nrbf::ClassInfo listInfo;
    listInfo.name = "System.Collections.Generic.List`1[[LevelSaveInfoCls, " + std::string(kLibraryName) + "]]";
    listInfo.system = true;
    // The values written after this class must follow the member order given here: version 17, a
    // reference to array 20, then size 3. With _version in front, a decoder that relied on fixed
    // positions would misread them.
    listInfo.members = {{"_version", nrbf::MemberType::primitiveOf(nrbf::PrimitiveType::Int32)},
                        {"_items", nrbf::MemberType::classOf("LevelSaveInfoCls[]", 2)},
                        {"_size", nrbf::MemberType::primitiveOf(nrbf::PrimitiveType::Int32)}};
    w.classWithMembersAndTypes(1, listInfo);
    w.int32(17);
    w.memberReference(20);
    w.int32(3);
    nrbf::ClassInfo recInfo;
    recInfo.name = "LevelSaveInfoCls";
    recInfo.libraryId = 2;
    using P = nrbf::PrimitiveType;
    for (auto [n, p] : {std::pair{"LevelNumber", P::Int32},
                        {"GreenCount", P::Int32},
                        {"LoseCount", P::Int32},
                        {"IsEnable", P::Boolean},
                        {"MostDropsRemainingWhenWinning", P::Int32},
                        {"LastWinDate", P::DateTime}})
        recInfo.members.push_back({n, nrbf::MemberType::primitiveOf(p)});
    recInfo.members.push_back({"WorldName", nrbf::MemberType::string()});
    recInfo.members.push_back({"HintEnabled", nrbf::MemberType::primitiveOf(P::Boolean)});
    recInfo.members.push_back({"HiddenBlockFound", nrbf::MemberType::primitiveOf(P::Boolean)});
    // Writes one record's nine values in the order of recInfo.members. The name is passed as a
    // callback because one record writes the string itself and the other just refers to it.
    auto values = [&](std::int32_t n, auto world) {
        w.int32(n);
        w.int32(3);
        w.int32(0);
        w.boolean(true);
        w.int32(1);
        w.dateTime(0);
        world();
        w.boolean(false);
        w.boolean(true);
    };
    w.classWithMembersAndTypes(9, recInfo);
    // String 30 is not written until record 8, so this reference can be resolved only once the
    // later records have been read.
    values(42, [&] { w.memberReference(30); });
    // Five slots follow: records 9, 8, 9 and two nulls. With the size of 3 written above, the list
    // must show levels 42, 43, 42 and take its capacity of 5 from the array.
    w.singleArray(20, 5, nrbf::MemberType::classOf("LevelSaveInfoCls", 2));
    w.memberReference(9);
    w.memberReference(8);
    w.memberReference(9);
    w.nulls(1);
    w.nulls(1);
    // Record 8 borrows its member layout from record 9, so it has to come after the record that
    // spells the layout out.
    w.classWithId(8, 9);
    values(43, [&] { w.objectString(30, "b1"); });
    w.messageEnd();

    std::string error;
    auto list = decodeLevelSaves(w.bytes(), &error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->capacity(), 5);
    EXPECT_EQ(list->version(), 17);
    EXPECT_EQ((*list)[0]->LevelNumber, 42);
    EXPECT_EQ((*list)[1]->LevelNumber, 43);
    EXPECT_EQ((*list)[0]->WorldName, "b1");
    EXPECT_EQ((*list)[1]->WorldName, "b1");
    EXPECT_EQ((*list)[0], (*list)[2]);  // the same record object twice
    EXPECT_TRUE((*list)[0]->IsEnable);
    EXPECT_TRUE((*list)[0]->HiddenBlockFound);
    // Written back, the repeated record stays one object.
    auto again = decodeLevelSaves(encodeLevelSaves(*list), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ((*again)[0], (*again)[2]);
}

TEST(SaveFormat, RejectsFilesOfTheWrongShape) {
    std::string levels = encodeLevelSaves({});
    std::string achievments = encodeAchievments({});
    // Each replacement is as long as the text it replaces, which keeps the length prefixes and the
    // rest of the layout valid, so only the intended check can fail. If the text isn't found,
    // replace throws and the test fails instead of passing on unpatched bytes.
    auto patched = [](std::string s, std::string_view from, std::string_view to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    LevelSaveInfoList one;
    one.Add(rec(1, "1"));
    std::string oneBytes = encodeLevelSaves(one);
    LevelSaveInfoList late;
    late.Add(rec(1, "1"));
    // One tick past the maximum is still encoded; it is the decoder that must refuse it.
    late[0]->LastWinDate = DateTime::fromTicks(DateTime::kMaxTicks + 1, DateTime::Kind::Local);
    struct Case {
        const char* name;
        std::string bytes;
        bool levelsFile;
        const char* message;
    };
    // The message is a fragment of the expected error, which proves that the file was refused for
    // the intended reason. In "size beyond array" the size goes from 1 to 9 while the array has 4
    // slots, the capacity after one Add.
    const Case cases[] = {
        {"achievements read as levels", achievments, true, "expected System.Collections"},
        {"levels read as achievements", levels, false, "expected AchievmentSaveCls"},
        {"renamed member", patched(achievments, "ShowAds", "ShowAdz"), false, "no member ShowAds"},
        {"member of another type", patched(achievments, std::string("\x0B\x0B\x08", 3), std::string("\x0B\x08\x08", 3)),
         false, "member SFXVolume"},
        {"size beyond array",
         patched(oneBytes, std::string("\x09\x03\x00\x00\x00\x01", 6), std::string("\x09\x03\x00\x00\x00\x09", 6)),
         true, "does not fit"},
        {"random bytes", "\x13\x77garbage", true, "not a serialization stream"},
        {"date after 9999", encodeLevelSaves(late), true, "after the year 9999"},
        {"two billion records over a null run", hostile::hugeListOverNullRun(), true, "records its array holds"},
    };
    for (const Case& c : cases) {
        std::string error;
        bool ok = c.levelsFile ? decodeLevelSaves(c.bytes, &error).has_value()
                               : decodeAchievments(c.bytes, &error).has_value();
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SaveFormat, TheHugeListOverANullRunIsSmallAndRejectedBeforeAnyAllocation) {
    std::string bytes = hostile::hugeListOverNullRun();
    // The small size shows that the huge count is merely claimed by a few numbers, not backed by
    // data, so file size alone can't expose it.
    EXPECT_EQ(bytes.size(), 333u);
    // Parsed once, decoded as both kinds: neither throws, both say what is wrong.
    std::string error;
    auto doc = nrbf::read(bytes, &error);
    ASSERT_TRUE(doc) << error;
    // True although decoding fails next: this tells which kind of file it is, not whether its
    // contents are valid.
    EXPECT_TRUE(isLevelSaves(*doc));
    EXPECT_FALSE(decodeLevelSaves(*doc, &error));
    // The error quotes the claimed count, 2^31 - 1, the largest 32-bit signed value.
    EXPECT_NE(error.find("2147483647"), std::string::npos) << error;
    EXPECT_FALSE(decodeAchievments(*doc, &error));
    EXPECT_NE(error.find("expected AchievmentSaveCls"), std::string::npos) << error;
}

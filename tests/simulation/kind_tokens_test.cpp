/*
 * Checks both directions between tokens and tile names. readTileToken gives an optional result
 * with a painted flag, tile name and portal group, or fills an error string; tokenForKind turns a
 * tile name back into a token.
 */
#include "simulation/kind_tokens.h"

#include <gtest/gtest.h>

namespace hexheal {
namespace {

TEST(KindTokens, ShortTokensAndFullNames) {
    struct Case {
        const char* token;
        const char* tile;
        // Portal tiles carry the number after the prefix, so P12 gives Portal_12 and group 12; the
        // other tiles expect -1.
        int group;
    };
    const Case cases[] = {
        {"_", "DefaultRot", -1},
        {"G", "GreenRot", -1},
        {"N", "NormalRot", -1},
        {"M", "Normal2Rot", -1},
        {"F", "FastRot", -1},
        {"V", "DevilRot", -1},
        {"S", "StoneRot", -1},
        {"S2", "StoneRot2", -1},
        {"S3", "StoneRot3", -1},
        {"C", "CrystalRot", -1},
        {"P1", "Portal_1", 1},
        {"P12", "Portal_12", 12},
        {"Portal_3", "Portal_3", 3},
        {"AntiNormalRot", "AntiNormalRot", -1},
        {"AntiAntiDevilRot", "AntiAntiDevilRot", -1},
    };
    for (const Case& c : cases) {
        std::string error;
        auto m = readTileToken(c.token, &error);
        ASSERT_TRUE(m) << c.token << ": " << error;
        EXPECT_TRUE(m->painted);
        EXPECT_EQ(m->tileName, c.tile);
        EXPECT_EQ(m->portalGroup, c.group);
    }
    // A dot is a valid token for an unpainted cell, so it yields a result, not a failure.
    auto dot = readTileToken(".", nullptr);
    ASSERT_TRUE(dot);
    EXPECT_FALSE(dot->painted);
}

TEST(KindTokens, RefusedTokens) {
    // Case matters (N reads, n does not), and a portal needs plain digits within range: P+1, P1x
    // and P99999999999 are refused.
    for (const char* t : {"AntiDevilRotDeath", "Q", "n", "P", "P1x", "P+1", "Portal", "Portal_", "P99999999999"}) {
        std::string error;
        EXPECT_FALSE(readTileToken(t, &error)) << t;
        EXPECT_NE(error.find(t), std::string::npos) << error;
    }
}

TEST(KindTokens, EveryKindWritesATokenThatReadsBack) {
    for (std::string_view kind : kAllKindNames) {
        std::string token = tokenForKind(kind);
        auto m = readTileToken(token, nullptr);
        ASSERT_TRUE(m) << token;
        EXPECT_EQ(m->tileName, kind);
    }
    EXPECT_EQ(tokenForKind("StoneRot2"), "S2");
    EXPECT_EQ(tokenForKind("AntiDevilRot"), "AntiDevilRot");
}

}  // namespace
}  // namespace hexheal

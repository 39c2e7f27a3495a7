/*
 * Pins down how the reporting settings are checked, parsed and layered. The first tests call the
 * single-value checks, where an empty message means the value is accepted. The JSON tests hand
 * text straight to applyJson and then look at both the settings object and the captured log. The
 * fixture tests go through load() and current(), which find their files by way of an environment
 * variable and the persistent data path. Log lines are counted as strictly as values are compared,
 * so each capture is created before the call it observes.
 */
#include "reporting/game_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "platform/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

using namespace hexheal;

namespace {

// One row of a check table. ok is compared with whether the check returned an empty message, so
// true means the value is accepted.
struct CheckCase {
    const char* value;
    bool ok;
};

// The rows sit on both sides of each rule: port 65535 passes while 0 and 99999 fail, and user@
// needs a host after it. 000080 is refused although it would read as port 80, so the port's digits
// are checked and not just its numeric value.
TEST(GameSettingsChecks, ServiceAddress) {
    const CheckCase cases[] = {
        {"", true},  // reports off
        {"http://127.0.0.1:8080", true},
        {"https://reports.example.org/base", true},
        {"HTTPS://reports.example.org", true},
        {"ftp://reports.example.org", false},
        {"reports.example.org", false},
        {"http://", false},
        {"http:///path", false},
        {"http://host name", false},
        {"http://host/?q=1", false},
        {"http://host/#top", false},
        {"http://h\xc3\xb6st", false},
        // Host and port are checked, not only the scheme.
        {"http://127.0.0.1:99999", false},
        {"http://127.0.0.1:0", false},
        {"http://127.0.0.1:65535", true},
        {"http://127.0.0.1:", false},
        {"http://127.0.0.1:80x", false},
        {"http://127.0.0.1:000080", false},
        {"http://[::1", false},
        {"http://[::1]", true},
        {"http://[::1]:8080/base", true},
        {"http://[::1]8080", false},
        {"http://[not-v6]:80", false},
        {"http://[]", false},
        {"http://user@reports.example.org", true},
        {"http://user@", false},
        {"http://a..b", false},
        {"http://-a.example", false},
        {"http://a%20b", false},
        {"http://a,b", false},
        {"http://report_host:8080", true},
    };
    // EXPECT keeps the loop going after a failure, so the value is printed to tell which rows
    // failed.
    for (const auto& c : cases) EXPECT_EQ(checkServiceAddress(c.value).empty(), c.ok) << c.value;
}

// Letters of either case, digits, dots and underscores pass; a space, a slash or a hyphen does
// not. Unlike the service address, an empty identifier is refused.
TEST(GameSettingsChecks, PackageIdentifier) {
    const CheckCase cases[] = {
        {"org.hexheal.game", true},  {"com.Maker_Games.Hex2", true}, {"", false},
        {"org.hexheal game", false}, {"org/hexheal", false},         {"org-hexheal", false},
    };
    for (const auto& c : cases) EXPECT_EQ(checkPackageIdentifier(c.value).empty(), c.ok) << c.value;
}

// Accepted ids are exactly 15 characters long, lower-case letters or digits. The 14 and 16 letter
// rows fix the length, and the last two rows have the right length but one wrong character.
TEST(GameSettingsChecks, AnalyticsAppId) {
    const CheckCase cases[] = {
        {"abcdefghijklmno", true},   {"abc123def456ghi", true},  {"abcdefghijklmn", false},
        {"abcdefghijklmnop", false}, {"Abcdefghijklmno", false}, {"abcdefg-ijklmno", false},
    };
    for (const auto& c : cases) EXPECT_EQ(checkAnalyticsAppId(c.value).empty(), c.ok) << c.value;
}

TEST(GameSettingsJson, ReadsEveryMemberAndDropsTrailingSlash) {
    GameSettings s = GameSettings::defaults();
    ASSERT_TRUE(GameSettings::applyJson(s, R"({
        "reportingBaseUrl": "http://127.0.0.1:9000/",
        "applicationTag": "Hexheal test build",
        "storePackageId": "org.example.hex",
        "analyticsAppId": "zzzzzzzzzzzzzzz"
    })",
                                        "settings.json"));
    EXPECT_EQ(s.reportingBaseUrl, "http://127.0.0.1:9000");
    EXPECT_EQ(s.reportingEndpoint(), "http://127.0.0.1:9000/api/values");
    EXPECT_EQ(s.applicationTag, "Hexheal test build");
    EXPECT_EQ(s.storePackageId, "org.example.hex");
    EXPECT_EQ(s.analyticsAppId, "zzzzzzzzzzzzzzz");
    EXPECT_TRUE(s.reportingEnabled());
}

TEST(GameSettingsJson, BadValueGivesOneLineNamingFileAndThatDefault) {
    LogCapture log;
    GameSettings s = GameSettings::defaults();
    // Values that differ from the defaults are put in first. Otherwise the test could not tell a
    // bad member that resets its setting from one that leaves the earlier value alone.
    s.storePackageId = "org.earlier.value";
    s.storeWebPage = "https://earlier.example.org/page";
    // Four of the five members are bad and the call still returns true: a refused value costs only
    // its own setting, while false is kept for text that cannot be used as a whole.
    ASSERT_TRUE(
        GameSettings::applyJson(s, R"({"reportingBaseUrl": "ftp://x", "storePackageId": "bad id!", "analyticsAppId": 7,
        "applicationTag": "kept", "storeWebPage": "market://details"})",
                                "/data/settings.json"));
    const GameSettings d = GameSettings::defaults();
    EXPECT_EQ(s.reportingBaseUrl, d.reportingBaseUrl);
    EXPECT_EQ(s.storePackageId, d.storePackageId);
    EXPECT_EQ(s.analyticsAppId, d.analyticsAppId);
    EXPECT_EQ(s.storeWebPage, d.storeWebPage);
    EXPECT_EQ(s.applicationTag, "kept");

    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) {
        EXPECT_EQ(l.type, hx::LogType::Warning);
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        EXPECT_EQ(l.message.rfind("/data/settings.json: setting \"", 0), 0u) << l.message;
    }
    // Four lines in total and exactly one for each of the four keys means that no bad member is
    // reported twice or passed over.
    for (const char* key : {"reportingBaseUrl", "storePackageId", "analyticsAppId", "storeWebPage"}) {
        int named = 0;
        for (const auto& l : lines) named += l.message.find(key) != std::string::npos;
        EXPECT_EQ(named, 1) << key;
    }
}

TEST(GameSettingsJson, DamagedFileChangesNothing) {
    LogCapture log;
    GameSettings s = GameSettings::defaults();
    s.reportingBaseUrl = "http://kept";
    // The closing brace is missing, but the member before it is complete. The kept address shows
    // that nothing is applied until the whole text has parsed.
    EXPECT_FALSE(GameSettings::applyJson(s, R"({"reportingBaseUrl": "http://other")", "settings.json"));
    // This text is valid JSON, but an array has no named members, so it is refused with a message
    // of its own.
    EXPECT_FALSE(GameSettings::applyJson(s, R"(["http://other"])", "settings.json"));
    EXPECT_EQ(s.reportingBaseUrl, "http://kept");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.messages()[0].rfind("settings.json: not valid JSON: \"parse error at line 1", 0), 0u)
        << log.messages()[0];
    EXPECT_EQ(log.messages()[1], "settings.json: not a JSON object; its settings are ignored");
}

// Files a player may damage by hand: each is refused whole with one line that says what is wrong.
TEST(GameSettingsJson, HostileFilesSayWhatIsWrongInOneLine) {
    // text is a std::string because one row holds a NUL and another is megabytes long. part is a
    // fragment the single log line must contain.
    struct Case {
        const char* name;
        std::string text, part;
    };
    // In the first row the bad byte follows 21 good ones, hence column 22 in the message. The NUL
    // row passes a length because a string built from a plain char pointer would end at the NUL.
    // The last row is an unclosed string of 10 MiB.
    const Case cases[] = {
        {"InvalidUtf8", "{\"applicationTag\": \"a\xff\"}",
         "not valid JSON: \"parse error at line 1, column 22: syntax error while parsing value - invalid string: "
         "ill-formed UTF-8 byte"},
        {"DuplicateKey", R"({"reportingBaseUrl": "http://a", "reportingBaseUrl": "http://b"})",
         R"(settings.json: the key "reportingBaseUrl" appears twice in one object; its settings are ignored)"},
        {"NulInText", std::string("{\"applicationTag\": \"a\0b\"}", 24), "not valid JSON: "},
        {"HugeUnendedText", "{\"applicationTag\": \"" + std::string(10 << 20, 'x'), "\"... ("},
    };
    for (const Case& c : cases) {
        LogCapture log;
        GameSettings s = GameSettings::defaults();
        EXPECT_FALSE(GameSettings::applyJson(s, c.text, "settings.json")) << c.name;
        // The whole object is compared, so a change to any compared setting fails, not only to the
        // one named in the text.
        EXPECT_EQ(s, GameSettings::defaults()) << c.name;
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        const std::string m = log.messages()[0];
        EXPECT_NE(m.find(c.part), std::string::npos) << c.name << ": " << m;
        EXPECT_LT(m.size(), 500u) << c.name;
        // The set of characters is built with length 3 so that the NUL belongs to it. A line break
        // or NUL in the message would split or cut the log line.
        EXPECT_EQ(m.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << c.name << ": " << m;
        EXPECT_EQ(m.find('\xff'), std::string::npos) << c.name << ": " << m;
    }
}

// A value or key echoed into the log cannot forge a line, and a huge one cannot make a huge line.
TEST(GameSettingsJson, EchoedValuesAreQuotedAndCut) {
    const std::string huge(10 << 20, 'q');
    // Each row is built to cause exactly one message, by a bad value or, in the third row, by an
    // unknown key. The analytics id has 13 letters, a NUL and an o, which makes the required 15,
    // so only the NUL can be what is wrong with it.
    const std::string cases[] = {
        R"({"storePackageId": "bad\n[Error] forged line"})",
        R"({"analyticsAppId": "abcdefghijklm\u0000o"})",
        R"({"reporting\nBaseUrl": "x"})",
        R"({"reportingBaseUrl": "ftp://\r\n[Error] forged"})",
        "{\"storePackageId\": \"" + huge + "!\"}",
    };
    for (const std::string& text : cases) {
        LogCapture log;
        GameSettings s = GameSettings::defaults();
        // The return value is left alone here, since only the shape of the log line matters.
        GameSettings::applyJson(s, text, "settings.json");
        // The failure text is cut to 80 characters because one of the rows is over 10 MiB.
        ASSERT_EQ(log.lines().size(), 1u) << text.substr(0, 80);
        const std::string m = log.messages()[0];
        EXPECT_EQ(m.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << m;
        EXPECT_LT(m.size(), 500u);
    }
}

TEST(GameSettingsJson, UnknownMemberIsNamed) {
    LogCapture log;
    GameSettings s = GameSettings::defaults();
    // The key differs from the real one only in the case of its last letters (URL, not Url). Keys
    // are matched exactly, and a near miss is reported instead of being silently dropped.
    GameSettings::applyJson(s, R"({"reportingBaseURL": "http://typo"})", "settings.json");
    EXPECT_EQ(s, GameSettings::defaults());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.messages()[0].find("unknown setting \"reportingBaseURL\""), std::string::npos);
}

TEST(GameSettingsJson, ShippedFileIsValid) {
    const std::string path = std::string(HEXHEAL_SOURCE_DIR) + "/content/settings.json";
    // The file is read before the capture starts, so the empty log below speaks for applyJson
    // alone.
    auto text = hx::readWholeFile(path);
    ASSERT_TRUE(text) << path;
    LogCapture log;
    GameSettings s = GameSettings::defaults();
    EXPECT_TRUE(GameSettings::applyJson(s, *text, path));
    // The streamed part is evaluated only when the expectation fails, which is when the log has a
    // first message to show.
    EXPECT_TRUE(log.lines().empty()) << log.messages().front();
    EXPECT_FALSE(s.reportingEnabled()) << "a developer build sends no reports";
}

// Gives each test an engine and a fresh folder with a content and a data side, so load() cannot
// pick up the real files of the machine.
class GameSettingsLoad : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_ / "content");
        std::filesystem::create_directories(dir_ / "data");
        setenv("HEXHEAL_CONTENT_DIR", (dir_ / "content").c_str(), 1);
        hx::setPersistentDataPath((dir_ / "data").string());
        // Variables set in the developer's shell would override the files under test, so they are
        // cleared first.
        for (const char* v : {"HEXHEAL_REPORTING_URL", "HEXHEAL_APPLICATION_TAG", "HEXHEAL_STORE_PACKAGE_ID",
                              "HEXHEAL_ANALYTICS_APP_ID"}) {
            unsetenv(v);
        }
    }
    // The environment belongs to the process and outlives the fixture. What SetUp and the tests
    // here have set is removed, so that later tests do not inherit it.
    void TearDown() override {
        unsetenv("HEXHEAL_CONTENT_DIR");
        unsetenv("HEXHEAL_REPORTING_URL");
        unsetenv("HEXHEAL_STORE_PACKAGE_ID");
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // load right after it sees the full text.
    void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
    hx::Engine engine_;  // the run whose data folder the settings are read from
    hexheal::test::TempFolder dir_{"hexheal-settings"};
};

// Each setting is decided by a different layer: the address by the player's file, the tag by the
// shipped file, the package id by the environment although both files give one, and the analytics
// id by the defaults.
TEST_F(GameSettingsLoad, DataFolderOverridesShippedAndEnvironmentOverridesBoth) {
    write(
        dir_ / "content/settings.json",
        R"({"reportingBaseUrl": "http://shipped", "applicationTag": "shipped tag", "storePackageId": "org.shipped"})");
    write(dir_ / "data/settings.json", R"({"reportingBaseUrl": "http://player", "storePackageId": "org.player"})");
    setenv("HEXHEAL_STORE_PACKAGE_ID", "org.env", 1);

    GameSettings s = GameSettings::load();
    EXPECT_EQ(s.reportingBaseUrl, "http://player");
    EXPECT_EQ(s.applicationTag, "shipped tag");
    EXPECT_EQ(s.storePackageId, "org.env");
    EXPECT_EQ(s.analyticsAppId, GameSettings::defaults().analyticsAppId);
}

TEST_F(GameSettingsLoad, BadEnvironmentValueNamesTheVariable) {
    write(dir_ / "content/settings.json", R"({"reportingBaseUrl": "http://shipped"})");
    setenv("HEXHEAL_REPORTING_URL", "localhost:8080", 1);
    LogCapture log;
    GameSettings s = GameSettings::load();
    EXPECT_EQ(s.reportingBaseUrl, "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.messages()[0].rfind("HEXHEAL_REPORTING_URL: setting \"reportingBaseUrl\"", 0), 0u);
}

// Neither folder holds a file here, yet only one line is logged: a missing shipped file is
// reported, a missing player file is normal and silent.
TEST_F(GameSettingsLoad, MissingShippedFileIsOneLineAndDefaults) {
    LogCapture log;
    GameSettings s = GameSettings::load();
    EXPECT_EQ(s, GameSettings::defaults());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.messages()[0].find("settings.json: cannot read the game's settings"), std::string::npos);
}

TEST_F(GameSettingsLoad, APlayerSettingsFileThatIsNotARegularFileIsOneLineAndNeverWaitedOn) {
    write(dir_ / "content/settings.json", R"({"reportingBaseUrl": "http://shipped"})");
    ASSERT_EQ(::mkfifo((dir_ / "data/settings.json").c_str(), 0644), 0);
    LogCapture log;
    // Opening a FIFO for reading normally blocks until a writer comes. The load runs on its own
    // thread so that a hang becomes a failed test instead of a stuck one.
    auto load = std::async(std::launch::async, [] { return GameSettings::load(); });
    if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // The future from std::async waits for its thread when destroyed, so the blocked reader
        // has to be released before FAIL leaves the test.
        std::ofstream((dir_ / "data/settings.json").string()) << "{}";  // a writer lets the read end
        load.wait();
        FAIL() << "the load blocks on a FIFO";
    }
    // Only the player's file is skipped; the shipped layer stays in force.
    EXPECT_EQ(load.get().reportingBaseUrl, "http://shipped");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.messages()[0].find("a FIFO"), std::string::npos) << log.messages()[0];
}

// The shipped settings found through HEXHEAL_CONTENT_DIR are read with the same cap: a FIFO there is
// never waited on and a device never read; one line, and the defaults.
TEST_F(GameSettingsLoad, AShippedSettingsFileThatIsNotARegularFileIsOneLineAndNeverWaitedOn) {
    const std::string shipped = (dir_ / "content/settings.json").string();
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "/dev/zero");
        // The second pass must clear away the FIFO of the first, or the symlink could not be
        // created. On the first pass there is nothing to remove, which is not an error.
        std::filesystem::remove(shipped);
        if (fifo)
            ASSERT_EQ(::mkfifo(shipped.c_str(), 0644), 0);
        else
            std::filesystem::create_symlink("/dev/zero", shipped);
        LogCapture log;
        auto load = std::async(std::launch::async, [] { return GameSettings::load(); });
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::ofstream(shipped) << "{}";  // a writer lets the read end
            load.wait();
            FAIL() << "the load blocks";
        }
        EXPECT_EQ(load.get(), GameSettings::defaults());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.messages()[0].find(fifo ? "a FIFO" : "a character device"), std::string::npos)
            << log.messages()[0];
    }
}

// The settings in force are read once in a run; what a run sets in code is that run's, and the next run
// reads the files again (and so sees only what was written to them).
TEST_F(GameSettingsLoad, SettingsSetInOneRunAreNotSeenByTheNextUnlessReadBackFromDisk) {
    write(dir_ / "content/settings.json", R"({"reportingBaseUrl": "http://shipped"})");
    // Each engine is given the data path anew, since the fixture's own call was made for a
    // different run.
    auto newRun = [&] {
        auto engine = std::make_unique<hx::Engine>();
        hx::setPersistentDataPath((dir_ / "data").string());
        return engine;
    };
    {
        auto run = newRun();
        EXPECT_EQ(GameSettings::current().reportingBaseUrl, "http://shipped");
        GameSettings s = GameSettings::current();
        s.reportingBaseUrl = "http://set-in-code";
        s.storePackageId = "org.set.in.code";
        GameSettings::setCurrent(s);
        // Written after this run has already read its settings, so only runs that start later can
        // see it.
        write(dir_ / "data/settings.json", R"({"reportingBaseUrl": "http://player"})");
        EXPECT_EQ(GameSettings::current(), s) << "read once in a run";
        {
            // The inner engine lives only to the end of this block; after that the outer run is
            // current again.
            auto inner = newRun();
            EXPECT_EQ(GameSettings::current().reportingBaseUrl, "http://player") << "a run inside it reads its own";
        }
        EXPECT_EQ(GameSettings::current(), s) << "the outer run keeps what it set";
    }
    auto next = newRun();
    const GameSettings s = GameSettings::current();
    EXPECT_EQ(s.reportingBaseUrl, "http://player");
    // No file names a package id, so the default shows that the value set in code ended with its
    // run.
    EXPECT_EQ(s.storePackageId, GameSettings::defaults().storePackageId);
}

}  // namespace

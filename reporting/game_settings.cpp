/*
 * Assembles the game's settings in layers: built-in defaults, the shipped settings.json, the
 * player's copy, then environment variables, with a later layer replacing an earlier one setting
 * by setting. The kSettings table ties each JSON key and variable to a field and a check, and
 * applyValue runs that check on text from files and environment alike. A refused value falls back
 * to the built-in default with a warning, so loading goes on. The first call of current() loads
 * the result, which is then kept per run behind a lock and handed out as copies.
 */
#include "reporting/game_settings.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/log_quote.h"

namespace hexheal {

namespace {

// `check` returns an empty string for a good value, otherwise a phrase that completes the sentence
// 'setting "key" ...' in the log.
struct SettingDef {
    const char* key;
    const char* envVar;
    std::string GameSettings::*field;
    std::string (*check)(std::string_view);
};

// Both the JSON and the environment loops work from this table, so a new row is enough to make a
// setting readable from both.
const SettingDef kSettings[] = {
    {"reportingBaseUrl", "HEXHEAL_REPORTING_URL", &GameSettings::reportingBaseUrl, &checkServiceAddress},
    {"applicationTag", "HEXHEAL_APPLICATION_TAG", &GameSettings::applicationTag, &checkApplicationTag},
    {"storePackageId", "HEXHEAL_STORE_PACKAGE_ID", &GameSettings::storePackageId, &checkPackageIdentifier},
    {"storeWebPage", "HEXHEAL_STORE_WEB_PAGE", &GameSettings::storeWebPage, &checkServiceAddress},
    {"analyticsAppId", "HEXHEAL_ANALYTICS_APP_ID", &GameSettings::analyticsAppId, &checkAnalyticsAppId},
};

std::string stripTrailingSlashes(std::string value) {
    while (!value.empty() && value.back() == '/') value.pop_back();
    return value;
}

// Sets one setting from an outside value, or falls back to its default with a log line.
void applyValue(GameSettings& s, const SettingDef& def, std::string value, std::string_view source) {
    std::string problem = def.check(value);
    if (!problem.empty()) {
        hx::Log::warning(std::string(source) + ": setting \"" + def.key + "\" " + problem + "; using the default");
        // The fallback is the built-in default and not the value of the layer before: a bad
        // environment variable also discards a good value from settings.json.
        s.*def.field = GameSettings::defaults().*def.field;
        return;
    }
    // Stripped for this field because a path is appended to it; the store page keeps its slashes.
    if (def.field == &GameSettings::reportingBaseUrl) value = stripTrailingSlashes(std::move(value));
    s.*def.field = std::move(value);
}

// The cast is needed because std::isalnum is undefined for negative char values.
bool isAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

GameSettings GameSettings::defaults() {
    GameSettings s;
    s.reportingBaseUrl = "";
    s.applicationTag = "Hexheal " + hx::applicationVersion();
    s.storePackageId = "org.hexheal.game";
    s.storeWebPage = "https://play.google.com/store/apps/details";
    s.analyticsAppId = "hexhealanalytic";
    return s;
}

namespace {

// A DNS name or an IPv4 address in dotted form: labels of letters, digits and hyphens.
bool isHostName(std::string_view host) {
    // 253 characters for the name and 63 for a label are the DNS limits.
    if (host.empty() || host.size() > 253) return false;
    std::size_t labelStart = 0;
    // Runs one step past the end so that the last label is closed like the ones before a dot. For
    // "a.bc" the labels end at i = 1 and i = 4, with lengths 1 and 2; "a..b" and "a." fail on a
    // label of length 0.
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            const std::size_t len = i - labelStart;
            if (len == 0 || len > 63) return false;
            // host[i - 1] is the label's last character; the length test above guarantees that
            // there is one.
            if (host[labelStart] == '-' || host[i - 1] == '-') return false;
            labelStart = i + 1;
            continue;
        }
        // Underscores are accepted as well as letters, digits and hyphens.
        if (!isAsciiAlnum(host[i]) && host[i] != '-' && host[i] != '_') return false;
    }
    return true;
}

}  // namespace

// Works from left to right: scheme, characters of the whole address, then host and port. An empty
// address is accepted, which lets a setting be left blank.
std::string checkServiceAddress(std::string_view v) {
    if (v.empty()) return {};
    std::string_view rest;
    // Only the address is lowercased, so prefixes must be given in lower case. On a match `rest`
    // is set to what follows the scheme, which the host parsing below relies on.
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (v.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(v[i])) != prefix[i]) return false;
        }
        rest = v.substr(prefix.size());
        return true;
    };
    if (!startsWithNoCase("http://") && !startsWithNoCase("https://")) {
        return "must be an http:// or https:// address, got " + hx::quoteForLog(v);
    }
    for (char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return "must not contain spaces, control or non-ASCII characters";
        if (c == '?' || c == '#') return "must not carry a query or fragment (\"/api/values\" is appended to it)";
    }
    std::string_view authority = rest.substr(0, rest.find('/'));
    // User information is cut off first because its colon would be taken for the port's:
    // "user:pw@host:80" leaves "host:80". The last "@" is the one that counts.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty() || authority.front() == ':') return "has no host name";

    std::string_view host, port;
    bool hasPort = false;
    // An IPv6 address contains colons itself, so the port is looked for after the bracket:
    // "[::1]:8080" gives host "::1" and port "8080".
    if (authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return "has an IPv6 host without its closing \"]\"";
        host = authority.substr(1, close - 1);
        // inet_pton needs a terminated string, which a view into the address is not.
        const std::string literal(host);
        in6_addr addr{};
        if (inet_pton(AF_INET6, literal.c_str(), &addr) != 1)
            return "has " + hx::quoteForLog(host) + " in brackets, which is not an IPv6 address";
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return "has something other than a port after its IPv6 host";
            hasPort = true;
            port = after.substr(1);
        }
    } else {
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        // hasPort is kept apart from `port` so that "host:" is refused for its empty port, while
        // "host" passes.
        if (colon != std::string_view::npos) hasPort = true, port = authority.substr(colon + 1);
        if (!isHostName(host)) return "has " + hx::quoteForLog(host) + " as its host, which is not a host name";
    }
    if (hasPort) {
        // Limiting the length to five digits before the conversion keeps std::stol from
        // overflowing; 99999 still converts and is then refused by the range test.
        bool digits = !port.empty() && port.size() <= 5;
        for (char c : port) digits = digits && c >= '0' && c <= '9';
        const long value = digits ? std::stol(std::string(port)) : 0;
        if (!digits || value < 1 || value > 65535)
            return "has the port " + hx::quoteForLog(port) + "; a port is a number from 1 to 65535";
    }
    return {};
}

std::string checkPackageIdentifier(std::string_view v) {
    if (v.empty()) return "must not be empty";
    for (char c : v) {
        if (!isAsciiAlnum(c) && c != '.' && c != '_') {
            return "may hold only letters, digits, dots and underscores, got " + hx::quoteForLog(v);
        }
    }
    return {};
}

// The length is tested first and must match exactly; the default "hexhealanalytic" has 7 + 8 = 15
// characters.
std::string checkAnalyticsAppId(std::string_view v) {
    if (v.size() != 15) return "must be exactly 15 characters long, got " + std::to_string(v.size());
    for (char c : v) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return "may hold only lowercase letters and digits, got " + hx::quoteForLog(v);
        }
    }
    return {};
}

std::string checkApplicationTag(std::string_view v) {
    if (v.empty()) return "must not be empty";
    // size() counts bytes, so a non-ASCII letter in UTF-8 uses up two or more of the 200.
    if (v.size() > 200) return "must be at most 200 characters long";
    for (char c : v) {
        // The cast keeps bytes from 0x80 up from turning negative and being refused, so UTF-8 text
        // passes.
        if (static_cast<unsigned char>(c) < 0x20) return "must not contain control characters";
    }
    return {};
}

// False means the text as a whole could not be used and `s` is untouched. Single bad or unknown
// settings are logged and still give true.
bool GameSettings::applyJson(GameSettings& s, std::string_view text, std::string_view source) {
    std::string problem;
    auto parsed = hx::parseJsonText(text, &problem, /*ignoreComments=*/true);
    if (!parsed) {
        hx::Log::warning(std::string(source) + ": " + problem + "; its settings are ignored");
        return false;
    }
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        hx::Log::warning(std::string(source) + ": not a JSON object; its settings are ignored");
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        const SettingDef* def = nullptr;
        for (const auto& d : kSettings) {
            if (key == d.key) def = &d;
        }
        if (!def) {
            hx::Log::warning(std::string(source) + ": unknown setting " + hx::quoteForLog(key) + " is ignored");
            continue;
        }
        if (!value.is_string()) {
            hx::Log::warning(std::string(source) + ": setting \"" + key + "\" must be a text; using the default");
            // A value of the wrong type resets the field just as a failed check does, so an
            // earlier layer's value does not survive it.
            s.*def->field = defaults().*def->field;
            continue;
        }
        applyValue(s, *def, value.get<std::string>(), source);
    }
    return true;
}

void GameSettings::applyEnvironment(GameSettings& s) {
    for (const auto& def : kSettings) {
        // An unset variable leaves the setting alone, but one set to an empty text is applied: it
        // blanks an address, while the tag, package and app identifiers refuse it and return to
        // their defaults.
        if (const char* env = std::getenv(def.envVar)) applyValue(s, def, env, def.envVar);
    }
}

// The order of the steps is the order of precedence. Each layer touches just the settings it
// names, so a player's file with one key leaves the others as shipped.
GameSettings GameSettings::load() {
    GameSettings s = defaults();

    const std::string shipped = hx::contentPath("settings.json");
    std::string error;
    // Capped like the player's copy: whatever the content folder holds, a FIFO or a device there never
    // blocks the start or fills the memory.
    if (auto text = hx::readFileCapped(shipped, hx::kSaveFileLimit, &error)) {
        applyJson(s, *text, shipped);
    } else {
        // The shipped file is expected to exist, so even a missing one is logged here, unlike the
        // player's copy below.
        hx::Log::warning(shipped + ": cannot read the game's settings (" + error + "); using the defaults");
    }

    // The player's copy is optional; only a file that exists and cannot be used is worth a line.
    // Read with the size cap of the data folder, so that a FIFO or a device there never blocks.
    const std::string local = hx::persistentDataPath() + "/settings.json";
    hx::ReadFailure why = hx::ReadFailure::None;
    if (auto text = hx::readFileCapped(local, hx::kSaveFileLimit, &error, &why)) {
        applyJson(s, *text, local);
    } else if (why != hx::ReadFailure::Missing) {
        hx::Log::warning(local + ": the player's settings are not used (" + error + ")");
    }

    // Must stay last so that the environment wins over both files.
    applyEnvironment(s);
    return s;
}

namespace {
// The settings in force in one run: read from that run's data folder on first use, or set in code.
struct SettingsRun {
    std::mutex lock;
    std::optional<GameSettings> settings;
};
// The state belongs to the current engine run, so a new run starts without settings and loads them
// again.
SettingsRun& settingsRun() { return hx::Engine::current().runState<SettingsRun>(); }
}  // namespace

// The lock is held during load(), so threads arriving together cause one load. load() must
// therefore not call current() or setCurrent(), as the mutex is not recursive. The copy returned
// is unaffected by a later setCurrent().
GameSettings GameSettings::current() {
    SettingsRun& run = settingsRun();
    std::lock_guard lock(run.lock);
    if (!run.settings) run.settings = load();
    return *run.settings;
}

// Called before the first current(), it prevents the files and environment from being read at all.
// The values skip the checks of applyValue, so the caller must supply usable ones.
void GameSettings::setCurrent(GameSettings settings) {
    SettingsRun& run = settingsRun();
    std::lock_guard lock(run.lock);
    run.settings = std::move(settings);
}

std::string GameSettings::reportingEndpoint() const { return stripTrailingSlashes(reportingBaseUrl) + "/api/values"; }

}  // namespace hexheal

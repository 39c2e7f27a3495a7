#include "reporting/game_settings.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/log.h"

namespace {

struct SettingDef {
    const char* key;
    const char* envVar;
    std::string GameSettings::*field;
    std::string (*check)(std::string_view);
};

const SettingDef kSettings[] = {
    {"reportingBaseUrl", "HEXHEAL_REPORTING_URL", &GameSettings::reportingBaseUrl, &checkServiceAddress},
    {"applicationTag", "HEXHEAL_APPLICATION_TAG", &GameSettings::applicationTag, &checkApplicationTag},
    {"storePackageId", "HEXHEAL_STORE_PACKAGE_ID", &GameSettings::storePackageId, &checkPackageIdentifier},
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
        s.*def.field = GameSettings::defaults().*def.field;
        return;
    }
    if (def.field == &GameSettings::reportingBaseUrl) value = stripTrailingSlashes(std::move(value));
    s.*def.field = std::move(value);
}

bool isAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::mutex gCurrentMutex;
std::optional<GameSettings> gCurrent;

}  // namespace

GameSettings GameSettings::defaults() {
    GameSettings s;
    s.reportingBaseUrl = "";
    s.applicationTag = "Hexheal " + hx::applicationVersion();
    s.storePackageId = "org.hexheal.game";
    s.analyticsAppId = "hexhealanalytic";
    return s;
}

std::string checkServiceAddress(std::string_view v) {
    if (v.empty()) return {};
    std::string_view rest;
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (v.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(v[i])) != prefix[i]) return false;
        }
        rest = v.substr(prefix.size());
        return true;
    };
    if (!startsWithNoCase("http://") && !startsWithNoCase("https://")) {
        return "must be an http:// or https:// address, got \"" + std::string(v) + "\"";
    }
    for (char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return "must not contain spaces, control or non-ASCII characters";
        if (c == '?' || c == '#') return "must not carry a query or fragment (\"/api/values\" is appended to it)";
    }
    const std::string_view host = rest.substr(0, rest.find('/'));
    if (host.empty() || host.front() == ':' || host.front() == '@') return "has no host name";
    return {};
}

std::string checkPackageIdentifier(std::string_view v) {
    if (v.empty()) return "must not be empty";
    for (char c : v) {
        if (!isAsciiAlnum(c) && c != '.' && c != '_') {
            return "may hold only letters, digits, dots and underscores, got \"" + std::string(v) + "\"";
        }
    }
    return {};
}

std::string checkAnalyticsAppId(std::string_view v) {
    if (v.size() != 15) return "must be exactly 15 characters long, got " + std::to_string(v.size());
    for (char c : v) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return "may hold only lowercase letters and digits, got \"" + std::string(v) + "\"";
        }
    }
    return {};
}

std::string checkApplicationTag(std::string_view v) {
    if (v.empty()) return "must not be empty";
    if (v.size() > 200) return "must be at most 200 characters long";
    for (char c : v) {
        if (static_cast<unsigned char>(c) < 0x20) return "must not contain control characters";
    }
    return {};
}

bool GameSettings::applyJson(GameSettings& s, std::string_view text, std::string_view source) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (doc.is_discarded() || !doc.is_object()) {
        hx::Log::warning(std::string(source) + ": not a JSON object; its settings are ignored");
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        const SettingDef* def = nullptr;
        for (const auto& d : kSettings) {
            if (key == d.key) def = &d;
        }
        if (!def) {
            hx::Log::warning(std::string(source) + ": unknown setting \"" + key + "\" is ignored");
            continue;
        }
        if (!value.is_string()) {
            hx::Log::warning(std::string(source) + ": setting \"" + key + "\" must be a text; using the default");
            s.*def->field = defaults().*def->field;
            continue;
        }
        applyValue(s, *def, value.get<std::string>(), source);
    }
    return true;
}

void GameSettings::applyEnvironment(GameSettings& s) {
    for (const auto& def : kSettings) {
        if (const char* env = std::getenv(def.envVar)) applyValue(s, def, env, def.envVar);
    }
}

GameSettings GameSettings::load() {
    GameSettings s = defaults();

    const std::string shipped = hx::contentPath("settings.json");
    std::string error;
    if (auto text = hx::readWholeFile(shipped, &error)) {
        applyJson(s, *text, shipped);
    } else {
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

    applyEnvironment(s);
    return s;
}

GameSettings GameSettings::current() {
    std::lock_guard lock(gCurrentMutex);
    if (!gCurrent) gCurrent = load();
    return *gCurrent;
}

void GameSettings::setCurrent(GameSettings settings) {
    std::lock_guard lock(gCurrentMutex);
    gCurrent = std::move(settings);
}

std::string GameSettings::reportingEndpoint() const { return stripTrailingSlashes(reportingBaseUrl) + "/api/values"; }

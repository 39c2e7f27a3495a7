#pragma once
// The game's own settings: where reports go, the tag they carry, the store package and the analytics
// application identifier.
//
// Read from the shipped "settings.json" in the content folder, then from a "settings.json" of the same
// shape in the player's data folder (members present there win), then from environment variables (which
// win over both; tests and developer runs use them):
//   HEXHEAL_REPORTING_URL      "reportingBaseUrl"  http or https address of the reporting service, or empty
//   HEXHEAL_APPLICATION_TAG    "applicationTag"    the text sent as "EEE" in every report
//                                                  (default "Hexheal " and the build's version)
//   HEXHEAL_STORE_PACKAGE_ID   "storePackageId"    the game's package identifier in the phone store
//   HEXHEAL_STORE_WEB_PAGE     "storeWebPage"      http or https address of the store's web page of a
//                                                  package, which takes "?id=" and the package identifier;
//                                                  opened where no store application handles store links
//   HEXHEAL_ANALYTICS_APP_ID   "analyticsAppId"    15 lowercase letters or digits
// A value that fails its check is replaced by that setting's default, with one log line naming the file
// (or variable) and the problem. An empty reporting address switches reports off.

#include <string>
#include <string_view>

namespace hexheal {

struct GameSettings {
    std::string reportingBaseUrl;  // without a trailing "/"; empty: no reports are sent
    std::string applicationTag;
    std::string storePackageId;
    std::string storeWebPage;  // without a query; empty: store links only
    std::string analyticsAppId;

    static GameSettings defaults();

    // The shipped file, the player's file and the environment, in that order.
    static GameSettings load();

    // Applies the members found in one JSON text over `settings`; `source` names it in log lines.
    // Returns false (after logging) when the text is not a JSON object; nothing is changed then.
    static bool applyJson(GameSettings& settings, std::string_view text, std::string_view source);
    static void applyEnvironment(GameSettings& settings);

    // The settings in force in the current engine's run (there must be one): loaded on first use, or
    // what setCurrent gave. A new engine loads them afresh, so what one run set in code is not seen by
    // the next unless it was written to the player's settings file.
    static GameSettings current();
    static void setCurrent(GameSettings settings);

    bool reportingEnabled() const { return !reportingBaseUrl.empty(); }
    // The address reports are posted to: the base address (less any trailing "/") and "/api/values".
    std::string reportingEndpoint() const;

    bool operator==(const GameSettings&) const = default;
};

// Checks used when reading. Each returns an empty text when `value` is acceptable, else the problem.
std::string checkServiceAddress(std::string_view value);
std::string checkPackageIdentifier(std::string_view value);
std::string checkAnalyticsAppId(std::string_view value);
std::string checkApplicationTag(std::string_view value);

}  // namespace hexheal

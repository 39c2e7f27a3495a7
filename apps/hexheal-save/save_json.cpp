#include "save_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "progression/nrbf.h"
#include "progression/save_format.h"

using namespace hexheal;

using nlohmann::json;

namespace {

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string shortest(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

// The float whose shortest form reads as `d`: the nearest float, or a neighbour when rounding
// through a double moved it.
float floatFromJson(double d) {
  float f = static_cast<float>(d);
  for (float c : {f, std::nextafter(f, INFINITY), std::nextafter(f, -INFINITY)}) {
    std::string s = shortest(c);
    double back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    if (back == d) return c;
  }
  return f;
}

// JSON has no infinities or NaN; those become the strings "Infinity", "-Infinity" and "NaN".
std::string floatJson(float f) {
  if (std::isnan(f)) return "\"NaN\"";
  if (std::isinf(f)) return f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  if (f == 0 && std::signbit(f)) return "-0.0";  // "-0" would read back as the integer 0
  return shortest(f);
}

std::string str(const std::optional<std::string>& s) { return s ? json(*s).dump() : "null"; }

std::string dateJson(DateTime d) {
  static const char* kinds[] = {"Unspecified", "Utc", "Local"};
  std::string out = "{\"ticks\": " + std::to_string(d.ticks()) + ", \"kind\": \"" +
                    kinds[static_cast<int>(d.kind())] + "\"";
  if (d.ambiguousDst()) out += ", \"ambiguousDst\": true";
  return out + "}";
}

std::string b(bool v) { return v ? "true" : "false"; }

std::string achievmentsJson(const AchievmentSaveCls& a) {
  std::string o = "{\n";
  auto add = [&](const char* name, const std::string& value, bool last = false) {
    o += std::string("  \"") + name + "\": " + value + (last ? "\n" : ",\n");
  };
  add("VeryFirstTimeLevelSelect", b(a.VeryFirstTimeLevelSelect));
  add("VeryFirstTimeAchievmentPanel", b(a.VeryFirstTimeAchievmentPanel));
  add("VeryFirstTimeGamePlayed", b(a.VeryFirstTimeGamePlayed));
  add("VeryFirstTimeHiddenBlockFound", b(a.VeryFirstTimeHiddenBlockFound));
  add("MusicVolume", floatJson(a.MusicVolume));
  add("SFXVolume", floatJson(a.SFXVolume));
  add("LastStoryActivatedPageNumber", std::to_string(a.LastStoryActivatedPageNumber));
  add("ShowenRateWindow1", b(a.ShowenRateWindow1));
  add("ShowenRateWindow2", b(a.ShowenRateWindow2));
  add("RemainingHints", std::to_string(a.RemainingHints));
  add("ShowAds", b(a.ShowAds));
  add("OpenedWorldsNames", str(a.OpenedWorldsNames));
  add("AchievmentTotalCount", std::to_string(a.AchievmentTotalCount));
  add("CompletedAchievmentsAcount", std::to_string(a.CompletedAchievmentsAcount));
  add("SecretLevelSet1Opened", b(a.SecretLevelSet1Opened));
  add("SecretLevelSet2Opened", b(a.SecretLevelSet2Opened));
  add("SecretLevelSet3Opened", b(a.SecretLevelSet3Opened));
  add("FirstPerfectLevel", b(a.FirstPerfectLevel));
  add("Win1LevelAtFirstTry", b(a.Win1LevelAtFirstTry));
  add("Died10TimeInOneLevel", b(a.Died10TimeInOneLevel));
  add("OneWorldAllPerfect", b(a.OneWorldAllPerfect));
  add("Win50PerfectLevel", b(a.Win50PerfectLevel));
  add("Win10LevelsWith1ExtraDrop", b(a.Win10LevelsWith1ExtraDrop));
  add("Win20LevelsInOneDay", b(a.Win20LevelsInOneDay));
  add("Clean20000BlocksInWinningGames", b(a.Clean20000BlocksInWinningGames));
  add("Clean40000BlocksInWinningGames", b(a.Clean40000BlocksInWinningGames));
  add("CleanedBlocksCountInwinningGames", std::to_string(a.CleanedBlocksCountInwinningGames));
  add("SeventhyLevelsPerfect", b(a.SeventhyLevelsPerfect));
  add("HiddenBlock15Found", b(a.HiddenBlock15Found));
  add("PerfectS2Puzzles", b(a.PerfectS2Puzzles), true);
  return o + "}\n";
}

std::string levelsJson(const LevelSaveInfoList& list) {
  std::string o = "{\n  \"count\": " + std::to_string(list.size()) + ",\n  \"capacity\": " +
                  std::to_string(list.capacity()) + ",\n  \"version\": " +
                  std::to_string(list.version()) + ",\n  \"records\": [";
  bool first = true;
  for (const auto& r : list) {
    o += first ? "\n" : ",\n";
    first = false;
    o += "    {\"LevelNumber\": " + std::to_string(r->LevelNumber) +
         ", \"GreenCount\": " + std::to_string(r->GreenCount) +
         ", \"LoseCount\": " + std::to_string(r->LoseCount) + ", \"IsEnable\": " + b(r->IsEnable) +
         ", \"MostDropsRemainingWhenWinning\": " + std::to_string(r->MostDropsRemainingWhenWinning) +
         ", \"LastWinDate\": " + dateJson(r->LastWinDate) + ", \"WorldName\": " + str(r->WorldName) +
         ", \"HintEnabled\": " + b(r->HintEnabled) +
         ", \"HiddenBlockFound\": " + b(r->HiddenBlockFound) + "}";
  }
  o += first ? "]\n}\n" : "\n  ]\n}\n";
  return o;
}

// ---- reading JSON ----

void onlyKnown(const json& obj, const std::set<std::string>& known, const std::string& where) {
  if (!obj.is_object()) throw JsonError(where + " is not an object");
  for (const auto& [key, value] : obj.items())
    if (!known.count(key)) throw JsonError("unknown field \"" + key + "\" in " + where);
}

bool getBool(const json& v, const std::string& name) {
  if (!v.is_boolean()) throw JsonError(name + " must be true or false");
  return v.get<bool>();
}
std::int64_t getInt(const json& v, const std::string& name, std::int64_t lo, std::int64_t hi) {
  if (!v.is_number_integer()) throw JsonError(name + " must be an integer");
  std::int64_t x = v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX ? INT64_MAX : v.get<std::int64_t>();
  if (x < lo || x > hi) throw JsonError(name + " is out of range");
  return x;
}
std::int32_t getInt32(const json& v, const std::string& name) {
  return static_cast<std::int32_t>(getInt(v, name, INT32_MIN, INT32_MAX));
}
float getFloat(const json& v, const std::string& name) {
  if (v.is_string()) {
    std::string t = v.get<std::string>();
    if (t == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (t == "Infinity") return std::numeric_limits<float>::infinity();
    if (t == "-Infinity") return -std::numeric_limits<float>::infinity();
  }
  if (!v.is_number()) throw JsonError(name + " must be a number");
  return floatFromJson(v.get<double>());
}
std::optional<std::string> getString(const json& v, const std::string& name) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) throw JsonError(name + " must be a string or null");
  return v.get<std::string>();
}
DateTime getDate(const json& v, const std::string& name) {
  onlyKnown(v, {"ticks", "kind", "ambiguousDst"}, name);
  if (!v.contains("ticks") || !v.contains("kind")) throw JsonError(name + " needs ticks and kind");
  std::int64_t ticks = getInt(v["ticks"], name + ".ticks", 0, DateTime::kMaxTicks);
  if (!v["kind"].is_string()) throw JsonError(name + ".kind must be a string");
  std::string kind = v["kind"].get<std::string>();
  bool ambiguous = v.contains("ambiguousDst") && getBool(v["ambiguousDst"], name + ".ambiguousDst");
  DateTime::Kind k;
  if (kind == "Unspecified") k = DateTime::Kind::Unspecified;
  else if (kind == "Utc") k = DateTime::Kind::Utc;
  else if (kind == "Local") k = DateTime::Kind::Local;
  else throw JsonError(name + ".kind must be Unspecified, Utc or Local");
  if (ambiguous && k != DateTime::Kind::Local) throw JsonError(name + ": ambiguousDst needs kind Local");
  return DateTime::fromTicks(ticks, k, ambiguous);
}

AchievmentSaveCls achievmentsFromJson(const json& j) {
  AchievmentSaveCls a;
  struct F {
    const char* name;
    bool* b = nullptr;
    std::int32_t* i = nullptr;
    float* f = nullptr;
    std::optional<std::string>* s = nullptr;
  };
  const F fields[] = {
      {"VeryFirstTimeLevelSelect", &a.VeryFirstTimeLevelSelect},
      {"VeryFirstTimeAchievmentPanel", &a.VeryFirstTimeAchievmentPanel},
      {"VeryFirstTimeGamePlayed", &a.VeryFirstTimeGamePlayed},
      {"VeryFirstTimeHiddenBlockFound", &a.VeryFirstTimeHiddenBlockFound},
      {"MusicVolume", nullptr, nullptr, &a.MusicVolume},
      {"SFXVolume", nullptr, nullptr, &a.SFXVolume},
      {"LastStoryActivatedPageNumber", nullptr, &a.LastStoryActivatedPageNumber},
      {"ShowenRateWindow1", &a.ShowenRateWindow1},
      {"ShowenRateWindow2", &a.ShowenRateWindow2},
      {"RemainingHints", nullptr, &a.RemainingHints},
      {"ShowAds", &a.ShowAds},
      {"OpenedWorldsNames", nullptr, nullptr, nullptr, &a.OpenedWorldsNames},
      {"AchievmentTotalCount", nullptr, &a.AchievmentTotalCount},
      {"CompletedAchievmentsAcount", nullptr, &a.CompletedAchievmentsAcount},
      {"SecretLevelSet1Opened", &a.SecretLevelSet1Opened},
      {"SecretLevelSet2Opened", &a.SecretLevelSet2Opened},
      {"SecretLevelSet3Opened", &a.SecretLevelSet3Opened},
      {"FirstPerfectLevel", &a.FirstPerfectLevel},
      {"Win1LevelAtFirstTry", &a.Win1LevelAtFirstTry},
      {"Died10TimeInOneLevel", &a.Died10TimeInOneLevel},
      {"OneWorldAllPerfect", &a.OneWorldAllPerfect},
      {"Win50PerfectLevel", &a.Win50PerfectLevel},
      {"Win10LevelsWith1ExtraDrop", &a.Win10LevelsWith1ExtraDrop},
      {"Win20LevelsInOneDay", &a.Win20LevelsInOneDay},
      {"Clean20000BlocksInWinningGames", &a.Clean20000BlocksInWinningGames},
      {"Clean40000BlocksInWinningGames", &a.Clean40000BlocksInWinningGames},
      {"CleanedBlocksCountInwinningGames", nullptr, &a.CleanedBlocksCountInwinningGames},
      {"SeventhyLevelsPerfect", &a.SeventhyLevelsPerfect},
      {"HiddenBlock15Found", &a.HiddenBlock15Found},
      {"PerfectS2Puzzles", &a.PerfectS2Puzzles},
  };
  std::set<std::string> known;
  for (const F& f : fields) known.insert(f.name);
  onlyKnown(j, known, "the achievements object");
  for (const F& f : fields) {
    if (!j.contains(f.name)) continue;
    const json& v = j[f.name];
    if (f.b) *f.b = getBool(v, f.name);
    if (f.i) *f.i = getInt32(v, f.name);
    if (f.f) *f.f = getFloat(v, f.name);
    if (f.s) *f.s = getString(v, f.name);
  }
  return a;
}

LevelSaveInfoList levelsFromJson(const json& j) {
  onlyKnown(j, {"count", "capacity", "version", "records"}, "the levels object");
  if (!j["records"].is_array()) throw JsonError("records must be an array");
  std::vector<LevelSaveInfoList::Record> records;
  std::int32_t i = 0;
  for (const json& r : j["records"]) {
    std::string where = "record " + std::to_string(i++);
    onlyKnown(r, {"LevelNumber", "GreenCount", "LoseCount", "IsEnable", "MostDropsRemainingWhenWinning",
                  "LastWinDate", "WorldName", "HintEnabled", "HiddenBlockFound"}, where);
    if (!r.contains("LevelNumber")) throw JsonError(where + " has no LevelNumber");
    auto rec = std::make_shared<LevelSaveInfoCls>(getInt32(r["LevelNumber"], where + ".LevelNumber"),
                                                  r.contains("WorldName")
                                                      ? getString(r["WorldName"], where + ".WorldName")
                                                      : std::nullopt);
    auto num = [&](const char* n, std::int32_t& field) {
      if (r.contains(n)) field = getInt32(r[n], where + "." + n);
    };
    auto flag = [&](const char* n, bool& field) {
      if (r.contains(n)) field = getBool(r[n], where + "." + n);
    };
    num("GreenCount", rec->GreenCount);
    num("LoseCount", rec->LoseCount);
    flag("IsEnable", rec->IsEnable);
    num("MostDropsRemainingWhenWinning", rec->MostDropsRemainingWhenWinning);
    if (r.contains("LastWinDate")) rec->LastWinDate = getDate(r["LastWinDate"], where + ".LastWinDate");
    flag("HintEnabled", rec->HintEnabled);
    flag("HiddenBlockFound", rec->HiddenBlockFound);
    records.push_back(rec);
  }
  auto count = static_cast<std::int32_t>(records.size());
  if (j.contains("count") && getInt32(j["count"], "count") != count)
    throw JsonError("count is " + j["count"].dump() + " but there are " + std::to_string(count) + " records");
  std::int32_t capacity = j.contains("capacity") ? getInt32(j["capacity"], "capacity") : count;
  if (capacity < count) throw JsonError("capacity is smaller than the number of records");
  std::int32_t version = j.contains("version") ? getInt32(j["version"], "version") : count;
  return LevelSaveInfoList(std::move(records), capacity, version);
}

}  // namespace

std::optional<std::string> saveFileToJson(std::string_view bytes, std::string* error) {
  auto doc = nrbf::read(bytes, error);
  if (!doc) return std::nullopt;
  if (save_format::isLevelSaves(*doc)) {
    auto list = save_format::decodeLevelSaves(*doc, error);
    if (!list) return std::nullopt;
    return levelsJson(*list);
  }
  auto a = save_format::decodeAchievments(*doc, error);
  if (!a) return std::nullopt;
  return achievmentsJson(*a);
}

std::optional<std::string> jsonToSaveFile(std::string_view text, std::string* error) {
  try {
    json j = json::parse(text);
    if (!j.is_object()) throw JsonError("the JSON is not an object");
    if (j.contains("records")) return save_format::encodeLevelSaves(levelsFromJson(j));
    return save_format::encodeAchievments(achievmentsFromJson(j));
  } catch (const JsonError& e) {
    if (error) *error = e.what();
  } catch (const json::exception& e) {
    if (error) *error = std::string("not valid JSON: ") + e.what();
  }
  return std::nullopt;
}

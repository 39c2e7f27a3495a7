/*
 * Turns save bytes into JSON text and JSON text back into save bytes. A dump runs nrbf::read, asks
 * isLevelSaves which of the two saves it holds, decodes it and prints the record; writing parses
 * the text, picks the save by the presence of "records", fills a record and encodes it. Both
 * directions walk the same field tables through forEachField, so names and order come from there.
 * The reading helpers throw on bad content, and jsonToSaveFile turns that into its error text.
 */
#include "save_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <type_traits>
#include <vector>

#include "progression/nrbf.h"
#include "progression/save_format.h"

using namespace hexheal;

using nlohmann::json;

namespace {

// Content errors have a type of their own so that jsonToSaveFile can pass their message on as it
// is, while the parser's own exceptions get "not valid JSON" in front.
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
    // The nearest float comes first and usually matches at once: for 0.1 it prints as "0.1", which
    // reads back as the same double. The neighbours are tried only when it does not.
    for (float c : {f, std::nextafter(f, INFINITY), std::nextafter(f, -INFINITY)}) {
        std::string s = shortest(c);
        double back = 0;
        std::from_chars(s.data(), s.data() + s.size(), back);
        if (back == d) return c;
    }
    // Reached when the JSON has more digits than a float's shortest form, such as 0.123456789012:
    // no candidate prints like that, so the nearest float stands.
    return f;
}

// JSON has no infinities or NaN; those become the strings "Infinity", "-Infinity" and "NaN".
std::string floatJson(float f) {
    if (std::isnan(f)) return "\"NaN\"";
    if (std::isinf(f)) return f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    if (f == 0 && std::signbit(f)) return "-0.0";  // "-0" would read back as the integer 0
    return shortest(f);
}

// dump() adds the quotes and escapes; an absent string becomes null, which getString reads back as
// absent, so it stays distinct from "". Text that is not UTF-8 makes dump() throw, and that
// exception leaves saveFileToJson.
std::string str(const std::optional<std::string>& s) { return s ? json(*s).dump() : "null"; }

std::string dateJson(DateTime d) {
    // Indexed by the numeric value of DateTime::Kind, so the order must follow the enum; getDate
    // accepts these same three spellings.
    static const char* kinds[] = {"Unspecified", "Utc", "Local"};
    std::string out =
        "{\"ticks\": " + std::to_string(d.ticks()) + ", \"kind\": \"" + kinds[static_cast<int>(d.kind())] + "\"";
    // Written only when set; getDate takes a missing flag as false, so the short form loses
    // nothing.
    if (d.ambiguousDst()) out += ", \"ambiguousDst\": true";
    return out + "}";
}

std::string b(bool v) { return v ? "true" : "false"; }

// A field's value as JSON, by the type of its member.
template <class T>
std::string valueJson(const T& v) {
    // A member type added to the field tables needs its own branch here and the matching one in
    // readJson; the last branch takes optional strings only.
    if constexpr (std::is_same_v<T, bool>)
        return b(v);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return std::to_string(v);
    else if constexpr (std::is_same_v<T, float>)
        return floatJson(v);
    else if constexpr (std::is_same_v<T, DateTime>)
        return dateJson(v);
    else
        return str(v);
}

// The global record: one field a line.
std::string achievmentsJson(const AchievmentSaveCls& a) {
    std::string o;
    // The text is empty only before the first field, which is how the opening brace is told from a
    // comma.
    save_format::forEachField(a, save_format::achievmentFields(), [&](const auto& f, const auto& value) {
        o += std::string(o.empty() ? "{\n" : ",\n") + "  \"" + f.name + "\": " + valueJson(value);
    });
    return o + "\n}\n";
}

// The levels list: its count, capacity and version, then one record a line.
std::string levelsJson(const LevelSaveInfoList& list) {
    std::string o = "{\n  \"count\": " + std::to_string(list.size()) +
                    ",\n  \"capacity\": " + std::to_string(list.capacity()) +
                    ",\n  \"version\": " + std::to_string(list.version()) + ",\n  \"records\": [";
    bool first = true;
    for (const auto& r : list) {
        o += first ? "\n    {" : ",\n    {";
        first = false;
        bool firstField = true;
        save_format::forEachField(*r, save_format::levelFields(), [&](const auto& f, const auto& value) {
            o += std::string(firstField ? "\"" : ", \"") + f.name + "\": " + valueJson(value);
            firstField = false;
        });
        o += "}";
    }
    // With no records the bracket closes on its own line of text, giving "records": []; otherwise
    // it goes on a new line below the last record.
    o += first ? "]\n}\n" : "\n  ]\n}\n";
    return o;
}

// ---- reading JSON ----

void onlyKnown(const json& obj, const std::set<std::string>& known, const std::string& where) {
    // This check comes first because callers go on to look fields up by name, which only makes
    // sense on an object.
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
    // An unsigned value above INT64_MAX is held at INT64_MAX instead of wrapping. Otherwise
    // 18446744073709551615 would turn into -1 and pass the range check of getInt32.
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
    // Integers count as numbers here, so a float field may be written as 1 as well as 1.0.
    if (!v.is_number()) throw JsonError(name + " must be a number");
    // A number past the largest float would round to infinity; infinity is only ever the string.
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;
    double d = v.get<double>();
    // The limit lies halfway between the largest float and 2^128, and a tie rounds to infinity, so
    // the limit itself is refused too. Values slightly below it still round to the largest float.
    if (!(std::fabs(d) < kRoundsToInfinity)) throw JsonError(name + " is out of range");
    return floatFromJson(d);
}
std::optional<std::string> getString(const json& v, const std::string& name) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw JsonError(name + " must be a string or null");
    return v.get<std::string>();
}
DateTime getDate(const json& v, const std::string& name) {
    onlyKnown(v, {"ticks", "kind", "ambiguousDst"}, name);
    if (!v.contains("ticks") || !v.contains("kind")) throw JsonError(name + " needs ticks and kind");
    // The range is checked before fromTicks, so a negative or too large count ends as an error
    // that names the field.
    std::int64_t ticks = getInt(v["ticks"], name + ".ticks", 0, DateTime::kMaxTicks);
    if (!v["kind"].is_string()) throw JsonError(name + ".kind must be a string");
    std::string kind = v["kind"].get<std::string>();
    bool ambiguous = v.contains("ambiguousDst") && getBool(v["ambiguousDst"], name + ".ambiguousDst");
    DateTime::Kind k;
    if (kind == "Unspecified")
        k = DateTime::Kind::Unspecified;
    else if (kind == "Utc")
        k = DateTime::Kind::Utc;
    else if (kind == "Local")
        k = DateTime::Kind::Local;
    else
        throw JsonError(name + ".kind must be Unspecified, Utc or Local");
    if (ambiguous && k != DateTime::Kind::Local) throw JsonError(name + ": ambiguousDst needs kind Local");
    return DateTime::fromTicks(ticks, k, ambiguous);
}

// Sets a field from its JSON value, checked against the type of its member; `name` says where
// the value was in the messages.
template <class T>
void readJson(const json& v, T& field, const std::string& name) {
    if constexpr (std::is_same_v<T, bool>)
        field = getBool(v, name);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        field = getInt32(v, name);
    else if constexpr (std::is_same_v<T, float>)
        field = getFloat(v, name);
    else if constexpr (std::is_same_v<T, DateTime>)
        field = getDate(v, name);
    else
        field = getString(v, name);
}

// The names of a record's fields, for the unknown-field check.
template <class R>
std::set<std::string> fieldNames(std::span<const save_format::Field<R>> fields) {
    std::set<std::string> names;
    for (const auto& f : fields) names.insert(f.name);
    return names;
}

// Fields missing from the JSON keep the record's defaults.
template <class R>
void recordFromJson(const json& j, R& record, std::span<const save_format::Field<R>> fields,
                    const std::string& prefix) {
    // The record's table drives the loop, not the JSON, so the order of names in the text does not
    // matter. A name outside the table would pass unnoticed here; callers run onlyKnown first.
    save_format::forEachField(record, fields, [&](const auto& f, auto& value) {
        if (j.contains(f.name)) readJson(j[f.name], value, prefix + f.name);
    });
}

// An empty object is accepted and gives a record made of defaults alone.
AchievmentSaveCls achievmentsFromJson(const json& j) {
    onlyKnown(j, fieldNames(save_format::achievmentFields()), "the achievements object");
    AchievmentSaveCls a;
    recordFromJson(j, a, save_format::achievmentFields(), "");
    return a;
}

LevelSaveInfoList levelsFromJson(const json& j) {
    onlyKnown(j, {"count", "capacity", "version", "records"}, "the levels object");
    // Looking up a missing name in a const json is undefined, so "records" must exist before this
    // call; jsonToSaveFile comes here only after finding it.
    if (!j["records"].is_array()) throw JsonError("records must be an array");
    const std::set<std::string> known = fieldNames(save_format::levelFields());
    std::vector<LevelSaveInfoList::Record> records;
    std::int32_t i = 0;
    for (const json& r : j["records"]) {
        std::string where = "record " + std::to_string(i++);
        onlyKnown(r, known, where);
        // A record is the puzzle's: without its number it belongs to none.
        if (!r.contains("LevelNumber")) throw JsonError(where + " has no LevelNumber");
        // Each entry gets its own object. The constructor arguments are just a start:
        // recordFromJson then overwrites every field that the JSON names.
        auto rec = std::make_shared<LevelSaveInfoCls>(0, std::nullopt);
        recordFromJson(r, *rec, save_format::levelFields(), where + ".");
        records.push_back(rec);
    }
    auto count = static_cast<std::int32_t>(records.size());
    // The count may be left out, but if given it must agree: three records with "count": 2 are
    // refused. Whoever adds a record by hand changes the count or deletes it.
    if (j.contains("count") && getInt32(j["count"], "count") != count)
        throw JsonError("count is " + j["count"].dump() + " but there are " + std::to_string(count) + " records");
    std::int32_t capacity = j.contains("capacity") ? getInt32(j["capacity"], "capacity") : count;
    // A list cannot hold more than its capacity, so after adding records by hand an old "capacity"
    // may have to grow or go.
    if (capacity < count) throw JsonError("capacity is smaller than the number of records");
    // Any 32-bit value is taken, negative ones too; without one the record count is used.
    std::int32_t version = j.contains("version") ? getInt32(j["version"], "version") : count;
    return LevelSaveInfoList(std::move(records), capacity, version);
}

// The parser keeps the last of two equal names in one object and drops the first without a word;
// in a mended save that is an edit silently lost, so two equal names are an error.
json parseRefusingTwins(std::string_view text) {
    // A stack with one set per nested object: the same name in two different records is fine,
    // twice within one record is not.
    std::vector<std::set<std::string>> open;  // names seen in each object being read
    return json::parse(text, [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            open.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            // Dropping the finished object's names puts the enclosing object's set back on top, so
            // a repeat after a nested object is still caught.
            open.pop_back();
        } else if (event == json::parse_event_t::key && !open.empty()) {
            if (!open.back().insert(parsed.get<std::string>()).second)
                throw JsonError("field " + parsed.dump() + " is given twice");
        }
        // True keeps the value just read; false would drop it from the result.
        return true;
    });
}

}  // namespace

std::optional<std::string> saveFileToJson(std::string_view bytes, std::string* error) {
    auto doc = nrbf::read(bytes, error);
    if (!doc) return std::nullopt;
    // Whatever is not the levels list is tried as achievements, and decodeAchievments reports the
    // error if it is not that either.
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
        json j = parseRefusingTwins(text);
        if (!j.is_object()) throw JsonError("the JSON is not an object");
        // The one name that decides between the saves. If "records" is misspelled, the text is
        // read as achievements and fails there on its first unknown field.
        if (j.contains("records")) return save_format::encodeLevelSaves(levelsFromJson(j));
        return save_format::encodeAchievments(achievmentsFromJson(j));
    } catch (const JsonError& e) {
        if (error) *error = e.what();
    } catch (const json::exception& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
    }
    // Reached only after a caught error. Other exceptions, such as running out of memory, pass
    // through to the caller.
    return std::nullopt;
}

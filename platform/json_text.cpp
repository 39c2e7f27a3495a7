#include "platform/json_text.h"

#include <new>
#include <unordered_set>
#include <vector>

#include "platform/log_quote.h"

namespace hx {
namespace {

struct DuplicateKey {
    std::string key;
};

struct TooDeep {};

// The parser's messages start with a tag such as "[json.exception.parse_error.101] ".
std::string withoutTag(std::string_view what) {
    if (!what.empty() && what.front() == '[') {
        if (auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    return std::string(what);
}

}  // namespace

std::optional<nlohmann::json> parseJsonText(std::string_view text, std::string* error, bool ignoreComments) {
    using nlohmann::json;
    // One set of keys per object being read, innermost last.
    std::vector<std::unordered_set<std::string>> open;
    json::parser_callback_t noDuplicates = [&open](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::array_start:
                if (depth >= kMaxJsonDepth) throw TooDeep{};
                break;
            case json::parse_event_t::object_start:
                if (depth >= kMaxJsonDepth) throw TooDeep{};
                open.emplace_back();
                break;
            case json::parse_event_t::object_end: open.pop_back(); break;
            case json::parse_event_t::key: {
                const std::string& key = parsed.get_ref<const std::string&>();
                if (!open.back().insert(key).second) throw DuplicateKey{key};
                break;
            }
            default: break;
        }
        return true;
    };
    try {
        return json::parse(text, noDuplicates, /*allow_exceptions=*/true, ignoreComments);
    } catch (const DuplicateKey& d) {
        if (error) *error = "the key " + quoteForLog(d.key) + " appears twice in one object";
    } catch (const TooDeep&) {
        if (error) *error = "arrays and objects nest more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    } catch (const json::exception& e) {
        // The parser's own message echoes the text it stopped at, which can be long or hold any byte.
        if (error) *error = "not valid JSON: " + quoteForLog(withoutTag(e.what()));
    } catch (const std::bad_alloc&) {
        if (error) *error = "too large to read (out of memory)";
    }
    return std::nullopt;
}

}  // namespace hx

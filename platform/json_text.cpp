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

// The document builder of the parser, with two checks on the way: a key seen twice in one object and
// nesting beyond kMaxJsonDepth stop the parse. (The parser's callback interface could do the same, but
// it scans the enclosing array after every object, which makes a long array of objects quadratic.)
class StrictBuilder {
public:
    using json = nlohmann::json;
    explicit StrictBuilder(json& result) : dom_(result, /*allow_exceptions=*/true) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& text) { return dom_.number_float(v, text); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) {
        enter();
        open_.emplace_back();
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        if (!open_.back().insert(k).second) throw DuplicateKey{k};
        return dom_.key(k);
    }
    bool end_object() {
        --depth_;
        open_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        enter();
        return dom_.start_array(n);
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        return dom_.parse_error(position, token, e);  // throws: the builder was made with exceptions on
    }

private:
    void enter() {
        if (++depth_ > kMaxJsonDepth) throw TooDeep{};
    }
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<std::unordered_set<std::string>> open_;  // keys of each object being read, innermost last
    int depth_ = 0;
};

}  // namespace

std::optional<nlohmann::json> parseJsonText(std::string_view text, std::string* error, bool ignoreComments) {
    using nlohmann::json;
    try {
        json result;
        StrictBuilder builder(result);
        json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true, ignoreComments);
        return result;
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

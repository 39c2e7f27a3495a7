/*
 * Turns an ordered JSON object into text with one line per key, in the document's own key order,
 * and opens up only top-level arrays, one element per line.
 */
#include "tools/solver/puzzle_writer.h"

namespace hexheal::solver {

std::string formatPuzzleJson(const nlohmann::ordered_json& doc) {
    std::string out = "{\n";
    bool first = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += "  " + nlohmann::ordered_json(it.key()).dump() + ": ";
        const auto& v = it.value();
        if (v.is_array() && !v.empty()) {
            out += "[\n";
            for (std::size_t i = 0; i < v.size(); ++i) {
                // An indent of -1 keeps each element on a single line however deeply it nests;
                // false leaves non-ASCII text as UTF-8.
                out += "    " + v[i].dump(-1, ' ', false);
                out += i + 1 < v.size() ? ",\n" : "\n";
            }
            out += "  ]";
        } else {
            out += v.dump(-1, ' ', false);
        }
    }
    out += "\n}\n";
    return out;
}

}  // namespace hexheal::solver

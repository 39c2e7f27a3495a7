/*
 * Turns script text into a list of timed actions and replays them as pointer presses.
 * parsePlayScript checks every line and gives up at the first bad one, so a player never receives
 * half a script. ScriptPlayer::queue is then called with successive frame numbers; it records the
 * frame in which each action starts and derives the action's later steps from the distance to that
 * frame.
 */
#include "gameplay/play_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/log_quote.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {

// Succeeds only if the whole word is consumed, so "12x" is refused rather than read as 12.
template <class T>
bool readNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::optional<std::vector<ScriptAction>> parsePlayScript(std::string_view text, const std::string& sourceName,
                                                         std::string* error) {
    std::vector<ScriptAction> actions;
    int lineNo = 0;
    std::size_t pos = 0;
    // The bound includes text.size() so that a last line without a newline is still read; after a
    // final newline this gives one more empty line, which is skipped.
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // A comment may also follow an action on the same line.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

        std::vector<std::string_view> words;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i > start) words.push_back(line.substr(start, i - start));
        }
        // Blank and comment lines are skipped but still counted, so reported line numbers match
        // the file.
        if (words.empty()) continue;

        auto fail = [&](const std::string& what) -> std::optional<std::vector<ScriptAction>> {
            if (error) *error = sourceName + ":" + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        if (words.size() != 4)
            return fail("expected \"WHEN ACTION X Y\", found " + std::to_string(words.size()) + " words");

        ScriptAction a;
        a.line = lineNo;
        std::string_view when = words[0];
        if (when[0] == '@') {
            a.when = ScriptAction::When::PuzzleTime;
            // strtod needs a terminated string, which a view into the text is not, hence the copy.
            std::string s(when.substr(1));
            char* end = nullptr;
            double t = s.empty() ? NAN : std::strtod(s.c_str(), &end);
            // The end check refuses trailing characters as in "@2.5s"; infinities, NaN and
            // negative times are refused too.
            if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(t) || t < 0)
                return fail("bad time " + hx::quoteForLog(when) + " (expected @ followed by seconds >= 0)");
            a.puzzleTime = static_cast<float>(t);
        } else {
            a.when = ScriptAction::When::Frame;
            if (!readNumber(when, a.frame) || a.frame < 1)
                return fail("bad frame " + hx::quoteForLog(when) + " (expected an integer >= 1 or @seconds)");
        }
        if (words[1] == "tap")
            a.kind = ScriptAction::Kind::Tap;
        else if (words[1] == "brush")
            a.kind = ScriptAction::Kind::Brush;
        else
            return fail("unknown action " + hx::quoteForLog(words[1]) + " (expected tap or brush)");
        if (!readNumber(words[2], a.x) || !readNumber(words[3], a.y))
            return fail("the cell must be two integers, not " +
                        hx::quoteForLog(std::string(words[2]) + " " + std::string(words[3])));
        actions.push_back(a);
    }
    return actions;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> script) : ScriptPlayer(std::move(script), kBrushLift) {}

// starts_ is sized from the member script_, which is declared first and so already filled, not
// from the parameter that has been moved from.
ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> script, float brushLift)
    : script_(std::move(script)), brushLift_(brushLift), starts_(script_.size(), -1) {}

// Actions are visited in script order, so those due in the same frame send their presses in that
// order.
bool ScriptPlayer::queue(std::int64_t k, std::optional<float> puzzleTime, const CellCentre& cellCentre,
                         const Press& press) {
    bool pushed = false;
    for (std::size_t i = 0; i < script_.size(); ++i) {
        const ScriptAction& a = script_[i];
        if (starts_[i] < 0) {
            if (a.when == ScriptAction::When::Frame) {
                // The match is exact: an action for frame 12 never starts if queue is not called
                // with k = 12. A puzzle time is a threshold instead, so it may be passed between
                // two frames.
                if (a.frame == k) starts_[i] = k;
            } else if (puzzleTime && *puzzleTime >= a.puzzleTime) {
                starts_[i] = k;
            }
        }
        if (starts_[i] < 0) continue;
        // Steps count from the recorded start: a brush starting in frame 40 presses in 40, moves
        // in 41 and releases in 42. From step 3 on it is finished and sends nothing.
        const std::int64_t step = k - starts_[i];
        if (a.kind == ScriptAction::Kind::Tap) {
            if (step != 0) continue;
            const hx::Vec3 c = cellCentre(a.x, a.y);
            press(hx::PointerPhase::Down, c);
            press(hx::PointerPhase::Up, c);
            pushed = true;
        } else {
            if (step > 2) continue;
            const hx::Vec3 c = cellCentre(a.x, a.y);
            const hx::Vec3 below{c.x, c.y - brushLift_, 0.f};
            if (step == 0) press(hx::PointerPhase::Down, c);
            if (step == 1) press(hx::PointerPhase::Move, below);
            if (step == 2) press(hx::PointerPhase::Up, below);
            pushed = true;
        }
    }
    return pushed;
}

}  // namespace hexheal

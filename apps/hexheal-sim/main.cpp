// hexheal-sim: plays one puzzle headless with the game's own code and writes the trace.
//
//   hexheal-sim --puzzle FILE [--fps N] [--seconds S] [--max-frames K] [--script FILE]
//               [--hint-run] [--data-dir DIR] [--trace FILE]

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "gameplay/headless_run.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/log_quote.h"

namespace {

// Returns the exit status rather than ending the program, so a caller in main can print the
// problem and leave with one `return usage(...)`.
int usage(const std::string& problem) {
    std::cerr << "hexheal-sim: " << problem
              << " (usage: hexheal-sim --puzzle FILE [--fps N] [--seconds S] [--max-frames K] [--script FILE]"
                 " [--hint-run] [--data-dir DIR] [--trace FILE])\n";
    return 2;
}

// The whole text must be a number: strtod stops at the first character it can't use, so for
// "30fps" `end` points at the "f", short of the end of the string, and the result is nothing. The
// sign isn't judged here; main refuses zero and below.
std::optional<double> number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so a value left by an
    // earlier call would reject a good number.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // "inf" and "nan" are valid input to strtod and leave errno alone, so only the isfinite test
    // stops them; "1e999" overflows and is caught through errno.
    if (errno || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Base 10 is fixed, so "010" is 10, and "1e3" is refused because parsing stops at the "e".
std::optional<long long> integer(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the variable's presence counts here: even when set to an empty text it keeps this line
    // from choosing the level.
    if (!std::getenv("HEXHEAL_LOG_LEVEL")) hx::Log::setEchoLevel(hx::LogType::Error);

    std::string puzzlePath, scriptPath, tracePath;
    hexheal::HeadlessRunOptions opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves `i` onto the value, so the loop's own ++i then passes over it. The next argument
        // is taken whatever it looks like: "--trace --fps" names a trace file "--fps".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--hint-run") {
            opt.hintRun = true;
        } else if (a == "--puzzle" || a == "--script" || a == "--trace" || a == "--data-dir" || a == "--fps" ||
                   a == "--seconds" || a == "--max-frames") {
            if (!value(v)) return usage(a + " needs a value");
            if (a == "--puzzle")
                puzzlePath = v;
            else if (a == "--script")
                scriptPath = v;
            else if (a == "--trace")
                tracePath = v;
            else if (a == "--data-dir")
                opt.dataDir = v;
            else if (a == "--fps") {
                auto n = number(v);
                if (!n || *n <= 0) return usage("--fps must be a number above 0, not " + hx::quoteForLog(v));
                opt.fps = *n;
            } else if (a == "--seconds") {
                auto n = number(v);
                if (!n || *n <= 0) return usage("--seconds must be a number above 0, not " + hx::quoteForLog(v));
                opt.seconds = *n;
            } else {
                // Reached by --max-frames alone, through the list of names above; an option added
                // to that list without its own branch would be parsed as a frame count.
                auto n = integer(v);
                if (!n || *n < 1)
                    return usage("--max-frames must be an integer of at least 1, not " + hx::quoteForLog(v));
                opt.maxFrames = *n;
            }
        } else {
            return usage("unknown argument " + hx::quoteForLog(a));
        }
    }
    if (puzzlePath.empty()) return usage("--puzzle is required");

    // Everything from here on reads outside files or plays the puzzle: whatever goes wrong is exit code 2
    // with one line, never an abort.
    try {
        std::string error;
        auto puzzle = hexheal::loadPuzzleFile(puzzlePath, &error);
        if (!puzzle) {
            std::cerr << error << "\n";
            return 2;
        }
        opt.puzzle = std::make_shared<const hexheal::PuzzleFile>(std::move(*puzzle));
        if (!scriptPath.empty()) {
            auto text = hx::readFileCapped(scriptPath, hx::kScriptFileLimit, &error);
            if (!text) {
                std::cerr << scriptPath << ": cannot be read (" << error << ")\n";
                return 2;
            }
            auto script = hexheal::parsePlayScript(*text, scriptPath, &error);
            if (!script) {
                std::cerr << error << "\n";
                return 2;
            }
            opt.script = std::move(*script);
        }

        // Declared outside the `if` because `out`, and through it the trace callback, may point at
        // this stream until the run is over.
        std::ofstream file;
        std::ostream* out = &std::cout;
        if (!tracePath.empty()) {
            // Opening empties an existing file, so it comes after the puzzle and script have
            // loaded: a mistake in either leaves the earlier trace as it was.
            file.open(tracePath, std::ios::out | std::ios::trunc);
            if (!file) {
                std::cerr << tracePath << ": cannot be written\n";
                return 2;
            }
            out = &file;
        }
        opt.trace = [out](const std::string& line) { *out << line << '\n'; };

        hexheal::runPuzzleHeadless(opt);
        out->flush();
    } catch (const std::exception& e) {
        std::cerr << "hexheal-sim: " << hx::quoteForLog(e.what()) << "\n";
        return 2;
    }
    return 0;
}

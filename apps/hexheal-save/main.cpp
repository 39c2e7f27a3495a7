// hexheal-save: looks into and writes the game's two save files.
//   hexheal-save dump FILE         the file as JSON on standard output
//   hexheal-save write FILE JSON   writes FILE from JSON (a file name, "-" for standard input,
//                                  or the JSON text itself when it starts with "{")
//   hexheal-save export FOLDER [FILE]   both saves of a data folder as one file, as the browser's "Export
//                                  save" makes it (standard output without FILE)
//   hexheal-save import FOLDER FILE     both saves of FOLDER from such a file ("-" for standard input);
//                                  a file that is not one, or damaged, is refused and nothing changes
// Exit status: 0 done, 1 wrong usage, 2 a file that cannot be read or written, bad JSON or a refused
// export file.

#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "platform/log.h"
#include "progression/save_bundle.h"
#include "progression/save_load.h"
#include "save_json.h"

using namespace hexheal;

namespace {

// Far above the JSON of the largest save the game takes (1 MiB of binary).
constexpr std::size_t kJsonSourceLimit = std::size_t{64} << 20;

int usage() {
    std::cerr << "usage: hexheal-save dump FILE | hexheal-save write FILE JSON | hexheal-save export FOLDER [FILE] | "
                 "hexheal-save import FOLDER FILE\n";
    return 1;
}

// The first error the save path logs, to say it on standard error instead.
struct ErrorLines {
    std::string text;
    hx::Log::ReceiverId id;
    ErrorLines() {
        id = hx::Log::addReceiver([this](const hx::LogMessage& m) {
            if (m.type == hx::LogType::Error && text.empty()) text = m.message;
        });
    }
    ~ErrorLines() { hx::Log::removeReceiver(id); }
};

int failure(const std::string& file, const std::string& problem) {
    std::cerr << "hexheal-save: " << file << ": " << problem << "\n";
    return 2;
}

}  // namespace

static int run(int argc, char** argv) {
    if (argc < 3) return usage();
    hx::Log::setEchoEnabled(false);  // problems are said once, by failure()
    std::string command = argv[1];
    std::string file = argv[2];
    if (command == "dump" && argc == 3) {
        std::string error;
        auto bytes = hx::readFileCapped(file, hx::kSaveFileLimit, &error);
        if (!bytes) return failure(file, error);
        auto text = saveFileToJson(*bytes, &error);
        if (!text) return failure(file, error);
        std::cout << *text;
        return 0;
    }
    if (command == "export" && (argc == 3 || argc == 4)) {
        const std::string bundle = exportSaveFolder(file);
        if (argc == 3 || std::string(argv[3]) == "-") {
            std::cout << bundle;
            return 0;
        }
        std::string error;
        if (!hx::writeFileAtomically(argv[3], bundle, &error)) return failure(argv[3], error);
        return 0;
    }
    if (command == "import" && argc == 4) {
        std::string source = argv[3], text, error;
        if (source == "-") {
            text.assign(std::istreambuf_iterator<char>(std::cin), {});
        } else {
            auto content = hx::readFileCapped(source, kSaveBundleLimit, &error);
            if (!content) return failure(source, error);
            text = std::move(*content);
        }
        ErrorLines lines;
        if (!importSaveFolder(text, file, &error))
            return failure(source, lines.text.empty() ? error : error + ": " + lines.text);
        return 0;
    }
    if (command == "write" && argc == 4) {
        std::string source = argv[3];
        std::string text;
        std::size_t first = source.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && source[first] == '{') {
            text = source;
        } else if (source == "-") {
            // At most one byte past the limit is read, however much comes.
            text.resize(kJsonSourceLimit + 1);
            std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(std::cin.gcount()));
            if (text.size() > kJsonSourceLimit)
                return failure("standard input",
                               "more than the limit of " + std::to_string(kJsonSourceLimit) + " bytes of JSON");
        } else {
            std::string error;
            auto content = hx::readFileCapped(source, kJsonSourceLimit, &error);
            if (!content) return failure(source, error);
            text = *content;
        }
        std::string error;
        auto bytes = jsonToSaveFile(text, &error);
        if (!bytes) return failure(source == text ? "JSON" : source, error);
        // The game takes no save over its limit (it would call the file damaged): none is written.
        if (bytes->size() > hx::kSaveFileLimit)
            return failure(file, "the save would be " + std::to_string(bytes->size()) +
                                     " bytes, over the game's limit of " + std::to_string(hx::kSaveFileLimit) +
                                     " bytes for a save file; not written");
        // Through the game's own save path, so that the check file and the previous generation follow.
        ErrorLines lines;
        if (!saveSaveFileBytes(file, *bytes)) return failure(file, lines.text.empty() ? "not written" : lines.text);
        return 0;
    }
    return usage();
}

int main(int argc, char** argv) {
    // Nothing a file holds may abort the tool: whatever escapes is one line and exit 2.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return failure(argc > 2 ? argv[2] : "hexheal-save", "not enough memory");
    } catch (const std::exception& e) {
        return failure(argc > 2 ? argv[2] : "hexheal-save", e.what());
    }
}

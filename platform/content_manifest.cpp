/*
 * Turns the manifest's JSON tree into two lookup tables, one for pictures and one for sounds. load
 * reads the file and parse walks the tree into temporary maps, merging them into the members at
 * the end, so unreadable text leaves the old entries alone. A later load, addSprite or addSound
 * replaces entries with the same key. Lookups return null for an unknown name, otherwise a pointer
 * into the table that is valid until the entry is removed, as clear does.
 */
#include "platform/content_manifest.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/log.h"

namespace hx {
namespace {

// The name is taken by value and lowered, so "Drop.WAV" matches ".wav"; the extensions themselves
// must be passed in lower case.
bool endsWithAny(std::string s, std::initializer_list<const char*> exts) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* e : exts) {
        std::string_view ev(e);
        if (s.size() >= ev.size() && s.compare(s.size() - ev.size(), ev.size(), ev) == 0) return true;
    }
    return false;
}

}  // namespace

ContentManifest& ContentManifest::shared() { return Engine::current().contentManifest(); }

void ContentManifest::clear() {
    sprites_.clear();
    sounds_.clear();
    plainNameUses_.clear();
}

void ContentManifest::addSprite(const std::string& name, SpriteInfo info) { sprites_[name] = std::move(info); }
void ContentManifest::addSound(const std::string& name, SoundInfo info) { sounds_[name] = std::move(info); }

const SpriteInfo* ContentManifest::sprite(std::string_view name) const {
    auto it = sprites_.find(std::string(name));
    return it == sprites_.end() ? nullptr : &it->second;
}

const SoundInfo* ContentManifest::sound(std::string_view name) const {
    auto it = sounds_.find(std::string(name));
    return it == sounds_.end() ? nullptr : &it->second;
}

bool ContentManifest::loadDefault() { return load(contentPath("manifest.json")); }

bool ContentManifest::load(const std::string& path) {
    if (!std::filesystem::exists(path)) return false;
    std::string error;
    auto text = readWholeFile(path, &error);
    if (!text) {
        Log::warning(path + ": cannot read the content manifest: " + error);
        return false;
    }
    return parse(*text, path);
}

bool ContentManifest::parse(std::string_view text, const std::string& source) {
    std::string problem;
    auto parsed = parseJsonText(text, &problem);
    if (!parsed) {
        Log::warning(source + ": the content manifest cannot be read: " + problem +
                     "; pictures and sounds fall back to plain colours and silence");
        return false;
    }
    const nlohmann::json& root = *parsed;
    if (!root.is_object()) {
        Log::warning(
            source +
            ": the content manifest is not a JSON object; pictures and sounds fall back to plain colours and silence");
        return false;
    }
    std::unordered_map<std::string, SpriteInfo> sprites;
    std::unordered_map<std::string, SoundInfo> sounds;
    std::unordered_map<std::string, std::string> plainOwner;  // plain name -> "section/name" of its first use
    std::unordered_map<std::string, int> plainUses;

    // Entries are objects with a "file"; they may sit at any depth ({"art": {"tiles": {"NormalRot": {...}}}}).
    auto visit = [&](auto&& self, const nlohmann::json& node, const std::string& section) -> void {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const nlohmann::json& v = it.value();
            if (!v.is_object()) continue;
            auto file = v.find("file");
            if (file == v.end() || !file->is_string()) {
                // An object without a text "file" counts as a section, and its own key alone is
                // passed down. In the example above the entry becomes "tiles/NormalRot", not
                // "art/tiles/NormalRot".
                self(self, v, it.key());
                continue;
            }
            const std::string name = it.key();
            const std::string full = section.empty() ? name : section + "/" + name;
            const std::string f = file->get<std::string>();
            if (endsWithAny(f, {".wav", ".ogg", ".flac"})) {
                sounds[full] = SoundInfo{f};
                // The first sound met under a plain name keeps it, even when other sections use
                // the name too; pictures are stricter and need it to be unique.
                if (!sounds.count(name)) sounds[name] = SoundInfo{f};
                continue;
            }
            SpriteInfo info;
            info.file = f;
            if (auto s = v.find("size");
                s != v.end() && s->is_array() && s->size() == 2 && (*s)[0].is_number() && (*s)[1].is_number())
                info.pixelSize = {(*s)[0].get<float>(), (*s)[1].get<float>()};
            // A zero or negative value is ignored because worldSize divides by it. With the
            // default of 128, a picture 256 pixels wide covers 2 world units.
            if (auto p = v.find("ppu"); p != v.end() && p->is_number() && p->get<float>() > 0.f)
                info.pixelsPerUnit = p->get<float>();
            if (auto t = v.find("tint"); t != v.end() && t->is_boolean()) info.tint = t->get<bool>();
            if (auto s = v.find("slice"); s != v.end() && s->is_array() && s->size() == 4) {
                for (std::size_t i = 0; i < 4; ++i)
                    if ((*s)[i].is_number()) info.slice[i] = (*s)[i].get<float>();
            }
            sprites[full] = info;
            // Uses are counted here and settled after the walk: "tiles/Rock" and "frames/Rock"
            // give 2, so plain "Rock" finds neither. A top-level "Rock" already has the plain name
            // as its full name and keeps it.
            if (++plainUses[name] == 1) plainOwner[name] = full;
        }
    };
    visit(visit, root, "");
    // A plain name stands for its picture only when no other section uses the same name.
    for (auto& [name, uses] : plainUses)
        if (uses == 1 && !sprites.count(name)) sprites[name] = sprites[plainOwner[name]];

    for (auto& [k, v] : sprites) sprites_[k] = std::move(v);
    for (auto& [k, v] : sounds) sounds_[k] = std::move(v);
    return true;
}

}  // namespace hx

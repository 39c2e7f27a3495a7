#pragma once
// The content manifest (content/manifest.json) names every picture and sound the game ships: for each
// section ("tiles", "sprites", "frames", "sound", ...) a map from a logical name to an entry with the
// file (relative to content/) and, for pictures, its pixel size. Drawing and sound look pictures and
// clips up here by name; nothing else reads the files' layout.
//
// A picture is found as "section/name" or, when the name is used in one section only, as plain "name".
// Entries may also be added in code (tests, pictures made at run time).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/math.h"

namespace hx {

struct SpriteInfo {
    std::string file;             // relative to the content folder; empty for a picture made in code
    Vec2 pixelSize{};             // width and height in pixels
    float pixelsPerUnit = 128.f;  // pixels of the picture per world unit (a map hexagon is 128 px wide)
    bool tint = false;            // drawn white-on-grey, meant to be tinted by its colour
    // Nine-slice insets in pixels (left, top, right, bottom); all 0 for a plain picture.
    std::array<float, 4> slice{0.f, 0.f, 0.f, 0.f};

    Vec2 worldSize() const { return pixelSize / pixelsPerUnit; }
    bool sliced() const { return slice[0] > 0.f || slice[1] > 0.f || slice[2] > 0.f || slice[3] > 0.f; }
};

struct SoundInfo {
    std::string file;
};

class ContentManifest {
public:
    // The manifest of the current run: the current engine's (there must be one), empty until load or
    // add, gone with the engine. Tests that add or clear entries therefore never leak into each other.
    static ContentManifest& shared();

    // Reads a manifest file; on failure keeps what it had, writes one log line naming the file and the
    // problem, and returns false. A missing file is not an error (the game then draws flat colours).
    bool load(const std::string& path);
    // Loads contentPath("manifest.json").
    bool loadDefault();
    void clear();

    void addSprite(const std::string& name, SpriteInfo info);
    void addSound(const std::string& name, SoundInfo info);

    const SpriteInfo* sprite(std::string_view name) const;
    const SoundInfo* sound(std::string_view name) const;
    std::size_t spriteCount() const { return sprites_.size(); }

private:
    bool parse(std::string_view text, const std::string& source);
    std::unordered_map<std::string, SpriteInfo> sprites_;
    std::unordered_map<std::string, SoundInfo> sounds_;
    std::unordered_map<std::string, int> plainNameUses_;
};

}  // namespace hx

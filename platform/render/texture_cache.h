#pragma once
// What a graphics back end keeps of its pictures, whatever it draws with: the ids it hands out (an id
// freed is handed out again), the sprites it loaded by name and look (a sprite that cannot be loaded is
// remembered as missing and tried once), and the text lines it rasterised, kept while they are drawn and
// let go a few seconds after. The back end makes and frees the pictures themselves (`Picture`, its own
// record with at least a `size`); this decides only which ones there are and when they go.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content_manifest.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/render/render_device.h"

namespace hx {

// The grey look of a sprite (a disabled material): each pixel's luminance, its alpha kept. `pixels` are
// RGBA bytes, `pitch` bytes from one row to the next.
inline void grayscaleRgba(std::uint8_t* pixels, int width, int height, std::ptrdiff_t pitch) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + y * pitch;
        for (int x = 0; x < width; ++x, p += 4) {
            const auto l = static_cast<std::uint8_t>(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
            p[0] = p[1] = p[2] = l;
        }
    }
}

template <class Picture>
class TextureCache {
public:
    // A text picture not drawn for this many frames is let go (countdowns make a new one every second).
    static constexpr std::int64_t kTextFrames = 180;

    // The id of a picture the back end just made.
    TextureId add(Picture picture) {
        if (!freeIds_.empty()) {
            const TextureId id = freeIds_.back();
            freeIds_.pop_back();
            slots_[id - 1] = {std::move(picture), true};
            return id;
        }
        slots_.push_back({std::move(picture), true});
        return static_cast<TextureId>(slots_.size());
    }

    // The picture behind an id; null for 0 and for ids not handed out or already freed.
    Picture* find(TextureId id) {
        if (id == 0 || id > slots_.size() || !slots_[id - 1].live) return nullptr;
        return &slots_[id - 1].picture;
    }
    const Picture* find(TextureId id) const { return const_cast<TextureCache*>(this)->find(id); }

    Vec2 size(TextureId id) const {
        const Picture* p = find(id);
        return p ? p->size : Vec2{};
    }

    // Forgets a picture the back end has freed; its id may be handed out again.
    void remove(TextureId id) {
        if (!find(id)) return;
        slots_[id - 1] = {};
        freeIds_.push_back(id);
    }

    // Calls `f(picture)` for every picture there is (to free them all when the back end goes).
    template <class F>
    void forEach(F&& f) {
        for (Slot& s : slots_)
            if (s.live) f(s.picture);
    }

    // The id kept for a sprite in this look, 0 when it is known to be missing, null when it was never
    // looked for.
    const TextureId* knownSprite(std::string_view sprite, bool grayscale) const {
        auto it = sprites_.find(spriteKey(sprite, grayscale));
        return it == sprites_.end() ? nullptr : &it->second;
    }

    // Loads a sprite the first time it is asked for and keeps its id (0 for none, also when it has no
    // picture file in the manifest). `load(path, error)` makes the picture from the file at `path` and
    // returns its id, or 0; a reason it sets in `error` (a std::optional<std::string>) is logged with the
    // file.
    template <class Load>
    TextureId loadSprite(std::string_view sprite, bool grayscale, const SpriteInfo* info, Load&& load) {
        TextureId id = 0;
        if (info && !info->file.empty()) {
            const std::string path = contentPath(info->file);
            std::optional<std::string> error;
            id = load(path, error);
            if (error) Log::warning(path + ": cannot load picture \"" + std::string(sprite) + "\": " + *error);
        }
        sprites_[spriteKey(sprite, grayscale)] = id;
        return id;
    }

    // The picture of one line of text `pixelHeight` pixels high, drawn in `frame`: made by `make(line)`
    // the first time (0 when it cannot be made, and then tried again next time), kept while it is drawn.
    // `size` (when given) gets its size, or zero for none.
    template <class Make>
    TextureId text(std::string_view line, int pixelHeight, std::int64_t frame, Vec2* size, Make&& make) {
        if (size) *size = {};
        if (line.empty()) return 0;
        auto key = std::make_pair(std::string(line), pixelHeight);
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            const TextureId id = make(static_cast<const std::string&>(key.first));
            if (!id) return 0;
            it = texts_.emplace(std::move(key), TextEntry{id, frame}).first;
        }
        it->second.lastUsed = frame;
        if (size) *size = this->size(it->second.id);
        return it->second.id;
    }

    // Lets go of the text pictures not drawn in the last kTextFrames frames before `frame`: `release(id)`
    // frees each (and calls remove).
    template <class Release>
    void dropUnusedText(std::int64_t frame, Release&& release) {
        for (auto it = texts_.begin(); it != texts_.end();) {
            if (frame - it->second.lastUsed > kTextFrames) {
                release(it->second.id);
                it = texts_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Slot {
        Picture picture{};
        bool live = false;
    };
    struct TextEntry {
        TextureId id = 0;
        std::int64_t lastUsed = 0;
    };
    static std::string spriteKey(std::string_view sprite, bool grayscale) {
        std::string key(sprite);
        key += grayscale ? "\x01g" : "\x01c";
        return key;
    }

    std::vector<Slot> slots_;  // id - 1
    std::vector<TextureId> freeIds_;
    std::unordered_map<std::string, TextureId> sprites_;  // name + look -> id (0: known missing)
    std::map<std::pair<std::string, int>, TextEntry> texts_;
};

}  // namespace hx

#include "platform/clip_library.h"

#include <string>
#include <unordered_map>

#include "platform/content_manifest.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"

namespace hx {
namespace {

// One cache per engine: clips are loaded by the engine's sound back end.
struct Cache {
    const AudioBackend* backend = nullptr;
    std::unordered_map<std::string, ClipRef> clips;  // null: known to be missing
    ClipLibrary::Source source;                      // empty: the content manifest
};

Cache& cache() { return Engine::current().runState<Cache>(); }

}  // namespace

ClipRef ClipLibrary::get(std::string_view name) {
    Engine& engine = Engine::current();
    Cache& c = cache();
    if (c.backend != &engine.audio()) {  // the back end was replaced: its clips are gone
        c.clips.clear();
        c.backend = &engine.audio();
    }
    std::string key(name);
    if (auto it = c.clips.find(key); it != c.clips.end()) return it->second;
    ClipRef clip;
    if (c.source) {
        clip = c.source(key);
    } else if (const SoundInfo* info = ContentManifest::shared().sound(name)) {
        clip = engine.audio().loadClip(contentPath(info->file));
        if (clip) clip->name = key;
    } else {
        Log::warning("sound \"" + key + "\" is not in the content manifest; it stays silent");
    }
    c.clips[key] = clip;
    return clip;
}

void ClipLibrary::clear() { cache().clips.clear(); }

void ClipLibrary::setSource(Source source) {
    Cache& c = cache();
    c.source = std::move(source);
    c.clips.clear();
}

}  // namespace hx

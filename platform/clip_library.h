#pragma once
// Sound clips by the names of the content manifest ("DropHealingClip", "musicClip", ...), loaded through
// the current engine's sound back end on first use and kept for the life of that engine.

#include <functional>
#include <string>
#include <string_view>

#include "platform/audio.h"

namespace hx {

class ClipLibrary {
public:
    // The clip, or null (with one log line per name) when the manifest has no such sound or its file
    // cannot be loaded.
    static ClipRef get(std::string_view name);
    // Forgets every loaded clip (a new sound back end was set).
    static void clear();
    // For the current engine's run, clips come from `source` by name instead of the content manifest (a
    // headless run has no speakers and knows its clips by name only); an empty function goes back to
    // the manifest. Clips already handed out stay as they are.
    using Source = std::function<ClipRef(const std::string& name)>;
    static void setSource(Source source);
};

}  // namespace hx

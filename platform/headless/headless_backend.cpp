/*
 * Steps the engine in frames of dt_ seconds; a quit requested beforehand means no frame runs.
 */
#include "platform/headless/headless_backend.h"

namespace hx {

std::int64_t HeadlessBackend::run(std::int64_t maxFrames, const std::function<bool()>& stop) {
    std::int64_t n = 0;
    while (n < maxFrames && !engine_.quitRequested()) {
        engine_.frame(dt_);
        ++n;
        if (stop && stop()) break;
    }
    return n;
}

}  // namespace hx

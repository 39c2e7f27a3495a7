#pragma once
// A message the progression rules ask the message window to show: the name of the picture field of
// the scene (for instance "World2Sprite"), the text and whether it comes back after a restart. The
// scene controller turns it into a MassageInfo with the picture it holds under that name.

#include <string>

namespace hexheal {

struct MassageRequest {
    std::string picture;
    std::string text;
    bool ShowAfterReStart = false;

    friend bool operator==(const MassageRequest&, const MassageRequest&) = default;
};

}  // namespace hexheal

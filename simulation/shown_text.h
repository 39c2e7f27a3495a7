#pragma once
// A text shown on the puzzle screen. Rules read some of them back (the lose rule reads the drop counter),
// so the text itself is the state.

#include <string>

namespace hexheal {

struct ShownText {
    std::string text;
};

}  // namespace hexheal

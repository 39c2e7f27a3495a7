#pragma once
// What the progression components need of the main scene's controller: the message window, the
// save component and world unlocking. The scene controller implements it and hands itself to the
// components it owns in the same scene (it outlives them).

#include <vector>

#include "progression/massage_request.h"

namespace hexheal {

class ProgressionHost {
public:
    virtual ~ProgressionHost() = default;
    // The message window is open (every window and button of the scene waits while it is).
    virtual bool IsMassageWindowActive() const = 0;
    // Shows one list of messages through the message window.
    virtual void ShowMassage(std::vector<MassageRequest> massages) = 0;
    virtual void SaveAchievmentInfo() = 0;
    // Opens the worlds whose condition now holds, shows their messages, saves and refreshes.
    virtual void OpenNewWorld() = 0;
    // An achievement was just completed: its fanfare (a scene without sound plays nothing).
    virtual void PlayAchievementSound() {}
};

}  // namespace hexheal

/*
 * Runs the message window as a small queue: ShowMassage either opens it on a copy of the list or
 * appends to the list in use, and NextOrCloseMassage advances currentMassage until the last entry,
 * then closes. Opening and closing are mirror images: the clock pause, the wave volume and the
 * saved game state set by one are undone by the other.
 */
#include "gameplay/massage.h"

#include "gameplay/audio_manager.h"
#include "gameplay/game_manager.h"
#include "platform/game_object.h"
#include "simulation/game_clock.h"

namespace hexheal {

bool MassageCls::isOpen() const { return gameObject().activeSelf(); }

void MassageCls::showCurrent() {
    // An index outside the list leaves the previous picture and text standing.
    if (currentMassage < 0 || currentMassage >= static_cast<int>(MassageInfos.size())) return;
    MassageImage = MassageInfos[currentMassage].Sprite_;
    TextMassage.text = MassageInfos[currentMassage].Text_;
}

void MassageCls::ShowMassage(const std::vector<MassageInfo>& massageImages_) {
    if (isOpen()) {
        MassageInfos.insert(MassageInfos.end(), massageImages_.begin(), massageImages_.end());
    } else {
        // An empty list must not open the window, since that would pause the clock with nothing to
        // show.
        if (massageImages_.empty()) return;
        if (GameManager) GameManager->PlayClipAndThenKillIt("MassageClip", &gameObject(), true, false, 0.f, 1.f, 1.f);
        if (GameManager && GameManager->AudioManager) GameManager->AudioManager->WavesVolumeCoe = 0.f;
        GameClock::current().pause(PauseReason::MessageWindow);
        currentMassage = 0;
        MassageInfos = massageImages_;
        // The state is saved only on opening, so messages appended later cannot overwrite what
        // closing restores.
        if (GameManager) lastGameState = static_cast<int>(GameManager->GameState);
        showCurrent();
        gameObject().setActive(true);
    }
    Ok_NextImage = MassageInfos.size() > 1 ? NextImage : OkImage;
}

void MassageCls::NextOrCloseMassage() {
    const bool last = currentMassage + 1 >= static_cast<int>(MassageInfos.size());
    if (last) {
        GameClock::current().resume(PauseReason::MessageWindow);
        if (GameManager) GameManager->GameState = static_cast<GameManagerCls::GameStates>(lastGameState);
        gameObject().setActive(false);
        if (GameManager && GameManager->AudioManager) GameManager->AudioManager->WavesVolumeCoe = 1.f;
    } else {
        ++currentMassage;
        showCurrent();
    }
    // Worked out again after the step: with three messages, the first press shows index 1 and
    // keeps the next icon, the second shows index 2 and switches to the OK icon.
    const bool nowLast = currentMassage + 1 >= static_cast<int>(MassageInfos.size());
    Ok_NextImage = nowLast ? OkImage : NextImage;
    if (GameManager)
        GameManager->PlayClipAndThenKillIt("ButtonClickClip", gameObject().parent(), true, false, 0.f, 1.f, 1.f);
}

void MassageCls::onDisable() {
    // However the window goes away, it holds the clock no longer.
    GameClock::current().resume(PauseReason::MessageWindow);
}

}  // namespace hexheal

#pragma once
// The player's save folder in the browser: an IDBFS folder whose files the browser keeps in IndexedDB.
// It is loaded once before the game starts and copied back after every save. A browser that refuses
// storage (private mode, a full quota) gives one log line per failure run and the game plays on with
// the files in memory, so nothing the player does in this visit is lost.

#include <functional>
#include <string>

namespace hx {

// Mounts the folder and loads what the browser kept there; `ready(kept)` runs once that is done, with
// kept false when the browser's storage could not be read (the folder then starts empty).
void mountBrowserStorage(const std::string& folder, std::function<void(bool kept)> ready);

// Copies the folder to the browser's storage. Asked while a copy is under way, one more copy follows it,
// so the last save always lands.
void syncBrowserStorage();

// Whether a copy is under way or waiting, for tests that reload the page.
bool browserStorageBusy();

}  // namespace hx

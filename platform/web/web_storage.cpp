#include "platform/web/web_storage.h"

#include <emscripten.h>

#include "platform/log.h"

namespace {

std::function<void(bool)> gReady;
bool gSyncing = false;  // a copy is scheduled or running
bool gAgain = false;    // another save came while it ran: copy once more when it ends
bool gRetried = false;  // the copy that failed has been tried once more
bool gFailing = false;  // the last copy failed: the next failure is not logged again

// clang-format off
EM_JS(void, hx_storage_mount, (const char* folder), {
    var dir = UTF8ToString(folder);
    var done = function(err) {
        ccall('hexheal_storage_loaded', null, ['number', 'string'],
              [err ? 0 : 1, err ? String((err && err.message) || err) : ""]);
    };
    try { FS.mkdir(dir); } catch (e) {}
    // Without IndexedDB the runtime would stop at the mount: the folder then stays in memory.
    var db = null;
    try { db = window.indexedDB || window.mozIndexedDB || window.webkitIndexedDB; } catch (e) {}
    if (!db) {
        Module.hexhealNoStorage = true;
        done(new Error("this browser offers no IndexedDB"));
        return;
    }
    try {
        FS.mount(IDBFS, {}, dir);
        FS.syncfs(true, done);
    } catch (e) {
        Module.hexhealNoStorage = true;
        done(e);
    }
});

EM_JS(void, hx_storage_sync, (void), {
    if (Module.hexhealNoStorage) {
        ccall('hexheal_storage_synced', null, ['number', 'string'], [0, "no browser storage"]);
        return;
    }
    FS.syncfs(false, function(err) {
        ccall('hexheal_storage_synced', null, ['number', 'string'],
              [err ? 0 : 1, err ? String((err && err.message) || err) : ""]);
    });
});
// Asked once, at the first save: without it the browser may clear IndexedDB when the device runs short of
// space. The answer (the browser decides, often by how much the page is used) is logged once.
EM_JS(void, hx_storage_ask_persist, (void), {
    if (!navigator.storage || !navigator.storage.persist) {
        Module.print("[Log] browser storage: this browser cannot be asked to keep the saves");
        return;
    }
    navigator.storage.persist().then(function(kept) {
        Module.hexhealPersisted = kept;
        Module.print(kept ? "[Log] browser storage: the browser keeps the saves (persistent storage granted)"
                          : "[Log] browser storage: persistent storage not granted; the browser may clear the saves when short of space");
    }, function(e) {
        Module.print("[Log] browser storage: persistent storage could not be asked for (" + ((e && e.message) || e) + ")");
    });
});
// clang-format on

bool gPersistAsked = false;

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void hexheal_storage_loaded(int ok, const char* error) {
    if (!ok) {
        hx::Log::warning(std::string("browser storage: saved progress could not be read (") + error +
                         "); the game starts fresh and saves for this visit only");
        gFailing = true;  // the copies after saves will fail alike: this line says it once
    }
    if (auto ready = std::move(gReady)) ready(ok != 0);
}

EMSCRIPTEN_KEEPALIVE void hexheal_storage_synced(int ok, const char* error) {
    gSyncing = false;
    // A save that began while the copy was looking at the folder can make a file it listed vanish
    // (a temporary file renamed over its save): such a copy is tried once more before it counts.
    if (!ok && !gRetried && !gFailing) {
        gRetried = true;
        gSyncing = true;
        hx_storage_sync();
        return;
    }
    gRetried = false;
    if (!ok && !gFailing)
        hx::Log::warning(std::string("browser storage: progress not kept by the browser (") + error +
                         "); the game plays on");
    gFailing = !ok;
    if (gAgain) {
        gAgain = false;
        gSyncing = true;
        hx_storage_sync();
    }
}

EMSCRIPTEN_KEEPALIVE int hexheal_storage_busy() { return hx::browserStorageBusy() ? 1 : 0; }
}

namespace hx {

void mountBrowserStorage(const std::string& folder, std::function<void(bool)> ready) {
    gReady = std::move(ready);
    hx_storage_mount(folder.c_str());
}

void syncBrowserStorage() {
    if (!gPersistAsked) {
        gPersistAsked = true;
        hx_storage_ask_persist();
    }
    if (gSyncing) {
        gAgain = true;
        return;
    }
    gSyncing = true;
    // The copy starts once the frame that saved has handed control back to the browser: by then every
    // file of that save (both records, their check files) has been renamed into place.
    emscripten_async_call([](void*) { hx_storage_sync(); }, nullptr, 0);
}

bool browserStorageBusy() { return gSyncing || gAgain; }

}  // namespace hx

// The few libcurl entry points the HTTP client uses, resolved from the shared library the first time
// one is called. A run that never sends a report (every headless run, every test without a server)
// never loads libcurl and the network and TLS libraries behind it, which is most of what the dynamic
// linker had to do at start-up. Without libcurl on the machine every call fails the way libcurl itself
// fails (null handles, error codes), with one log line saying why, and the game plays on.

#define CURL_DISABLE_TYPECHECK  // these are the functions themselves, not the checking macros
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/log.h"

namespace {

struct CurlApi {
    bool loaded = false;
    CURLcode (*global_init)(long) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    const char* (*multi_strerror)(CURLMcode) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

template <class F>
bool resolve(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

// The linker defines _DYNAMIC in every dynamically linked program; a static one (hexheal-sim) has none.
extern "C" __attribute__((weak)) const int _DYNAMIC[];

const CurlApi& api() {
    static CurlApi a;
    static std::once_flag once;
    std::call_once(once, [] {
        if (_DYNAMIC == nullptr) {
            // A shared library would bring a C library of its own into the process, which does not mix.
            hx::Log::warning("HTTP: a statically linked program opens no libcurl; reports are not sent");
            return;
        }
        void* lib = nullptr;
        std::string why;
        for (const char* name : {"libcurl.so.4", "libcurl.so"}) {
            lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (lib) break;
            if (const char* e = dlerror()) why = e;
        }
        if (!lib) {
            hx::Log::warning("HTTP: libcurl cannot be loaded (" + why + "); reports are not sent");
            return;
        }
        const bool ok =
            resolve(lib, "curl_global_init", a.global_init) && resolve(lib, "curl_global_cleanup", a.global_cleanup) &&
            resolve(lib, "curl_multi_init", a.multi_init) && resolve(lib, "curl_multi_cleanup", a.multi_cleanup) &&
            resolve(lib, "curl_multi_add_handle", a.multi_add_handle) &&
            resolve(lib, "curl_multi_remove_handle", a.multi_remove_handle) &&
            resolve(lib, "curl_multi_perform", a.multi_perform) &&
            resolve(lib, "curl_multi_info_read", a.multi_info_read) &&
            resolve(lib, "curl_multi_strerror", a.multi_strerror) && resolve(lib, "curl_easy_init", a.easy_init) &&
            resolve(lib, "curl_easy_cleanup", a.easy_cleanup) && resolve(lib, "curl_easy_setopt", a.easy_setopt) &&
            resolve(lib, "curl_easy_getinfo", a.easy_getinfo) && resolve(lib, "curl_easy_strerror", a.easy_strerror) &&
            resolve(lib, "curl_slist_append", a.slist_append) && resolve(lib, "curl_slist_free_all", a.slist_free_all);
        if (!ok) {
            hx::Log::warning("HTTP: the libcurl found lacks a function the client needs; reports are not sent");
            a = CurlApi{};
            return;
        }
        a.loaded = true;  // kept loaded for the rest of the run
    });
    return a;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return api().loaded ? api().global_init(flags) : CURLE_FAILED_INIT; }

void curl_global_cleanup(void) {
    if (api().loaded) api().global_cleanup();
}

CURLM* curl_multi_init(void) { return api().loaded ? api().multi_init() : nullptr; }

CURLMcode curl_multi_cleanup(CURLM* m) { return api().loaded ? api().multi_cleanup(m) : CURLM_BAD_HANDLE; }

CURLMcode curl_multi_add_handle(CURLM* m, CURL* e) {
    return api().loaded ? api().multi_add_handle(m, e) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* m, CURL* e) {
    return api().loaded ? api().multi_remove_handle(m, e) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* m, int* running) {
    if (!api().loaded) {
        if (running) *running = 0;
        return CURLM_BAD_HANDLE;
    }
    return api().multi_perform(m, running);
}

CURLMsg* curl_multi_info_read(CURLM* m, int* left) {
    if (!api().loaded) {
        if (left) *left = 0;
        return nullptr;
    }
    return api().multi_info_read(m, left);
}

const char* curl_multi_strerror(CURLMcode code) {
    return api().loaded ? api().multi_strerror(code) : "libcurl is not available";
}

CURL* curl_easy_init(void) { return api().loaded ? api().easy_init() : nullptr; }

void curl_easy_cleanup(CURL* e) {
    if (api().loaded) api().easy_cleanup(e);
}

// Every option takes one argument, whose type the option's number range gives.
CURLcode curl_easy_setopt(CURL* e, CURLoption option, ...) {
    if (!api().loaded) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode r;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        r = api().easy_setopt(e, option, va_arg(ap, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        r = api().easy_setopt(e, option, va_arg(ap, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Fn = void (*)();
        r = api().easy_setopt(e, option, va_arg(ap, Fn));
    } else if (option < CURLOPTTYPE_BLOB) {
        r = api().easy_setopt(e, option, va_arg(ap, curl_off_t));
    } else {
        r = api().easy_setopt(e, option, va_arg(ap, void*));
    }
    va_end(ap);
    return r;
}

// Every piece of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* e, CURLINFO info, ...) {
    if (!api().loaded) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    CURLcode r = api().easy_getinfo(e, info, va_arg(ap, void*));
    va_end(ap);
    return r;
}

const char* curl_easy_strerror(CURLcode code) {
    return api().loaded ? api().easy_strerror(code) : "libcurl is not available";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return api().loaded ? api().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (api().loaded) api().slist_free_all(list);
}

}  // extern "C"

#pragma once
// The coroutine library, wherever the standard library keeps it. Older libc++ (the one the browser
// build uses) has it only as <experimental/coroutine>; its names are brought into std so that engine
// code reads the same everywhere.
//
// HX_SYMMETRIC_TRANSFER says whether an awaiter may hand control straight to another coroutine by
// returning its handle from await_suspend. That needs guaranteed tail calls; WebAssembly has them only
// behind a feature flag that not every browser ships, so the browser build does without it and the
// routine scheduler resumes the next coroutine itself.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#ifndef HX_SYMMETRIC_TRANSFER
#if defined(__EMSCRIPTEN__) || defined(HEXHEAL_NO_SYMMETRIC_TRANSFER)
#define HX_SYMMETRIC_TRANSFER 0
#else
#define HX_SYMMETRIC_TRANSFER 1
#endif
#endif

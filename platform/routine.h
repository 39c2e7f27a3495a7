#pragma once
// Timed routines: C++20 coroutines run by the engine on the game clock.
//
//   hx::Routine Blink(SpriteRenderer& s) {
//       for (;;) {
//           s.setVisible(!s.visible());
//           co_await hx::WaitForSeconds{0.5f};   // game time: stands still while the time scale is 0
//       }
//   }
//   component.startRoutine(Blink(sprite));
//
// A wait of d seconds begun at float time t0 resumes in the first later frame whose float time is
// >= t0 + d (a float sum). NextFrame resumes in the next frame's routine step, EndOfFrame at the end of
// the current frame. `co_await other()` runs another routine to its end inside this one; an exception
// thrown inside travels up to the awaiting routine, and one that leaves the outermost routine is written
// to the log as an exception (the game goes on).

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "platform/coroutine_compat.h"

namespace hx {

namespace detail {
struct RoutineSlot;
}

class Routine {
public:
    struct promise_type {
        detail::RoutineSlot* slot = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
#if HX_SYMMETRIC_TRANSFER
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
#else
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
#endif
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it as a part of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
#if HX_SYMMETRIC_TRANSFER
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
#else
    void await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
#endif
    void await_resume();

private:
    Handle handle_;
};

// A handle to a started routine; stopping a finished or already stopped routine does nothing.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

}  // namespace hx

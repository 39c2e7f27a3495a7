#pragma once
// Keeps the started routines of one engine and resumes them when their waits are due.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ref.h"
#include "platform/routine.h"

namespace hx {

class Component;

namespace detail {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

struct RoutineSlot {
    std::uint64_t id = 0;
    Routine::Handle top;
    std::coroutine_handle<> leaf;  // innermost suspended routine, the one to resume
    Component* owner = nullptr;
    std::shared_ptr<LifeToken> ownerLife;
    WaitKind wait = WaitKind::None;
    float target = 0.f;          // Seconds: the float time to reach
    std::int64_t waitFrame = 0;  // frame in which the wait began
    std::int64_t dueFrame = 0;   // EndOfFrame: the frame whose end resumes it
    bool running = false;
    bool handOver = false;  // without symmetric transfer: `leaf` is to be resumed next
    bool stopped = false;
};

}  // namespace detail

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAllOf(const Component* owner);

    void runDue(std::int64_t frame, float time);  // the frame's routine step
    void runEndOfFrame(std::int64_t frame);
    std::size_t count() const;

private:
    void resume(detail::RoutineSlot& slot);
    void removeFinished();
    void resumeListed();
    std::vector<std::unique_ptr<detail::RoutineSlot>> slots_;
    std::vector<std::uint64_t> due_;  // reused every frame
    std::uint64_t nextId_ = 1;
};

}  // namespace hx

/*
 * Runs coroutine routines for components, each held in a slot that records what it waits for and
 * which nested coroutine to continue. start runs a routine up to its first wait; the awaiters then
 * write the wait into the slot, and runDue or runEndOfFrame picks it up again once that wait is
 * over. Awaiting another Routine passes the slot down, so a whole chain of nested routines counts
 * as one entry. Stopping only marks a slot, and removeFinished destroys it when it is not running.
 */
#include "platform/routine.h"

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/routine_scheduler.h"

namespace hx {

#if HX_SYMMETRIC_TRANSFER
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    if (auto c = h.promise().continuation) return c;
    // A top routine has nobody awaiting it, so control goes back to whoever called resume.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
    // The nested routine shares the slot, so a wait inside it suspends the whole chain.
    handle_.promise().slot = awaiting.promise().slot;
    handle_.promise().continuation = awaiting;
    return handle_;
}
#else
// Without symmetric transfer the coroutine hands over by naming its successor in the slot and
// returning to the scheduler, which resumes the successor (RoutineScheduler::resume).
void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    // With no continuation handOver stays false, which ends the loop in RoutineScheduler::resume.
    if (p.continuation && p.slot) {
        p.slot->leaf = p.continuation;
        p.slot->handOver = true;
    }
}

void Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
    auto* slot = awaiting.promise().slot;
    handle_.promise().slot = slot;
    handle_.promise().continuation = awaiting;
    slot->leaf = handle_;
    slot->handOver = true;
}
#endif

void Routine::await_resume() {
    // A nested routine's exception surfaces at the awaiting co_await, climbing level by level;
    // what the top one lets out is logged by resume.
    if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

namespace {
detail::RoutineSlot& slotOf(std::coroutine_handle<Routine::promise_type> h, std::coroutine_handle<> self) {
    auto* slot = h.promise().slot;
    // The next resume must continue the innermost coroutine, not the top one, which is still
    // awaiting it.
    slot->leaf = self;
    return *slot;
}
}  // namespace

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& slot = slotOf(h, h);
    auto& engine = Engine::current();
    slot.wait = detail::WaitKind::Seconds;
    slot.target = engine.time() + seconds;  // a float sum, as all game time arithmetic
    // runDue wants a later frame as well as the time, so a wait of 0 seconds begun in frame 7 ends
    // in frame 8 at the earliest.
    slot.waitFrame = engine.frameCount();
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& slot = slotOf(h, h);
    slot.wait = detail::WaitKind::NextFrame;
    slot.waitFrame = Engine::current().frameCount();
}

void EndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& slot = slotOf(h, h);
    auto& engine = Engine::current();
    slot.wait = detail::WaitKind::EndOfFrame;
    // Awaited in frame 7, this is due in frame 7 while its end is not yet reached, otherwise in
    // frame 8.
    slot.dueFrame = engine.endOfFrameReached() ? engine.frameCount() + 1 : engine.frameCount();
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : slots_)
        if (s->top) s->top.destroy();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    auto slot = std::make_unique<detail::RoutineSlot>();
    slot->id = nextId_++;
    slot->top = routine.release();
    slot->top.promise().slot = slot.get();
    slot->leaf = slot->top;
    slot->owner = &owner;
    slot->ownerLife = owner.lifeToken();
    auto* raw = slot.get();
    slots_.push_back(std::move(slot));
    // The slot is already listed, so the routine can be stopped from inside its own first run. The
    // raw pointer survives growth of slots_ because the slot itself does not move.
    resume(*raw);
    // The id is copied first, since removeFinished frees the slot of a routine that ended without
    // waiting.
    RoutineHandle handle{raw->id};
    removeFinished();
    return handle;
}

void RoutineScheduler::resume(detail::RoutineSlot& slot) {
    // Cleared before running, so that afterwards it holds only a wait set during this run.
    slot.wait = detail::WaitKind::None;
    slot.running = true;
    do {
        slot.handOver = false;
        slot.leaf.resume();
    } while (slot.handOver);
    slot.running = false;
    if (slot.top.done()) {
        if (auto ex = slot.top.promise().exception) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& e) {
                Log::write(LogType::Exception, std::string("exception in a routine: ") + e.what(),
                           Log::captureStackTrace(1));
            } catch (...) {
                Log::write(LogType::Exception, "unknown exception in a routine", Log::captureStackTrace(1));
            }
        }
        slot.stopped = true;
    }
}

void RoutineScheduler::stop(RoutineHandle handle) {
    for (auto& s : slots_)
        if (s->id == handle.id) s->stopped = true;
    removeFinished();
}

void RoutineScheduler::stopAllOf(const Component* owner) {
    for (auto& s : slots_)
        if (s->owner == owner) s->stopped = true;
    removeFinished();
}

void RoutineScheduler::removeFinished() {
    // A routine that stops itself (or destroys its own object) is still on the stack: it is removed
    // once its resume has returned.
    bool any = false;
    for (auto& s : slots_) any = any || (s->stopped && !s->running);
    if (!any) return;
    // Slots leave the list before their frames are destroyed, because destructors of a routine's
    // locals may call back into the scheduler.
    std::vector<std::unique_ptr<detail::RoutineSlot>> dead;
    std::erase_if(slots_, [&](std::unique_ptr<detail::RoutineSlot>& s) {
        if (!s->stopped || s->running) return false;
        dead.push_back(std::move(s));
        return true;
    });
    for (auto& s : dead) s->top.destroy();
}

void RoutineScheduler::resumeListed() {
    for (auto id : due_) {
        // Looked up by id and index because a resumed routine can add or remove slots, which would
        // invalidate iterators.
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            auto& s = *slots_[i];
            if (s.id != id) continue;
            // Checked again here: a routine resumed earlier in this pass may have stopped this one
            // or ended its owner.
            if (!s.stopped && s.ownerLife->alive) resume(s);
            break;
        }
    }
    removeFinished();
}

void RoutineScheduler::runDue(std::int64_t frame, float time) {
    // Due ones are listed first: routines started while they run wait at least until the next frame.
    due_.clear();
    for (auto& s : slots_) {
        if (s->stopped || !s->ownerLife->alive) continue;
        bool ready = (s->wait == detail::WaitKind::Seconds && frame > s->waitFrame && time >= s->target) ||
                     (s->wait == detail::WaitKind::NextFrame && frame > s->waitFrame);
        if (ready) due_.push_back(s->id);
    }
    resumeListed();
}

void RoutineScheduler::runEndOfFrame(std::int64_t frame) {
    due_.clear();
    for (auto& s : slots_)
        if (!s->stopped && s->wait == detail::WaitKind::EndOfFrame && s->dueFrame <= frame) due_.push_back(s->id);
    resumeListed();
}

std::size_t RoutineScheduler::count() const {
    std::size_t n = 0;
    // A routine that stopped itself but is still running is not counted.
    for (auto& s : slots_)
        if (!s->stopped) ++n;
    return n;
}

}  // namespace hx

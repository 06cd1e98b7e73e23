/*
 * Decides when the delayed call and the idle tick are due, from the times the caller passes in.
 */
#include "shell/loop_timer.h"

namespace zel {

void LoopTimer::clearDelay() {
    delayInterval_ = 0;
    delayStart_ = 0;
}

void LoopTimer::scheduleDelay(uint32_t now, uint32_t ms) {
    delayStart_ = now;
    delayInterval_ = ms;
}

bool LoopTimer::takeDueDelay(uint32_t now) {
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32.
    if (delayInterval_ == 0 || uint32_t(now - delayStart_) <= delayInterval_) return false;
    delayInterval_ = 0;
    return true;
}

bool LoopTimer::takeDueTick(uint32_t now, uint32_t idleInterval) {
    if (idleInterval == 0 || uint32_t(now - lastTick_) < idleInterval) return false;
    lastTick_ = now;
    return true;
}

uint32_t LoopTimer::suspend(uint32_t idleInterval) {
    // A repeated suspend passes 0, which must not overwrite the saved interval.
    if (idleInterval != 0) savedIdleInterval_ = idleInterval;
    return 0;
}

uint32_t LoopTimer::resume(uint32_t idleInterval) const {
    return savedIdleInterval_ != 0 ? savedIdleInterval_ : idleInterval;
}

}  // namespace zel

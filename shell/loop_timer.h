// The time decisions of the shell's message loop, on the 32-bit millisecond clock of timeGetTime.
// The loop feeds it the clock; all differences are taken modulo 2^32, so the wrap of the clock
// after 49.7 days is harmless.
#pragma once

#include <cstdint>

namespace zel {

class LoopTimer {
public:
    // Start-up: no delayed call pending.
    void clearDelay();
    // Loop start: the first tick period begins now.
    void startTicks(uint32_t now) { lastTick_ = now; }

    // A new call replaces a pending one; 0 ms leaves none pending.
    void scheduleDelay(uint32_t now, uint32_t ms);
    // True once strictly more than the delay has passed; the call is then no longer pending, so a
    // handler may schedule the next one.
    bool takeDueDelay(uint32_t now);
    bool delayPending() const { return delayInterval_ != 0; }
    uint32_t delayInterval() const { return delayInterval_; }
    uint32_t delayStart() const { return delayStart_; }

    // True when at least idleInterval ms have passed since the last tick ran; the next period starts
    // now, so late ticks are not caught up. An interval of 0 is a suspended tick and never due.
    bool takeDueTick(uint32_t now, uint32_t idleInterval);

    // The interval while suspended (0); a non-zero interval is remembered first. The memory is never
    // cleared, so suspending twice keeps the value from before the first suspension.
    uint32_t suspend(uint32_t idleInterval);
    // The remembered interval, or the current one when nothing was remembered.
    uint32_t resume(uint32_t idleInterval) const;
    uint32_t savedIdleInterval() const { return savedIdleInterval_; }

private:
    uint32_t delayInterval_ = 0;
    uint32_t delayStart_ = 0;
    uint32_t savedIdleInterval_ = 0;
    uint32_t lastTick_ = 0;
};

}  // namespace zel

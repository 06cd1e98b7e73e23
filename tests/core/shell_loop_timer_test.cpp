#include "shell/loop_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel {
namespace {

// One pass of the shell's loop after its message step, as the loop makes it: blocked while the
// tick is suspended, otherwise the delayed call first, then the tick with the interval as it is then.
struct Loop {
    LoopTimer timer;
    uint32_t idleInterval = 0;

    std::string pass(uint32_t now) {
        if (idleInterval == 0) return "blocked";
        std::string fired;
        if (timer.takeDueDelay(now)) fired += "delay";
        if (timer.takeDueTick(now, idleInterval)) fired += fired.empty() ? "tick" : "+tick";
        return fired;
    }
};

enum class Do { Pass, Schedule, Suspend, Resume };

struct Step {
    Do what;
    uint32_t now;          // clock for Pass and Schedule
    uint32_t ms;           // delay for Schedule
    const char* expected;  // what the pass fired ("" for nothing); unused for the others
};

struct Case {
    const char* name;
    uint32_t idleInterval;
    uint32_t loopStart;
    std::vector<Step> steps;
    uint32_t finalIdleInterval;
};

Step Pass(uint32_t now, const char* expected) { return {Do::Pass, now, 0, expected}; }
Step Schedule(uint32_t now, uint32_t ms) { return {Do::Schedule, now, ms, nullptr}; }
Step Suspend() { return {Do::Suspend, 0, 0, nullptr}; }
Step Resume() { return {Do::Resume, 0, 0, nullptr}; }

TEST(LoopTimer, PassesFireTickAndDelayedCallAtTheirTime) {
    const Case cases[] = {
        {"tick due when exactly the interval has passed", 250, 1000,
         {Pass(1249, ""), Pass(1250, "tick"), Pass(1251, ""), Pass(1499, ""), Pass(1500, "tick")}, 250},
        {"late tick runs once and is not caught up", 100, 0,
         {Pass(350, "tick"), Pass(351, ""), Pass(449, ""), Pass(450, "tick")}, 100},
        {"tick across the wrap of the clock", 0x20, 0xFFFFFFF0,
         {Pass(0xFFFFFFFF, ""), Pass(0x0, ""), Pass(0xF, ""), Pass(0x10, "tick")}, 0x20},
        {"delay needs strictly more than its interval and fires once", 10000, 0,
         {Schedule(1000, 300), Pass(1300, ""), Pass(1301, "delay"), Pass(1302, ""), Pass(5000, "")}, 10000},
        {"delay across the wrap of the clock", 10000, 0xFFFFFF00,
         {Schedule(0xFFFFFFF0, 0x20), Pass(0xFFFFFFFF, ""), Pass(0x10, ""), Pass(0x11, "delay")}, 10000},
        {"new delay replaces the pending one", 10000, 0,
         {Schedule(1000, 300), Schedule(1200, 300), Pass(1301, ""), Pass(1500, ""), Pass(1501, "delay")}, 10000},
        {"delay of 0 ms is none pending", 10000, 0, {Schedule(1000, 0), Pass(1001, ""), Pass(9000, "")}, 10000},
        {"delay and tick due on the same pass", 100, 0, {Schedule(0, 50), Pass(100, "delay+tick")}, 100},
        {"suspended loop blocks and keeps the delay", 250, 0,
         {Schedule(1000, 300), Suspend(), Pass(1200, "blocked"), Pass(2000, "blocked")}, 0},
        {"delay scheduled while suspended fires after resume", 250, 0,
         {Suspend(), Schedule(1000, 300), Pass(2000, "blocked"), Resume(), Pass(2001, "delay+tick")}, 250},
        {"suspend twice then resume restores the first interval", 250, 0,
         {Suspend(), Pass(300, "blocked"), Suspend(), Resume(), Pass(300, "tick")}, 250},
        {"resume without suspend leaves the interval", 250, 0, {Resume(), Pass(250, "tick")}, 250},
        {"resume of a never-started tick leaves it off", 0, 0, {Resume(), Pass(250, "blocked")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop loop;
        loop.idleInterval = c.idleInterval;
        loop.timer.clearDelay();
        loop.timer.startTicks(c.loopStart);
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(index++));
            switch (step.what) {
            case Do::Pass: EXPECT_EQ(loop.pass(step.now), step.expected); break;
            case Do::Schedule: loop.timer.scheduleDelay(step.now, step.ms); break;
            case Do::Suspend: loop.idleInterval = loop.timer.suspend(loop.idleInterval); break;
            case Do::Resume: loop.idleInterval = loop.timer.resume(loop.idleInterval); break;
            }
        }
        EXPECT_EQ(loop.idleInterval, c.finalIdleInterval);
    }
}

TEST(LoopTimer, RememberedIntervalIsNeverCleared) {
    LoopTimer timer;
    uint32_t interval = timer.suspend(250);
    EXPECT_EQ(interval, 0u);
    interval = timer.resume(interval);
    EXPECT_EQ(interval, 250u);
    // The program changes its interval and turns the tick off by hand; resume still brings back the
    // remembered value.
    EXPECT_EQ(timer.resume(0), 250u);
    // A later suspension of another interval replaces the memory.
    interval = timer.suspend(100);
    EXPECT_EQ(timer.resume(interval), 100u);
}

TEST(LoopTimer, DueDelayIsNoLongerPendingSoTheHandlerMayScheduleTheNext) {
    LoopTimer timer;
    timer.clearDelay();
    timer.scheduleDelay(1000, 300);
    ASSERT_TRUE(timer.takeDueDelay(1301));
    EXPECT_FALSE(timer.delayPending());
    // What OnDelayedCall would do: the next call counts from now.
    timer.scheduleDelay(1301, 300);
    EXPECT_FALSE(timer.takeDueDelay(1601));
    EXPECT_TRUE(timer.takeDueDelay(1602));
}

TEST(LoopTimer, SuspendedTickIsNeverDue) {
    // A delayed call that suspends the tick (putting the window away) must not be followed by a tick
    // on the same pass.
    LoopTimer timer;
    timer.startTicks(0);
    EXPECT_FALSE(timer.takeDueTick(100000, 0));
}

}  // namespace
}  // namespace zel

// The parked helper threads: a part that throws (memory short) on a helper or on the caller reaches
// the caller once every part that started has returned, and the helpers go on serving.
#include "output/helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace zel {
namespace {

TEST(Helpers, AThrowReachesTheCallerAfterEveryStartedPartReturned) {
    const auto caller = std::this_thread::get_id();
    // Started and parked before the job the test watches.
    Helpers::shared().runParts(4, [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    for (bool onHelper : {true, false}) {
        SCOPED_TRACE(onHelper ? "thrown on a helper" : "thrown on the caller");
        std::atomic<int> running{0}, helped{0};
        bool caught = false;
        try {
            Helpers::shared().runParts(12, [&](int) {
                ++running;
                const bool mine = std::this_thread::get_id() == caller;
                if (!mine) ++helped;
                // The caller's parts wait a little for a helper to take one.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(mine ? 200 : 20);
                while (std::chrono::steady_clock::now() < until && (mine ? helped == 0 : true))
                    std::this_thread::yield();
                --running;
                if (mine != onHelper) throw std::bad_alloc();
            });
        } catch (const std::bad_alloc&) {
            caught = true;
            EXPECT_EQ(running, 0) << "a part still ran when the throw reached the caller";
        }
        if (onHelper && helped == 0) GTEST_SKIP() << "no helper thread took a part on this machine";
        EXPECT_TRUE(caught);
        // Served again, every part once.
        std::atomic<int> parts{0};
        Helpers::shared().runParts(8, [&](int) { ++parts; });
        EXPECT_EQ(parts, 8);
    }
}

}  // namespace
}  // namespace zel

/*
 * Checks when a rectangle counts as empty or as zero, and how a tracker joins each new area with
 * the one before.
 */
#include "shell/rect.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(Rect, ZeroIsNotTheSameAsEmpty) {
    struct Row { const char* name; Rect r; bool empty; bool zero; };
    const Row rows[] = {
        {"all zero", {0, 0, 0, 0}, true, true},
        {"point at 5,5", {5, 5, 5, 5}, true, false},
        {"one pixel high at origin", {0, 0, 0, 1}, true, false},
        {"one pixel", {0, 0, 1, 1}, false, false},
        {"inverted", {10, 10, 5, 20}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.r.empty(), row.empty);
        EXPECT_EQ(row.r.zero(), row.zero);
    }
}

// Each refresh returns old and new area together but remembers the new one alone. An empty area
// adds nothing: counted as a point at the origin, it would stretch the last result to 0, 0.
TEST(DirtyTracker, FirstRefreshMarksCurrentThenUnionWithPrevious) {
    DirtyTracker t;
    EXPECT_EQ(t.refresh({10, 10, 20, 20}), (Rect{10, 10, 20, 20}));
    EXPECT_EQ(t.refresh({30, 5, 40, 15}), (Rect{10, 5, 40, 20}));
    EXPECT_EQ(t.remembered(), (Rect{30, 5, 40, 15}));
    // An item that vanished still repaints where it was.
    EXPECT_EQ(t.refresh({}), (Rect{30, 5, 40, 15}));
}

}  // namespace
}  // namespace zel

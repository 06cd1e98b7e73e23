// An object bound to its window: messages reach that object, a handler that throws does not end
// the program, and the binding ends with the window.
#include "shell/window_base_win32.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zel {
namespace {

constexpr char kClass[] = "ZelWindowBaseTest";
constexpr UINT kAsk = WM_APP + 1;    // answers with the object's tag
constexpr UINT kThrow = WM_APP + 2;  // the handler throws

class Probe : public WindowBase {
public:
    explicit Probe(int tag) : tag_(tag) {}
    int createSeen = 0;
    int destroySeen = 0;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_CREATE: ++createSeen; return 0;
        case WM_DESTROY: ++destroySeen; return 0;
        case kAsk: return tag_;
        case kThrow: throw std::runtime_error("handler failed");
        default: return WindowBase::OnMessage(message, wParam, lParam);
        }
    }

private:
    int tag_;
};

class WindowBaseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WindowBase::RegisterWindowClass(GetModuleHandleA(nullptr), kClass)); }
    static bool Make(Probe& probe) {
        return probe.Create(kClass, "probe", WS_POPUP, 0, 0, 0, 10, 10, nullptr, GetModuleHandleA(nullptr));
    }
};

TEST_F(WindowBaseTest, EachWindowTalksToItsOwnObjectFromCreationOn) {
    Probe first(11), second(22);
    ASSERT_TRUE(Make(first));
    ASSERT_TRUE(Make(second));
    EXPECT_EQ(first.createSeen, 1) << "WM_CREATE already reaches the object";
    EXPECT_EQ(WindowBase::FromWindow(first.window()), &first);
    EXPECT_EQ(SendMessageA(first.window(), kAsk, 0, 0), 11);
    EXPECT_EQ(SendMessageA(second.window(), kAsk, 0, 0), 22);
    EXPECT_FALSE(Make(first)) << "one window per object";
}

TEST_F(WindowBaseTest, AThrowingHandlerCountsAsNotHandled) {
    Probe probe(5);
    ASSERT_TRUE(Make(probe));
    // The exception stops at the boundary; the message gets the default handling (0 here).
    EXPECT_EQ(SendMessageA(probe.window(), kThrow, 0, 0), 0);
    EXPECT_EQ(SendMessageA(probe.window(), kAsk, 0, 0), 5) << "the window still works";
}

TEST_F(WindowBaseTest, TheBindingEndsWithTheWindowAndWithTheObject) {
    HWND window = nullptr;
    {
        Probe probe(7);
        ASSERT_TRUE(Make(probe));
        window = probe.window();
        ASSERT_TRUE(DestroyWindow(window));
        EXPECT_EQ(probe.destroySeen, 1);
        EXPECT_EQ(probe.window(), nullptr);
        EXPECT_EQ(WindowBase::FromWindow(window), nullptr);
    }
    {
        Probe probe(8);
        ASSERT_TRUE(Make(probe));
        window = probe.window();
    }
    // The object's end destroyed its window, so no message can reach the dead object.
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace zel

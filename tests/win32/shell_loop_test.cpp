// Start-up, the message loop and shutdown run on the test's own thread, with a class (and mutex)
// name of their own so they never meet a running program.
#include "shell/core_app_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace zel {
namespace {

constexpr char kClass[] = "ZelShellLoopTest";
constexpr UINT kResume = WM_APP + 1;   // resumes the tick
constexpr UINT kQueued = WM_APP + 2;   // one of several queued messages
constexpr UINT kQuitCode = 99;         // the watchdog's quit: the loop got stuck

// Each case is one program run; what it does is set up by the test through these members.
class LoopApp : public CoreApp {
public:
    std::vector<std::string> events;
    uint32_t initialInterval = 0;
    bool suspendAtStart = false;
    uint32_t delayAtStart = 0;
    int queuedAtCreate = 0;
    int idleCallsUntilQuit = 0;
    bool goOnWhenAlreadyRunning = false;
    bool initResult = true;
    HWND windowSeenAtCreate = nullptr;
    int idleCalls = 0;
    int queuedHandled = 0;

    LoopApp() {
        std::strcpy(className, kClass);
        instance = GetModuleHandleA(nullptr);
        showCommand = SW_SHOWNOACTIVATE;
        clientWidth = 160;
        clientHeight = 120;
    }

    bool Init() override {
        events.push_back("init");
        idleInterval = initialInterval;
        if (suspendAtStart) SuspendIdle(true);
        if (delayAtStart) ScheduleDelayedCall(delayAtStart);
        return initResult;
    }
    bool OnAlreadyRunning() override {
        events.push_back("already-running");
        return goOnWhenAlreadyRunning;
    }
    bool OnExit() override {
        events.push_back("exit");
        return true;
    }
    bool OnIdle() override {
        events.push_back("tick");
        return ++idleCalls != idleCallsUntilQuit;
    }
    bool OnDelayedCall() override {
        events.push_back("delayed");
        return false;
    }
    void OnCreate(LPARAM) override {
        windowSeenAtCreate = AppWindow();
        events.push_back("create");
        for (int i = 0; i < queuedAtCreate; ++i) PostMessageA(window, kQueued, i, 0);
    }
    bool WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kResume) {
            events.push_back("resume");
            SuspendIdle(false);
            return true;
        }
        if (message == kQueued) {
            events.push_back("queued");
            if (++queuedHandled == queuedAtCreate) PostQuitMessage(0);
            return true;
        }
        return DispatchBasicMessage(message, wParam, lParam);
    }
};

class ShellLoop : public ::testing::Test {
protected:
    void TearDown() override {
        if (app.window) DestroyWindow(app.window);
        // Destruction posts a quit; it must not end the next case's loop.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }

    // Runs the loop with a watchdog that ends it with kQuitCode if it is still running after 10 s.
    int RunLoopGuarded() {
        const DWORD thread = GetCurrentThreadId();
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread watchdog([thread, done] {
            if (WaitForSingleObject(done, 10000) == WAIT_TIMEOUT) PostThreadMessageA(thread, WM_QUIT, kQuitCode, 0);
        });
        const int result = app.RunMessageLoop();
        SetEvent(done);
        watchdog.join();
        CloseHandle(done);
        return result;
    }

    LoopApp app;
};

TEST_F(ShellLoop, StartUpRecordsTheWindowBeforeAnyHandlerAndTheProgramFolder) {
    app.initialInterval = 20;
    app.idleCallsUntilQuit = 3;
    ASSERT_TRUE(app.StartUp(""));
    ASSERT_NE(app.window, nullptr);
    EXPECT_EQ(app.windowSeenAtCreate, app.window);
    EXPECT_TRUE(IsWindowVisible(app.window));
    RECT client;
    GetClientRect(app.window, &client);
    EXPECT_EQ(client.right, 160);
    EXPECT_EQ(client.bottom, 120);

    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    *(std::strrchr(path, '\\') + 1) = '\0';
    EXPECT_STREQ(AppModuleDirectory(), path);

    // OnIdle's false ends the loop with 0 before another tick.
    EXPECT_EQ(RunLoopGuarded(), 0);
    EXPECT_EQ(app.idleCalls, 3);
    app.ShutDown();
    const std::vector<std::string> expected = {"init", "create", "tick", "tick", "tick", "exit"};
    EXPECT_EQ(app.events, expected);
}

TEST_F(ShellLoop, DelayScheduledWhileSuspendedFiresOnlyAfterResume) {
    app.initialInterval = 10000;
    app.suspendAtStart = true;
    app.delayAtStart = 1;
    ASSERT_TRUE(app.StartUp(""));
    EXPECT_EQ(app.idleInterval, 0u);
    // The delay runs out long before the resume arrives, while the loop is blocked.
    Sleep(50);
    PostMessageA(app.window, kResume, 0, 0);
    EXPECT_EQ(RunLoopGuarded(), 0);
    EXPECT_EQ(app.idleInterval, 10000u);
    app.ShutDown();
    const std::vector<std::string> expected = {"init", "create", "resume", "delayed", "exit"};
    EXPECT_EQ(app.events, expected);
}

TEST_F(ShellLoop, SuspendedLoopHandlesEveryQueuedMessageWithoutNewInput) {
    // Three messages wait in the queue when the blocking loop starts; none may wait for a fourth.
    app.queuedAtCreate = 3;
    ASSERT_TRUE(app.StartUp(""));
    EXPECT_EQ(RunLoopGuarded(), 0);
    EXPECT_EQ(app.queuedHandled, 3);
    app.ShutDown();
}

TEST_F(ShellLoop, FailedInitOrSecondInstanceSkipsTheWindowButRunsShutdown) {
    struct Row { const char* name; bool initResult; bool otherRunning; bool goOn; bool started; const char* events; };
    const Row rows[] = {
        {"init fails before the mutex", false, true, false, false, "init exit"},
        {"second instance ends by default", true, true, false, false, "init already-running exit"},
        {"second instance may go on", true, true, true, true, "init already-running create exit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopApp run;
        run.initResult = row.initResult;
        run.goOnWhenAlreadyRunning = row.goOn;
        HANDLE other = row.otherRunning ? CreateMutexA(nullptr, FALSE, kClass) : nullptr;
        EXPECT_EQ(run.StartUp(""), row.started);
        EXPECT_EQ(run.window != nullptr, row.started);
        run.ShutDown();
        std::string events;
        for (const std::string& e : run.events) events += (events.empty() ? "" : " ") + e;
        EXPECT_EQ(events, row.events);
        // The first instance's marker is left alone.
        if (other) {
            HANDLE again = OpenMutexA(SYNCHRONIZE, FALSE, kClass);
            EXPECT_NE(again, nullptr);
            if (again) CloseHandle(again);
            CloseHandle(other);
        }
        if (run.window) DestroyWindow(run.window);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }
}

TEST_F(ShellLoop, ShutdownOfTheFirstInstanceRemovesTheMarker) {
    // A name of its own: a second instance above keeps its marker handle to the end of the process.
    const char name[] = "ZelShellMarkerTest";
    std::strcpy(app.className, name);
    app.initialInterval = 1;
    app.idleCallsUntilQuit = 1;
    ASSERT_TRUE(app.StartUp(""));
    HANDLE during = OpenMutexA(SYNCHRONIZE, FALSE, name);
    EXPECT_NE(during, nullptr);
    if (during) CloseHandle(during);
    EXPECT_EQ(RunLoopGuarded(), 0);
    app.ShutDown();
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name), nullptr);
}

}  // namespace
}  // namespace zel

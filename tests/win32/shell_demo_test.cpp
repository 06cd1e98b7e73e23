// The shell in a real program: shell_demo.exe (next to this test) started as separate processes in
// the same Wine prefix and display. Waits are for signs (a window, a log line, the process's end),
// bounded; no assertion depends on how fast anything happens.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitMs = 15000;

std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string Here() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path);
    return s.substr(0, s.rfind('\\') + 1);
}

// One run of the demonstration program with its own log file. Ends the process if a test leaves it
// running.
class Demo {
public:
    explicit Demo(const std::string& args) {
        static int serial = 0;
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        log_ = Format("%szel_shell_demo_%lu_%d.log", temp, GetCurrentProcessId(), ++serial);
        DeleteFileA(log_.c_str());
        std::string command =
            Format("\"%sshell_demo.exe\" --log \"%s\" %s", Here().c_str(), log_.c_str(), args.c_str());
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_);
    }
    ~Demo() {
        if (started_) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 1);
                WaitForSingleObject(process_.hProcess, kWaitMs);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        DeleteFileA(log_.c_str());
    }
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    bool started() const { return started_; }
    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    // The first log line that starts with prefix, waiting for it; "" when none came.
    std::string waitForLine(const std::string& prefix) const {
        for (DWORD waited = 0; waited < kWaitMs; waited += 20) {
            for (const std::string& line : lines()) {
                if (line.compare(0, prefix.size(), prefix) == 0) return line;
            }
            Sleep(20);
        }
        return "";
    }

    // The program's main window, waiting for it.
    HWND waitForWindow() const {
        for (DWORD waited = 0; waited < kWaitMs; waited += 20) {
            for (HWND w = FindWindowExA(nullptr, nullptr, "CORE", nullptr); w;
                 w = FindWindowExA(nullptr, w, "CORE", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == process_.dwProcessId && IsWindowVisible(w)) return w;
            }
            Sleep(20);
        }
        return nullptr;
    }

    // The exit code, or -1 when the program did not end in time.
    long waitForExit() const {
        if (WaitForSingleObject(process_.hProcess, kWaitMs) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return long(code);
    }

    bool has(const std::string& line) const {
        for (const std::string& l : lines()) {
            if (l == line) return true;
        }
        return false;
    }

    int ticks() const {
        int n = 0;
        for (const std::string& l : lines()) n += l.compare(0, 5, "tick ") == 0;
        return n;
    }

    DWORD thread() const { return process_.dwThreadId; }

private:
    std::string log_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

TEST(ShellDemo, SecondInstanceEndsSilentlyAndLeavesTheFirstRunning) {
    Demo first("");
    ASSERT_TRUE(first.started());
    HWND window = first.waitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(first.waitForLine("tick 2"), "");

    Demo second("");
    ASSERT_TRUE(second.started());
    EXPECT_NE(second.waitForExit(), -1);
    const std::vector<std::string> expected = {"init", "backbuffer made", "already-running", "exit"};
    EXPECT_EQ(second.lines(), expected);

    // The first one still runs, ticks on and holds the marker.
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(IsWindow(window));
    const int ticks = first.ticks();
    EXPECT_NE(first.waitForLine(Format("tick %d", ticks + 2)), "");
    HANDLE marker = OpenMutexA(SYNCHRONIZE, FALSE, "CORE");
    EXPECT_NE(marker, nullptr);
    if (marker) CloseHandle(marker);
    EXPECT_EQ(FindWindowExA(nullptr, window, "CORE", nullptr), nullptr) << "the second instance made a window";

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.waitForExit(), 0);
    // A tick may still run in the pass that handled the destruction, before WM_QUIT is taken.
    std::vector<std::string> lines;
    for (const std::string& line : first.lines())
        if (line.rfind("tick ", 0) != 0) lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "destroy");
    EXPECT_EQ(lines.back(), "exit");
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "CORE"), nullptr);
}

TEST(ShellDemo, ClientSizeIsTheClientAreaAndTheBackBufferSize) {
    struct Row { int width, height; };
    for (const Row& row : {Row{200, 150}, Row{523, 97}}) {
        SCOPED_TRACE(Format("%dx%d", row.width, row.height));
        Demo demo(Format("--client %dx%d --pos 40,40", row.width, row.height));
        HWND window = demo.waitForWindow();
        ASSERT_NE(window, nullptr);
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, row.width);
        EXPECT_EQ(client.bottom, row.height);
        RECT frame;
        GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, 40);
        EXPECT_EQ(frame.top, 40);
        EXPECT_GT(frame.bottom - frame.top, row.height) << "the caption is outside the client size";
        EXPECT_TRUE(demo.has("backbuffer made"));
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(demo.waitForExit(), 0);
    }
}

TEST(ShellDemo, ZeroByZeroTakesTheSystemDefaultSize) {
    // What the system gives a window of the same style that asks for the default size.
    HWND reference = CreateWindowExA(0, "STATIC", "", WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(reference, nullptr);
    RECT expected;
    GetWindowRect(reference, &expected);
    DestroyWindow(reference);

    Demo demo("--client 0x0");
    HWND window = demo.waitForWindow();
    ASSERT_NE(window, nullptr);
    RECT frame, client;
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    EXPECT_EQ(frame.right - frame.left, expected.right - expected.left);
    EXPECT_EQ(frame.bottom - frame.top, expected.bottom - expected.top);
    EXPECT_NE(client.right, 300);
    // The surface cannot be made before the window has a size; it comes with the first WM_SIZE.
    EXPECT_TRUE(demo.has("backbuffer later"));
    const std::string size = Format("size %ld %ld", client.right, client.bottom);
    EXPECT_EQ(demo.waitForLine(size), size);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(demo.waitForExit(), 0);
}

TEST(ShellDemo, QuitWhileTheTickIsSuspendedEndsTheBlockedLoop) {
    struct Row { const char* name; bool closeWindow; long exitCode; };
    for (const Row& row : {Row{"quit posted to the thread", false, 7}, Row{"window closed", true, 0}}) {
        SCOPED_TRACE(row.name);
        Demo demo("--suspend --idle 20");
        HWND window = demo.waitForWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(demo.waitForLine("setfocus"), "");
        // Some messages pass through the blocked loop first.
        PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
        ASSERT_NE(demo.waitForLine("mouse-move 3 4"), "");
        if (row.closeWindow) PostMessageA(window, WM_CLOSE, 0, 0);
        else PostThreadMessageA(demo.thread(), WM_QUIT, 7, 0);
        EXPECT_EQ(demo.waitForExit(), row.exitCode);
        EXPECT_EQ(demo.lines().back(), "exit");
        EXPECT_EQ(demo.ticks(), 0);
    }
}

TEST(ShellDemo, PointerLeftOfAndAboveTheClientAreaArrivesNegative) {
    Demo demo("--client 200x150 --pos 300,300");
    HWND window = demo.waitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(demo.waitForLine("setfocus"), "");

    // Packed positions as the system sends them for a captured pointer.
    struct Row { int px, py; };
    for (const Row& row : {Row{-5, -7}, Row{-1, 20}, Row{30, -32768}}) {
        PostMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(row.px, row.py));
        const std::string line = Format("rbutton-up %d %d", row.px, row.py);
        EXPECT_EQ(demo.waitForLine(line), line);
    }

    // Real input: press inside, drag up and left past the corner (the demo captures the pointer
    // while the button is held), release there.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    auto send = [](int sx, int sy, DWORD flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = (sx * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN);
        input.mi.dy = (sy * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        return SendInput(1, &input, sizeof input) == 1;
    };
    ASSERT_TRUE(send(origin.x + 50, origin.y + 40, 0));
    ASSERT_TRUE(send(origin.x + 50, origin.y + 40, MOUSEEVENTF_LEFTDOWN));
    ASSERT_EQ(demo.waitForLine("lbutton-down"), "lbutton-down 50 40");
    ASSERT_TRUE(send(origin.x - 30, origin.y - 20, 0));
    ASSERT_TRUE(send(origin.x - 30, origin.y - 20, MOUSEEVENTF_LEFTUP));
    EXPECT_EQ(demo.waitForLine("lbutton-up"), "lbutton-up -30 -20");
    EXPECT_TRUE(demo.has("mouse-move -30 -20"));

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(demo.waitForExit(), 0);
}

}  // namespace

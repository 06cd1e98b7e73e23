// CoreApp inside the test process: the dispatchers, the Shift state, the back buffer and its paint,
// and the start-up and message loop run on the test's own thread with a class name of their own.
#include "shell/core_app_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/win32/dib_info_win32.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zel {
namespace {

// Records every handler call as text, with its arguments.
class RecordingApp : public CoreApp {
public:
    // Kept in call order, so comparing the whole list checks the number and the order of calls as
    // well as their arguments.
    std::vector<std::string> calls;

    // Text beyond 127 characters is cut off by vsnprintf, which still ends the string with a null.
    void Record(const char* format, ...) {
        char text[128];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        calls.push_back(text);
    }

    void OnCreate(LPARAM p) override { Record("OnCreate %ld", long(p)); }
    void OnDestroy() override { Record("OnDestroy"); }
    // The call is noted with the entire wParam, so a dispatcher that passed on only the low word
    // would be found out.
    int OnCommand(WPARAM w) override { Record("OnCommand %lu", (unsigned long)w); return 0; }
    void OnSetFocus(WPARAM w) override { Record("OnSetFocus %lu", (unsigned long)w); }
    void OnKillFocus(WPARAM w) override { Record("OnKillFocus %lu", (unsigned long)w); }
    void OnSize(WPARAM w, int cx, int cy) override { Record("OnSize %lu %d %d", (unsigned long)w, cx, cy); }
    void OnMove(int px, int py) override { Record("OnMove %d %d", px, py); }
    void OnMouseMove(int px, int py) override { Record("OnMouseMove %d %d", px, py); }
    void OnLButtonDown(int px, int py) override { Record("OnLButtonDown %d %d", px, py); }
    void OnLButtonUp(int px, int py) override { Record("OnLButtonUp %d %d", px, py); }
    void OnLButtonDblClk(int px, int py) override { Record("OnLButtonDblClk %d %d", px, py); }
    void OnRButtonDown(int px, int py) override { Record("OnRButtonDown %d %d", px, py); }
    void OnRButtonUp(int px, int py) override { Record("OnRButtonUp %d %d", px, py); }
    void OnRButtonDblClk(int px, int py) override { Record("OnRButtonDblClk %d %d", px, py); }
    void OnChar(WPARAM w) override { Record("OnChar %lu", (unsigned long)w); }
    // The Shift state is read while the handler runs, which shows whether the dispatcher updates
    // it before or after the call.
    void OnKeyDown(WPARAM w) override { Record("OnKeyDown %lu shift %d", (unsigned long)w, IsShiftDown() ? 1 : 0); }
    void OnKeyUp(WPARAM w) override { Record("OnKeyUp %lu shift %d", (unsigned long)w, IsShiftDown() ? 1 : 0); }
};

// The casts keep the low 16 bits of each value, so -5 travels as 0xFFFB. Whether it comes out as
// -5 or as 65531 is up to the dispatcher, and the move and size rows test the two readings.
LPARAM Pack(int low, int high) { return LPARAM(MAKELONG(WORD(low), WORD(high))); }

TEST(CoreAppDispatch, EachMessageReachesItsHandlerThroughExactlyOneDispatcher) {
    enum Group { None, Basic, Window, Mouse, Key };
    struct Row { const char* name; UINT message; WPARAM wParam; LPARAM lParam; Group group; const char* call; };
    // The expected texts are decimal: 0x1234 is 4660, and 0x00019C45 is 105541, where the low word
    // alone would give 40005. Sizes such as 0x8000 must come out as 32768, not as a negative
    // number. Rows in the group None must be turned down by all four dispatchers.
    const Row rows[] = {
        {"create", WM_CREATE, 0, 0x1234, Basic, "OnCreate 4660"},
        {"destroy", WM_DESTROY, 0, 0, Basic, "OnDestroy"},
        {"command keeps the whole wParam", WM_COMMAND, 0x00019C45, 0, Basic, "OnCommand 105541"},
        {"move is signed", WM_MOVE, 0, Pack(-10, -20), Window, "OnMove -10 -20"},
        {"size is unsigned", WM_SIZE, SIZE_MAXIMIZED, Pack(0x8000, 0xFFFF), Window, "OnSize 2 32768 65535"},
        {"set focus", WM_SETFOCUS, 0x42, 0, Window, "OnSetFocus 66"},
        {"kill focus", WM_KILLFOCUS, 0x43, 0, Window, "OnKillFocus 67"},
        {"mouse move left of and above", WM_MOUSEMOVE, MK_LBUTTON, Pack(-5, -7), Mouse, "OnMouseMove -5 -7"},
        {"left down at the extremes", WM_LBUTTONDOWN, MK_LBUTTON, Pack(-32768, 32767), Mouse,
         "OnLButtonDown -32768 32767"},
        {"left up", WM_LBUTTONUP, 0, Pack(1279, 799), Mouse, "OnLButtonUp 1279 799"},
        {"left double click", WM_LBUTTONDBLCLK, MK_LBUTTON, Pack(3, 4), Mouse, "OnLButtonDblClk 3 4"},
        {"right down", WM_RBUTTONDOWN, MK_RBUTTON, Pack(-1, 0), Mouse, "OnRButtonDown -1 0"},
        {"right up", WM_RBUTTONUP, 0, Pack(0, -1), Mouse, "OnRButtonUp 0 -1"},
        {"right double click", WM_RBUTTONDBLCLK, MK_RBUTTON, Pack(5, 6), Mouse, "OnRButtonDblClk 5 6"},
        {"key down", WM_KEYDOWN, 'A', 0x001E0001, Key, "OnKeyDown 65 shift 0"},
        {"key up", WM_KEYUP, 'A', LPARAM(0xC01E0001), Key, "OnKeyUp 65 shift 0"},
        {"character, a code page 932 lead byte", WM_CHAR, 0x82, 0, Key, "OnChar 130"},
        {"paint is left to the derived window procedure", WM_PAINT, 0, 0, None, nullptr},
        {"middle button", WM_MBUTTONDOWN, 0, 0, None, nullptr},
        {"wheel", WM_MOUSEWHEEL, 0, 0, None, nullptr},
        {"system key", WM_SYSKEYDOWN, VK_MENU, 0, None, nullptr},
        {"close", WM_CLOSE, 0, 0, None, nullptr},
        {"timer", WM_TIMER, 1, 0, None, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new object for each row, so neither recorded calls nor a Shift state carry over.
        RecordingApp app;
        // Every message is offered to all four dispatchers, and only the one of its group may
        // return true.
        EXPECT_EQ(app.DispatchBasicMessage(row.message, row.wParam, row.lParam), row.group == Basic);
        EXPECT_EQ(app.DispatchWindowMessage(row.message, row.wParam, row.lParam), row.group == Window);
        EXPECT_EQ(app.DispatchMouseMessage(row.message, row.wParam, row.lParam), row.group == Mouse);
        EXPECT_EQ(app.DispatchKeyMessage(row.message, row.wParam, row.lParam), row.group == Key);
        if (row.call) {
            // Comparing with a list of one entry also rules out a second dispatcher having called
            // the same handler.
            EXPECT_EQ(app.calls, std::vector<std::string>{row.call});
        } else {
            EXPECT_TRUE(app.calls.empty());
        }
    }
}

TEST(CoreAppDispatch, ShiftFollowsShiftKeyMessagesAfterTheHandlerRan) {
    RecordingApp app;
    EXPECT_FALSE(app.IsShiftDown());
    app.DispatchKeyMessage(WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_TRUE(app.IsShiftDown());
    app.DispatchKeyMessage(WM_KEYDOWN, 'A', 0);
    app.DispatchKeyMessage(WM_KEYUP, 'A', 0);
    // Presses and releases of other keys leave the Shift state alone.
    EXPECT_TRUE(app.IsShiftDown());
    app.DispatchKeyMessage(WM_CHAR, 'A', 0);
    EXPECT_TRUE(app.IsShiftDown());
    app.DispatchKeyMessage(WM_KEYUP, VK_SHIFT, 0);
    EXPECT_FALSE(app.IsShiftDown());
    // Each handler saw the state from before its own message.
    const std::vector<std::string> expected = {"OnKeyDown 16 shift 0", "OnKeyDown 65 shift 1", "OnKeyUp 65 shift 1",
                                               "OnChar 65", "OnKeyUp 16 shift 1"};
    // The Shift key's own press is therefore logged with shift 0 and its release with shift 1; 16
    // is VK_SHIFT and 65 is 'A'.
    EXPECT_EQ(app.calls, expected);
}

// The key-up of a Shift released while a dialog or another program had the focus never comes:
// the focus change and every pointer message set the state anew, so no later drag snaps to the grid.
TEST(CoreAppDispatch, ShiftDoesNotStickPastAFocusChangeOrAPointerMessageWithoutIt) {
    struct Step {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    // Each of these messages arrives with no MK_SHIFT in wParam after a Shift press whose release
    // was never seen.
    const Step clearing[] = {
        {"focus lost", WM_KILLFOCUS, 0},
        {"focus gained", WM_SETFOCUS, 0},
        {"pointer moved without Shift", WM_MOUSEMOVE, MK_LBUTTON},
        {"button pressed without Shift", WM_LBUTTONDOWN, MK_LBUTTON},
        {"button released without Shift", WM_LBUTTONUP, 0},
    };
    for (const Step& step : clearing) {
        SCOPED_TRACE(step.name);
        RecordingApp app;
        app.DispatchKeyMessage(WM_KEYDOWN, VK_SHIFT, 0);
        ASSERT_TRUE(app.IsShiftDown());
        // The message goes to both dispatchers, so a step need not say which group it belongs to;
        // the other one ignores it.
        app.DispatchWindowMessage(step.message, step.wParam, 0);
        app.DispatchMouseMessage(step.message, step.wParam, 0);
        EXPECT_FALSE(app.IsShiftDown());
    }
    // Held during a drag although this window never saw its key-down.
    RecordingApp app;
    // Here the flag in wParam alone switches the state on, with no key message before it.
    app.DispatchMouseMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, 0);
    EXPECT_TRUE(app.IsShiftDown());
}

TEST(CoreAppConstruction, FieldsStartAtTheirDefaultsAndTheLastObjectIsTheApp) {
    CoreApp first;
    // The constructor itself registers the object in theApp.
    EXPECT_EQ(theApp, &first);
    {
        CoreApp app;
        EXPECT_EQ(theApp, &app);
        EXPECT_STREQ(app.className, "CORE");
        EXPECT_STREQ(app.windowTitle, "");
        // The value is WS_CAPTION combined with WS_SYSMENU.
        EXPECT_EQ(app.style, DWORD(0x00C80000));
        // This is CW_USEDEFAULT, which leaves the position to the system.
        EXPECT_EQ(app.x, int(0x80000000));
        EXPECT_EQ(app.y, int(0x80000000));
        EXPECT_EQ(app.clientWidth, 300);
        EXPECT_EQ(app.clientHeight, 300);
        EXPECT_EQ(app.idleInterval, 0u);
        EXPECT_EQ(app.backBuffer.dc(), nullptr);
        // Before start-up there is no window and no module directory, and both functions must cope
        // with that.
        EXPECT_EQ(AppWindow(), nullptr);
        EXPECT_STREQ(AppModuleDirectory(), "");
    }
    // The first object is still alive here, but the pointer does not go back to it: destroying the
    // current one leaves null.
    EXPECT_EQ(theApp, nullptr);  // no pointer left to a destroyed object
}

// Every pixel of a bitmap as 0x00RRGGBB, top row first.
std::vector<uint32_t> ReadPixels(HBITMAP bitmap, int width, int height) {
    // Filled with a value that is not black, so a pixel the read-back never wrote cannot pass for
    // a black one.
    std::vector<uint32_t> pixels(size_t(width) * height, 0xDEADBEEF);
    // At 32 bits a pixel fills exactly one element and rows need no padding, so pixel (x, y) is
    // element y * width + x.
    BITMAPINFO info = test::TopDownInfo(width, height, 32);
    HDC screen = GetDC(nullptr);
    // GetDIBits requires that the bitmap is not selected into a device context, so the caller has
    // to take it out first.
    const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(rows, height);
    // The top byte carries no colour and its content is not defined, so it is dropped before
    // comparing.
    for (uint32_t& p : pixels) p &= 0x00FFFFFF;
    return pixels;
}

TEST(CoreAppBackBuffer, ZeroSizeTakesTheClientSizeAndStartsBlack) {
    struct Row { const char* name; int width, height; bool deviceIndependent; int wantWidth, wantHeight; };
    // Each dimension is replaced on its own: with 0 and 7 only the width comes from the client
    // size. At 24 bits the odd width 33 makes rows of 99 bytes, which are padded to 100.
    const Row rows[] = {
        {"client size, compatible", 0, 0, false, 120, 80},
        {"client size, device-independent", 0, 0, true, 120, 80},
        {"width only from the client", 0, 7, true, 120, 7},
        {"odd width, device-independent", 33, 7, true, 33, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoreApp app;
        app.clientWidth = 120;
        app.clientHeight = 80;
        ASSERT_TRUE(app.CreateBackBuffer(row.width, row.height, 0, row.deviceIndependent));
        const BackBuffer& b = app.backBuffer;
        ASSERT_NE(b.dc(), nullptr);
        EXPECT_EQ(b.width, row.wantWidth);
        EXPECT_EQ(b.height, row.wantHeight);
        EXPECT_EQ(b.originX, 0);
        EXPECT_EQ(b.originY, 0);
        // The surface must stay selected in its device context, or drawing would land in the
        // default one-pixel bitmap.
        EXPECT_EQ(GetCurrentObject(b.dc(), OBJ_BITMAP), b.bitmap());
        BITMAP size{};
        ASSERT_EQ(GetObjectA(b.bitmap(), sizeof size, &size), int(sizeof size));
        EXPECT_EQ(size.bmWidth, row.wantWidth);
        EXPECT_EQ(size.bmHeight, row.wantHeight);
        if (row.deviceIndependent) {
            ASSERT_NE(b.bits, nullptr);
            EXPECT_EQ(b.info.biBitCount, 24);
            // A positive height in the header marks a bitmap whose first row in memory is the
            // bottom one.
            EXPECT_EQ(b.info.biHeight, row.wantHeight);  // bottom-up
        }
        // Select the surface out before reading it back.
        std::vector<uint32_t> pixels;
        {
            // A one-pixel bitmap takes the surface's place for the time of the read. It is
            // declared before the selection, so the selection is undone first and the bitmap is
            // free when it gets deleted.
            OwnedBitmap standIn(CreateCompatibleBitmap(b.dc(), 1, 1));
            ScopedSelect out(b.dc(), standIn.get());
            pixels = ReadPixels(b.bitmap(), row.wantWidth, row.wantHeight);
        }
        // The end of the block has put the surface back.
        EXPECT_EQ(GetCurrentObject(b.dc(), OBJ_BITMAP), b.bitmap());
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), ptrdiff_t(pixels.size()));
    }
}

TEST(CoreAppBackBuffer, EveryCreateReleasesTheOldSurfaceAndAFailureLeavesNone) {
    CoreApp app;
    app.clientWidth = 40;
    app.clientHeight = 30;
    ASSERT_TRUE(app.CreateBackBuffer(0, 0, 3, false));
    EXPECT_EQ(app.backBuffer.originX, 3);
    EXPECT_EQ(app.backBuffer.originY, 3);
    // Copies of the handles, because the next create replaces the ones held by the object.
    HDC firstDc = app.backBuffer.dc();
    HBITMAP firstBitmap = app.backBuffer.bitmap();
    ASSERT_TRUE(app.CreateBackBuffer(10, 10, 0, true));
    // GetObjectType returns 0 for a handle that no longer names an object.
    EXPECT_EQ(GetObjectType(firstDc), 0u);
    EXPECT_EQ(GetObjectType(firstBitmap), 0u);

    struct Row { const char* name; int width, height, clientWidth, clientHeight; };
    const Row failures[] = {
        {"negative width", -1, 10, 40, 30},
        {"negative height", 10, -1, 40, 30},
        // A system-default window has no client size yet; a surface of no pixels would hide all drawing.
        {"no client size to take", 0, 0, 0, 0},
    };
    for (const Row& row : failures) {
        SCOPED_TRACE(row.name);
        // Builds a good surface before each failing call, so there is something that has to be
        // released.
        ASSERT_TRUE(app.CreateBackBuffer(10, 10, 0, false));
        HBITMAP old = app.backBuffer.bitmap();
        // After the last row the client size stays 0 by 0, which is why the create after the loop
        // names its size outright.
        app.clientWidth = row.clientWidth;
        app.clientHeight = row.clientHeight;
        EXPECT_FALSE(app.CreateBackBuffer(row.width, row.height, 5, false));
        EXPECT_EQ(app.backBuffer.dc(), nullptr);
        EXPECT_EQ(app.backBuffer.bitmap(), nullptr);
        EXPECT_EQ(app.backBuffer.width, 0);
        // The failing call asked for origin 5. None of it may remain: the buffer is as empty as
        // one never created.
        EXPECT_EQ(app.backBuffer.originX, 0);
        // The old surface is gone although no new one took its place, so a caller cannot go on
        // drawing into a surface of the wrong size.
        EXPECT_EQ(GetObjectType(old), 0u);
    }
    ASSERT_TRUE(app.CreateBackBuffer(10, 10, 0, false));
    HBITMAP last = app.backBuffer.bitmap();
    app.ReleaseBackBuffer();
    EXPECT_EQ(app.backBuffer.dc(), nullptr);
    EXPECT_EQ(GetObjectType(last), 0u);
    app.ReleaseBackBuffer();  // twice is harmless
}

// Draws a red square at (5, 5) to (9, 9) over black and remembers the device context it was given.
class PaintingApp : public CoreApp {
public:
    HDC drawnInto = nullptr;
    void OnDraw(HDC dc) override {
        drawnInto = dc;
        // Covers the full client area used by the test below, so what was there before the paint
        // cannot show through.
        RECT all{0, 0, 64, 48};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // FillRect leaves out the right and bottom edges, so the pixels 5 to 8 turn red and 9 is
        // still black.
        RECT square{5, 5, 9, 9};
        FillRect(dc, &square, red);
        // Only the created brush is deleted; the black one is a stock object and needs no
        // clean-up.
        DeleteObject(red);
    }
};

LRESULT CALLBACK PaintTestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The check for theApp covers paint messages that come while no app object exists. The
    // procedure finds its object through that global, not through the window.
    if (message == WM_PAINT && theApp) return theApp->OnPaint() ? 0 : 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(CoreAppBackBuffer, PaintCopiesTheSurfaceFromItsOriginOrDrawsDirectly) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PaintTestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ZelShellPaintTest";
    RegisterClassA(&windowClass);

    struct Row { const char* name; bool backBuffer; int origin; COLORREF at0, at3, at4, at5; };
    // The colours follow from the shift by the origin. With origin 5, window pixels 0 and 3 show
    // surface pixels 5 and 8, which are red, while 4 and 5 show 9 and 10, which are black. With
    // origin 0 only pixel 5 falls inside the square.
    const Row rows[] = {
        {"surface copied from its own (0, 0)", true, 0, RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 0, 0)},
        {"surface copied from (5, 5)", true, 5, RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)},
        {"no surface: drawn into the paint DC", false, 0, RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaintingApp app;
        app.clientWidth = 64;
        app.clientHeight = 48;
        if (row.backBuffer) {
            // Zero sizes take the 64 by 48 client size set above, so those two fields must be
            // assigned first.
            ASSERT_TRUE(app.CreateBackBuffer(0, 0, row.origin, false));
        }
        // A popup without border or caption has a client area as large as the window itself, so
        // window and surface coordinates match.
        app.window = CreateWindowExA(0, "ZelShellPaintTest", "", WS_POPUP | WS_VISIBLE, 10, 10, 64, 48, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(app.window, nullptr);
        // The window may already have painted while it was being created, so the note is cleared
        // before the paint under test.
        app.drawnInto = nullptr;
        InvalidateRect(app.window, nullptr, FALSE);
        // Sends WM_PAINT straight to the window procedure, so the drawing is done when the call
        // returns and no message loop is needed.
        UpdateWindow(app.window);
        ASSERT_NE(app.drawnInto, nullptr);
        if (row.backBuffer) {
            // With a surface, OnDraw is given the surface's device context, and the window
            // receives only the copy.
            EXPECT_EQ(app.drawnInto, app.backBuffer.dc());
        } else {
            EXPECT_NE(app.drawnInto, app.backBuffer.dc());
        }
        HDC dc = GetDC(app.window);
        EXPECT_EQ(GetPixel(dc, 0, 0), row.at0);
        EXPECT_EQ(GetPixel(dc, 3, 3), row.at3);
        EXPECT_EQ(GetPixel(dc, 4, 4), row.at4);
        EXPECT_EQ(GetPixel(dc, 5, 5), row.at5);
        ReleaseDC(app.window, dc);
        // Destroyed while app still exists, since the window procedure calls into it through
        // theApp.
        DestroyWindow(app.window);
    }
}

}  // namespace
}  // namespace zel

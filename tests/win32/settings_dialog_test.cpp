// The dialog base and the settings dialog run for real under the dialog manager: the test
// sees the dialog right after init, reads and types into its controls, and ends it the way a user
// would (OK, Cancel, the close box). The folder browser is answered from a timer on this thread.
#include "settings/settings_dialog_win32.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "resources/settings_dialog_ids.h"
#include "tests/win32/ansi_text_win32.h"

namespace zel {
namespace {

// A null name gives the handle of the running executable, which is the module every modal run of a
// dialog here is started with.
HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// A macro rather than a constant, so it joins neighbouring string literals at compile time.
// Keeping it a literal of its own also ends the hex escape before the text that follows. The
// second byte equals the path separator, so code that walks a path byte by byte would cut the
// character in half.
#define KANJI_HYO "\x95\x5C"  // 表, second byte '\'

// The record the dialog tests start from. The expected control texts and ticks further down are
// worked out from these values, so a change here has to be carried over to those tables.
Settings Record() {
    Settings s;
    s.resetToFirstRun("C:\\zel\\");
    s.magnifierSnap = 1;
    s.toolPanelShown = 0;
    s.gridSize = 16;
    s.drawShadow = 0;
    s.minimizeAfterCopy = 0;
    s.autoSelectOnDoubleClick = 1;
    const int32_t qualities[] = {95, 75, 55, 5};
    // Copies 16 bytes, so jpegQuality must stay an array of four 32-bit integers for this to fill
    // it in order.
    std::memcpy(s.jpegQuality, qualities, sizeof qualities);
    // The dialog shows the magnifier as a side length, not as a radius: 2 * 20 + 1 = 41 is what
    // its field must read.
    s.magnifierRadius = 20;
    s.magnification = 5;
    s.sequenceNumber = 1234;
    s.sequenceDigits = 6;
    s.overwriteExisting = 1;
    s.resetSequenceAtStart = 0;
    std::strcpy(s.sequenceName, "shot" KANJI_HYO);
    // The record keeps the folder with its final separator, while the dialog's field shows it
    // without one. The two-byte character stands right before a real separator, where a bytewise
    // search for '\' would go wrong.
    std::strcpy(s.saveFolder, "D:\\" KANJI_HYO "\\pictures\\");
    // Sets buttons 1, 4, 7 and so on, an uneven pattern in which a shift by one control would
    // show.
    for (std::size_t i = 0; i < Settings::kPanelButtonCount; ++i) s.panelButtons[i] = i % 3 == 1;
    s.panelCorner = 2;
    return s;
}

// Compares the encoded form, so a field that encode() leaves out would differ unnoticed. The
// version tag is compared on its own for that reason.
bool SameRecord(const Settings& a, const Settings& b) {
    return a.encode() == b.encode() && std::strcmp(a.versionTag, b.versionTag) == 0;
}

// The buffer starts zeroed, so a control that does not exist reads as an empty string. Texts
// longer than 1023 bytes are cut.
std::string Text(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Only the plain checked state counts; an indeterminate box reads as not checked.
bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The settings dialog with the test's hands on it once init has run.
class DrivenSettingsDialog : public SettingsDialog {
public:
    using SettingsDialog::SettingsDialog;
    // The base runs first, so the hook finds the controls already filled from the record. The hook
    // still runs inside init: what it posts is handled only after init has returned.
    void init() override {
        SettingsDialog::init();
        if (afterInit) afterInit(dialog);
    }
    // Text and position are read before the base's end is called, because a test can no longer ask
    // the window once the run is over: the dialog member is null by then.
    void end(bool ok) override {
        endCalls.push_back(ok);
        folderAtEnd = Text(dialog, 1040);
        GetWindowRect(dialog, &placeAtEnd);
        SettingsDialog::end(ok);
    }
    std::function<void(HWND)> afterInit;
    // A list instead of a flag, so that a second end call for the same run shows up as an extra
    // entry.
    std::vector<bool> endCalls;
    std::string folderAtEnd;
    RECT placeAtEnd{};
};

// Posted, not sent. The tests call this from inside init, and a sent command would try to end the
// dialog before its initialisation had finished.
void Ok(HWND dialog) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

TEST(SettingsDialogRun, InitShowsTheRecordAndOkWithoutChangesKeepsIt) {
    const Settings record = Record();
    DrivenSettingsDialog d(nullptr, record);
    d.afterInit = [&](HWND w) {
        // Panel button i sits at control 1003 + i, so the twenty boxes run from 1003 to 1022 and
        // the ticked ones are 1004, 1007, up to 1022.
        for (int i = 0; i < 20; ++i) EXPECT_EQ(IsChecked(w, 1003 + i), i % 3 == 1) << "panel button " << i;
        // The radio buttons count from corner 1, so corner c is control 1022 + c and the record's
        // corner 2 is 1024.
        for (int id = 1023; id <= 1026; ++id) EXPECT_EQ(IsChecked(w, id), id == 1024) << "corner " << id;
        struct Row { int id; const char* text; };
        // Two rows differ from the stored form: 1033 shows the side 41 for radius 20, and 1040
        // shows the folder without its final separator.
        const Row texts[] = {
            {1028, "95"}, {1029, "75"}, {1030, "55"}, {1031, "5"}, {1032, "16"}, {1033, "41"}, {1034, "5"},
            {1037, "1234"}, {1038, "6"}, {1039, "shot" KANJI_HYO}, {1040, "D:\\" KANJI_HYO "\\pictures"},
            {1046, "ver_0_87"},
        };
        for (const Row& row : texts) EXPECT_EQ(Text(w, row.id), row.text) << "control " << row.id;
        struct Flag { int id; bool on; };
        // Three boxes on and four off, matching the record's three set flags and four cleared
        // ones.
        const Flag flags[] = {{1043, true}, {1044, false}, {1036, false}, {1045, true},
                              {1027, false}, {1035, true}, {1042, false}};
        for (const Flag& f : flags) EXPECT_EQ(IsChecked(w, f.id), f.on) << "checkbox " << f.id;
        // The edit fields hold what the record can.
        EXPECT_EQ(SendDlgItemMessageA(w, 1039, EM_GETLIMITTEXT, 0, 0), 100);
        EXPECT_EQ(SendDlgItemMessageA(w, 1040, EM_GETLIMITTEXT, 0, 0), 258);
        Ok(w);
    };
    EXPECT_EQ(d.runModal(Module()), 1);
    // Exactly one entry: the dialog ended once and as accepted.
    EXPECT_EQ(d.endCalls, std::vector<bool>{true});
    EXPECT_EQ(d.dialog, nullptr);
    Settings after = record;
    // The first argument is the result of the modal run, and 1 means the values are taken over.
    // The comparison that follows proves the round trip: side 41 turns back into radius 20 and the
    // folder regains its separator.
    EXPECT_TRUE(TakeDialogResult(1, d.values, after));
    EXPECT_TRUE(SameRecord(after, record));
}

// Not at the screen's corner: in the middle of the monitor, with an owner there or without one.
TEST(SettingsDialogRun, OpensCentredOnItsMonitor) {
    const Settings record = Record();
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // The owner covers the whole primary screen, so its centre and the monitor's are the same
    // point and one expectation serves both rows.
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, screenW, screenH, nullptr,
                                 nullptr, Module(), nullptr);
    ASSERT_NE(owner, nullptr);
    // The cast gives both list elements the type HWND; a bare nullptr would keep the element type
    // from being deduced.
    for (HWND ownerWindow : {owner, static_cast<HWND>(nullptr)}) {
        SCOPED_TRACE(ownerWindow ? "owned" : "no owner");
        DrivenSettingsDialog d(ownerWindow, record);
        d.afterInit = [](HWND w) { Ok(w); };
        ASSERT_EQ(d.runModal(Module()), 1);
        const RECT& r = d.placeAtEnd;
        // A rectangle that was never filled in is all zeros, and this check catches it before the
        // centre is compared.
        EXPECT_GT(r.right - r.left, 0);
        // Halving integers can lose half a pixel on either side, so a difference of one is
        // accepted.
        EXPECT_LE(std::abs((r.left + r.right) / 2 - screenW / 2), 1) << r.left << " .. " << r.right;
        EXPECT_LE(std::abs((r.top + r.bottom) / 2 - screenH / 2), 1) << r.top << " .. " << r.bottom;
    }
    DestroyWindow(owner);
}

TEST(SettingsDialogRun, TypedValuesComeBackThroughTheLimits) {
    DrivenSettingsDialog d(nullptr, Record());
    d.afterInit = [&](HWND w) {
        struct Row { int id; const char* typed; };
        // Each row probes one rule: values above and below the range, an empty field, a text that
        // is no number, an even side length, and a sequence number too long for its digit count.
        const Row typed[] = {
            {1028, "101"}, {1029, "-3"}, {1030, ""}, {1031, "50"},
            {1032, "1"}, {1033, "24"}, {1034, "abc"}, {1038, "2"}, {1037, "150"},
            {1039, "\x83\x5C\x83\x5C"}, {1040, "Z:\\tmp\\"},
        };
        // Setting the text from code does not pass through the edit control's input limit, so the
        // values reach the dialog exactly as written here.
        for (const Row& row : typed) SetDlgItemTextA(w, row.id, row.typed);
        // Both boxes are flipped against the record, where button 0 is off and button 1 is on.
        CheckDlgButton(w, 1003, BST_CHECKED);
        CheckDlgButton(w, 1004, BST_UNCHECKED);
        CheckDlgButton(w, 1044, BST_CHECKED);
        CheckDlgButton(w, 1035, BST_UNCHECKED);
        // A click on a radio button unchecks the others of the dialog.
        SendDlgItemMessageA(w, 1026, BM_CLICK, 0, 0);
        // 1024 was the record's corner, so this shows that the old choice was given up and not
        // just joined by a new one.
        EXPECT_FALSE(IsChecked(w, 1024));
        Ok(w);
    };
    ASSERT_EQ(d.runModal(Module()), 1);
    const Settings& c = d.values;
    // Qualities are held to 0 through 100: 101 drops to 100, -3 rises to 0, and the empty field
    // reads as 0.
    EXPECT_EQ(c.jpegQuality[0], 100);
    EXPECT_EQ(c.jpegQuality[1], 0);
    EXPECT_EQ(c.jpegQuality[2], 0);
    EXPECT_EQ(c.jpegQuality[3], 50);
    // The typed 1 is raised to the smallest grid size.
    EXPECT_EQ(c.gridSize, 2);
    // Integer division gives (24 - 1) / 2 = 11, and 2 * 11 + 1 = 23 is the odd side nearest below.
    EXPECT_EQ(c.magnifierRadius, 11) << "side 24 becomes 23";
    EXPECT_EQ(c.magnification, 1);
    EXPECT_EQ(c.sequenceDigits, 2);
    // Two digits end at 99, so the typed 150 is cut down. The limit depends on the digit count
    // typed in the same run, not on the six digits of the record.
    EXPECT_EQ(c.sequenceNumber, 99) << "the last number two digits hold";
    EXPECT_EQ(c.panelCorner, 4);
    EXPECT_EQ(c.panelButtons[0], 1);
    EXPECT_EQ(c.panelButtons[1], 0);
    EXPECT_EQ(c.resetSequenceAtStart, 1);
    EXPECT_EQ(c.magnifierSnap, 0);

    Settings record = Record();
    ASSERT_TRUE(TakeDialogResult(1, c, record));
    EXPECT_EQ(record.magnifierRadius, 11) << "side 24 becomes 23";
    // This name also ends in a byte equal to '\', which must not be taken for a separator and
    // stripped.
    EXPECT_STREQ(record.sequenceName, "\x83\x5C\x83\x5C");
    // The folder was typed with its separator and comes back with one, not two.
    EXPECT_STREQ(record.saveFolder, "Z:\\tmp\\");
}

TEST(SettingsDialogRun, CancelAndTheCloseBoxEndOnceAndLeaveTheRecord) {
    struct Row { const char* name; UINT message; WPARAM wParam; };
    // Three ways to dismiss the dialog. They arrive as different messages, yet each must lead to
    // one end(false) and the result 2.
    const Row rows[] = {
        {"Cancel", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"close box", WM_CLOSE, 0},
        {"close box by the system menu", WM_SYSCOMMAND, SC_CLOSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DrivenSettingsDialog d(nullptr, Record());
        d.afterInit = [&](HWND w) {
            // Changes are made before leaving, so a value that slipped through to the record would
            // make the final comparison fail.
            SetDlgItemTextA(w, 1032, "50");
            CheckDlgButton(w, 1003, BST_CHECKED);
            PostMessageA(w, row.message, row.wParam, 0);
        };
        EXPECT_EQ(d.runModal(Module()), 2);
        EXPECT_EQ(d.endCalls, std::vector<bool>{false});
        Settings record = Record();
        EXPECT_FALSE(TakeDialogResult(2, d.values, record));
        EXPECT_TRUE(SameRecord(record, Record()));
    }
}

// ---- the dialog base on its own ----

class CountingDialog : public DialogBase {
public:
    // No owner window, and dialog template 129.
    CountingDialog() : DialogBase(nullptr, 129) {}
    void init() override {
        // By the time init runs, the window must already lead back to its object, or messages
        // arriving during initialisation would find no handler.
        boundAtInit = FromWindow(dialog) == this;
        initDialog = dialog;
        // The closing button is posted before the throw below, so the run can still finish when
        // init does not return normally.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(endWith, BN_CLICKED), 0);
        // An int is thrown on purpose: a handler that catches only std::exception would let it
        // escape through the dialog manager.
        if (throwInInit) throw 7;
    }
    // The command is noted before the throw, so the test can count it in either case.
    void command(WPARAM wParam) override {
        commands.push_back(LOWORD(wParam));
        if (throwInCommand) throw std::string("no");
    }
    // The base's end is not called, so the result a run returns cannot depend on an override doing
    // so.
    void end(bool ok) override {
        ends.push_back(ok);
        boundAtEnd = FromWindow(dialog) == this;
    }

    int endWith = IDOK;
    bool throwInInit = false, throwInCommand = false, boundAtInit = false, boundAtEnd = false;
    // Kept because the dialog member is null after the run, when the test still has to ask whether
    // the old handle leads anywhere.
    HWND initDialog = nullptr;
    std::vector<WORD> commands;
    std::vector<bool> ends;
};

TEST(DialogBase, RunBindsTheObjectAndEndsWithTheButtonsCode) {
    struct Row { const char* name; int endWith; bool throwInInit, throwInCommand; INT_PTR result; };
    const Row rows[] = {
        {"OK", IDOK, false, false, 1},
        {"Cancel", IDCANCEL, false, false, 2},
        {"an exception in init stays inside", IDOK, true, false, 1},
        {"an exception in command stays inside", IDCANCEL, false, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CountingDialog d;
        d.endWith = row.endWith;
        d.throwInInit = row.throwInInit;
        d.throwInCommand = row.throwInCommand;
        // The result equals the button's code, 1 for OK and 2 for Cancel, even when a handler has
        // thrown.
        EXPECT_EQ(d.runModal(Module()), row.result);
        EXPECT_TRUE(d.boundAtInit) << "the dialog window names its object from init on";
        EXPECT_TRUE(d.boundAtEnd);
        EXPECT_NE(d.initDialog, nullptr);
        EXPECT_EQ(d.dialog, nullptr);
        EXPECT_EQ(DialogBase::FromWindow(d.initDialog), nullptr) << "no binding outlives the run";
        EXPECT_EQ(d.ends, std::vector<bool>{row.endWith == IDOK});
        // Stops the row here when nothing was recorded, since back() on an empty vector is
        // undefined.
        ASSERT_EQ(d.commands.size(), 1u) << "a late command after the end reaches no object";
        EXPECT_EQ(d.commands.back(), row.endWith);
    }
}

TEST(DialogBase, AnOkThatIsNotAcceptedKeepsTheDialogOpen) {
    // accept() stands between the OK button and the end of the dialog: returning false keeps the
    // window open and end() uncalled.
    struct Refusing : CountingDialog {
        bool accept() override {
            ++accepts;
            // Refused once: the dialog must still be there for the second OK.
            if (accepts == 1) PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The second OK is posted from inside the first accept(), so it is handled only after
            // this false has been returned.
            return accepts > 1;
        }
        int accepts = 0;
    } d;
    EXPECT_EQ(d.runModal(Module()), 1);
    EXPECT_EQ(d.accepts, 2);
    EXPECT_EQ(d.ends, std::vector<bool>{true}) << "ended once, by the accepted OK";
}

// A timer callback has no parameter for data of its own, so the dialog's handle is passed through
// this variable. It has to be set before the timer starts.
HWND refusedDialog = nullptr;

// Closes the refusal's message box once it is there, then presses the dialog's OK again.
void CALLBACK AnswerRefusal(HWND, UINT, UINT_PTR id, DWORD) {
    // Dialogs and message boxes share the class #32770, so the title is what tells the box from
    // the settings dialog. While the box is up, a tick only presses its OK and leaves the timer
    // running; a later tick that finds no box goes on below.
    if (HWND box = FindWindowA("#32770", "ZELKOVAR")) {
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return;
    }
    // The timer is stopped first, so the dialog gets a single second OK.
    KillTimer(nullptr, id);
    // The low byte 0x2C is the Print Screen key and the high byte 0x08 is the control's
    // extended-key flag.
    EXPECT_EQ(SendDlgItemMessageA(refusedDialog, IDC_CAPTURE_KEY, HKM_GETHOTKEY, 0, 0), 0x082C) << "the old key shown again";
    Ok(refusedDialog);
}

TEST(SettingsDialogRun, ANewCaptureKeyIsRegisteredAtOkAndARefusedOneKeepsTheDialogAndTheOldKey) {
    // The hot-key control's word for Ctrl+Shift+Z (the control's own bits: Shift 1, Ctrl 2).
    constexpr WPARAM kCtrlShiftZ = 0x035A;
    std::vector<CaptureKey> asked;
    bool refuse = true;
    DrivenSettingsDialog d(nullptr, Record());
    // Stands in for the registration. It returns whether the key was taken, and it holds both
    // locals by reference, so changing refuse later changes its answer.
    d.changeCaptureKey = [&](CaptureKey key, std::string& message) {
        asked.push_back(key);
        message = "refused";
        return !refuse;
    };
    d.afterInit = [&](HWND w) {
        EXPECT_EQ(SendDlgItemMessageA(w, IDC_CAPTURE_KEY, HKM_GETHOTKEY, 0, 0), 0x082C) << "Print Screen";
        EXPECT_FALSE(IsChecked(w, IDC_CAPTURE_KEY_NONE));
        SendDlgItemMessageA(w, IDC_CAPTURE_KEY, HKM_SETHOTKEY, kCtrlShiftZ, 0);
        // The refusal's message box runs its own loop: the timer answers it, then OKs again.
        refusedDialog = w;
        // With no window given, the timer belongs to the thread, so whichever message loop runs at
        // the moment delivers its ticks, the message box's loop included.
        SetTimer(nullptr, 0, 100, AnswerRefusal);
        Ok(w);
    };
    // The first OK is refused (the box is answered), the second is taken with the key shown again.
    EXPECT_EQ(d.runModal(Module()), 1);
    ASSERT_EQ(asked.size(), 1u) << "the old key shown again is no change: no second registration";
    // The control's word 0x035A has been split: 0x5A is 'Z', and its modifier bits have become the
    // application's own.
    EXPECT_EQ(asked[0], (CaptureKey{'Z', kModControl | kModShift}));
    EXPECT_EQ(d.values.captureKey, kDefaultCaptureKey) << "the refused key is not taken";

    // Accepted: the record takes the new key.
    asked.clear();
    refuse = false;
    DrivenSettingsDialog again(nullptr, Record());
    // The copy still refers to the same asked and refuse, which were reset above, so this run is
    // accepted and counted from zero.
    again.changeCaptureKey = d.changeCaptureKey;
    again.afterInit = [&](HWND w) {
        SendDlgItemMessageA(w, IDC_CAPTURE_KEY, HKM_SETHOTKEY, kCtrlShiftZ, 0);
        Ok(w);
    };
    EXPECT_EQ(again.runModal(Module()), 1);
    ASSERT_EQ(asked.size(), 1u);
    Settings record = Record();
    EXPECT_TRUE(TakeDialogResult(1, again.values, record));
    EXPECT_EQ(record.captureKey, (CaptureKey{'Z', kModControl | kModShift}));
}

// What the key control shows and whether it takes input.
std::pair<LRESULT, bool> KeyControl(HWND w) {
    // A hot-key word of 0 means that the control is blank.
    return {SendDlgItemMessageA(w, IDC_CAPTURE_KEY, HKM_GETHOTKEY, 0, 0), IsWindowEnabled(GetDlgItem(w, IDC_CAPTURE_KEY)) != 0};
}

// Ticks or unticks なし as a click would.
std::pair<LRESULT, bool> ClickNone(HWND w) {
    // A click both toggles the box and notifies the dialog. CheckDlgButton would change the tick
    // alone, and the dialog would never react. The message is sent, so the new state can be read
    // at once.
    SendDlgItemMessageA(w, IDC_CAPTURE_KEY_NONE, BM_CLICK, 0, 0);
    return KeyControl(w);
}

TEST(SettingsDialogRun, NoneGreysAndBlanksTheKeyControlAndUntickingBringsTheKeyBack) {
    using Shown = std::pair<LRESULT, bool>;
    constexpr LRESULT kCtrlShiftZ = 0x035A, kPrintScreen = 0x082C;
    DrivenSettingsDialog d(nullptr, Record());
    // Follows a key that was typed but not stored: blank while the box is ticked, back on
    // unticking, then blank again when OK is pressed.
    d.afterInit = [&](HWND w) {
        EXPECT_EQ(KeyControl(w), (Shown{kPrintScreen, true}));
        SendDlgItemMessageA(w, IDC_CAPTURE_KEY, HKM_SETHOTKEY, kCtrlShiftZ, 0);
        EXPECT_EQ(ClickNone(w), (Shown{0, false})) << "a key shown while なし holds looks set";
        EXPECT_EQ(ClickNone(w), (Shown{kCtrlShiftZ, true})) << "the key typed before comes back";
        EXPECT_EQ(ClickNone(w), (Shown{0, false}));
        Ok(w);
    };
    EXPECT_EQ(d.runModal(Module()), 1);
    EXPECT_TRUE(d.values.captureKey.none());

    // Stored as none: it opens greyed and blank, and unticking offers the usual key.
    Settings off = Record();
    off.captureKey = {};
    std::vector<CaptureKey> asked;
    DrivenSettingsDialog again(nullptr, off);
    again.changeCaptureKey = [&](CaptureKey key, std::string&) { asked.push_back(key); return true; };
    again.afterInit = [&](HWND w) {
        EXPECT_TRUE(IsChecked(w, IDC_CAPTURE_KEY_NONE));
        EXPECT_EQ(KeyControl(w), (Shown{0, false}));
        EXPECT_EQ(ClickNone(w), (Shown{kPrintScreen, true}));
        Ok(w);
    };
    EXPECT_EQ(again.runModal(Module()), 1);
    // The stored key was none, so the key offered on unticking counts as a change and is
    // registered once.
    EXPECT_EQ(asked, std::vector<CaptureKey>{kDefaultCaptureKey}) << "the key shown is the key taken";
}

TEST(DialogBase, TwoDialogsEachTalkToTheirOwnObject) {
    // A dialog opened from inside another one: each window keeps its own object.
    struct Outer : CountingDialog {
        void init() override {
            initDialog = dialog;
            inner.endWith = IDCANCEL;
            // Runs a complete second dialog inside the first one's init, so two windows are bound
            // at the same time.
            innerResult = inner.runModal(GetModuleHandleA(nullptr));
            // A single shared pointer to the current object would by now be lost or point to the
            // inner dialog.
            boundAfterInner = FromWindow(dialog) == this;
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        CountingDialog inner;
        INT_PTR innerResult = 0;
        bool boundAfterInner = false;
    } outer;
    EXPECT_EQ(outer.runModal(Module()), 1);
    EXPECT_EQ(outer.innerResult, 2);
    EXPECT_TRUE(outer.inner.boundAtInit);
    EXPECT_TRUE(outer.boundAfterInner);
    EXPECT_EQ(outer.ends, std::vector<bool>{true});
    EXPECT_EQ(outer.inner.ends, std::vector<bool>{false});
}

// ---- the folder browser ----

// A folder of its own under the temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        // GetTempPath ends its result with a backslash, so none is added. The process id keeps
        // parallel test runs apart, but within one process the name is the same each time, so only
        // one such folder can exist at once.
        path_ = std::string(base) + "zel_browse_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    // Removes the folder only while it is empty, so tests must not leave files in it.
    ~TempFolder() { RemoveDirectoryA(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What the timer does to the browser once it shows; the test's own answer to the dialog.
struct BrowserScript {
    int button = IDOK;
    bool seen = false;
    bool titleShown = false;
    HWND settingsDialog = nullptr;  // ended with OK after the browser
    int ticks = 0;
};
// Shared with the callbacks below, and null whenever no BrowserTimer is alive.
BrowserScript* script = nullptr;

BOOL CALLBACK FindTitle(HWND child, LPARAM found) {
    char text[256] = {};
    GetWindowTextA(child, text, sizeof text);
    // The whole text must match. The search goes on after a hit, so a later child cannot clear the
    // flag.
    if (std::strcmp(text, kFolderBrowserTitle) == 0) *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

BOOL CALLBACK FindBrowser(HWND window, LPARAM result) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    // The settings dialog has the same window class, so it is ruled out by its handle. When the
    // browser runs without it, that handle is null and rules out nothing.
    if (IsWindowVisible(window) && std::strcmp(name, "#32770") == 0 && window != script->settingsDialog) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

// Works in steps, one tick at a time: wait for the browser, check its title and press the scripted
// button once, then, when the browser is gone, press OK in the settings dialog.
void CALLBACK AnswerBrowser(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!script) return;
    HWND browser = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBrowser, reinterpret_cast<LPARAM>(&browser));
    if (browser && !script->seen) {
        script->seen = true;
        EnumChildWindows(browser, FindTitle, reinterpret_cast<LPARAM>(&script->titleShown));
        PostMessageA(browser, WM_COMMAND, MAKEWPARAM(script->button, BN_CLICKED), 0);
        return;
    }
    if (script->seen && !browser && script->settingsDialog) {
        Ok(script->settingsDialog);
        // Cleared so that the next ticks do not press OK again.
        script->settingsDialog = nullptr;
    }
    // 200 ticks of 50 ms. If the browser never showed, seen is still false and the test fails
    // instead of hanging.
    if (++script->ticks > 200) {  // 10 s: never leave the test waiting
        if (browser) PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (script->settingsDialog) Ok(script->settingsDialog);
    }
}

class BrowserTimer {
public:
    explicit BrowserTimer(BrowserScript& s) {
        // Set before the timer starts, so the first tick finds its script. The BrowserScript must
        // outlive this object, which declaring it first ensures.
        script = &s;
        id_ = SetTimer(nullptr, 0, 50, AnswerBrowser);
    }
    ~BrowserTimer() {
        KillTimer(nullptr, id_);
        script = nullptr;
    }

private:
    UINT_PTR id_;
};

// The browser may hand the folder back with a final separator (Wine does).
std::string WithoutSeparator(const char* path) {
    char text[MAX_PATH];
    FolderTextOf(path, text, sizeof text);
    return text;
}

TEST(FolderBrowser, OkGivesTheInitialFolderItSelected) {
    TempFolder folder;
    BrowserScript s;
    BrowserTimer timer(s);
    // The marker text shows whether the call wrote to the buffer at all.
    char out[MAX_PATH] = "untouched";
    EXPECT_EQ(BrowseForFolder(nullptr, folder.path().c_str(), out, sizeof out), 1);
    EXPECT_TRUE(s.seen);
    EXPECT_TRUE(s.titleShown) << "the title text is shown in the browser";
    // Both sides go through the same trimming, so a final separator on either makes no difference.
    EXPECT_EQ(WithoutSeparator(out), WithoutSeparator(folder.path().c_str()));
}

TEST(FolderBrowser, CancelGivesTwoAndLeavesTheBuffer) {
    TempFolder folder;
    BrowserScript s;
    s.button = IDCANCEL;
    BrowserTimer timer(s);
    char out[MAX_PATH] = "untouched";
    EXPECT_EQ(BrowseForFolder(nullptr, folder.path().c_str(), out, sizeof out), 2);
    EXPECT_TRUE(s.seen);
    EXPECT_STREQ(out, "untouched");
}

TEST(FolderBrowser, TheDialogsButtonPutsTheChosenFolderInTheField) {
    struct Row { const char* name; int button; bool taken; };
    for (const Row& row : {Row{"OK", IDOK, true}, Row{"Cancel keeps the text", IDCANCEL, false}}) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        // Typed with a final separator, which the field loses only when the browser's choice is
        // put in; the browser starts at the folder the field shows at the click.
        const std::string typed = folder.path() + "\\";
        BrowserScript s;
        s.button = row.button;
        BrowserTimer timer(s);
        DrivenSettingsDialog d(nullptr, Record());
        d.afterInit = [&](HWND w) {
            // Tells the timer which window to leave out of its search and which one to end with OK
            // afterwards.
            s.settingsDialog = w;
            SetDlgItemTextA(w, 1040, typed.c_str());
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_FOLDER, BN_CLICKED), 0);
        };
        EXPECT_EQ(d.runModal(Module()), 1);
        EXPECT_TRUE(s.seen);
        // The chosen folder arrives without a separator, whereas cancelling leaves the typed text
        // untouched, separator included.
        EXPECT_EQ(d.folderAtEnd, row.taken ? folder.path() : typed);
        // Both rows store the same folder with exactly one final separator, whichever form the
        // field showed.
        EXPECT_EQ(std::string(d.values.saveFolder), folder.path() + "\\");
    }
}

}  // namespace
}  // namespace zel

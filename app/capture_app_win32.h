// The one application object: it owns the settings, the cursors and the screen view with the
// frozen picture, and runs start-up, the idle tick, painting, putting the window away and
// bringing it back, the task tray and shutdown.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "app/command_table.h"
#include "app/cursor_table_win32.h"
#include "output/image_saver.h"
#include "output/region_grabber_win32.h"
#include "screen/pointer_logic.h"
#include "screen/screen_view_win32.h"
#include "settings/capture_key.h"
#include "settings/settings.h"
#include "shell/core_app_win32.h"
#include "widgets/overlay_widgets_win32.h"

namespace zel {

class CaptureApp : public CoreApp {
public:
    CaptureApp();

    bool Init() override;
    bool OnIdle() override;
    bool OnExit() override;
    bool WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnDelayedCall() override;
    // A second start: asks the running instance to come back, then ends (status 0).
    bool OnAlreadyRunning() override;
    void OnCreate(LPARAM createStruct) override;
    int OnCommand(WPARAM wParam) override;
    void OnDraw(HDC dc) override;
    void OnSetFocus(WPARAM lostFocus) override;
    void OnKillFocus(WPARAM getsFocus) override;
    // Pointer and keys (pointer_input_win32.cpp).
    void OnMouseMove(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnKeyDown(WPARAM virtualKey) override;
    // The cursor of the pointer zone (0 to 11) from the cursor table.
    void setZoneCursor(int zone, bool buttonHeld);

    // Putting the window away and bringing it back with a fresh picture.
    void Minimize();
    void Restore();
    void SetTray(bool on);
    // On WM_DPICHANGED: the window back on the captured monitor's rectangle, unless put away
    // (parked or iconic).
    void KeepMonitorRect();
    void MinimizeCommand();
    void ExitCommand();
    // Fixed-window mode on (command 40056, tool button 15) or off (MinimizeCommand): fixedWindow,
    // the screen view's and the tool panel's flags together, the panel's buttons and the shape.
    void SetFixedMode(bool on);
    // In fixed-window mode: the shape anew around the selection and the panel as they are now, so
    // the frame stays around what a save takes.
    void UpdateFixedShape();
    // Space and command 40008: magnifierShown flips, the magnifier follows it.
    void ToggleMagnifier();
    // The save commands: capture (anew in fixed mode), the dialog or the next sequential name,
    // the messages, the notice and the top-most band. True when a file was written.
    bool SaveCommand(bool saveAs);
    // Commands 40001 (full colour) and 40004 (reduced) and the tool panel's copy buttons: the
    // selection (from the live screen in fixed mode) on the clipboard with the copied notice
    // (message string 3 when that failed), then Minimize when minimizeAfterCopy is on. Without a
    // selection only the notice that nothing is selected.
    void CopyCommand(bool reduced);
    // Command 40010 and tool button 14: the last saved image in the shell's "open"; a message
    // with the file and the system's reason when there is none yet or it cannot be opened.
    void OpenLastImageCommand();
    // Command 40026 (app/settings_command_win32.cpp): the settings dialog, applied on OK.
    void SettingsCommand();
    // The action of a completed tool-button click (nothing for -1 or the blank button).
    void RunToolButton(int button);
    // After the record changed under the parts that keep a state of their own from it.
    void ApplySettings();

    // The capture key (app/capture_key_win32.cpp). WM_HOTKEY: put away, the window comes back as
    // from the task bar; in fixed mode the region is saved from the live screen without taking
    // the focus, and the ring flashes; with the view up, nothing.
    void OnCaptureKey();
    // In fixed mode, after a save or copy: the ring flashes for a moment.
    void SignalFixedCapture();
    // A second start asks for the window: back when it is put away, else nothing.
    void OnComeBackRequest();
    // Registers key (none: no key at all); the key held so far is released only once the new one
    // holds. False with the text for the user when the system refused it: the old key stays.
    bool ChangeCaptureKey(CaptureKey key, std::string& message);

    static constexpr UINT kTrayCallbackMessage = WM_USER + 71;  // 1095
    static constexpr DWORD kDelayedMinimizeMs = 300;
    static constexpr int32_t kSaveFlashTicks = 3;
    // Posted by a second start to the running instance's window.
    static constexpr char kComeBackMessage[] = "ZELKOVAR.ComeBack";

    Settings settings;
    CursorTable cursors;
    ScreenView screenView;
    RegionGrabber regionGrabber;
    ImageSaver imageSaver;
    OverlayWidgets widgets;
    PointerHome pointer;
    bool cancelDelayedMinimize = false;
    bool focusGuard = false;
    bool fixedWindow = false;
    bool firstRun = false;
    NOTIFYICONDATAA trayIcon{};

private:
    // The shape anew from the selection and the panel at its place by it, as the next draw puts it.
    void SetFixedShape();
    // Fixed mode's grab of the live screen: the desktop under the ring's inside, none of the
    // program's own pixels (what lies under the ring and the panel stays as it was).
    void GrabLiveScreen();
    PointerState pointerState();
    PointerFacts pointerFacts(int x, int y) const;
    // The selection's pixels from the snapshot as last taken; null for an empty selection.
    ImageBuffer* CaptureSelection();
    // The notice that nothing is selected, when so (a save or copy then does nothing else).
    bool TellIfNothingSelected();
    // A string-table text in a message box over the window, with focusGuard set first.
    void ShowMessage(const char* text);
    // Takes the menu panel's chosen command and runs it (low word not 0).
    void RunPendingCommand();
    void RunCommand(const CommandEntry& command);

    void OnTrayNotify(LPARAM event);
    void AddTrayIcon();

    // Explorer broadcasts this after a restart, when every tray icon is gone.
    UINT taskbarCreatedMessage_ = 0;
    UINT comeBackMessage_ = 0;

    // The key registered now (none while no key holds) and the hot-key id it holds: a new key
    // takes the other id, so the old one can stay until the new one is registered.
    bool RegisterCaptureKey(CaptureKey key, unsigned long& error);
    std::string CaptureKeyFailure(int textId, CaptureKey key, unsigned long error, CaptureKey kept) const;
    bool PutAway() const;
    // Restore, then the foreground: the key and a second start come from no click on the window.
    void RestoreToFront();
    CaptureKey registeredKey_{};
    int registeredId_ = 0;
    // Told once, with the first focus (and with the first-run notice when that is due).
    std::string captureKeyNotice_;
    // While Restore runs: a focus gain that its own show brings must not grab the screen again,
    // which would then hold the program's own window.
    int restoring_ = 0;
    // Counts a Restore in progress, also through a throw.
    class Restoring {
    public:
        explicit Restoring(int& depth) : depth_(depth) { ++depth_; }
        ~Restoring() { --depth_; }
        Restoring(const Restoring&) = delete;
        Restoring& operator=(const Restoring&) = delete;

    private:
        int& depth_;
    };
};

// The application object, as its own type.
CaptureApp& App();

}  // namespace zel

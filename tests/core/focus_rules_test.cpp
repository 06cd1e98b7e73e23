#include "app/focus_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel {
namespace {

// One run of the window's flags through the events a user causes.
enum class Event { EnterFixed, LeaveFixed, ModalOpens, FocusLost, FocusBack, Minimize };

struct Flags {
    bool fixedWindow = false;
    bool focusGuard = false;
    // Counts of the events the rules let through, not the state of the window.
    int restores = 0;
    int minimizes = 0;

    void run(Event e) {
        switch (e) {
        case Event::EnterFixed: fixedWindow = true; break;
        case Event::LeaveFixed: fixedWindow = false; break;
        case Event::ModalOpens: focusGuard = true; break;
        // Falls through on purpose: losing the focus and the minimize command ask the same rule.
        case Event::FocusLost:
        case Event::Minimize: minimizes += MinimizeAllowed(fixedWindow, focusGuard) ? 1 : 0; break;
        // Ask once per event, as the call clears the guard even when it returns false.
        case Event::FocusBack: restores += TakeFocusGain(fixedWindow, focusGuard) ? 1 : 0; break;
        }
    }
};

TEST(FocusRules, ModalWindowsNeitherHideNorGrabInEitherMode) {
    using E = Event;
    struct Case {
        const char* name;
        std::vector<Event> events;
        int restores, minimizes;
        bool guardLeft;
    };
    const Case cases[] = {
        {"focus lost, then back", {E::FocusLost, E::FocusBack}, 1, 1, false},
        {"a message box: no hide, no new picture", {E::ModalOpens, E::FocusLost, E::FocusBack}, 0, 0, false},
        {"a message box, then the minimize command", {E::ModalOpens, E::FocusLost, E::FocusBack, E::Minimize}, 0, 1, false},
        {"a guard no focus change used blocks the minimize", {E::ModalOpens, E::Minimize}, 0, 0, true},
        {"fixed: focus changes do nothing", {E::EnterFixed, E::FocusLost, E::FocusBack, E::FocusLost}, 0, 0, false},
        // The save message in fixed mode, then the minimize button: it leaves the mode and the
        // window must go.
        {"fixed: a message box, then the minimize button",
         {E::EnterFixed, E::ModalOpens, E::FocusLost, E::FocusBack, E::LeaveFixed, E::Minimize}, 0, 1, false},
        {"fixed: the guard is used up by the focus coming back",
         {E::EnterFixed, E::ModalOpens, E::FocusBack}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flags f;
        for (Event e : c.events) f.run(e);
        EXPECT_EQ(f.restores, c.restores);
        EXPECT_EQ(f.minimizes, c.minimizes);
        // Tells a guard that was used up from one still waiting, which the two counts alone can't
        // show.
        EXPECT_EQ(f.focusGuard, c.guardLeft);
    }
}

TEST(CaptureKeyRules, WhatTheKeyAndASecondStartDo) {
    struct Row {
        bool fixedWindow, putAway, modalOpen;
        CaptureKeyUse key;
        bool secondStartRestores;
    };
    const Row rows[] = {
        {false, true, false, CaptureKeyUse::Restore, true},    // put away: back, with a fresh picture
        {false, false, false, CaptureKeyUse::Nothing, false},  // the view is up
        {true, false, false, CaptureKeyUse::SaveLive, false},  // fixed mode: a save, never a restore
        {false, true, true, CaptureKeyUse::Nothing, false},    // a message box of the program is up
        {true, false, true, CaptureKeyUse::Nothing, false},    // the settings dialog over the fixed window
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.fixedWindow << row.putAway << row.modalOpen);
        EXPECT_EQ(CaptureKeyAction(row.fixedWindow, row.putAway, row.modalOpen), row.key);
        EXPECT_EQ(SecondStartRestores(row.fixedWindow, row.putAway, row.modalOpen), row.secondStartRestores);
    }
}

}  // namespace
}  // namespace zel

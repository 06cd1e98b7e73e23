/*
 * Checks the text labels that report a size, name a tool or give a notice, using a measurer with
 * fixed sizes so that each position can be worked out by hand. Setting the text splits it into
 * lines and measures them to give the box; placing then uses that box, and showing can start a
 * countdown that ticks run down until the label hides. The later tests join a label to the tool
 * panel and the magnifier, which gives way to a tool's name and returns afterwards if it is
 * switched on. Labels read the settings through a link, so a later change reaches them.
 */
#include "widgets/info_label_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/pointer_logic.h"
#include "tests/core/rect_print.h"
#include "widgets/screen_labels.h"

namespace zel {
namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 1024;

// 6 pixels a byte, 12 high; lines listed in `fails` cannot be measured.
class FakeMeasurer : public TextMeasurer {
public:
    // Holds the lines in the order they were asked for, failed ones included, since a line is
    // recorded before it is compared with `fails`. Copies are kept because the views passed in may
    // not outlive the call.
    std::vector<std::string> measured;
    std::vector<std::string> fails;
    bool measure(std::string_view line, TextExtent& extent) override {
        measured.emplace_back(line);
        // A failed line returns before `extent` is written, so the caller must not use the size.
        for (const std::string& f : fails)
            if (line == f) return false;
        extent = {int32_t(line.size()) * 6, 12};
        return true;
    }
};

// A record whose noticeTicks is ticks.
Settings WithTicks(int32_t ticks) {
    Settings s = Settings::FirstRunValues();
    s.noticeTicks = ticks;
    return s;
}

// The label reads through `settings` later on, so the object passed must outlive it; with none,
// the countdown falls back to kDefaultNoticeTicks. The shadow makes the outer size 4 pixels larger
// than the box, which the edge cases in Positions depend on.
InfoLabelLayout Label(int32_t inset, const Settings* settings = nullptr) {
    InfoLabelLayout l;
    l.placeOnScreen(kScreenW, kScreenH);
    l.inset = inset;
    l.linkSettings(settings);
    l.shadow = 1;
    return l;
}

// A line feed takes the whole character before it along, and a carriage return is just the usual
// case of that. Two-byte characters are stepped over as one, so their second byte is not read as a
// character of its own, yet a line feed after a lone lead byte still breaks the line.
TEST(InfoLabelLines, SplitAtLineFeeds) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"one line", "640 x 480", {"640 x 480"}},
        {"carriage return and line feed", "ab\r\ncd", {"ab", "cd"}},
        {"bare line feed drops the letter before it", "ab\ncd", {"a", "cd"}},
        {"empty text has no lines", "", {}},
        {"text ending in a line break", "ab\r\n", {"ab", ""}},
        {"line feed first", "\ncd", {"", "cd"}},
        {"blank line between", "ab\r\n\r\ncd", {"ab", "", "cd"}},
        {"two-byte character before a bare line feed goes whole", "x\x82\xA0\ncd", {"x", "cd"}},
        {"two-byte character with a 0x5C second byte before the pair", "\x95\x5C\r\nz", {"\x95\x5C", "z"}},
        {"lone lead byte before a line feed", "a\x82\nb", {"a", "b"}},
        {"three lines", "a\r\nbb\r\nccc", {"a", "bb", "ccc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lines are views, so the text must stay alive while they are used; a temporary string
        // passed here would leave them dangling.
        const std::vector<std::string_view> lines = SplitLabelLines(c.text);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.want);
    }
}

TEST(InfoLabelText, BoxFromTheMeasuredLines) {
    struct Case {
        const char* name;
        std::string text;
        int32_t inset;
        std::vector<std::string> fails;
        int32_t textWidth, textHeight, width, height;
    };
    const Case cases[] = {
        {"size read-out", "640 x 480", kPointerLabelInset, {}, 54, 12, 60, 18},
        {"empty text: 2 insets square", "", kPointerLabelInset, {}, 0, 0, 6, 6},
        {"empty notice", "", kNoticeLabelInset, {}, 0, 0, 12, 12},
        {"two lines, the wider decides", "ab\r\ncdef", kNoticeLabelInset, {}, 24, 24, 36, 36},
        {"a line that cannot be measured adds nothing", "ab\r\ncdef", kNoticeLabelInset, {"cdef"}, 12, 12, 24, 24},
        {"a blank line takes a line's height", "ab\r\n\r\ncd", kPointerLabelInset, {}, 12, 36, 18, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfoLabelLayout l = Label(c.inset);
        FakeMeasurer m;
        m.fails = c.fails;
        l.setText(c.text, m);
        EXPECT_EQ(l.textWidth, c.textWidth);
        EXPECT_EQ(l.textHeight, c.textHeight);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.outerWidth, c.width + 4);
        EXPECT_EQ(l.text, c.text);
    }
}

// A line starts at the label's position plus the inset, then one line height further down per
// index: 200 + 6 + 2 * 12 = 230 for the third line.
TEST(InfoLabelText, MeasuresTheSplitLinesAndDrawsThemALineHeightApart) {
    InfoLabelLayout l = Label(kNoticeLabelInset);
    FakeMeasurer m;
    l.setText("ab\ncd\r\nef", m);
    EXPECT_EQ(m.measured, (std::vector<std::string>{"a", "cd", "ef"}));
    EXPECT_EQ(l.lineHeight, 12);
    l.moveTo(100, 200);
    EXPECT_EQ(l.lines().size(), 3u);
    EXPECT_EQ(l.lineOrigin(0), (PixelPoint{106, 206}));
    EXPECT_EQ(l.lineOrigin(2), (PixelPoint{106, 230}));
}

// The first text is 24 characters, 144 pixels wide. A maximum kept from it would leave textWidth
// at 144, and a running sum would leave textHeight at 24.
TEST(InfoLabelText, NewTextMeasuredFromScratch) {
    InfoLabelLayout l = Label(kPointerLabelInset);
    FakeMeasurer m;
    l.setText("a much longer first text", m);
    l.setText("ab", m);
    EXPECT_EQ(l.textWidth, 12);
    EXPECT_EQ(l.textHeight, 12);
}

// The two-byte character starts at offset 1022 and does not fit whole, so it goes together with
// the tail instead of leaving a lone lead byte. Single-byte text fills the full kLabelTextSize - 1
// bytes.
TEST(InfoLabelText, TooLongACutAtAWholeCharacter) {
    InfoLabelLayout l = Label(kPointerLabelInset);
    FakeMeasurer m;
    l.setText(std::string(1022, 'a') + "\x82\xA0" + "tail", m);
    EXPECT_EQ(l.text, std::string(1022, 'a'));
    l.setText(std::string(1030, 'b'), m);
    EXPECT_EQ(l.text.size(), kLabelTextSize - 1);
}

TEST(InfoLabelPlace, Positions) {
    // The selection ends at 740 across and 580 down, so corner 4 gives (102, 584): 2 in from the
    // left and 4 below. Corner 3 gives 74 down; with an outer height of 22 the label ends at 96, 4
    // above the selection.
    const SelectionGeometry bottomRight = [] {
        SelectionGeometry s;
        s.left = 100, s.top = 100, s.width = 640, s.height = 480;
        return s;
    }();
    struct Case {
        const char* name;
        PixelPoint at;
        bool centred;
        std::string text;
        PixelPoint want;
    };
    // A label that would cross an edge jumps by its outer size, 64 x 22 for "640 x 480", rather
    // than stopping at the edge: 1270 becomes 1206. Centring comes before that check: 10 - 30 =
    // -20 is off the left, so 64 is added and the label starts at 44.
    const Case cases[] = {
        {"size read-out, tool panel not at the bottom left",
         {SizeReadoutPlace(bottomRight, 4).x, SizeReadoutPlace(bottomRight, 4).y}, false, "640 x 480", {102, 584}},
        {"size read-out above the selection", {SizeReadoutPlace(bottomRight, 3).x, SizeReadoutPlace(bottomRight, 3).y},
         false, "640 x 480", {102, 74}},
        // 60 x 18: the centre goes on the point, halves rounded down.
        {"centred", {500, 500}, true, "640 x 480", {470, 491}},
        {"centred, odd size", {500, 500}, true, "abc", {500 - 12, 500 - 9}},
        {"past the right edge: left of the anchor by the outer width", {kScreenW - 10, 300}, false, "640 x 480",
         {kScreenW - 10 - 64, 300}},
        {"past the bottom edge", {300, kScreenH - 5}, false, "640 x 480", {300, kScreenH - 5 - 22}},
        {"centred past the left edge", {10, 300}, true, "640 x 480", {10 - 30 + 64, 291}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfoLabelLayout l = Label(kPointerLabelInset);
        FakeMeasurer m;
        l.setText(c.text, m);
        // The text must be set first, because centring and the edge check both need the measured
        // box.
        l.placeAt(c.at.x, c.at.y, c.centred);
        EXPECT_EQ((PixelPoint{l.x, l.y}), c.want);
    }
}

TEST(InfoLabelNotice, CentredOnTheSelection) {
    SelectionGeometry s;
    s.left = 10, s.top = 10, s.width = 100, s.height = 50;
    EXPECT_EQ(NoticeCentre(s), (PixelPoint{60, 35}));
    const Settings settings = WithTicks(4);
    InfoLabelLayout notice = Label(kNoticeLabelInset, &settings);
    // Hidden beforehand, so that finding it visible later shows that ShowNotice did it.
    notice.visible = 0;
    FakeMeasurer m;
    ShowNotice(notice, s, "abcd", m);  // 24 + 12 = 36 x 24
    EXPECT_EQ(notice.x + notice.width / 2, 60);
    EXPECT_EQ(notice.y + notice.height / 2, 35);
    EXPECT_EQ(notice.visible, 1);
    EXPECT_EQ(notice.countdown, 4);
    // No selection: in the middle of the screen, not at the empty selection's corner.
    s.width = 0;
    // A width of 0 alone counts as no selection, as the height is still 50 here. The notice is
    // then centred on (640, 512).
    ShowNotice(notice, s, "abcd", m);
    EXPECT_EQ(notice.x + notice.width / 2, notice.screenWidth / 2);
    EXPECT_EQ(notice.y + notice.height / 2, notice.screenHeight / 2);
}

// tick returns true just once, on the tick that hides the label, so a caller can react to that
// moment. The label goes on reading the linked settings, but a new value takes effect when the
// countdown is next started.
TEST(InfoLabelCountdown, HidesAfterNoticeTicks) {
    Settings settings = WithTicks(4);
    InfoLabelLayout l = Label(kPointerLabelInset, &settings);
    l.visible = 0;
    l.showTimed();
    EXPECT_EQ(l.visible, 1);
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(l.tick());
        EXPECT_EQ(l.visible, 1);
    }
    EXPECT_TRUE(l.tick());
    EXPECT_EQ(l.visible, 0);
    EXPECT_FALSE(l.tick());  // a hidden label does not count
    // The setting is read at the next show.
    settings.noticeTicks = 1;
    l.showTimed();
    EXPECT_TRUE(l.tick());
}

// Without the restart flag the label moves but keeps its remaining count, 4 less two ticks. With
// the flag the count returns to 4 before each tick, so ten rounds pass without hiding it.
TEST(InfoLabelCountdown, ShowRestartsOnlyWhenAsked) {
    const Settings settings = WithTicks(4);
    InfoLabelLayout l = Label(kPointerLabelInset, &settings);
    FakeMeasurer m;
    l.show(10, 10, false, "a", true, m);
    EXPECT_EQ(l.countdown, 4);
    l.tick();
    l.tick();
    l.show(20, 20, false, "b", false, m);
    EXPECT_EQ(l.countdown, 2);
    EXPECT_EQ(l.visible, 1);
    EXPECT_EQ(l.x, 20);
    // Shown again at every move, it stays up while the pointer moves.
    for (int i = 0; i < 10; ++i) {
        l.show(20, 20, false, "b", true, m);
        EXPECT_FALSE(l.tick());
    }
}

TEST(InfoLabelCountdown, UnlinkedUsesFourTicks) {
    InfoLabelLayout l;
    l.showTimed();
    EXPECT_EQ(l.countdown, kDefaultNoticeTicks);
}

// `settings` is declared first so that it exists before `flags` binds to it and is destroyed after
// the label and the panel linked to it.
struct ToolNameFixture {
    Settings settings = WithTicks(4);
    int32_t (&flags)[kToolButtonCount] = settings.panelButtons;
    InfoLabelLayout pointerLabel;
    MagnifierGeometry magnifier;
    ToolPanelLayout panel;
    FakeMeasurer measurer;
    ToolNameFixture() {
        pointerLabel.placeOnScreen(kScreenW, kScreenH);
        pointerLabel.inset = kPointerLabelInset;
        pointerLabel.linkSettings(&settings);
        pointerLabel.visible = 0;
        magnifier.placeOnScreen(kScreenW, kScreenH);
        // Buttons 0 and 3 alone are switched on, before layout() arranges the panel. The second
        // button shown is therefore number 3, which tells a button's number apart from its place
        // in the row.
        for (int32_t& flag : flags) flag = 0;
        flags[0] = flags[3] = 1;
        settings.panelCorner = 3;
        panel.placeOnScreen(kScreenW, kScreenH);
        panel.linkSettings(&settings);
        panel.layout();
        panel.moveTo(100, 300);
    }
};

// hoverAt must run first, since ShowToolName takes the hovered button from the panel. The name
// goes 8 pixels right of and below the pointer.
TEST(InfoLabelToolName, HoverShowsTheNameAndHidesTheMagnifier) {
    ToolNameFixture f;
    f.panel.hoverAt(130, 310);
    ASSERT_EQ(f.panel.hovered, 3);
    ShowToolName(f.pointerLabel, f.magnifier, f.panel, true, 130, 310, true, f.measurer);
    EXPECT_EQ(f.pointerLabel.text, f.panel.labels[3]);
    EXPECT_EQ((PixelPoint{f.pointerLabel.x, f.pointerLabel.y}), (PixelPoint{138, 318}));
    EXPECT_EQ(f.pointerLabel.visible, 1);
    EXPECT_EQ(f.pointerLabel.countdown, 4);
    EXPECT_EQ(f.magnifier.visible, 0);

    struct Case {
        const char* name;
        bool magnifierShown;
        int32_t magnifierVisible;
    };
    const Case offPanel[] = {{"magnifier on", true, 1}, {"magnifier off", false, 0}};
    for (const Case& c : offPanel) {
        SCOPED_TRACE(c.name);
        // Both states are set opposite to the expected ones on each pass, so nothing left from the
        // pass before can satisfy the checks.
        f.pointerLabel.visible = 1;
        f.magnifier.visible = 0;
        ShowToolName(f.pointerLabel, f.magnifier, f.panel, false, 600, 600, c.magnifierShown, f.measurer);
        EXPECT_EQ(f.pointerLabel.visible, 0);
        EXPECT_EQ(f.magnifier.visible, c.magnifierVisible);
    }
}

// Being over the panel is not enough: with no hovered button the function leaves before measuring
// a text or touching either window.
TEST(InfoLabelToolName, NoHoveredButtonChangesNothing) {
    ToolNameFixture f;
    f.panel.hoverAt(600, 600);
    ShowToolName(f.pointerLabel, f.magnifier, f.panel, true, 600, 600, true, f.measurer);
    EXPECT_EQ(f.pointerLabel.visible, 0);
    EXPECT_EQ(f.magnifier.visible, 1);
    EXPECT_TRUE(f.measurer.measured.empty());
}

// The magnifier returns on the tick that hides the name, the fourth, and not before. The fixture
// is built anew for each case so that the countdown starts full.
TEST(InfoLabelToolName, CountdownBringsTheMagnifierBack) {
    struct Case {
        const char* name;
        bool magnifierShown;
        int32_t magnifierVisible;
    };
    const Case cases[] = {{"magnifier on", true, 1}, {"magnifier off", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolNameFixture f;
        InfoLabelLayout notice;
        f.panel.hoverAt(110, 310);
        ShowToolName(f.pointerLabel, f.magnifier, f.panel, true, 110, 310, c.magnifierShown, f.measurer);
        for (int t = 0; t < 3; ++t) TickLabels(f.pointerLabel, notice, f.magnifier, c.magnifierShown);
        EXPECT_EQ(f.magnifier.visible, 0);
        TickLabels(f.pointerLabel, notice, f.magnifier, c.magnifierShown);
        EXPECT_EQ(f.pointerLabel.visible, 0);
        EXPECT_EQ(f.magnifier.visible, c.magnifierVisible);
    }
}

// The magnifier is passed as switched on, so it stays hidden solely because the pointer label,
// hidden from the start, did not run out.
TEST(InfoLabelToolName, TheNoticeRunningOutLeavesTheMagnifierAlone) {
    ToolNameFixture f;
    InfoLabelLayout notice;
    notice.showTimed();
    f.magnifier.visible = 0;
    for (int t = 0; t < 4; ++t) TickLabels(f.pointerLabel, notice, f.magnifier, true);
    EXPECT_EQ(notice.visible, 0);
    EXPECT_EQ(f.magnifier.visible, 0);
}

}  // namespace
}  // namespace zel

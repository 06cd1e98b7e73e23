// Check marks of the menu: radio groups of command identifiers over one overridable setCheck, the
// groups the menu panel registers, and the refresh that sets every mark from the settings.
#pragma once

#include <cstdint>

#include "resources/command_ids.h"
#include "settings/format_code.h"

namespace zel {

struct Settings;

class CheckTarget {
public:
    static constexpr int kGroupCount = 8;
    static constexpr int kGroupSlots = 12;

    CheckTarget() = default;
    CheckTarget(const CheckTarget&) = delete;
    CheckTarget& operator=(const CheckTarget&) = delete;
    virtual ~CheckTarget() = default;

    virtual void setCheck(int32_t id, bool on) = 0;

    // Into the first empty slot; false for a full group, a group out of range or the identifier 0
    // (which marks an empty slot).
    bool addToGroup(int group, int32_t id);
    void clearGroupSlots(int group);
    // The first group holding the identifier, or -1.
    int groupOf(int32_t id) const;
    // setCheck for each member in slot order.
    void setGroup(int group, bool on);
    // With exclusive, every member of the identifier's group is unchecked first.
    bool setCheckExclusive(int32_t id, bool on, bool exclusive);

    // Slots fill from the front; the first 0 ends a group.
    int32_t groups[kGroupCount][kGroupSlots] = {};
};

// The command identifiers the marks belong to; the program's are kMenuCheckIds.
struct MenuCheckIds {
    int32_t fileType[3];   // BMP, PNG, JPEG
    int32_t bmpDepth[4];   // 24 bit, 16 bit R5 G6 B5, 16 bit R5 G5 B5, 8 bit
    int32_t pngDepth[2];   // 24 bit, 8 bit
    int32_t jpegSlot[4];   // quality slots 0 to 3
    int32_t magnifier;     // 拡大表示
    int32_t taskTray;      // タスクトレイに入れる
};

inline constexpr MenuCheckIds kMenuCheckIds = {
    {IDM_FORMAT_BMP, IDM_FORMAT_PNG, IDM_FORMAT_JPEG},
    {IDM_FORMAT_BMP_24, IDM_FORMAT_BMP_16_565, IDM_FORMAT_BMP_16_555, IDM_FORMAT_BMP_8},
    {IDM_FORMAT_PNG_24, IDM_FORMAT_PNG_8},
    {IDM_FORMAT_JPEG_HIGH, IDM_FORMAT_JPEG_STANDARD, IDM_FORMAT_JPEG_MEDIUM, IDM_FORMAT_JPEG_LOW},
    IDM_MAGNIFIER,
    IDM_TASK_TRAY,
};

// Groups 0 to 3: file type, BMP depth, PNG depth, JPEG quality; the other groups are emptied.
void RegisterMenuGroups(CheckTarget& target, const MenuCheckIds& ids);

// The settings values the marks show.
struct MenuMarkValues {
    FormatCode currentFormat = 0;
    FormatCode bmpDepth = 0;
    FormatCode pngDepth = 0;
    uint8_t jpegSlot = 0;
    bool magnifierShown = false;
    bool trayMode = false;

    static MenuMarkValues From(const Settings& settings);
};

// The current file type, the remembered depth or quality of each type and the two switches;
// a value without an entry leaves that group unchecked (PNG 16 bit) or as it was (no file type).
void RefreshMenuChecks(CheckTarget& target, const MenuMarkValues& values, const MenuCheckIds& ids);

}  // namespace zel

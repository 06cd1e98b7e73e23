/*
 * Keeps a menu's check marks in step with the settings. RegisterMenuGroups fills the slot table,
 * then RefreshMenuChecks turns mark values into setCheck calls, which a derived class carries out.
 * Clearing a group goes through groupOf, so registration has to come first: without it the old
 * mark of a group stays. Only group membership is stored here, not which marks are on.
 */
#include "widgets/check_target.h"

#include "settings/settings.h"

namespace zel {

namespace {

bool ValidGroup(int group) { return group >= 0 && group < CheckTarget::kGroupCount; }

// The one member of its group that is checked.
void CheckAlone(CheckTarget& target, int32_t id) {
    // Clearing comes first because id is itself a member and would lose its mark again. An
    // unregistered id has group -1, which setGroup ignores, so only id is touched.
    target.setGroup(target.groupOf(id), false);
    target.setCheck(id, true);
}

}  // namespace

bool CheckTarget::addToGroup(int group, int32_t id) {
    if (!ValidGroup(group) || id == 0) return false;
    for (int32_t& slot : groups[group]) {
        if (slot == 0) {
            slot = id;
            return true;
        }
    }
    return false;
}

void CheckTarget::clearGroupSlots(int group) {
    if (!ValidGroup(group)) return;
    for (int32_t& slot : groups[group]) slot = 0;
}

int CheckTarget::groupOf(int32_t id) const {
    if (id == 0) return -1;
    for (int g = 0; g < kGroupCount; ++g) {
        for (int32_t slot : groups[g]) {
            if (slot == 0) break;
            if (slot == id) return g;
        }
    }
    return -1;
}

void CheckTarget::setGroup(int group, bool on) {
    if (!ValidGroup(group)) return;
    for (int32_t slot : groups[group]) {
        if (slot == 0) break;
        setCheck(slot, on);
    }
}

bool CheckTarget::setCheckExclusive(int32_t id, bool on, bool exclusive) {
    if (exclusive) setGroup(groupOf(id), false);
    setCheck(id, on);
    return true;
}

void RegisterMenuGroups(CheckTarget& target, const MenuCheckIds& ids) {
    // Emptying first lets a repeated registration start at slot 0 instead of appending the same
    // identifiers until the slots run out.
    for (int g = 0; g < CheckTarget::kGroupCount; ++g) target.clearGroupSlots(g);
    for (int32_t id : ids.fileType) target.addToGroup(0, id);
    for (int32_t id : ids.bmpDepth) target.addToGroup(1, id);
    for (int32_t id : ids.pngDepth) target.addToGroup(2, id);
    for (int32_t id : ids.jpegSlot) target.addToGroup(3, id);
}

MenuMarkValues MenuMarkValues::From(const Settings& s) {
    return {s.currentFormat, s.bmpDepth, s.pngDepth, s.jpegSlot, s.magnifierShown != 0, s.trayMode != 0};
}

// For the BMP depth, bits 0x08 shifted right by 2 give index 2, the R5 G5 B5 entry.
void RefreshMenuChecks(CheckTarget& target, const MenuMarkValues& v, const MenuCheckIds& ids) {
    switch (FormatType(v.currentFormat)) {
    case kFormatBmp: CheckAlone(target, ids.fileType[0]); break;
    case kFormatPng: CheckAlone(target, ids.fileType[1]); break;
    case kFormatJpeg: CheckAlone(target, ids.fileType[2]); break;
    default: break;
    }
    // The depth bits index the table: 0x00, 0x04, 0x08, 0x0C.
    CheckAlone(target, ids.bmpDepth[FormatDepth(v.bmpDepth) >> 2]);
    switch (FormatDepth(v.pngDepth)) {
    case kDepth24: CheckAlone(target, ids.pngDepth[0]); break;
    case kDepth8Index: CheckAlone(target, ids.pngDepth[1]); break;
    // No entry stands for this depth, so the first one serves only to find the group to clear.
    default: target.setGroup(target.groupOf(ids.pngDepth[0]), false); break;
    }
    target.setCheckExclusive(ids.jpegSlot[FormatSlot(v.jpegSlot)], true, true);
    target.setCheckExclusive(ids.magnifier, v.magnifierShown, false);
    target.setCheckExclusive(ids.taskTray, v.trayMode, false);
}

}  // namespace zel

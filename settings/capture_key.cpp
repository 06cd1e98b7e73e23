#include "settings/capture_key.h"

#include <cstdio>

namespace zel {
namespace {

constexpr uint8_t kControlShift = 0x1, kControlCtrl = 0x2, kControlAlt = 0x4, kControlExtended = 0x8;

// Keys whose scan code comes with the extended prefix: the control names a key from its scan code,
// and without the flag Print Screen would read as the keypad's "*" and Home as the keypad's 7.
bool IsExtendedKey(uint32_t vk) {
    return (vk >= 0x21 && vk <= 0x28) || vk == 0x2C || vk == 0x2D || vk == 0x2E || vk == 0x5D || vk == 0x6F ||
           vk == 0x90;
}

bool IsModifierKey(uint32_t vk) {
    // Shift, Ctrl, Alt, the Win keys and their left and right forms.
    return (vk >= 0x10 && vk <= 0x12) || vk == 0x5B || vk == 0x5C || (vk >= 0xA0 && vk <= 0xA5);
}

std::string KeyName(uint32_t vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
    // Appended, not added: GCC 12's -Wrestrict misreads "text" + string.
    if (vk >= 0x70 && vk <= 0x87) return std::string("F").append(std::to_string(vk - 0x6F));
    if (vk >= 0x60 && vk <= 0x69) return std::string("Num ").append(std::to_string(vk - 0x60));
    struct Named {
        uint32_t vk;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {0x03, "Break"},     {0x08, "Backspace"}, {0x09, "Tab"},         {0x0D, "Enter"},
        {0x13, "Pause"},     {0x14, "Caps Lock"}, {0x1B, "Esc"},         {0x20, "Space"},
        {0x21, "Page Up"},   {0x22, "Page Down"}, {0x23, "End"},         {0x24, "Home"},
        {0x25, "Left"},      {0x26, "Up"},        {0x27, "Right"},       {0x28, "Down"},
        {0x2C, "Print Screen"}, {0x2D, "Insert"}, {0x2E, "Delete"},      {0x5D, "Menu"},
        {0x6A, "Num *"},     {0x6B, "Num +"},     {0x6D, "Num -"},       {0x6E, "Num ."},
        {0x6F, "Num /"},     {0x90, "Num Lock"},  {0x91, "Scroll Lock"},
    };
    for (const Named& n : kNames)
        if (n.vk == vk) return n.name;
    char code[16];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(vk & 0xFF));
    return code;
}

}  // namespace

bool IsAcceptedCaptureKey(CaptureKey key) {
    if (key.modifiers & ~kModAll) return false;
    if (key.none()) return key.modifiers == 0;
    const uint32_t vk = key.virtualKey;
    if (vk != 0x03 && (vk < 0x08 || vk > 0xFE)) return false;
    return !IsModifierKey(vk);
}

std::string CaptureKeyName(CaptureKey key) {
    if (key.none()) return "";
    std::string name;
    if (key.modifiers & kModControl) name += "Ctrl+";
    if (key.modifiers & kModShift) name += "Shift+";
    if (key.modifiers & kModAlt) name += "Alt+";
    if (key.modifiers & kModWin) name += "Win+";
    return name.append(KeyName(key.virtualKey));
}

CaptureKey CaptureKeyFromControl(uint16_t word) {
    const uint32_t vk = word & 0xFF;
    const uint8_t flags = static_cast<uint8_t>(word >> 8);
    if (vk == 0) return {};
    CaptureKey key{vk, 0};
    if (flags & kControlShift) key.modifiers |= kModShift;
    if (flags & kControlCtrl) key.modifiers |= kModControl;
    if (flags & kControlAlt) key.modifiers |= kModAlt;
    return key;
}

uint16_t ControlWordOf(CaptureKey key) {
    if (key.none()) return 0;
    uint8_t flags = 0;
    if (key.modifiers & kModShift) flags |= kControlShift;
    if (key.modifiers & kModControl) flags |= kControlCtrl;
    if (key.modifiers & kModAlt) flags |= kControlAlt;
    if (IsExtendedKey(key.virtualKey)) flags |= kControlExtended;
    return static_cast<uint16_t>((key.virtualKey & 0xFF) | flags << 8);
}

}  // namespace zel

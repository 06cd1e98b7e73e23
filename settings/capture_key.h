// The capture key: one global key with its modifiers, registered with RegisterHotKey, kept in the
// settings file's key block after the 568-byte record. Portable: the numbers are Windows' own
// virtual-key codes and RegisterHotKey's modifier bits, written out here.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

// RegisterHotKey's modifier bits.
inline constexpr uint32_t kModAlt = 0x1;
inline constexpr uint32_t kModControl = 0x2;
inline constexpr uint32_t kModShift = 0x4;
inline constexpr uint32_t kModWin = 0x8;
inline constexpr uint32_t kModAll = kModAlt | kModControl | kModShift | kModWin;

inline constexpr uint32_t kVkSnapshot = 0x2C;  // Print Screen

struct CaptureKey {
    uint32_t virtualKey = 0;  // 0: no key
    uint32_t modifiers = 0;   // kMod* bits
    bool none() const { return virtualKey == 0; }
    bool operator==(const CaptureKey&) const = default;
};

inline constexpr CaptureKey kDefaultCaptureKey{kVkSnapshot, 0};

// What a file may hold: no key (with no modifiers), or a key a hot-key control can give (0x03 Break,
// 0x08 to 0xFE, not a mouse button and not a modifier key alone) with modifier bits of kModAll only.
bool IsAcceptedCaptureKey(CaptureKey key);

// The key as the user reads it, in ASCII: "Print Screen", "Ctrl+Shift+Z", "F9"; "" for no key.
std::string CaptureKeyName(CaptureKey key);

// The hot-key control's word (HKM_GETHOTKEY, HKM_SETHOTKEY): the virtual key in the low byte, its
// own modifier bits (Shift 1, Ctrl 2, Alt 4, extended key 8) in the high byte. The control has no
// Win key; the extended-key bit only lets the control name the key right.
CaptureKey CaptureKeyFromControl(uint16_t word);
uint16_t ControlWordOf(CaptureKey key);

}  // namespace zel

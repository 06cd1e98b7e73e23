// Resource identifiers of zelkovar.rc. windres reads this header as well, so it holds nothing but
// numbered definitions.
#pragma once

#define IDR_ACCELERATORS      124
#define IDR_MENU              125  // sub-menu 0 "popup", sub-menu 1 "tasktray"
#define IDD_SETTINGS          129

#define IDI_PROGRAM           109
#define IDI_CHECK             134  // 14 x 14 menu check mark

// Cursors, 32 x 32 monochrome.
#define IDCUR_HAND_OPEN       102
#define IDCUR_HAND_GRAB       103
#define IDCUR_MOVE            104
#define IDCUR_SIZE_NESW       105  // diagonal, top-right to bottom-left
#define IDCUR_SIZE_NS         106
#define IDCUR_SIZE_NWSE       107  // diagonal, top-left to bottom-right
#define IDCUR_SIZE_WE         108
#define IDCUR_HAND_POINT      110
#define IDCUR_CROSSHAIR       115
#define IDCUR_SMALL_CROSS     128

// Selection frame stripes, 8 x 8 monochrome, by animation phase.
#define IDB_FRAME_PHASE3      111
#define IDB_FRAME_PHASE1      112
#define IDB_FRAME_PHASE2      113
#define IDB_FRAME_PHASE0      114

#define IDB_TOOL_STRIP        127  // 720 x 48, 8 bits, 30 cells of 24 x 24 in two rows

#define IDS_FIRST_RUN         1
#define IDS_SAVE_FOLDER_MISSING 2  // %s folder, %s program folder
#define IDS_SAVE_FAILED       3
#define IDS_SEQUENCE_LIMIT    4    // %d limit
#define IDS_SAVE_AS_TITLE     6
#define IDS_SAVED             7    // %s file name
#define IDS_SETTINGS_NOT_WRITTEN 8
#define IDS_COPIED            9
#define IDS_COPIED_REDUCED    10
#define IDS_NO_SELECTION      11
#define IDS_NO_SAVED_IMAGE    12
#define IDS_OPEN_FAILED       13
#define IDS_CAPTURE_KEY_NOT_REGISTERED 20  // %s key, %s reason
#define IDS_CAPTURE_KEY_HELD  21
#define IDS_CAPTURE_KEY_PRINT_SCREEN 22    // Windows 11's own use of Print Screen
#define IDS_CAPTURE_KEY_KEPT  23           // %s key, %s reason, %s the key that stays
#define IDS_CAPTURE_KEY_NONE  24

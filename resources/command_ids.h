// Command identifiers: WM_COMMAND values of the menu, the accelerators and the tool panel.
// windres reads this header as well, so it holds nothing but numbered definitions.
#pragma once

#define IDM_COPY                 40001  // copy the selection in full colour
#define IDM_EXIT                 40002
#define IDM_MINIMIZE             40003
#define IDM_COPY_REDUCED         40004  // copy reduced to 256 colours
#define IDM_SAVE_SEQUENTIAL      40005
#define IDM_SAVE_AS              40006
#define IDM_MAGNIFIER            40008  // toggle the magnifier
#define IDM_OPEN_FOLDER          40009
#define IDM_OPEN_LAST_IMAGE      40010
#define IDM_FORMAT_BMP           40011  // BMP with its remembered depth
#define IDM_FORMAT_BMP_24        40012
#define IDM_FORMAT_BMP_16_565    40013
#define IDM_FORMAT_BMP_16_555    40014
#define IDM_FORMAT_BMP_8         40015
#define IDM_FORMAT_PNG           40016  // PNG with its remembered depth
#define IDM_FORMAT_PNG_24        40017
#define IDM_FORMAT_PNG_8         40018
#define IDM_FORMAT_JPEG          40019  // JPEG with its remembered quality slot
#define IDM_FORMAT_JPEG_HIGH     40020  // quality slot 0
#define IDM_FORMAT_JPEG_STANDARD 40021  // quality slot 1
#define IDM_FORMAT_JPEG_MEDIUM   40022  // quality slot 2
#define IDM_FORMAT_JPEG_LOW      40023  // quality slot 3
#define IDM_CLEAR_SELECTION      40024
#define IDM_SETTINGS             40026
#define IDM_SAVE_SEQUENTIAL_BMP  40051
#define IDM_SAVE_SEQUENTIAL_PNG  40052
#define IDM_SAVE_SEQUENTIAL_JPEG 40053
#define IDM_TASK_TRAY            40054  // toggle tray mode
#define IDM_BACK_FROM_TRAY       40055
#define IDM_FIX_WINDOW           40056

// Control identifiers of the settings dialog (resource 129). windres reads this header as well, so
// it holds nothing but numbered definitions.
#pragma once

// Tool panel buttons: panelButtons index = identifier - 1003.
#define IDC_PANEL_BUTTON0     1003
#define IDC_PANEL_BUTTON1     1004
#define IDC_PANEL_BUTTON2     1005
#define IDC_PANEL_BUTTON3     1006
#define IDC_PANEL_BUTTON4     1007
#define IDC_PANEL_BUTTON5     1008
#define IDC_PANEL_BUTTON6     1009
#define IDC_PANEL_BUTTON7     1010
#define IDC_PANEL_BUTTON8     1011
#define IDC_PANEL_BUTTON9     1012
#define IDC_PANEL_BUTTON10    1013
#define IDC_PANEL_BUTTON11    1014
#define IDC_PANEL_BUTTON12    1015
#define IDC_PANEL_BUTTON13    1016
#define IDC_PANEL_BUTTON14    1017
#define IDC_PANEL_BUTTON15    1018
#define IDC_PANEL_BUTTON16    1019  // reserved, disabled
#define IDC_PANEL_BUTTON17    1020
#define IDC_PANEL_BUTTON18    1021
#define IDC_PANEL_BUTTON19    1022

// Tool panel corner radio buttons: panelCorner = identifier - 1022.
#define IDC_CORNER_TOP_LEFT     1023
#define IDC_CORNER_TOP_RIGHT    1024
#define IDC_CORNER_BOTTOM_LEFT  1025
#define IDC_CORNER_BOTTOM_RIGHT 1026

#define IDC_TOOL_PANEL_SHOWN  1027
// jpegQuality slots 0 to 3.
#define IDC_JPEG_QUALITY0     1028
#define IDC_JPEG_QUALITY1     1029
#define IDC_JPEG_QUALITY2     1030
#define IDC_JPEG_QUALITY3     1031
#define IDC_GRID_SIZE         1032
#define IDC_MAGNIFIER_SIDE    1033  // 2 x magnifierRadius + 1
#define IDC_MAGNIFICATION     1034
#define IDC_MAGNIFIER_SNAP    1035
#define IDC_MINIMIZE_AFTER_COPY 1036
#define IDC_SEQUENCE_NUMBER   1037
#define IDC_SEQUENCE_DIGITS   1038
#define IDC_SEQUENCE_NAME     1039
#define IDC_SAVE_FOLDER       1040  // saveFolder without its final separator
#define IDC_BROWSE_FOLDER     1041
#define IDC_DRAW_SHADOW       1042
#define IDC_OVERWRITE_EXISTING 1043
#define IDC_RESET_SEQUENCE_AT_START 1044
#define IDC_AUTO_SELECT_ON_DOUBLE_CLICK 1045
#define IDC_VERSION           1046
// The row below the groups: the capture key (a hot-key control) and "なし" (no key).
#define IDC_CAPTURE_KEY       1047
#define IDC_CAPTURE_KEY_NONE  1048

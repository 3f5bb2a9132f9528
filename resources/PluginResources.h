// Resource and control ids of the plug-in's dialogs (used by the .rc and the code).
#pragma once

#define IDD_NOTICE 101
#define IDD_OPTIONS 102
#define IDB_LOGO 102

#define IDC_WIDTH 1002
#define IDC_HEIGHT 1003
#define IDC_RATIO 1004
#define IDC_LOGO 1005
#define IDC_BLACKBG 1006

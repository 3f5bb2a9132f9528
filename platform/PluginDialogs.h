// The plug-in's two modal dialogs. On Windows they are the dialog templates
// of the library's resources, run inside the library's activation context
// (common controls 6). Without a dialog toolkit they are a headless form that
// a test can script (platform/linux/HeadlessDialogs.h) and that otherwise
// answers as if cancelled.
#pragma once

#include <string>

struct OptionsFields {
    std::wstring width;
    std::wstring height;
    bool ratio = false;
    bool blackBackground = false;
};

enum class DialogResult { Ok, Cancel, Failed };

// Options dialog (template 102) showing `fields`; on Ok `fields` holds what
// the controls held when OK was pressed (texts cut to 9 characters).
DialogResult RunOptionsDialog(void* parentWindow, OptionsFields& fields);

// Notice dialog (template 101), system-modal, without parent; returns when it
// has been closed. Failed when it could not be shown at all.
DialogResult RunNoticeDialog();

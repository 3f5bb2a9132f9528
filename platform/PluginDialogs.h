// The plug-in's two modal dialogs. On Windows they are the dialog templates
// of the library's resources, run inside the library's activation context
// (common controls 6). Without a dialog toolkit they are a headless form that
// a test can script (platform/linux/HeadlessDialogs.h) and that otherwise
// answers as if cancelled.
#pragma once

#include <functional>
#include <string>

struct OptionsFields {
    std::wstring width;
    std::wstring height;
    bool ratio = false;
    bool blackBackground = false;
};

enum class DialogResult { Ok, Cancel, Failed };

// Called with what the controls hold when OK is pressed (texts cut to 9
// characters). An empty answer closes the dialog; any other text is shown to
// the user and the dialog stays open, so that OK can be tried again or the
// dialog cancelled.
using OptionsCommit = std::function<std::wstring(const OptionsFields&)>;

// Options dialog (template 102) showing `fields`, centred on `parentWindow`
// (on the screen without one). Ok once `commit` has accepted what the
// controls held; `fields` then holds it.
DialogResult RunOptionsDialog(void* parentWindow, OptionsFields& fields, const OptionsCommit& commit);

// Notice dialog (template 101), system-modal, without parent; returns when it
// has been closed. Failed when it could not be shown at all.
DialogResult RunNoticeDialog();

// Whether the system shows the notice dialog at all: the Windows plug-in
// does; without a dialog toolkit there is no notice, and no state is kept
// for one.
bool ShowsNoticeDialog();

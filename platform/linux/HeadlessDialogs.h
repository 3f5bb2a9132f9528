// The dialogs where there is no dialog toolkit: nothing is drawn; a test may
// script the next options dialog (OK with given values, or Cancel). An
// unscripted options dialog answers Cancel; the notice closes at once.
#pragma once

#include "platform/PluginDialogs.h"

struct HeadlessOptionsAnswer {
    bool ok = false;
    OptionsFields fields;  // what the user leaves in the controls on OK
};

// The answer of the next options dialog only.
void ScriptNextOptionsDialog(const HeadlessOptionsAnswer& answer);

struct HeadlessDialogLog {
    int optionsRuns = 0;
    int noticeRuns = 0;
    OptionsFields lastShown;  // what the last options dialog showed on opening
};
const HeadlessDialogLog& HeadlessDialogs();
void ResetHeadlessDialogs();

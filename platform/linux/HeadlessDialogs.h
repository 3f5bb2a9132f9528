// The dialogs where there is no dialog toolkit: nothing is drawn; a test may
// script the presses of the next options dialog (OK with given values, or
// Cancel). An options dialog without a script, or past its last press,
// answers Cancel; the notice closes at once.
#pragma once

#include "platform/PluginDialogs.h"

#include <functional>
#include <string>
#include <vector>

struct HeadlessOptionsAnswer {
    bool ok = false;
    OptionsFields fields;          // what the user leaves in the controls on OK
    std::function<void()> before;  // done just before the press, when set
};

// The next options dialog only: one press, or presses in order.
void ScriptNextOptionsDialog(const HeadlessOptionsAnswer& answer);
void ScriptNextOptionsDialog(const std::vector<HeadlessOptionsAnswer>& presses);

struct HeadlessDialogLog {
    int optionsRuns = 0;
    int noticeRuns = 0;
    int okPresses = 0;
    OptionsFields lastShown;            // what the last options dialog showed on opening
    std::vector<std::wstring> messages;  // what options dialogs told the user after OK, in order
};
const HeadlessDialogLog& HeadlessDialogs();
void ResetHeadlessDialogs();

#include "platform/linux/HeadlessDialogs.h"

namespace {

HeadlessDialogLog& Log() {
    static HeadlessDialogLog log;
    return log;
}

std::vector<HeadlessOptionsAnswer>& NextPresses() {
    static std::vector<HeadlessOptionsAnswer> presses;
    return presses;
}

}  // namespace

void ScriptNextOptionsDialog(const HeadlessOptionsAnswer& answer) { NextPresses() = {answer}; }

void ScriptNextOptionsDialog(const std::vector<HeadlessOptionsAnswer>& presses) { NextPresses() = presses; }

const HeadlessDialogLog& HeadlessDialogs() { return Log(); }

void ResetHeadlessDialogs() {
    Log() = HeadlessDialogLog{};
    NextPresses().clear();
}

DialogResult RunOptionsDialog(void* /*parentWindow*/, OptionsFields& fields, const OptionsCommit& commit) {
    HeadlessDialogLog& log = Log();
    ++log.optionsRuns;
    log.lastShown = fields;
    std::vector<HeadlessOptionsAnswer> presses;
    // Swapped out before the first press: leftover presses cannot reach a later dialog, and a
    // `before` callback may script the next one without disturbing this loop.
    presses.swap(NextPresses());
    for (const HeadlessOptionsAnswer& press : presses) {
        if (press.before) press.before();
        if (!press.ok) return DialogResult::Cancel;
        ++log.okPresses;
        OptionsFields pressed = press.fields;
        // The edit boxes are read into 10-character buffers.
        pressed.width = pressed.width.substr(0, 9);
        pressed.height = pressed.height.substr(0, 9);
        const std::wstring message = commit ? commit(pressed) : std::wstring();
        // An empty message means accepted. The caller's fields change just here, so Cancel leaves
        // them as they were.
        if (message.empty()) {
            fields = pressed;
            return DialogResult::Ok;
        }
        // The dialog stays open with its message; the next press follows.
        log.messages.push_back(message);
    }
    return DialogResult::Cancel;
}

DialogResult RunNoticeDialog() {
    ++Log().noticeRuns;
    return DialogResult::Ok;
}

// No notice without a dialog toolkit: the library keeps no state for one.
bool ShowsNoticeDialog() { return false; }

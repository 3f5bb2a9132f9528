#include "platform/linux/HeadlessDialogs.h"

#include <optional>

namespace {

HeadlessDialogLog& Log() {
    static HeadlessDialogLog log;
    return log;
}

std::optional<HeadlessOptionsAnswer>& NextAnswer() {
    static std::optional<HeadlessOptionsAnswer> answer;
    return answer;
}

}  // namespace

void ScriptNextOptionsDialog(const HeadlessOptionsAnswer& answer) { NextAnswer() = answer; }

const HeadlessDialogLog& HeadlessDialogs() { return Log(); }

void ResetHeadlessDialogs() {
    Log() = HeadlessDialogLog{};
    NextAnswer().reset();
}

DialogResult RunOptionsDialog(void* /*parentWindow*/, OptionsFields& fields) {
    HeadlessDialogLog& log = Log();
    ++log.optionsRuns;
    log.lastShown = fields;
    std::optional<HeadlessOptionsAnswer> answer = NextAnswer();
    NextAnswer().reset();
    if (!answer || !answer->ok) return DialogResult::Cancel;
    fields = answer->fields;
    // The edit boxes are read into 10-character buffers.
    fields.width = fields.width.substr(0, 9);
    fields.height = fields.height.substr(0, 9);
    return DialogResult::Ok;
}

DialogResult RunNoticeDialog() {
    ++Log().noticeRuns;
    return DialogResult::Ok;
}

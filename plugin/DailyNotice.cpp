/*
 * Compares the stored day with today's and writes today's only after the dialog has run, all
 * through a replaceable environment object.
 */
#include "plugin/DailyNotice.h"

bool ShowNoticeIfDue(NoticeEnvironment& env) {
    const int today = env.Today();
    std::unique_ptr<NoticeKey> key = env.Open();
    if (key) {
        uint32_t stored = 0;
        // Only the day of the month counts: a 5 stored in March also suppresses 5 April.
        if (key->ReadDay(stored) && stored == uint32_t(today)) return false;
    } else {
        key = env.CreateVolatile();
        if (!key) return false;
    }
    if (env.ShowDialog() == DialogResult::Failed) return false;
    key->WriteDay(uint32_t(today));
    return true;
}

bool ShowNoticeIfDue() {
    NoticeEnvironment real;
    return ShowNoticeIfDue(real);
}

void ShowDailyNoticeIfDue() {
    if (ShowsNoticeDialog()) ShowNoticeIfDue();
}

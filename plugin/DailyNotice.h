// The notice shown once per day of the month at the start of a conversion.
#pragma once

#include "platform/NoticeStore.h"
#include "platform/PluginDialogs.h"

#include <memory>

// What the notice needs from the system; the default one is the real store,
// date and dialog. Tests put in their own.
class NoticeEnvironment {
public:
    virtual ~NoticeEnvironment() = default;
    virtual int Today() { return LocalDayOfMonth(); }
    virtual std::unique_ptr<NoticeKey> Open() { return OpenNoticeKey(); }
    virtual std::unique_ptr<NoticeKey> CreateVolatile() { return CreateVolatileNoticeKey(); }
    virtual DialogResult ShowDialog() { return RunNoticeDialog(); }
};

// Shows the notice unless the stored day is today's day of the month, then
// stores today's day. Nothing is shown when the key can be neither opened
// nor created. A dialog that could not be shown at all stores nothing, so
// the next conversion tries again. True when the dialog was shown.
bool ShowNoticeIfDue(NoticeEnvironment& env);
// The same with the real system.
bool ShowNoticeIfDue();
// The call at the start of every conversion; returns when the notice, if it
// was due, has been closed. Nothing, and nothing stored, where the system
// shows no notice dialog (ShowsNoticeDialog).
void ShowDailyNoticeIfDue();

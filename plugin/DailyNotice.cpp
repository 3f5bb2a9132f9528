#include "plugin/DailyNotice.h"

// The notice is a Windows dialog; the Windows build supplies the body of this
// call. Builds without dialogs show no notice.
void ShowDailyNoticeIfDue() {}

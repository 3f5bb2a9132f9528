// The notice shown before a conversion once per day of the month.
#pragma once

// Shows the notice dialog when it is due; returns when the user has closed it.
void ShowDailyNoticeIfDue();

// Where the day of the last daily notice is kept: the current user's registry
// key "SOFTWARE\Plotvane", value DDCValue (a DWORD) on Windows; a small file
// in the user's configuration folder elsewhere.
#pragma once

#include <cstdint>
#include <memory>

class NoticeKey {
public:
    virtual ~NoticeKey() = default;
    // False when the value is missing or is not a 4-byte number.
    virtual bool ReadDay(uint32_t& day) = 0;
    virtual bool WriteDay(uint32_t day) = 0;
};

// The existing key opened for reading and writing; nullptr when it does not exist or cannot be opened.
std::unique_ptr<NoticeKey> OpenNoticeKey();
// Creates the key as a volatile one (gone when the user's session ends), for
// setting values only; nullptr on failure.
std::unique_ptr<NoticeKey> CreateVolatileNoticeKey();
// Day of the month of the local date, 1 to 31.
int LocalDayOfMonth();

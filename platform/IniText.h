// INI text with the semantics of the Windows private profile functions, on
// the 8-bit bytes of the file. Used as the INI store where Windows' own
// functions do not exist, and compared with them under Wine.
//
// Reading: lines are trimmed of white space; "[name]" starts a section (text
// up to the first "]"); "key=value" lines, with white space around the key and
// before the value dropped. Section and key names match without regard to the
// case of ASCII letters; the first matching section is searched and the first
// matching key in it wins. A value enclosed in a pair of the same quotes (' or
// ") loses them. A key without "=" has no value and reads as missing.
#pragma once

#include <cstddef>
#include <string>

namespace ini {

// The value of `key` in `section`, or `defaultValue` with its trailing blanks
// removed; cut to `capacity` - 1 bytes (empty when capacity is 0).
std::string GetString(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& defaultValue, size_t capacity);

// The text with `key` of `section` set to `value` (leading blanks of the
// value dropped): an existing key line is replaced in place (keeping the
// key's spelling), a new key goes
// after the section's last entry, a new section at the end of the text. New
// lines use the text's line ending ("\r\n" when it has any, else "\n").
std::string SetString(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& value);

}  // namespace ini

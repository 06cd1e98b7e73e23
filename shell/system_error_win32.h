// The system's own words for why a file could not be written, for the second line of a message,
// in the language Windows speaks to the user (Japanese on a Japanese system).
#pragma once

#include <string>

namespace zel {

// FormatMessage's text for a system error code without the line break it ends in; "" for 0 and
// for a code the system has no text for.
std::string SystemErrorText(unsigned long code);

// "「path」" and the system's text for code after it (the path alone when there is no text).
std::string FileFailureLine(const char* path, unsigned long code);

}  // namespace zel

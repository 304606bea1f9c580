#pragma once
// Texts that become parts of file names.

#include <string>

namespace plugin::jobs {

// AText without the characters a Windows file name may not hold: control
// characters U+0000 to U+001F and " * / : < > ? \ |. Everything else stays,
// blanks, dots, "#" and non-ASCII letters included.
std::string StripInvalidFileNameChars(const std::string& AText);

}  // namespace plugin::jobs

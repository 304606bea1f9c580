#include "plugin/jobs/FileNames.h"

#include <string_view>

namespace plugin::jobs {

std::string StripInvalidFileNameChars(const std::string& AText) {
  // every character tested is ASCII, so testing UTF-8 bytes keeps the
  // multi-byte characters whole
  constexpr std::string_view invalid = "\"*/:<>?\\|";
  std::string result;
  result.reserve(AText.size());
  for (const char c : AText)
    if (static_cast<unsigned char>(c) >= 0x20 && invalid.find(c) == std::string_view::npos) result += c;
  return result;
}

}  // namespace plugin::jobs

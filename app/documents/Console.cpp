#include "app/documents/Console.h"

#include <cstdio>

#include <fmt/core.h>

#include "host/text/Codepage.h"

namespace app::inline documents {

std::string OneLine(const std::string& AText) {
  std::string out;
  out.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size();) {
    const auto c = static_cast<unsigned char>(AText[i]);
    if (c < 0x20 || c == 0x7f) {
      out += fmt::format("\\x{:02x}", c);
      ++i;
      continue;
    }
    const std::size_t len = host::Utf8SequenceLength(AText, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else if (len == 2 && c == 0xc2 && static_cast<unsigned char>(AText[i + 1]) < 0xa0) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned char>(AText[i + 1]));  // C1 control
      i += 2;
    } else {
      out.append(AText, i, len);
      i += len;
    }
  }
  return out;
}

void PrintError(const std::string& AText) {
  const std::string line = "nestio: " + OneLine(AText) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void PrintWarning(const std::string& AText) { PrintError("warning: " + AText); }

bool FlushStdout() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

}  // namespace app::documents
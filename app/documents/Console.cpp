#include "app/documents/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

#include <vector>

#include "host/text/Codepage.h"

namespace app::inline documents {

namespace {

// The characters that reorder or break a line without being control
// characters: the bidirectional embeddings, overrides and isolates
// (U+202A to U+202E, U+2066 to U+2069) and the line and paragraph
// separators (U+2028, U+2029). The code point, or 0 for any other sequence
// of ALen bytes at AAt.
unsigned LineBreakingFormat(const std::string& AText, std::size_t AAt, std::size_t ALen) {
  if (ALen != 3 || static_cast<unsigned char>(AText[AAt]) != 0xe2) return 0;
  const unsigned cp = 0x2000u + ((static_cast<unsigned char>(AText[AAt + 1]) & 0x3fu) << 6) +
                      (static_cast<unsigned char>(AText[AAt + 2]) & 0x3fu);
  const bool formats = (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
  return formats ? cp : 0;
}

}  // namespace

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
    } else if (const unsigned cp = LineBreakingFormat(AText, i, len)) {
      out += fmt::format("\\u{:04x}", cp);
      i += len;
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

namespace {
TVerbosity GVerbosity = TVerbosity::Normal;
}  // namespace

void SetVerbosity(TVerbosity AVerbosity) { GVerbosity = AVerbosity; }
TVerbosity Verbosity() { return GVerbosity; }

void PrintWarning(const std::string& AText) {
  if (GVerbosity != TVerbosity::Quiet) PrintError("warning: " + AText);
}

void PrintNote(const std::string& AText) {
  if (GVerbosity == TVerbosity::Verbose) PrintError(AText);
}

int TerminalColumns(std::FILE* AFile) {
  winsize size{};
  if (::ioctl(::fileno(AFile), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const int n = std::atoi(columns);
    if (n > 0) return n;
  }
  return 80;
}

std::string FitColumns(const std::string& AText, std::size_t AColumns) {
  // the byte where each character starts
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < AText.size(); ++i)
    if ((static_cast<unsigned char>(AText[i]) & 0xc0) != 0x80) starts.push_back(i);
  if (starts.size() <= AColumns) return AText;
  if (AColumns <= 3) return std::string(AColumns, '.');
  return AText.substr(0, starts[AColumns - 3]) + "...";
}

bool FlushStdout() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

}  // namespace app::documents
#include "host/text/XmlEncoding.h"

#include <cctype>

#include "host/core/Exceptions.h"
#include "host/text/Codepage.h"

namespace host::inline text {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool StartsWith(std::string_view AText, std::string_view APrefix) { return AText.substr(0, APrefix.size()) == APrefix; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding a byte order mark or the first bytes of "<?" name, or "" for
// an 8-bit text.
std::string_view WideEncoding(std::string_view AText) {
  const auto starts = [&](std::string_view APrefix) { return StartsWith(AText, APrefix); };
  using namespace std::string_view_literals;
  if (starts("\xFF\xFE\0\0"sv) || starts("<\0\0\0"sv)) return "UTF-32LE";
  if (starts("\0\0\xFE\xFF"sv) || starts("\0\0\0<"sv)) return "UTF-32BE";
  if (starts("\xFF\xFE"sv) || starts("<\0?\0"sv)) return "UTF-16LE";
  if (starts("\xFE\xFF"sv) || starts("\0<\0?"sv)) return "UTF-16BE";
  return {};
}

// The value of the declaration's encoding pseudo-attribute, "" without one.
std::string_view DeclaredEncoding(std::string_view AText) {
  if (StartsWith(AText, Utf8Bom)) AText.remove_prefix(Utf8Bom.size());
  if (!StartsWith(AText, "<?xml") || AText.size() < 6 || !IsBlank(AText[5])) return {};
  const std::size_t end = AText.find("?>");
  if (end == std::string_view::npos) return {};
  const std::string_view decl = AText.substr(0, end);
  for (std::size_t at = decl.find("encoding"); at != std::string_view::npos; at = decl.find("encoding", at + 1)) {
    if (!IsBlank(decl[at - 1])) continue;
    std::size_t p = at + 8;
    while (p < decl.size() && IsBlank(decl[p])) ++p;
    if (p >= decl.size() || decl[p] != '=') continue;
    ++p;
    while (p < decl.size() && IsBlank(decl[p])) ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
    const std::size_t close = decl.find(decl[p], p + 1);
    if (close == std::string_view::npos) return {};
    return decl.substr(p + 1, close - p - 1);
  }
  return {};
}

[[noreturn]] void Unsupported(std::string_view AName) {
  throw EReadError("unsupported encoding " + std::string(AName));
}

}  // namespace

std::string XmlEncodingOf(std::string_view AText) {
  if (const std::string_view wide = WideEncoding(AText); !wide.empty()) return std::string(wide);
  const std::string_view declared = DeclaredEncoding(AText);
  if (declared.empty()) return "UTF-8";
  if (!IsCodePageName(declared)) Unsupported(declared);
  const std::string folded = FoldedCodePageName(declared);
  if (StartsWith(AText, Utf8Bom) && folded != "UTF8")
    throw EReadError("encoding " + std::string(declared) +
                     " declared in a text that starts with a UTF-8 byte order mark");
  // the bytes are 8-bit: a wide declaration is wrong, and the bytes are read as they are
  if (folded == "UTF8" || StartsWith(folded, "UTF16") || StartsWith(folded, "UTF32") || StartsWith(folded, "UCS"))
    return "UTF-8";
  if (!IsKnownCodePage(std::string(declared))) Unsupported(declared);
  return std::string(declared);
}

bool XmlTextToUtf8(std::string_view AText, std::string& AOut) {
  const std::string encoding = XmlEncodingOf(AText);
  if (encoding == "UTF-8") return false;
  std::string_view text = AText;
  // iconv keeps a byte order mark as U+FEFF; the text needs none once it is UTF-8
  for (std::string_view bom : {std::string_view("\xFF\xFE\0\0", 4), std::string_view("\0\0\xFE\xFF", 4),
                               std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF")}) {
    if (StartsWith(text, bom) && (bom.size() == 4 || encoding.starts_with("UTF-16"))) {
      text.remove_prefix(bom.size());
      break;
    }
  }
  std::string out;
  const std::size_t stop = DecodeCodePageExactly(text, encoding, out);
  if (stop != text.size())
    throw EReadError("not valid " + encoding + " at byte " + std::to_string(stop + (AText.size() - text.size())));
  AOut = std::move(out);
  return true;
}

}  // namespace host::text
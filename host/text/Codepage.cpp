#include "host/text/Codepage.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "host/core/App.h"
#include "host/core/Exceptions.h"

namespace host::inline text {

std::size_t Utf8SequenceLength(std::string_view AData, std::size_t AAt) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(AData.data());
  const std::size_t n = AData.size();
  if (AAt >= n) return 0;
  const std::uint8_t b = p[AAt];
  if (b < 0x80) return 1;
  std::size_t len = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;        // overlong
    else if (b == 0xED) hi = 0x9F;   // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;        // overlong
    else if (b == 0xF4) hi = 0x8F;   // above U+10FFFF
  } else {
    return 0;
  }
  if (n - AAt < len) return 0;
  if (p[AAt + 1] < lo || p[AAt + 1] > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if (p[AAt + k] < 0x80 || p[AAt + k] > 0xBF) return 0;
  return len;
}

bool IsStrictUtf8(std::string_view AData) {
  for (std::size_t i = 0; i < AData.size();) {
    const std::size_t len = Utf8SequenceLength(AData, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

namespace {

// An iconv descriptor, closed on every path.
class TIconv {
 public:
  TIconv(const std::string& AFrom) : FHandle(iconv_open("UTF-8", AFrom.c_str())) {
    if (FHandle == reinterpret_cast<iconv_t>(-1))
      throw EZrApp("Unknown code page \"" + AFrom + "\"");
  }
  ~TIconv() { iconv_close(FHandle); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  iconv_t Get() const { return FHandle; }

 private:
  iconv_t FHandle;
};

// What decoding does at a byte sequence that is no character of the code page.
enum class TInvalidBytes { Replace, Stop };

// Windows-1252 leaves five bytes undefined; the system's own ANSI conversion
// maps each to the C1 control of the same number, and so do we (iconv
// refuses them).
bool IsWindows1252(const std::string& ACodePage) {
  const std::string folded = FoldedCodePageName(ACodePage);
  return folded == "CP1252" || folded == "WINDOWS1252" || folded == "MSANSI";
}

bool IsUndefinedIn1252(unsigned char AByte) {
  return AByte == 0x81 || AByte == 0x8D || AByte == 0x8F || AByte == 0x90 || AByte == 0x9D;
}

// AData decoded from ACodePage into AOut. With Stop, returns the offset of
// the first sequence that is no character (or is cut short at the end), and
// AData.size() when there is none.
std::size_t Decode(std::string_view AData, const std::string& ACodePage, TInvalidBytes AInvalid, std::string& AOut) {
  TIconv cd(ACodePage);
  const bool windows1252 = IsWindows1252(ACodePage);
  AOut.clear();
  AOut.reserve(AData.size() * 2);
  std::vector<char> buffer(4096);
  char* in = const_cast<char*>(AData.data());  // iconv's signature; the input is not written
  std::size_t inLeft = AData.size();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t rc = iconv(cd.Get(), &in, &inLeft, &outPtr, &outLeft);
    AOut.append(buffer.data(), buffer.size() - outLeft);
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL: a byte that starts no character, or a sequence cut
    // short at the end
    if (const auto byte = static_cast<unsigned char>(*in); windows1252 && IsUndefinedIn1252(byte)) {
      AOut += static_cast<char>(0xC2);
      AOut += static_cast<char>(byte);
      ++in;
      --inLeft;
      continue;
    }
    if (AInvalid == TInvalidBytes::Stop) return AData.size() - inLeft;
    // replace one byte and go on after it
    AOut += "\xEF\xBF\xBD";
    ++in;
    --inLeft;
  }
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  iconv(cd.Get(), nullptr, nullptr, &outPtr, &outLeft);  // the end of a shift state
  AOut.append(buffer.data(), buffer.size() - outLeft);
  return AData.size();
}

}  // namespace

std::string DecodeCodePage(std::string_view AData, const std::string& ACodePage) {
  std::string out;
  Decode(AData, ACodePage, TInvalidBytes::Replace, out);
  return out;
}

std::size_t DecodeCodePageExactly(std::string_view AData, const std::string& ACodePage, std::string& AOut) {
  return Decode(AData, ACodePage, TInvalidBytes::Stop, AOut);
}

std::string FoldedCodePageName(std::string_view AName) {
  std::string folded;
  for (char c : AName)
    if (c != '-' && c != '_') folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return folded;
}

bool IsCodePageName(std::string_view AName) {
  constexpr std::size_t longest = 64;
  if (AName.empty() || AName.size() > longest || !std::isalpha(static_cast<unsigned char>(AName[0]))) return false;
  for (char c : AName)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

bool IsKnownCodePage(const std::string& ACodePage) {
  if (!IsCodePageName(ACodePage)) return false;
  const iconv_t handle = iconv_open("UTF-8", ACodePage.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(handle);
  return true;
}

std::string JobCodePage() {
  const std::string page = AppSys().GetSetting(settings::JobCodePage);
  return page.empty() ? DefaultJobCodePage : page;
}

}  // namespace host::text
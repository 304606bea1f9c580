#include "host/core/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace host::inline core {

namespace {

// 16 bytes from the kernel's random source, asked for each time: a buffer
// kept in the process would be copied into every forked child, which would
// then hand out the same identifiers as its siblings.
void FillRandom(std::array<std::uint8_t, 16>& ABytes) {
  std::size_t got = 0;
  while (got < ABytes.size()) {
    const ssize_t n = ::getrandom(ABytes.data() + got, ABytes.size() - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
  }
}

}  // namespace

TGUID TGUID::New() {
  TGUID g;
  FillRandom(g.Bytes);
  g.Bytes[6] = static_cast<std::uint8_t>((g.Bytes[6] & 0x0F) | 0x40);
  g.Bytes[8] = static_cast<std::uint8_t>((g.Bytes[8] & 0x3F) | 0x80);
  return g;
}

std::optional<TGUID> TGUID::Parse(std::string_view AText) {
  if (AText.size() != 38 || AText.front() != '{' || AText.back() != '}') return std::nullopt;
  TGUID g;
  std::size_t byte = 0;
  for (std::size_t i = 1; i < 37;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (AText[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hi = detail::HexValue(AText[i]), lo = detail::HexValue(AText[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    g.Bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  return g;
}

std::string TGUID::ToString() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s = "{";
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kHex[Bytes[i] >> 4];
    s += kHex[Bytes[i] & 15];
  }
  s += '}';
  return s;
}

}  // namespace host::core
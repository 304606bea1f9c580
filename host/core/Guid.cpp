#include "host/core/Guid.h"

#include <random>

namespace host::inline core {

TGUID TGUID::New() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  TGUID g;
  for (std::size_t i = 0; i < 16; i += 8) {
    std::uint64_t v = engine();
    for (std::size_t k = 0; k < 8; ++k) g.Bytes[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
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
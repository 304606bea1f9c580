#pragma once
// 16-byte identifiers, written in files in the braced 38-character form
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nesthost/Api.h"

namespace host::inline core {

struct NESTHOST_API TGUID {
  std::array<std::uint8_t, 16> Bytes{};  // in text order

  static TGUID Zero() { return {}; }
  // A new random (version 4) identifier from the system's random source;
  // after DeriveFrom, the next of the derived sequence instead.
  static TGUID New();
  // Makes New() return, from now on in this process, identifiers derived
  // from ASeed (a digest of what is being converted) and a counter that
  // starts again at every call: the same seed gives the same sequence in
  // every run, for output that is the same bytes each time. They keep the
  // version-4 layout. Work that makes identifiers on several threads at
  // once makes them in no fixed order, so such work runs on one thread.
  static void DeriveFrom(const std::array<std::uint8_t, 16>& ASeed);
  // Makes New() draw random identifiers again.
  static void StopDeriving();
  // The identifier written in AText, exactly 38 characters in braced form with
  // hexadecimal digits of either case; nothing else converts.
  static std::optional<TGUID> Parse(std::string_view AText);
  // Compile-time constant from the braced form; used for interface ids.
  static constexpr TGUID FromLiteral(const char (&AText)[39]);

  bool IsZero() const { return *this == TGUID{}; }
  // Upper-case braced form.
  std::string ToString() const;
  bool operator==(const TGUID&) const = default;
  auto operator<=>(const TGUID&) const = default;
};

namespace detail {
constexpr int HexValue(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}
}  // namespace detail

constexpr TGUID TGUID::FromLiteral(const char (&AText)[39]) {
  TGUID g;
  int byte = 0;
  for (int i = 1; i < 37 && byte < 16;) {
    if (AText[i] == '-') {
      ++i;
      continue;
    }
    g.Bytes[static_cast<std::size_t>(byte++)] =
        static_cast<std::uint8_t>(detail::HexValue(AText[i]) * 16 + detail::HexValue(AText[i + 1]));
    i += 2;
  }
  return g;
}

}  // namespace host::core
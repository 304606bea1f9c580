#include "host/core/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <mutex>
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

// The derived sequence: its seed and the next counter value, set together.
struct TDerived {
  std::mutex Lock;
  bool On = false;
  std::array<std::uint64_t, 2> Seed{};
  std::uint64_t Counter = 0;
};

TDerived& Derived() {
  static TDerived derived;
  return derived;
}

// A 64-bit finaliser that spreads every input bit over the result.
std::uint64_t Mix(std::uint64_t AValue) {
  AValue ^= AValue >> 30;
  AValue *= 0xbf58476d1ce4e5b9ULL;
  AValue ^= AValue >> 27;
  AValue *= 0x94d049bb133111ebULL;
  AValue ^= AValue >> 31;
  return AValue;
}

// The next identifier of the derived sequence into ABytes; false when there is none.
bool FillDerived(std::array<std::uint8_t, 16>& ABytes) {
  TDerived& d = Derived();
  const std::lock_guard<std::mutex> lock(d.Lock);
  if (!d.On) return false;
  const std::uint64_t n = d.Counter++;
  const std::uint64_t halves[2] = {Mix(d.Seed[0] ^ Mix(n)), Mix(d.Seed[1] ^ Mix(n ^ 0x9e3779b97f4a7c15ULL))};
  for (std::size_t i = 0; i < 16; ++i) ABytes[i] = static_cast<std::uint8_t>(halves[i / 8] >> (8 * (i % 8)));
  return true;
}

}  // namespace

void TGUID::DeriveFrom(const std::array<std::uint8_t, 16>& ASeed) {
  TDerived& d = Derived();
  const std::lock_guard<std::mutex> lock(d.Lock);
  d.On = true;
  d.Seed = {};
  for (std::size_t i = 0; i < 16; ++i) d.Seed[i / 8] |= std::uint64_t{ASeed[i]} << (8 * (i % 8));
  d.Counter = 0;
}

void TGUID::StopDeriving() {
  TDerived& d = Derived();
  const std::lock_guard<std::mutex> lock(d.Lock);
  d.On = false;
}

TGUID TGUID::New() {
  TGUID g;
  if (!FillDerived(g.Bytes)) FillRandom(g.Bytes);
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
#include "plugin/cryptst/Mp.h"

namespace plugin::cryptst {

void MpDecode(MpDigit* a, std::uint32_t digits, const std::uint8_t* bytes, std::uint32_t length) noexcept {
  std::uint32_t j = length;  // bytes still to read, from the least significant end
  for (std::uint32_t i = 0; i < digits; ++i) {
    MpDigit t = 0;
    for (std::uint32_t shift = 0; j > 0 && shift < 32; shift += 8) t |= static_cast<MpDigit>(bytes[--j]) << shift;
    a[i] = t;
  }
}

void MpEncode(std::uint8_t* bytes, std::uint32_t length, const MpDigit* a, std::uint32_t digits) noexcept {
  std::uint32_t j = length;
  for (std::uint32_t i = 0; i < digits && j > 0; ++i) {
    const MpDigit t = a[i];
    for (std::uint32_t shift = 0; j > 0 && shift < 32; shift += 8) bytes[--j] = static_cast<std::uint8_t>(t >> shift);
  }
  while (j > 0) bytes[--j] = 0;
}

void MpCopy(MpDigit* a, const MpDigit* b, std::uint32_t digits) noexcept {
  for (std::uint32_t i = 0; i < digits; ++i) a[i] = b[i];
}

void MpSetZero(MpDigit* a, std::uint32_t digits) noexcept {
  for (std::uint32_t i = 0; i < digits; ++i) a[i] = 0;
}

std::uint32_t MpDigitCount(const MpDigit* a, std::uint32_t digits) noexcept {
  for (std::uint32_t i = digits; i > 0; --i) {
    if (a[i - 1] != 0) return i;
  }
  return 0;
}

int MpCompare(const MpDigit* a, const MpDigit* b, std::uint32_t digits) noexcept {
  for (std::uint32_t i = digits; i > 0; --i) {
    if (a[i - 1] > b[i - 1]) return 1;
    if (a[i - 1] < b[i - 1]) return -1;
  }
  return 0;
}

MpDigit MpSub(MpDigit* a, const MpDigit* b, const MpDigit* c, std::uint32_t digits) noexcept {
  MpDigit borrow = 0;
  for (std::uint32_t i = 0; i < digits; ++i) {
    const MpDigit x = b[i], y = c[i];
    const MpDigit t = x - borrow;
    const MpDigit nextBorrow = (x < borrow || t < y) ? 1 : 0;
    a[i] = t - y;
    borrow = nextBorrow;
  }
  return borrow;
}

MpDigit MpShiftLeft(MpDigit* a, const MpDigit* b, std::uint32_t n, std::uint32_t digits) noexcept {
  if (n >= 32) return 0;
  MpDigit carry = 0;
  for (std::uint32_t i = 0; i < digits; ++i) {
    const MpDigit t = b[i];
    a[i] = (t << n) | carry;
    carry = n != 0 ? t >> (32 - n) : 0;
  }
  return carry;
}

MpDigit MpShiftRight(MpDigit* a, const MpDigit* b, std::uint32_t n, std::uint32_t digits) noexcept {
  if (n >= 32) return 0;
  MpDigit carry = 0;
  for (std::uint32_t i = digits; i > 0; --i) {
    const MpDigit t = b[i - 1];
    a[i - 1] = (t >> n) | carry;
    carry = n != 0 ? t << (32 - n) : 0;
  }
  return carry;
}

}  // namespace plugin::cryptst

#include <bit>

#include "plugin/cryptst/Mp.h"

namespace plugin::cryptst {

namespace {

constexpr MpDigit LowHalf(MpDigit x) { return x & 0xFFFFu; }
constexpr MpDigit HighHalf(MpDigit x) { return x >> 16; }
constexpr MpDigit ToHigherHalf(MpDigit x) { return x << 16; }

// t (two digits) -= s (two digits: low, high), ignoring a borrow out of the top.
inline void SubTwoDigits(MpDigit t[2], MpDigit low, MpDigit high) {
  const MpDigit before = t[0];
  t[0] -= low;
  if (t[0] > before) --t[1];
  t[1] -= high;
}

}  // namespace

void DigitProduct(MpDigit p[2], MpDigit b, MpDigit c) noexcept {
  const MpDigit bl = LowHalf(b), bh = HighHalf(b);
  const MpDigit cl = LowHalf(c), ch = HighHalf(c);
  MpDigit low = bl * cl;
  MpDigit middle = bl * ch;
  const MpDigit other = bh * cl;
  MpDigit high = bh * ch;

  middle += other;
  if (middle < other) high += ToHigherHalf(1);
  const MpDigit shifted = ToHigherHalf(middle);
  low += shifted;
  if (low < shifted) ++high;
  high += HighHalf(middle);

  p[0] = low;
  p[1] = high;
}

void DigitQuotient(MpDigit* q, const MpDigit p[2], MpDigit c) noexcept {
  MpDigit t[2] = {p[0], p[1]};
  const MpDigit cl = LowHalf(c), ch = HighHalf(c);

  // High half: the estimate never exceeds the true half-digit; correct it upwards.
  MpDigit qh = ch == 0xFFFFu ? HighHalf(t[1]) : t[1] / (ch + 1);
  MpDigit u = qh * cl;
  MpDigit v = qh * ch;
  SubTwoDigits(t, ToHigherHalf(u), HighHalf(u) + v);
  while (t[1] > ch || (t[1] == ch && t[0] >= ToHigherHalf(cl))) {
    SubTwoDigits(t, ToHigherHalf(cl), ch);
    ++qh;
  }

  // Low half, from the remainder that is now below c 2^16.
  MpDigit ql = ch == 0xFFFFu ? LowHalf(t[1]) : (ToHigherHalf(t[1]) + HighHalf(t[0])) / (ch + 1);
  u = ql * cl;
  v = ql * ch;
  SubTwoDigits(t, u, 0);
  SubTwoDigits(t, ToHigherHalf(v), HighHalf(v));
  while (t[1] > 0 || t[0] >= c) {
    SubTwoDigits(t, c, 0);
    ++ql;
  }

  *q = ToHigherHalf(qh) + ql;
}

std::uint32_t DigitBitLength(MpDigit x) noexcept { return static_cast<std::uint32_t>(std::bit_width(x)); }

// The digit-product loops live beside DigitProduct, so that it is inlined into them.
MpDigit MpAddDigitProduct(MpDigit* a, const MpDigit* b, MpDigit c, const MpDigit* d, std::uint32_t digits) noexcept {
  if (c == 0) return 0;
  MpDigit carry = 0;
  for (std::uint32_t i = 0; i < digits; ++i) {
    MpDigit t[2];
    DigitProduct(t, c, d[i]);
    MpDigit sum = b[i] + carry;
    carry = sum < carry ? 1 : 0;
    sum += t[0];
    if (sum < t[0]) ++carry;
    carry += t[1];
    a[i] = sum;
  }
  return carry;
}

MpDigit MpSubDigitProduct(MpDigit* a, const MpDigit* b, MpDigit c, const MpDigit* d, std::uint32_t digits) noexcept {
  if (c == 0) return 0;
  MpDigit borrow = 0;
  for (std::uint32_t i = 0; i < digits; ++i) {
    MpDigit t[2];
    DigitProduct(t, c, d[i]);
    const MpDigit x = b[i];
    MpDigit difference = x - borrow;
    borrow = x < borrow ? 1 : 0;
    if (difference < t[0]) ++borrow;
    difference -= t[0];
    borrow += t[1];
    a[i] = difference;
  }
  return borrow;
}

}  // namespace plugin::cryptst

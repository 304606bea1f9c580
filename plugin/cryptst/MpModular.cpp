#include "plugin/cryptst/Mp.h"
#include "plugin/cryptst/Wipe.h"

namespace plugin::cryptst {

namespace {

constexpr std::uint32_t kDoubleDigits = 2 * MpMaxDigits;

}  // namespace

void MpMul(MpDigit* a, const MpDigit* b, const MpDigit* c, std::uint32_t digits) noexcept {
  MpDigit t[kDoubleDigits];
  MpSetZero(t, 2 * digits);
  const std::uint32_t nb = MpDigitCount(b, digits);
  const std::uint32_t nc = MpDigitCount(c, digits);
  for (std::uint32_t i = 0; i < nb; ++i) t[i + nc] += MpAddDigitProduct(&t[i], &t[i], b[i], c, nc);
  MpCopy(a, t, 2 * digits);
  WipeObject(t);
}

void MpDivMod(MpDigit* q, MpDigit* r, const MpDigit* c, std::uint32_t cDigits, const MpDigit* d,
              std::uint32_t dDigits) noexcept {
  const std::uint32_t nd = MpDigitCount(d, dDigits);
  if (nd == 0) return;

  // Normalise: shift both so that the divisor's top digit has its top bit set.
  MpDigit cc[kDoubleDigits + 1];
  MpDigit dd[MpMaxDigits];
  const std::uint32_t shift = 32 - DigitBitLength(d[nd - 1]);
  MpSetZero(cc, nd);
  cc[cDigits] = MpShiftLeft(cc, c, shift, cDigits);
  MpShiftLeft(dd, d, shift, nd);
  const MpDigit top = dd[nd - 1];

  MpSetZero(q, cDigits);
  for (std::uint32_t step = cDigits + 1; step > nd; --step) {
    const std::uint32_t i = step - nd - 1;
    // An estimate that is never too large, from the two top digits.
    MpDigit estimate;
    if (top == MpMaxDigit) {
      estimate = cc[i + nd];
    } else {
      DigitQuotient(&estimate, &cc[i + nd - 1], top + 1);
    }
    cc[i + nd] -= MpSubDigitProduct(&cc[i], &cc[i], estimate, dd, nd);
    while (cc[i + nd] != 0 || MpCompare(&cc[i], dd, nd) >= 0) {
      ++estimate;
      cc[i + nd] -= MpSub(&cc[i], &cc[i], dd, nd);
    }
    q[i] = estimate;
  }

  MpSetZero(r, dDigits);
  MpShiftRight(r, cc, shift, nd);
  WipeObject(cc);
  WipeObject(dd);
}

void MpMod(MpDigit* r, const MpDigit* b, std::uint32_t bDigits, const MpDigit* c, std::uint32_t cDigits) noexcept {
  MpDigit quotient[kDoubleDigits];
  MpDivMod(quotient, r, b, bDigits, c, cDigits);
  WipeObject(quotient);
}

void MpModMul(MpDigit* a, const MpDigit* b, const MpDigit* c, const MpDigit* d, std::uint32_t digits) noexcept {
  MpDigit product[kDoubleDigits];
  MpMul(product, b, c, digits);
  MpMod(a, product, 2 * digits, d, digits);
  WipeObject(product);
}

void MpModPow(MpDigit* a, const MpDigit* b, const MpDigit* c, std::uint32_t cDigits, const MpDigit* d,
              std::uint32_t dDigits) noexcept {
  // Table of b, b^2 and b^3 mod d: the factors for the 2-bit windows 01, 10 and 11.
  MpDigit powers[3][MpMaxDigits];
  MpDigit accumulator[MpMaxDigits];
  MpCopy(powers[0], b, dDigits);
  MpModMul(powers[1], powers[0], b, d, dDigits);
  MpModMul(powers[2], powers[1], b, d, dDigits);

  // 1 mod d: 0 for the modulus 1, where even an exponent of 0 gives 0
  MpSetZero(accumulator, dDigits);
  accumulator[0] = MpDigitCount(d, dDigits) == 1 && d[0] == 1 ? 0 : 1;

  const std::uint32_t nc = MpDigitCount(c, cDigits);
  for (std::uint32_t digit = nc; digit > 0; --digit) {
    MpDigit bits = c[digit - 1];
    std::uint32_t bitCount = 32;
    if (digit == nc) {
      // Leading 00 windows of the top digit would only square 1.
      while ((bits >> 30) == 0) {
        bits <<= 2;
        bitCount -= 2;
      }
    }
    for (std::uint32_t j = 0; j < bitCount; j += 2, bits <<= 2) {
      MpModMul(accumulator, accumulator, accumulator, d, dDigits);
      MpModMul(accumulator, accumulator, accumulator, d, dDigits);
      const MpDigit window = bits >> 30;
      if (window != 0) MpModMul(accumulator, accumulator, powers[window - 1], d, dDigits);
    }
  }

  MpCopy(a, accumulator, dDigits);
  WipeObject(powers);
  WipeObject(accumulator);
}

}  // namespace plugin::cryptst

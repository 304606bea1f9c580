#pragma once

#include <cstdint>

// Arithmetic on non-negative integers of up to 1024 bits (plus headroom) held in caller-supplied
// digit arrays, least significant digit first. Nothing is allocated; scratch values that held
// operand-derived data are wiped before an operation returns.
//
// Storage sharing: MpCopy, MpSub and the shifts work digit by digit, so the result may be an
// operand. In MpAddDigitProduct and MpSubDigitProduct a may be b, not d. MpMul, MpModMul and
// MpModPow build the result in scratch storage: a may be any operand. MpDivMod reads c and d
// completely before it writes q and writes r last: q or r may be c or d, but q and r must differ.
namespace plugin::cryptst {

using MpDigit = std::uint32_t;
using MpHalfDigit = std::uint16_t;

inline constexpr MpDigit MpMaxDigit = 0xFFFFFFFFu;
inline constexpr std::uint32_t MpMaxDigits = 33;  // 1024 bits and one digit of headroom

// a (digits digits) = the big-endian byte string; the most significant bytes beyond the
// capacity are ignored.
void MpDecode(MpDigit* a, std::uint32_t digits, const std::uint8_t* bytes, std::uint32_t length) noexcept;
// Writes exactly length bytes of a, big-endian, with leading zero bytes; digits that do not fit
// are dropped.
void MpEncode(std::uint8_t* bytes, std::uint32_t length, const MpDigit* a, std::uint32_t digits) noexcept;
void MpCopy(MpDigit* a, const MpDigit* b, std::uint32_t digits) noexcept;
void MpSetZero(MpDigit* a, std::uint32_t digits) noexcept;
// Index of the most significant non-zero digit plus 1; 0 for zero.
std::uint32_t MpDigitCount(const MpDigit* a, std::uint32_t digits) noexcept;
// 1 if a > b, -1 if a < b, 0 if equal.
int MpCompare(const MpDigit* a, const MpDigit* b, std::uint32_t digits) noexcept;
// a = b - c mod 2^(32 digits); returns the borrow (0 or 1).
MpDigit MpSub(MpDigit* a, const MpDigit* b, const MpDigit* c, std::uint32_t digits) noexcept;
// a = b << n for n < 32; returns the bits shifted out of the top. For n >= 32 writes nothing, 0.
MpDigit MpShiftLeft(MpDigit* a, const MpDigit* b, std::uint32_t n, std::uint32_t digits) noexcept;
// a = b >> n for n < 32; returns the bits shifted out of the bottom in its top bits.
// For n >= 32 writes nothing and returns 0.
MpDigit MpShiftRight(MpDigit* a, const MpDigit* b, std::uint32_t n, std::uint32_t digits) noexcept;
// a = b + c d for a digit c; returns the carry digit. For c = 0 returns 0 and leaves a alone.
MpDigit MpAddDigitProduct(MpDigit* a, const MpDigit* b, MpDigit c, const MpDigit* d, std::uint32_t digits) noexcept;
// a = b - c d for a digit c; returns the borrow digit. For c = 0 returns 0 and leaves a alone.
MpDigit MpSubDigitProduct(MpDigit* a, const MpDigit* b, MpDigit c, const MpDigit* d, std::uint32_t digits) noexcept;
// a (2 digits digits) = b c; digits at most MpMaxDigits.
void MpMul(MpDigit* a, const MpDigit* b, const MpDigit* c, std::uint32_t digits) noexcept;
// q (cDigits digits) = c div d, r (dDigits digits) = c mod d; cDigits at most 2 MpMaxDigits,
// dDigits at most MpMaxDigits. For d = 0 nothing is written.
void MpDivMod(MpDigit* q, MpDigit* r, const MpDigit* c, std::uint32_t cDigits, const MpDigit* d,
              std::uint32_t dDigits) noexcept;
// r (cDigits digits) = b mod c.
void MpMod(MpDigit* r, const MpDigit* b, std::uint32_t bDigits, const MpDigit* c, std::uint32_t cDigits) noexcept;
// a = b c mod d.
void MpModMul(MpDigit* a, const MpDigit* b, const MpDigit* c, const MpDigit* d, std::uint32_t digits) noexcept;
// a (dDigits digits) = b^c mod d, for b < d.
void MpModPow(MpDigit* a, const MpDigit* b, const MpDigit* c, std::uint32_t cDigits, const MpDigit* d,
              std::uint32_t dDigits) noexcept;

// p (two digits, low first) = b c, from 16-bit halves.
void DigitProduct(MpDigit p[2], MpDigit b, MpDigit c) noexcept;
// *q = p div c for a two-digit p whose high digit is below c, and c with a non-zero high half.
void DigitQuotient(MpDigit* q, const MpDigit p[2], MpDigit c) noexcept;
// Number of significant bits of x, 0 to 32.
std::uint32_t DigitBitLength(MpDigit x) noexcept;

}  // namespace plugin::cryptst

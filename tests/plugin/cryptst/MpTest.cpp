#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BigNumOracle.h"
#include "plugin/cryptst/Mp.h"

namespace {

using namespace plugin::cryptst;
using namespace CryptSTTest;

constexpr std::uint32_t kDouble = 2 * MpMaxDigits;

class MpOracle : public ::testing::Test {
 protected:
  BnCtx FCtx{BN_CTX_new()};
  DigitSource FSource{20240601};
};

TEST_F(MpOracle, DigitProductIsTheFullProduct) {
  for (int trial = 0; trial < 20000; ++trial) {
    const MpDigit b = FSource.Next(), c = FSource.Next();
    MpDigit p[2];
    DigitProduct(p, b, c);
    const std::uint64_t expected = static_cast<std::uint64_t>(b) * c;
    ASSERT_EQ(p[0], static_cast<MpDigit>(expected)) << b << " * " << c;
    ASSERT_EQ(p[1], static_cast<MpDigit>(expected >> 32)) << b << " * " << c;
  }
}

TEST_F(MpOracle, DigitQuotientIsTheFloorQuotient) {
  std::vector<MpDigit> divisors = {0x10000u, 0x10001u, 0x7FFFFFFFu, 0x80000000u, 0xFFFEFFFFu, 0xFFFF0000u, 0xFFFFFFFFu};
  for (int i = 0; i < 2000; ++i) divisors.push_back(0x10000u + FSource.Below(0xFFFF0000u));
  for (MpDigit c : divisors) {
    for (MpDigit high : {MpDigit{0}, c - 1, FSource.Below(c)}) {
      for (MpDigit low : {MpDigit{0}, MpMaxDigit, FSource.Next()}) {
        const MpDigit p[2] = {low, high};
        MpDigit q = 0;
        DigitQuotient(&q, p, c);
        const std::uint64_t dividend = static_cast<std::uint64_t>(high) << 32 | low;
        ASSERT_EQ(q, static_cast<MpDigit>(dividend / c)) << dividend << " / " << c;
      }
    }
  }
}

TEST(MpDigits, DigitBitLength) {
  const std::pair<MpDigit, std::uint32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {0xFFFFu, 16}, {0x10000u, 17},
                                                     {0x7FFFFFFFu, 31}, {0x80000000u, 32}, {0xFFFFFFFFu, 32}};
  for (auto [x, bits] : cases) EXPECT_EQ(DigitBitLength(x), bits) << x;
}

TEST_F(MpOracle, DecodeReadsBigEndianAndIgnoresBytesBeyondCapacity) {
  for (std::uint32_t length = 0; length <= 140; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(FSource.Next());
    MpDigit a[MpMaxDigits];
    std::memset(a, 0x5A, sizeof a);
    MpDecode(a, MpMaxDigits, bytes.data(), length);
    const std::uint32_t kept = std::min<std::uint32_t>(length, 4 * MpMaxDigits);
    Bn expected(BN_bin2bn(bytes.data() + (length - kept), static_cast<int>(kept), nullptr));
    ASSERT_TRUE(EqualsBn(a, MpMaxDigits, expected.get())) << length << " bytes";
  }
}

TEST_F(MpOracle, EncodeWritesExactlyTheLengthAsked) {
  for (std::uint32_t significant = 0; significant <= MpMaxDigits; ++significant) {
    MpDigit a[MpMaxDigits];
    FSource.Fill(a, MpMaxDigits, significant);
    for (std::uint32_t length : {0u, 1u, 3u, 4u, 5u, 64u, 127u, 128u, 132u, 140u}) {
      std::vector<std::uint8_t> bytes(length + 1, 0xEE);
      MpEncode(bytes.data(), length, a, MpMaxDigits);
      EXPECT_EQ(bytes[length], 0xEE) << "wrote past the length";
      // Expected: a mod 256^length, big-endian, zero-padded.
      Bn value = ToBn(a, MpMaxDigits);
      BN_mask_bits(value.get(), static_cast<int>(8 * length));
      std::vector<std::uint8_t> expected(length);
      ASSERT_GE(BN_bn2binpad(value.get(), expected.data(), static_cast<int>(length)), 0);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin())) << significant << " digits into " << length;
    }
  }
}

TEST(MpBasics, ZeroAndEmptyEdges) {
  MpDigit a[MpMaxDigits];
  std::memset(a, 0x77, sizeof a);
  MpDecode(a, MpMaxDigits, nullptr, 0);
  EXPECT_EQ(MpDigitCount(a, MpMaxDigits), 0u);
  std::uint8_t bytes[20];
  std::memset(bytes, 0x77, sizeof bytes);
  MpEncode(bytes, sizeof bytes, a, MpMaxDigits);
  for (std::uint8_t byte : bytes) EXPECT_EQ(byte, 0);
  MpDigit b[MpMaxDigits] = {};
  EXPECT_EQ(MpCompare(a, b, MpMaxDigits), 0);
  b[5] = 1;
  EXPECT_EQ(MpDigitCount(b, MpMaxDigits), 6u);
  EXPECT_EQ(MpCompare(a, b, MpMaxDigits), -1);
  EXPECT_EQ(MpCompare(b, a, MpMaxDigits), 1);
  EXPECT_EQ(MpCompare(b, a, 5), 0);  // only the digits asked for count
}

TEST_F(MpOracle, CountAndCompareAgreeWithBn) {
  for (int trial = 0; trial < 2000; ++trial) {
    MpDigit a[MpMaxDigits], b[MpMaxDigits];
    FSource.Fill(a, MpMaxDigits, FSource.Below(MpMaxDigits + 1));
    MpCopy(b, a, MpMaxDigits);
    if (trial % 3 != 0) b[FSource.Below(MpMaxDigits)] = FSource.Next();
    Bn x = ToBn(a, MpMaxDigits), y = ToBn(b, MpMaxDigits);
    EXPECT_EQ(MpDigitCount(a, MpMaxDigits), static_cast<std::uint32_t>((BN_num_bits(x.get()) + 31) / 32));
    EXPECT_EQ(MpCompare(a, b, MpMaxDigits), BN_cmp(x.get(), y.get()));
  }
}

TEST_F(MpOracle, SubWrapsAndReturnsTheBorrowAlsoInPlace) {
  for (int trial = 0; trial < 2000; ++trial) {
    const std::uint32_t digits = 1 + FSource.Below(MpMaxDigits);
    MpDigit b[MpMaxDigits], c[MpMaxDigits], a[MpMaxDigits];
    FSource.Fill(b, digits, 1 + FSource.Below(digits));
    FSource.Fill(c, digits, 1 + FSource.Below(digits));
    Bn x = ToBn(b, digits), y = ToBn(c, digits);
    // b - c + borrow 2^(32 digits)
    Bn expected(BN_new());
    BN_sub(expected.get(), x.get(), y.get());
    const MpDigit expectedBorrow = BN_is_negative(expected.get()) ? 1 : 0;
    if (expectedBorrow != 0) {
      Bn power(BN_new());
      BN_set_bit(power.get(), static_cast<int>(32 * digits));
      BN_add(expected.get(), expected.get(), power.get());
    }
    const int alias = trial % 3;
    MpDigit* result = alias == 0 ? a : alias == 1 ? b : c;
    ASSERT_EQ(MpSub(result, b, c, digits), expectedBorrow);
    ASSERT_TRUE(EqualsBn(result, digits, expected.get())) << "alias " << alias;
  }
}

TEST_F(MpOracle, ShiftsMoveBitsAndReturnWhatFellOut) {
  for (int trial = 0; trial < 1000; ++trial) {
    const std::uint32_t digits = 1 + FSource.Below(MpMaxDigits);
    const std::uint32_t n = FSource.Below(32);
    MpDigit b[MpMaxDigits], a[MpMaxDigits];
    FSource.Fill(b, digits, digits);
    Bn x = ToBn(b, digits);
    const bool inPlace = trial % 2 == 0;

    Bn left(BN_new());
    BN_lshift(left.get(), x.get(), static_cast<int>(n));
    MpDigit work[MpMaxDigits];
    MpCopy(work, b, digits);
    const MpDigit out = MpShiftLeft(inPlace ? work : a, work, n, digits);
    MpDigit combined[MpMaxDigits + 1];
    MpCopy(combined, inPlace ? work : a, digits);
    combined[digits] = out;
    ASSERT_TRUE(EqualsBn(combined, digits + 1, left.get())) << "left by " << n;

    MpCopy(work, b, digits);
    const MpDigit fell = MpShiftRight(inPlace ? work : a, work, n, digits);
    Bn right(BN_new());
    BN_rshift(right.get(), x.get(), static_cast<int>(n));
    ASSERT_TRUE(EqualsBn(inPlace ? work : a, digits, right.get())) << "right by " << n;
    const MpDigit lowBits = n == 0 ? 0 : b[0] & ((MpDigit{1} << n) - 1);
    ASSERT_EQ(fell, n == 0 ? 0 : lowBits << (32 - n));
  }
  MpDigit b[2] = {1, 2}, a[2] = {7, 7};
  EXPECT_EQ(MpShiftLeft(a, b, 32, 2), 0u);
  EXPECT_EQ(MpShiftRight(a, b, 40, 2), 0u);
  EXPECT_EQ(a[0], 7u);
  EXPECT_EQ(a[1], 7u);
}

TEST_F(MpOracle, DigitProductsAddAndSubtractWithCarry) {
  for (int trial = 0; trial < 2000; ++trial) {
    const std::uint32_t digits = 1 + FSource.Below(MpMaxDigits);
    MpDigit b[MpMaxDigits], d[MpMaxDigits], a[MpMaxDigits];
    FSource.Fill(b, digits, digits);
    FSource.Fill(d, digits, 1 + FSource.Below(digits));
    const MpDigit c = trial % 10 == 0 ? 0 : FSource.Next();
    Bn x = ToBn(b, digits), y = ToBn(d, digits);
    Bn product(BN_new());
    BN_copy(product.get(), y.get());
    BN_mul_word(product.get(), c);

    const bool inPlace = trial % 2 == 0;
    MpDigit work[MpMaxDigits];
    MpCopy(work, b, digits);
    std::memset(a, 0x33, sizeof a);
    MpDigit* target = inPlace ? work : a;
    const MpDigit carry = MpAddDigitProduct(target, work, c, d, digits);
    if (c == 0) {
      EXPECT_EQ(carry, 0u);
      if (!inPlace) {
        EXPECT_EQ(a[0], 0x33333333u) << "written although c = 0";
      }
    } else {
      Bn sum(BN_new());
      BN_add(sum.get(), x.get(), product.get());
      MpDigit combined[MpMaxDigits + 1];
      MpCopy(combined, target, digits);
      combined[digits] = carry;
      ASSERT_TRUE(EqualsBn(combined, digits + 1, sum.get()));
    }

    // Subtract: result - borrow 2^(32 digits) = b - c d.
    MpCopy(work, b, digits);
    target = inPlace ? work : a;
    const MpDigit borrow = MpSubDigitProduct(target, work, c, d, digits);
    if (c == 0) {
      EXPECT_EQ(borrow, 0u);
    } else {
      Bn result = ToBn(target, digits);
      Bn borrowed(BN_new());
      BN_set_word(borrowed.get(), borrow);
      BN_lshift(borrowed.get(), borrowed.get(), static_cast<int>(32 * digits));
      BN_sub(result.get(), result.get(), borrowed.get());
      Bn difference(BN_new());
      BN_sub(difference.get(), x.get(), product.get());
      ASSERT_EQ(BN_cmp(result.get(), difference.get()), 0);
    }
  }
}

TEST_F(MpOracle, MulIsTheFullProductAlsoOverAnOperand) {
  for (int trial = 0; trial < 1500; ++trial) {
    const std::uint32_t digits = 1 + FSource.Below(MpMaxDigits);
    MpDigit b[kDouble], c[MpMaxDigits], a[kDouble];
    FSource.Fill(b, digits, FSource.Below(digits + 1));
    FSource.Fill(c, digits, FSource.Below(digits + 1));
    Bn expected(BN_new());
    BN_mul(expected.get(), ToBn(b, digits).get(), ToBn(c, digits).get(), FCtx.get());
    const bool inPlace = trial % 2 == 0;
    MpDigit* result = inPlace ? b : a;  // b has room for the double-length product
    MpMul(result, b, c, digits);
    ASSERT_TRUE(EqualsBn(result, 2 * digits, expected.get())) << digits << " digits, in place " << inPlace;
  }
}

TEST_F(MpOracle, MulSquaresWhenBothOperandsAreOneArray) {
  for (int trial = 0; trial < 300; ++trial) {
    const std::uint32_t digits = 1 + FSource.Below(MpMaxDigits);
    MpDigit b[kDouble];
    FSource.Fill(b, digits, FSource.Below(digits + 1));
    Bn expected(BN_new());
    BN_sqr(expected.get(), ToBn(b, digits).get(), FCtx.get());
    MpMul(b, b, b, digits);
    ASSERT_TRUE(EqualsBn(b, 2 * digits, expected.get()));
  }
}

// q and r against BN_div, for the storage arrangements the rules allow.
class MpDivision : public MpOracle {
 protected:
  void Check(const MpDigit* c, std::uint32_t cDigits, const MpDigit* d, std::uint32_t dDigits, int alias) {
    Bn x = ToBn(c, cDigits), y = ToBn(d, dDigits);
    Bn quotient(BN_new()), remainder(BN_new());
    ASSERT_EQ(BN_div(quotient.get(), remainder.get(), x.get(), y.get(), FCtx.get()), 1);
    MpDigit cc[kDouble] = {}, dd[kDouble] = {}, q[kDouble], r[kDouble];
    MpCopy(cc, c, cDigits);
    MpCopy(dd, d, dDigits);
    MpDigit* qp = q;
    MpDigit* rp = r;
    if (alias == 1) qp = cc;  // q over the dividend, r over the divisor
    if (alias == 1) rp = dd;
    if (alias == 2) qp = dd;  // q over the divisor, r over the dividend
    if (alias == 2) rp = cc;
    MpDivMod(qp, rp, cc, cDigits, dd, dDigits);
    ASSERT_TRUE(EqualsBn(qp, cDigits, quotient.get())) << cDigits << "/" << dDigits << " alias " << alias;
    ASSERT_TRUE(EqualsBn(rp, dDigits, remainder.get())) << cDigits << "/" << dDigits << " alias " << alias;
  }
};

TEST_F(MpDivision, RandomOperandsAgreeWithBn) {
  for (int trial = 0; trial < 3000; ++trial) {
    const std::uint32_t cDigits = 1 + FSource.Below(kDouble);
    const std::uint32_t dDigits = 1 + FSource.Below(MpMaxDigits);
    MpDigit c[kDouble], d[MpMaxDigits];
    FSource.Fill(c, cDigits, FSource.Below(cDigits + 1));
    FSource.Fill(d, dDigits, 1 + FSource.Below(dDigits));
    Check(c, cDigits, d, dDigits, trial % 3);
  }
}

TEST_F(MpDivision, OneDigitDivisorOfAllOnesNeedsNoShift) {
  const MpDigit d[3] = {0xFFFFFFFFu, 0, 0};
  for (int trial = 0; trial < 300; ++trial) {
    const std::uint32_t cDigits = 1 + FSource.Below(kDouble);
    MpDigit c[kDouble];
    FSource.Fill(c, cDigits, cDigits);
    Check(c, cDigits, d, 1 + static_cast<std::uint32_t>(trial % 3), trial % 3);
  }
  MpDigit allOnes[kDouble];
  for (auto& digit : allOnes) digit = 0xFFFFFFFFu;
  Check(allOnes, kDouble, d, 1, 0);
}

TEST_F(MpDivision, DivisorOfAllOnesInEveryDigit) {
  MpDigit d[MpMaxDigits];
  for (auto& digit : d) digit = 0xFFFFFFFFu;
  for (int trial = 0; trial < 200; ++trial) {
    const std::uint32_t dDigits = 1 + FSource.Below(MpMaxDigits);
    const std::uint32_t cDigits = dDigits + FSource.Below(kDouble - dDigits + 1);
    MpDigit c[kDouble];
    FSource.Fill(c, cDigits, cDigits);
    Check(c, cDigits, d, dDigits, trial % 3);
  }
}

TEST_F(MpDivision, DividendShorterThanDivisorGivesZeroAndItself) {
  for (int trial = 0; trial < 300; ++trial) {
    const std::uint32_t dDigits = 2 + FSource.Below(MpMaxDigits - 1);
    const std::uint32_t cDigits = 1 + FSource.Below(dDigits - 1);
    MpDigit c[kDouble], d[MpMaxDigits];
    FSource.Fill(c, cDigits, cDigits);
    FSource.Fill(d, dDigits, dDigits);
    Check(c, cDigits, d, dDigits, trial % 3);
  }
}

TEST(MpDivisionEdges, ZeroDivisorWritesNothing) {
  const MpDigit c[2] = {5, 6}, d[2] = {0, 0};
  MpDigit q[2] = {9, 9}, r[2] = {8, 8};
  MpDivMod(q, r, c, 2, d, 2);
  EXPECT_EQ(q[0], 9u);
  EXPECT_EQ(q[1], 9u);
  EXPECT_EQ(r[0], 8u);
  EXPECT_EQ(r[1], 8u);
}

TEST_F(MpOracle, ModAndModMulStayBelowTheModulusAlsoInPlace) {
  for (int trial = 0; trial < 1500; ++trial) {
    const std::uint32_t digits = 1 + FSource.Below(MpMaxDigits);
    MpDigit d[MpMaxDigits], b[MpMaxDigits], c[MpMaxDigits], a[MpMaxDigits];
    FSource.Fill(d, digits, digits);
    Bn modulus = ToBn(d, digits);
    // Operands below the modulus.
    FSource.Fill(b, digits, digits);
    FSource.Fill(c, digits, FSource.Below(digits + 1));
    MpMod(b, b, digits, d, digits);
    MpMod(c, c, digits, d, digits);
    Bn x = ToBn(b, digits), y = ToBn(c, digits);
    ASSERT_LT(BN_cmp(x.get(), modulus.get()), 0);
    Bn expected(BN_new());
    BN_mod_mul(expected.get(), x.get(), y.get(), modulus.get(), FCtx.get());
    const int alias = trial % 4;
    MpDigit* result = alias == 0 ? a : alias == 1 ? b : alias == 2 ? c : d;
    MpModMul(result, b, c, d, digits);
    ASSERT_TRUE(EqualsBn(result, digits, expected.get())) << digits << " digits, alias " << alias;
  }
}

TEST_F(MpOracle, ModReducesDoubleLengthNumbers) {
  for (int trial = 0; trial < 1000; ++trial) {
    const std::uint32_t cDigits = 1 + FSource.Below(MpMaxDigits);
    const std::uint32_t bDigits = 1 + FSource.Below(kDouble);
    MpDigit b[kDouble], c[MpMaxDigits], r[MpMaxDigits];
    FSource.Fill(b, bDigits, bDigits);
    FSource.Fill(c, cDigits, 1 + FSource.Below(cDigits));
    Bn expected(BN_new());
    BN_mod(expected.get(), ToBn(b, bDigits).get(), ToBn(c, cDigits).get(), FCtx.get());
    MpMod(r, b, bDigits, c, cDigits);
    ASSERT_TRUE(EqualsBn(r, cDigits, expected.get()));
  }
}

class MpPower : public MpOracle {
 protected:
  void Check(const MpDigit* b, const MpDigit* c, std::uint32_t cDigits, const MpDigit* d, std::uint32_t dDigits,
             int alias) {
    Bn expected(BN_new());
    ASSERT_EQ(BN_mod_exp(expected.get(), ToBn(b, dDigits).get(), ToBn(c, cDigits).get(), ToBn(d, dDigits).get(),
                         FCtx.get()),
              1);
    MpDigit bb[MpMaxDigits], cc[MpMaxDigits], dd[MpMaxDigits], a[MpMaxDigits];
    MpCopy(bb, b, dDigits);
    MpCopy(cc, c, cDigits);
    MpCopy(dd, d, dDigits);
    MpDigit* result = alias == 0 ? a : alias == 1 ? bb : alias == 2 ? cc : dd;
    MpModPow(result, bb, cc, cDigits, dd, dDigits);
    ASSERT_TRUE(EqualsBn(result, dDigits, expected.get())) << dDigits << " digits, alias " << alias;
    ASSERT_LT(BN_cmp(ToBn(result, dDigits).get(), ToBn(d, dDigits).get()), 0);
  }
};

TEST_F(MpPower, RandomOperandsAgreeWithBn) {
  for (int trial = 0; trial < 400; ++trial) {
    const std::uint32_t dDigits = 1 + FSource.Below(MpMaxDigits);
    const std::uint32_t cDigits = trial < 340 ? 1 + FSource.Below(2) : 1 + FSource.Below(MpMaxDigits);
    MpDigit b[MpMaxDigits], c[MpMaxDigits], d[MpMaxDigits];
    FSource.Fill(d, dDigits, dDigits);
    FSource.Fill(b, dDigits, dDigits);
    MpMod(b, b, dDigits, d, dDigits);
    FSource.Fill(c, cDigits, FSource.Below(cDigits + 1));
    // cDigits may exceed the digits the table allows for c only up to MpMaxDigits.
    Check(b, c, cDigits, d, dDigits, trial % 4);
  }
}

TEST_F(MpPower, ExponentZeroAndOneAndBaseZero) {
  for (std::uint32_t dDigits : {1u, 2u, 16u, 32u, 33u}) {
    MpDigit b[MpMaxDigits], d[MpMaxDigits];
    FSource.Fill(d, dDigits, dDigits);
    if (dDigits == 1 && d[0] == 1) d[0] = 0xFFFFFFFBu;
    FSource.Fill(b, dDigits, dDigits);
    MpMod(b, b, dDigits, d, dDigits);
    const MpDigit zero[2] = {0, 0}, one[2] = {1, 0}, e65537[2] = {65537, 0};
    for (int alias = 0; alias < 4; ++alias) {
      Check(b, zero, 2, d, dDigits, alias);
      Check(b, one, 2, d, dDigits, alias);
      Check(b, one, 1, d, dDigits, alias);
      MpDigit base0[MpMaxDigits] = {};
      Check(base0, e65537, 1, d, dDigits, alias);
      Check(base0, zero, 1, d, dDigits, alias);  // 0^0 = 1, the accumulator untouched
    }
  }
}

// Modulus 1: every power is 0, also x^0, whose accumulator starts below the modulus.
TEST_F(MpPower, ModulusOneGivesZero) {
  const MpDigit zero[2] = {0, 0}, one[2] = {1, 0}, e65537[2] = {65537, 0};
  for (std::uint32_t dDigits : {1u, 2u, 33u}) {
    MpDigit d[MpMaxDigits] = {1}, b[MpMaxDigits] = {}, base0[MpMaxDigits] = {};
    for (int alias = 0; alias < 4; ++alias) {
      Check(b, zero, 1, d, dDigits, alias);
      Check(b, one, 1, d, dDigits, alias);
      Check(b, e65537, 2, d, dDigits, alias);
      Check(base0, zero, 2, d, dDigits, alias);
    }
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "BigNumOracle.h"
#include "TestKey.h"
#include "plugin/cryptst/Rsa.h"

// The public-key power over whole key records, against BN_mod_exp.
namespace {

using namespace plugin::cryptst;
using namespace CryptSTTest;

TEST(RsaPublicPower, AgreesWithBnForKeysOfManySizes) {
  std::mt19937 random(8017);
  BnCtx ctx(BN_CTX_new());
  for (int bits : {512, 777, 1000, 1023, 1024}) {
    const TestKey& testKey = TestKey::OfBits(bits, bits == 777 ? 3 : 65537);
    const RsaPublicKeyRecord key = testKey.Record();
    const std::size_t k = testKey.Length();
    Bn modulus(BN_bin2bn(key.Modulus, sizeof key.Modulus, nullptr));
    Bn exponent(BN_bin2bn(key.Exponent, sizeof key.Exponent, nullptr));
    for (int trial = 0; trial < 20; ++trial) {
      Bytes input(trial % 4 == 0 ? k / 2 : k);
      for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
      // A leading byte below the modulus's keeps the value below n whatever follows (the key is
      // generated afresh, so its leading byte may be even: reducing modulo it, not one more).
      if (input.size() == k) input[0] = static_cast<std::uint8_t>(input[0] % testKey.Modulus()[0]);
      Bn value(BN_bin2bn(input.data(), static_cast<int>(input.size()), nullptr));
      ASSERT_LT(BN_cmp(value.get(), modulus.get()), 0);
      Bn expected(BN_new());
      BN_mod_exp(expected.get(), value.get(), exponent.get(), modulus.get(), ctx.get());
      Bytes expectedBytes(k);
      BN_bn2binpad(expected.get(), expectedBytes.data(), static_cast<int>(k));

      std::uint8_t output[128];
      std::uint32_t outputLength = 0;
      ASSERT_EQ(RsaPublicPower(output, &outputLength, input.data(), static_cast<std::uint32_t>(input.size()), &key), Ok);
      ASSERT_EQ(outputLength, k);
      ASSERT_EQ(ToHex(output, outputLength), ToHex(expectedBytes)) << bits << " bits";
    }
  }
}

TEST(RsaPublicPower, InputNotBelowTheModulusIsRefused) {
  const RsaPublicKeyRecord key = TestKey::OfBits(512).Record();
  Bytes modulus(key.Modulus + 64, key.Modulus + 128);
  std::uint8_t output[128];
  std::uint32_t outputLength = 0;
  EXPECT_EQ(RsaPublicPower(output, &outputLength, modulus.data(), 64, &key), ErrBlock);
  // The key is generated afresh, so its low byte may be 0xFF: add and subtract with carries.
  const auto addSmall = [](Bytes value, int delta) {
    for (std::size_t i = value.size(); i-- > 0 && delta != 0;) {
      const int sum = value[i] + delta;
      value[i] = static_cast<std::uint8_t>(sum & 0xFF);
      delta = sum < 0 ? -1 : sum >> 8;
    }
    return value;
  };
  Bytes above = addSmall(modulus, 1);  // n + 1
  EXPECT_EQ(RsaPublicPower(output, &outputLength, above.data(), 64, &key), ErrBlock);
  Bytes below = addSmall(modulus, -1);  // n - 1
  EXPECT_EQ(RsaPublicPower(output, &outputLength, below.data(), 64, &key), Ok);
}

// Records whose Bits does not describe the modulus are refused before any arithmetic: a Bits
// above 1024 would otherwise make the output longer than every block buffer.
TEST(RsaPublicPower, MalformedKeyRecordsAreRefused) {
  const RsaPublicKeyRecord good = TestKey::OfBits(1024).Record();
  const std::uint8_t input[1] = {2};
  std::uint8_t output[128];
  std::uint32_t outputLength = 0;
  for (std::uint32_t bits : {0u, 1023u, 1025u, 2048u, 0xFFFFFFFFu}) {
    RsaPublicKeyRecord key = good;
    SetRsaKeyBits(key, bits);
    EXPECT_EQ(RsaPublicPower(output, &outputLength, input, 1, &key), ErrLength) << bits;
  }
  RsaPublicKeyRecord zero{};
  SetRsaKeyBits(zero, 8);
  EXPECT_EQ(RsaPublicPower(output, &outputLength, input, 1, &zero), ErrLength);
  // An input longer than the modulus, even with leading zeros.
  Bytes longer(129, 0);
  longer[128] = 5;
  EXPECT_EQ(RsaPublicPower(output, &outputLength, longer.data(), 129, &good), ErrLength);
}

TEST(RsaKeyRecord, LayoutIsBitsLittleEndianThenModulusThenExponent) {
  RsaPublicKeyRecord key{};
  SetRsaKeyBits(key, 0x01020304u);
  std::uint8_t raw[260];
  std::memcpy(raw, &key, sizeof raw);
  EXPECT_EQ(raw[0], 0x04);
  EXPECT_EQ(raw[3], 0x01);
  EXPECT_EQ(RsaKeyBits(key), 0x01020304u);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&key.Modulus) - reinterpret_cast<std::uint8_t*>(&key), 4);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&key.Exponent) - reinterpret_cast<std::uint8_t*>(&key), 132);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestKey.h"
#include "TestSupport.h"
#include "plugin/cryptst/Signature.h"

// Signature checks over keys and signatures made by OpenSSL.
namespace {

using namespace plugin::cryptst;
using namespace CryptSTTest;

const Bytes kMessage = {0x4e, 0x52, 0x50, 0x32, 0x00, 0x01, 0xfe, 0xff, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};

// Empty data and signatures are passed as valid pointers with length 0.
Status Check(std::int32_t selector, const Bytes& data, const Bytes& signature, const RsaPublicKeyRecord& key) {
  static const std::uint8_t none = 0;
  return CheckBlockSignature(selector, data.empty() ? &none : data.data(), static_cast<std::uint32_t>(data.size()),
                             signature.empty() ? &none : signature.data(), static_cast<std::uint32_t>(signature.size()),
                             &key);
}

Bytes DigestInfo(std::int32_t selector, const Bytes& data) {
  const Bytes digest = Digest(selector, data);
  Bytes info(MaxDigestInfoLength);
  BuildDigestInfo(info.data(), selector, digest.data());
  info.resize(selector == SelectorSha1 ? 35 : 34);
  return info;
}

// 00 01 FF.. 00 payload, k bytes.
Bytes TypeOneBlock(std::size_t k, const Bytes& payload) {
  Bytes block(k, 0xFF);
  block[0] = 0x00;
  block[1] = 0x01;
  block[k - payload.size() - 1] = 0x00;
  std::copy(payload.begin(), payload.end(), block.end() - static_cast<std::ptrdiff_t>(payload.size()));
  return block;
}

// A signature for any selector: OpenSSL's own PKCS #1 signing for MD5 and SHA-1; for MD2,
// which OpenSSL no longer signs with, its raw private-key power over a block built by hand.
Bytes SignWith(const TestKey& key, std::int32_t selector, const Bytes& data) {
  if (selector == SelectorMd5) return key.Sign(EVP_md5(), data);
  if (selector == SelectorSha1) return key.Sign(EVP_sha1(), data);
  return key.RawSign(TypeOneBlock(key.Length(), DigestInfo(selector, data)));
}

TEST(BuildDigestInfo, DerPrefixesOfTheThreeDigests) {
  std::uint8_t digest[20];
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(0xA0 + i);
  std::uint8_t out[35];
  BuildDigestInfo(out, SelectorSha1, digest);
  EXPECT_EQ(ToHex(out, 35), "3021300906052b0e03021a05000414" + ToHex(digest, 20));
  BuildDigestInfo(out, SelectorMd5, digest);
  EXPECT_EQ(ToHex(out, 34), "3020300c06082a864886f70d020505000410" + ToHex(digest, 16));
  BuildDigestInfo(out, SelectorMd2, digest);
  EXPECT_EQ(ToHex(out, 34), "3020300c06082a864886f70d020205000410" + ToHex(digest, 16));
}

class SignatureCheck : public ::testing::TestWithParam<int> {};

TEST_P(SignatureCheck, GenuineSignaturesVerifyAndAlteredDataDoesNot) {
  const TestKey& testKey = TestKey::OfBits(GetParam());
  const RsaPublicKeyRecord key = testKey.Record();
  for (std::int32_t selector : {SelectorMd2, SelectorMd5, SelectorSha1}) {
    SCOPED_TRACE("selector " + std::to_string(selector));
    const Bytes signature = SignWith(testKey, selector, kMessage);
    ASSERT_EQ(signature.size(), testKey.Length());
    EXPECT_EQ(Check(selector, kMessage, signature, key), Ok);
    for (std::size_t i : {std::size_t{0}, kMessage.size() / 2, kMessage.size() - 1}) {
      Bytes altered = kMessage;
      altered[i] ^= 0x01;
      EXPECT_EQ(Check(selector, altered, signature, key), ErrMismatch) << "byte " << i;
    }
    const Bytes empty;
    EXPECT_EQ(Check(selector, empty, SignWith(testKey, selector, empty), key), Ok) << "empty data";
    // Under another selector the genuine signature carries the wrong DigestInfo.
    for (std::int32_t other : {SelectorMd2, SelectorMd5, SelectorSha1}) {
      if (other != selector) {
        EXPECT_EQ(Check(other, kMessage, signature, key), ErrMismatch);
      }
    }
  }
}

// A signature whose value has leading zero bytes verifies also when they are left out. With
// a modulus of 8 m + 1 bits the top byte of a signature is 0 about half the time.
TEST_P(SignatureCheck, SignatureWithoutItsLeadingZeroBytesVerifies) {
  const TestKey& testKey = TestKey::OfBits(std::min(GetParam() / 8 * 8 + 1, 1017));
  const RsaPublicKeyRecord key = testKey.Record();
  for (std::int32_t selector : {SelectorMd2, SelectorMd5, SelectorSha1}) {
    Bytes message = kMessage;
    Bytes signature;
    for (std::uint8_t n = 0; n < 200; ++n) {
      message[0] = n;
      signature = SignWith(testKey, selector, message);
      if (signature[0] == 0) break;
    }
    ASSERT_EQ(signature[0], 0) << "no signature with a leading zero found";
    EXPECT_EQ(Check(selector, message, signature, key), Ok);
    std::size_t zeros = 0;
    while (signature[zeros] == 0) ++zeros;
    const Bytes stripped(signature.begin() + static_cast<std::ptrdiff_t>(zeros), signature.end());
    EXPECT_EQ(Check(selector, message, stripped, key), Ok) << "selector " << selector;
    Bytes longer = signature;
    // One byte more than the modulus: refused by the key step, or up front beyond 128 bytes.
    longer.insert(longer.begin(), 0x00);
    EXPECT_EQ(Check(selector, message, longer, key), longer.size() > MaxSignatureLength ? ErrLength : ErrPublicKeyStep);
  }
}

INSTANTIATE_TEST_SUITE_P(KeySizes, SignatureCheck, ::testing::Values(512, 768, 1000, 1016, 1023, 1024),
                         [](const auto& sizeParam) { return std::to_string(sizeParam.param) + "bits"; });

// Each fault, made with the private key of a 1024-bit pair, gives its own status.
TEST(SignatureFaults, EachFaultGivesItsStatus) {
  const TestKey& testKey = TestKey::OfBits(1024);
  const RsaPublicKeyRecord key = testKey.Record();
  const std::size_t k = testKey.Length();
  const Bytes info = DigestInfo(SelectorSha1, kMessage);
  const Bytes genuine = testKey.RawSign(TypeOneBlock(k, info));

  auto raw = [&](Bytes block) { return testKey.RawSign(block); };
  Bytes sevenFf = TypeOneBlock(k, Bytes(k - 10, 0x11));  // 00 01 FF x 7 00 payload
  std::copy(info.begin(), info.end(), sevenFf.end() - static_cast<std::ptrdiff_t>(info.size()));
  Bytes typeTwo = TypeOneBlock(k, info);
  typeTwo[1] = 0x02;
  Bytes badSeparator = TypeOneBlock(k, info);
  badSeparator[k - info.size() - 1] = 0x01;
  Bytes changedInfo = TypeOneBlock(k, info);
  changedInfo[k - info.size() + 4] ^= 0x01;  // inside the algorithm identifier
  Bytes oneMore = info;
  oneMore.push_back(0x00);
  Bytes modulusPlusOne = testKey.Modulus();
  modulusPlusOne.back() = static_cast<std::uint8_t>(modulusPlusOne.back() + 1);

  const struct {
    const char* Name;
    Bytes Signature;
    Status Expected;
  } cases[] = {
      {"genuine", genuine, Ok},
      {"129 bytes starting with 0", [&] { Bytes s = genuine; s.insert(s.begin(), 0); return s; }(), ErrLength},
      {"129 bytes of 0xFF", Bytes(129, 0xFF), ErrLength},
      {"empty", Bytes(), ErrPublicKeyStep},
      {"the modulus", testKey.Modulus(), ErrPublicKeyStep},
      {"the modulus plus one", modulusPlusOne, ErrPublicKeyStep},
      {"all 0xFF", Bytes(k, 0xFF), ErrPublicKeyStep},
      {"seven 0xFF", raw(sevenFf), ErrPublicKeyStep},
      {"type 02", raw(typeTwo), ErrPublicKeyStep},
      {"bad separator", raw(badSeparator), ErrPublicKeyStep},
      {"changed DigestInfo", raw(changedInfo), ErrMismatch},
      {"MD5 DigestInfo under SHA-1", raw(TypeOneBlock(k, DigestInfo(SelectorMd5, kMessage))), ErrMismatch},
      {"one byte too many", raw(TypeOneBlock(k, oneMore)), ErrMismatch},
      {"one byte too few", raw(TypeOneBlock(k, Bytes(info.begin(), info.end() - 1))), ErrMismatch},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(SelectorSha1, kMessage, c.Signature, key), c.Expected) << c.Name;
}

TEST(SignatureFaults, PointersAreTestedBeforeTheSelector) {
  const RsaPublicKeyRecord key = TestKey::OfBits(512).Record();
  const Bytes signature(64, 0x01);
  const std::uint8_t data[1] = {0};
  EXPECT_EQ(CheckBlockSignature(4, data, 1, signature.data(), 64, &key), ErrSelector);
  EXPECT_EQ(CheckBlockSignature(0, data, 1, signature.data(), 64, &key), ErrSelector);
  EXPECT_EQ(CheckBlockSignature(4, nullptr, 0, signature.data(), 64, &key), ErrNullArgument);
  EXPECT_EQ(CheckBlockSignature(SelectorSha1, nullptr, 0, signature.data(), 64, &key), ErrNullArgument);
  EXPECT_EQ(CheckBlockSignature(SelectorSha1, data, 1, nullptr, 64, &key), ErrNullArgument);
  EXPECT_EQ(CheckBlockSignature(SelectorSha1, data, 1, signature.data(), 64, nullptr), ErrNullArgument);
}

// The streaming form: data in pieces; a successful finish starts the context again.
TEST(SignatureStream, PiecesThenFinishThenAgain) {
  const TestKey& testKey = TestKey::OfBits(768);
  const RsaPublicKeyRecord key = testKey.Record();
  Bytes data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes signature = testKey.Sign(EVP_sha1(), data);

  SignatureCheckContext context;
  ASSERT_EQ(SignatureCheckInit(&context, SelectorSha1), Ok);
  for (int round = 0; round < 2; ++round) {
    for (std::size_t done = 0; done < data.size(); done += 333) {
      ASSERT_EQ(SignatureCheckUpdate(&context, data.data() + done,
                                     static_cast<std::uint32_t>(std::min<std::size_t>(333, data.size() - done))),
                Ok);
    }
    EXPECT_EQ(SignatureCheckFinal(&context, signature.data(), static_cast<std::uint32_t>(signature.size()), &key), Ok)
        << "round " << round;
  }
  // A refused selector reaches the finish.
  ASSERT_EQ(SignatureCheckInit(&context, 4), ErrSelector);
  EXPECT_EQ(SignatureCheckUpdate(&context, data.data(), 10), ErrSelector);
  EXPECT_EQ(SignatureCheckFinal(&context, signature.data(), static_cast<std::uint32_t>(signature.size()), &key),
            ErrSelector);
  EXPECT_EQ(SignatureCheckFinal(&context, signature.data(), 129, &key), ErrLength);
}

}  // namespace

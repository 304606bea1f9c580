#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "plugin/cryptst/Digest.h"

namespace {

using namespace plugin::cryptst;
using namespace CryptSTTest;

// Every file of published values: each row is algorithm, message, digest.
class DigestVectorFile : public ::testing::TestWithParam<const char*> {};

TEST_P(DigestVectorFile, EveryRowGivesThePublishedDigest) {
  const auto rows = ReadTsv(VectorsDir() / "digests" / GetParam());
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    const Bytes message = FromHex(row[1]);
    SCOPED_TRACE(row[0] + " of " + std::to_string(message.size()) + " bytes");
    EXPECT_EQ(ToHex(Digest(SelectorOf(row[0]), message)), row[2]);
  }
}

INSTANTIATE_TEST_SUITE_P(Published, DigestVectorFile,
                         ::testing::Values("md2_rfc1319.tsv", "md5_rfc1321.tsv", "sha1_fips180_examples.tsv",
                                           "sha1_cavp_shortmsg.tsv", "sha1_cavp_longmsg.tsv",
                                           "generated_length_boundaries.tsv"),
                         [](const auto& fileParam) {
                           std::string name = fileParam.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(Sha1, MillionTimesAGivesThePublishedDigest) {
  const auto rows = ReadTsv(VectorsDir() / "digests" / "sha1_fips180_million_a.tsv");
  ASSERT_EQ(rows.size(), 1u);
  const Bytes chunk = FromHex(rows[0][1]);
  const unsigned long repeat = std::stoul(rows[0][2]);
  DigestContext context;
  ASSERT_EQ(DigestStart(&context, SelectorSha1), 0);
  // Fed in pieces of 1000 chunks, so the count crosses many block boundaries mid-update.
  Bytes piece;
  for (int i = 0; i < 1000; ++i) piece.insert(piece.end(), chunk.begin(), chunk.end());
  for (unsigned long done = 0; done < repeat; done += 1000) {
    ASSERT_EQ(DigestUpdate(&context, piece.data(), static_cast<std::uint32_t>(piece.size())), 0);
  }
  std::uint8_t digest[20];
  std::uint32_t length = 0;
  ASSERT_EQ(DigestFinish(&context, digest, &length), 0);
  EXPECT_EQ(ToHex(digest, length), rows[0][3]);
}

TEST(Sha1, MonteCarloCheckpoints) {
  const auto rows = ReadTsv(VectorsDir() / "digests" / "sha1_cavp_monte.tsv");
  ASSERT_EQ(rows.front()[0], "seed");
  Bytes seed = FromHex(rows.front()[1]);
  ASSERT_EQ(rows.size(), 101u);
  for (std::size_t count = 1; count < rows.size(); ++count) {
    std::array<Bytes, 3> md = {seed, seed, seed};
    for (int i = 3; i < 1003; ++i) {
      Bytes message = md[0];
      message.insert(message.end(), md[1].begin(), md[1].end());
      message.insert(message.end(), md[2].begin(), md[2].end());
      md = {md[1], md[2], Digest(SelectorSha1, message)};
    }
    seed = md[2];
    ASSERT_EQ(ToHex(seed), rows[count][1]) << "count " << rows[count][0];
  }
}

// Pieces of these sizes, taken in turn, must give the digest of one update: empty pieces,
// pieces that end just before, at and after a block boundary, and pieces of many blocks.
TEST(DigestPieces, AnySplitGivesTheSingleUpdateDigest) {
  std::mt19937 random(1319);
  Bytes data(3000);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(random());

  std::vector<std::vector<std::uint32_t>> splits = {{0}, {1}, {55}, {56}, {63}, {64}, {65}, {0, 1, 55, 0, 56, 63, 64, 65},
                                                    {15, 16, 17}, {129, 0, 7}, {1000}};
  for (int i = 0; i < 20; ++i) {
    std::vector<std::uint32_t> sizes;
    for (int j = 0; j < 10; ++j) sizes.push_back(static_cast<std::uint32_t>(random() % 200));
    splits.push_back(sizes);
  }
  for (std::int32_t selector : {SelectorMd2, SelectorMd5, SelectorSha1}) {
    for (std::size_t total : {0u, 55u, 56u, 63u, 64u, 65u, 3000u}) {
      const Bytes whole = Digest(selector, data.data(), total);
      for (const auto& sizes : splits) {
        DigestContext context;
        ASSERT_EQ(DigestStart(&context, selector), 0);
        std::size_t done = 0;
        for (std::size_t k = 0; done < total; ++k) {
          const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(sizes[k % sizes.size()], total - done));
          if (size == 0 && sizes.size() == 1) break;  // a split of only empty pieces never ends
          ASSERT_EQ(DigestUpdate(&context, data.data() + done, size), 0);
          done += size;
        }
        if (done < total) {
          ASSERT_EQ(DigestUpdate(&context, data.data() + done, static_cast<std::uint32_t>(total - done)), 0);
        }
        std::uint8_t digest[20];
        std::uint32_t length = 0;
        ASSERT_EQ(DigestFinish(&context, digest, &length), 0);
        EXPECT_EQ(ToHex(digest, length), ToHex(whole)) << "selector " << selector << ", " << total << " bytes";
      }
    }
  }
}

// MD5 and SHA-1 beside OpenSSL over random lengths and contents.
TEST(DigestOracle, Md5AndSha1AgreeWithOpenSsl) {
  std::mt19937 random(1321);
  for (int trial = 0; trial < 300; ++trial) {
    Bytes data(random() % 700);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    for (auto [selector, md] : {std::pair{SelectorMd5, EVP_md5()}, std::pair{SelectorSha1, EVP_sha1()}}) {
      unsigned char expected[EVP_MAX_MD_SIZE];
      unsigned int expectedLength = 0;
      ASSERT_EQ(EVP_Digest(data.data(), data.size(), expected, &expectedLength, md, nullptr), 1);
      EXPECT_EQ(ToHex(Digest(selector, data)), ToHex(expected, expectedLength));
    }
  }
}

TEST(DigestSelector, RefusedSelectorIsRefusedByEveryOperation) {
  DigestContext context;
  EXPECT_EQ(DigestStart(&context, 4), ErrSelector);
  EXPECT_EQ(context.Selector, 4);
  const std::uint8_t data[3] = {1, 2, 3};
  EXPECT_EQ(DigestUpdate(&context, data, 3), ErrSelector);
  std::uint8_t digest[20];
  std::memset(digest, 0xAA, sizeof digest);
  std::uint32_t length = 77;
  EXPECT_EQ(DigestFinish(&context, digest, &length), ErrSelector);
  EXPECT_EQ(length, 77u);
  for (std::uint8_t byte : digest) EXPECT_EQ(byte, 0xAA);

  for (std::int32_t other : {0, 1, 2, 4, 6, 25, 27, -3, -26}) EXPECT_EQ(DigestStart(&context, other), ErrSelector);
}

TEST(DigestSelector, LengthsFollowTheSelector) {
  for (auto [selector, expected] : {std::pair{SelectorMd2, 16u}, std::pair{SelectorMd5, 16u}, std::pair{SelectorSha1, 20u}}) {
    DigestContext context;
    ASSERT_EQ(DigestStart(&context, selector), 0);
    std::uint8_t digest[20];
    std::uint32_t length = 0;
    ASSERT_EQ(DigestFinish(&context, digest, &length), 0);
    EXPECT_EQ(length, expected);
  }
}

TEST(DigestSelector, NullPointersAreRefused) {
  DigestContext context;
  EXPECT_EQ(DigestStart(nullptr, SelectorSha1), ErrNullArgument);
  ASSERT_EQ(DigestStart(&context, SelectorSha1), 0);
  EXPECT_EQ(DigestUpdate(&context, nullptr, 1), ErrNullArgument);
  EXPECT_EQ(DigestUpdate(&context, nullptr, 0), 0);
  std::uint32_t length = 0;
  EXPECT_EQ(DigestFinish(&context, nullptr, &length), ErrNullArgument);
}

// A context of one digest after start, an update with message and finish.
template <class Context, class Start, class Update, class Finish>
Context Finished(Start start, Update update, Finish finish, const std::uint8_t* message, std::uint32_t length) {
  Context context;
  std::uint8_t digest[20];
  start(&context);
  update(&context, message, length);
  finish(digest, &context);
  return context;
}

// The finish leaves nothing derived from the message: every context is all zero (SHA-1 runs
// no extra block over zeros, since its workspace never outlives a call).
TEST(DigestFinishClears, ContextsHoldNothingOfTheMessage) {
  const std::uint8_t message[100] = {7, 7, 7};

  const Md2Context md2 = Finished<Md2Context>(Md2Start, Md2Update, Md2Finish, message, sizeof message);
  const Md2Context zeroMd2{};
  EXPECT_EQ(std::memcmp(&md2, &zeroMd2, sizeof md2), 0);
  const Md5Context md5 = Finished<Md5Context>(Md5Start, Md5Update, Md5Finish, message, sizeof message);
  const Md5Context zeroMd5{};
  EXPECT_EQ(std::memcmp(&md5, &zeroMd5, sizeof md5), 0);

  const Sha1Context sha1 = Finished<Sha1Context>(Sha1Start, Sha1Update, Sha1Finish, message, sizeof message);
  const Sha1Context zeroSha1{};
  EXPECT_EQ(std::memcmp(&sha1, &zeroSha1, sizeof sha1), 0);
}

// The block functions alone, over the single padded block of "abc".
TEST(DigestCompress, BlockFunctionsOverOnePaddedBlock) {
  std::uint8_t block[64] = {'a', 'b', 'c', 0x80};
  block[63] = 24;  // SHA-1: bit length, big-endian
  std::uint32_t sha1State[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
  Sha1Compress(sha1State, block);
  const std::uint32_t sha1Expected[5] = {0xa9993e36u, 0x4706816au, 0xba3e2571u, 0x7850c26cu, 0x9cd0d89du};
  EXPECT_EQ(std::memcmp(sha1State, sha1Expected, sizeof sha1Expected), 0);

  block[63] = 0;
  block[56] = 24;  // MD5: bit length, little-endian
  std::uint32_t md5State[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
  Md5Compress(md5State, block);
  const std::uint32_t md5Expected[4] = {0x98500190u, 0xb04fd23cu, 0x7d3f96d6u, 0x727fe128u};  // 900150983cd24fb0...
  EXPECT_EQ(std::memcmp(md5State, md5Expected, sizeof md5Expected), 0);
}

// Each SHA-1 computation has a workspace of its own: many at once on several threads must
// all give the digests they give alone.
TEST(Sha1Threads, ConcurrentComputationsDoNotDisturbEachOther) {
  constexpr int kThreads = 8;
  std::vector<Bytes> inputs;
  std::vector<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    Bytes data(4096 + 64 * static_cast<std::size_t>(t) + static_cast<std::size_t>(t));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 + static_cast<std::size_t>(t) * 17);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_EQ(EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha1(), nullptr), 1);
    expected.push_back(ToHex(digest, length));
    inputs.push_back(std::move(data));
  }
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 300; ++round) {
        // Fed in small pieces so that block functions of different threads interleave.
        DigestContext context;
        DigestStart(&context, SelectorSha1);
        const Bytes& data = inputs[static_cast<std::size_t>(t)];
        for (std::size_t done = 0; done < data.size(); done += 100) {
          DigestUpdate(&context, data.data() + done, static_cast<std::uint32_t>(std::min<std::size_t>(100, data.size() - done)));
        }
        std::uint8_t digest[20];
        std::uint32_t length = 0;
        DigestFinish(&context, digest, &length);
        if (ToHex(digest, length) != expected[static_cast<std::size_t>(t)]) ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

}  // namespace

// The ZIP container under packages: what it refuses, and that what it writes
// is deterministic.

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "host/core/Parallel.h"
#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/package/PackContainer.h"
#include "host/package/PackDeflate.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace {

using host::TPackEntry;

std::vector<std::uint8_t> Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }

// Replaces every occurrence of AFrom (in local and central headers) by ATo
// of the same length; names are not covered by the CRC, so the archive stays
// consistent.
void Rename(std::vector<std::uint8_t>& AZip, const std::string& AFrom, const std::string& ATo) {
  ASSERT_EQ(AFrom.size(), ATo.size());
  int n = 0;
  for (auto it = AZip.begin(); (it = std::search(it, AZip.end(), AFrom.begin(), AFrom.end())) != AZip.end(); ++n)
    it = std::copy(ATo.begin(), ATo.end(), it);
  ASSERT_EQ(n, 2);
}

std::string RefusalOf(const std::vector<std::uint8_t>& AZip) {
  return tests::ThrownMessage<host::ENrpPackage>([&] { host::ReadPackContainer(AZip); });
}

TEST(PackContainer, NormalisedNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Parts/Shapes2D", "parts/shapes2d"}, {"Parts\\Nest2D\\Parts", "parts/nest2d/parts"},
      {"./Parts/./A", "parts/a"},           {"/Document.xml", "document.xml"},
      {"a//b", "a/b"},                      {"..\\x", "../x"}};
  for (const auto& [name, normalised] : cases) EXPECT_EQ(host::NormalisedEntryName(name), normalised) << name;
}

// Two entries that are one after normalising are refused (exact twins by
// libzip itself), since a check of one must cover what is read of the other.
TEST(PackContainer, RefusesEntriesOfTheSameNormalisedName) {
  const std::pair<const char*, const char*> twins[] = {{"Parts/Shapes2X", "Parts/Shapes2D"},
                                                        {"Parts/Shapes2X", "parts/SHAPES2D"},
                                                        {"Parts/Shapes2X", "Parts\\Shapes2D"},
                                                        {"Parts/Shapes2DXX", "./Parts/Shapes2D"}};
  for (const auto& [placeholder, twin] : twins) {
    std::vector<std::uint8_t> zip = host::WritePackContainer({{"Parts/Shapes2D", Bytes("<a/>")}, {placeholder, Bytes("<b/>")}});
    Rename(zip, placeholder, twin);
    const std::string refusal = RefusalOf(zip);
    EXPECT_NE(refusal, "") << twin;
    if (std::string(twin) != "Parts/Shapes2D") {
      EXPECT_NE(refusal.find("appears twice"), std::string::npos) << refusal;
    }
  }
  EXPECT_THROW(host::WritePackContainer({{"A", {}}, {"a", {}}}), host::ENrpPackage);
}

TEST(PackContainer, RefusesWhatIsNotAWholeArchive) {
  const std::vector<std::uint8_t> zip = host::WritePackContainer({{"Document.xml", Bytes("<Document/>")}});
  EXPECT_NE(RefusalOf(Bytes("<Document/>")), "");
  EXPECT_NE(RefusalOf({}), "");
  EXPECT_NE(RefusalOf({zip.begin(), zip.end() - 10}), "");

  // One changed byte of stored data: the CRC no longer matches.
  const std::vector<std::uint8_t> stored = host::WritePackContainer({{"A", std::vector<std::uint8_t>(64, 'x')}});
  std::vector<std::uint8_t> damaged = stored;
  const std::string tail(64, 'x');
  auto at = std::search(damaged.begin(), damaged.end(), tail.begin(), tail.begin() + 4);
  if (at == damaged.end()) {
    // deflated: damage the middle of the compressed data instead
    at = damaged.begin() + 40;
  }
  *at ^= 0x20;
  EXPECT_NE(RefusalOf(damaged), "");
}

TEST(PackContainer, RoundTripKeepsOrderAndBytes) {
  std::vector<std::uint8_t> binary(300);
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<TPackEntry> entries = {{"Z", Bytes("last name first")}, {"Parts/Empty", {}}, {"A/b", binary}};
  const std::vector<TPackEntry> read = host::ReadPackContainer(host::WritePackContainer(entries));
  ASSERT_EQ(read.size(), entries.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Name, entries[i].Name);
    EXPECT_EQ(read[i].Data, entries[i].Data);
  }
}

TEST(PackContainer, WritingIsDeterministicAndTakesTheTimestampSetting) {
  const std::vector<TPackEntry> entries = {{"Document.xml", Bytes("<Document/>")}};
  host::AppSys().SetSetting(host::settings::PackTimestamp, "");
  EXPECT_EQ(host::PackTimestamp(), 315532800);
  const auto first = host::WritePackContainer(entries);
  EXPECT_EQ(first, host::WritePackContainer(entries));
  const std::pair<const char*, std::int64_t> epochs[] = {
      {"1700000000", 1700000000}, {"0", 315532800}, {"junk", 315532800}, {"17x", 315532800}, {"99999999999", 4354819199}};
  for (const auto& [text, expected] : epochs) {
    host::AppSys().SetSetting(host::settings::PackTimestamp, text);
    EXPECT_EQ(host::PackTimestamp(), expected) << text;
  }
  host::AppSys().SetSetting(host::settings::PackTimestamp, "1700000000");
  EXPECT_NE(host::WritePackContainer(entries), first);
  host::AppSys().SetSetting(host::settings::PackTimestamp, "");
}

// Text-like bytes that compress as XML does: runs of numbers with some
// variety, never the same piece twice.
std::vector<std::uint8_t> XmlLike(std::size_t ASize, unsigned ASeed) {
  std::vector<std::uint8_t> data;
  data.reserve(ASize);
  std::uint32_t x = ASeed * 2654435761U + 1;
  while (data.size() < ASize) {
    x = x * 1664525U + 1013904223U;
    const std::string line = "<V X=\"" + std::to_string(x % 100000) + "." + std::to_string(x % 97) + "\" Y=\"" +
                             std::to_string((x >> 8) % 5000) + "\"/>\n";
    data.insert(data.end(), line.begin(), line.end());
  }
  data.resize(ASize);
  return data;
}

// Entries larger than one piece are deflated in pieces that join into one
// deflate stream: the archive is the same whatever the threads, reads back
// through libzip (one stream from start to end) and passes the checks of
// other readers, and an entry of one piece carries no piece field.
TEST(PackContainer, LargeEntriesAreDeflatedInPiecesThatEveryReaderReads) {
  constexpr std::size_t P = host::DeflatePieceSize;
  const std::vector<TPackEntry> entries = {
      {"Empty", {}},          {"One", XmlLike(1, 1)},           {"Below", XmlLike(P - 1, 2)},
      {"Exactly", XmlLike(P, 3)}, {"Above", XmlLike(P + 1, 4)}, {"Parts/Many", XmlLike(3 * P + P / 2, 5)}};
  host::SetWorkerThreads(1);
  const std::vector<std::uint8_t> one = host::WritePackContainer(entries);
  host::SetWorkerThreads(4);
  const std::vector<std::uint8_t> four = host::WritePackContainer(entries);
  host::SetWorkerThreads(0);
  EXPECT_EQ(one, four);

  const std::vector<TPackEntry> read = host::ReadPackContainer(four);
  ASSERT_EQ(read.size(), entries.size());
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].Data, entries[i].Data) << entries[i].Name;

  // the piece field ("PN") appears in the central directory of the two
  // entries of several pieces only ("Above", "Parts/Many")
  const std::string id = "PN";
  int fields = 0;
  for (auto it = four.begin(); (it = std::search(it, four.end(), id.begin(), id.end())) != four.end(); ++it)
    fields += it + 4 < four.end() && it[2] >= 5 && it[3] == 0 && it[4] == 1;
  EXPECT_EQ(fields, 2);

  const std::string file = ::testing::TempDir() + "/pieces.zip";
  tests::WriteFile(file, std::string(four.begin(), four.end()));
  if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("unzip -tq '" + file + "' >/dev/null").c_str()), 0);
  }
  if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' '" +
                           file + "'")
                              .c_str()),
              0);
  }
}

// A piece inflates only as what it is: each piece of a deflated entry on
// its own, to exactly its size and CRC; cut short, taken for the last piece
// or the last taken for a middle one, it is no piece.
TEST(PackContainer, APieceInflatesOnItsOwnOnlyAsWhatItIs) {
  constexpr std::size_t P = host::DeflatePieceSize;
  const std::vector<std::uint8_t> data = XmlLike(2 * P + 1000, 7);
  host::TDeflatedEntry deflated;
  std::vector<std::function<void()>> work;
  host::AddDeflateWork(data.data(), data.size(), deflated, work);
  for (const auto& piece : work) piece();
  ASSERT_EQ(deflated.Pieces.size(), 3U);
  const auto inflates = [&](std::size_t AIndex, std::size_t ACut, bool ALast) {
    const std::vector<std::uint8_t>& in = deflated.Pieces[AIndex];
    const std::size_t size = std::min(P, data.size() - AIndex * P);
    std::vector<std::uint8_t> out(size);
    std::uint32_t crc = 0;
    const bool ok = host::InflatePiece(in.data(), in.size() - ACut, out.data(), out.size(), ALast, crc);
    if (ok) {
      EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + static_cast<std::ptrdiff_t>(AIndex * P)));
      EXPECT_EQ(crc, deflated.PieceCrcs[AIndex]);
    }
    return ok;
  };
  EXPECT_TRUE(inflates(0, 0, false));
  EXPECT_TRUE(inflates(1, 0, false));
  EXPECT_TRUE(inflates(2, 0, true));
  EXPECT_FALSE(inflates(0, 4, false)) << "without its flush marker";
  EXPECT_FALSE(inflates(1, 0, true)) << "a middle piece taken for the last";
  EXPECT_FALSE(inflates(2, 0, false)) << "the last piece taken for a middle one";
  EXPECT_FALSE(inflates(2, 1, true)) << "the last piece cut short";
  EXPECT_EQ(deflated.Crc(), host::CombineCrc(host::CombineCrc(deflated.PieceCrcs[0], deflated.PieceCrcs[1], P),
                                             deflated.PieceCrcs[2], 1000));
}

// Where the piece field of the first entry of several pieces starts in AZip
// (its data: version, piece size, offsets), or 0.
std::size_t PieceFieldData(const std::vector<std::uint8_t>& AZip) {
  const std::string id = "PN";
  for (auto it = AZip.begin(); (it = std::search(it, AZip.end(), id.begin(), id.end())) != AZip.end(); ++it)
    if (it + 4 < AZip.end() && it[2] >= 5 && it[3] == 0 && it[4] == 1) return static_cast<std::size_t>(it - AZip.begin()) + 4;
  return 0;
}

// The piece field only speeds reading up: a field that does not fit its
// entry, or whose offsets are not where the pieces start, leaves the entry
// read through libzip as one stream, with the same bytes, and a damaged
// entry is refused as it is without the field (one thread or several).
TEST(PackContainer, APieceFieldThatLiesChangesNothingThatIsRead) {
  constexpr std::size_t P = host::DeflatePieceSize;
  const std::vector<TPackEntry> entries = {{"Parts/Big", XmlLike(3 * P + 17, 9)}};
  const std::vector<std::uint8_t> zip = host::WritePackContainer(entries);
  const std::size_t field = PieceFieldData(zip);
  ASSERT_NE(field, 0U);
  const std::pair<const char*, std::function<void(std::vector<std::uint8_t>&)>> lies[] = {
      {"as written", [](std::vector<std::uint8_t>&) {}},
      {"second piece a byte later", [field](std::vector<std::uint8_t>& A) { ++A[field + 5]; }},
      {"second piece a byte earlier", [field](std::vector<std::uint8_t>& A) { --A[field + 5]; }},
      {"third piece where the second starts", [field](std::vector<std::uint8_t>& A) {
         std::copy_n(A.begin() + static_cast<std::ptrdiff_t>(field + 5), 8, A.begin() + static_cast<std::ptrdiff_t>(field + 13));
       }},
      {"an unknown version", [field](std::vector<std::uint8_t>& A) { A[field] = 2; }},
      {"half the piece size", [field](std::vector<std::uint8_t>& A) { A[field + 3] = 0x08; }},
      {"a piece size of 4 KiB", [field](std::vector<std::uint8_t>& A) { A[field + 2] = 0x10, A[field + 3] = 0; }},
  };
  for (const auto& [what, lie] : lies) {
    std::vector<std::uint8_t> lying = zip;
    lie(lying);
    for (const int threads : {1, 4}) {
      host::SetWorkerThreads(threads);
      std::vector<TPackEntry> read;
      EXPECT_NO_THROW(read = host::ReadPackContainer(lying)) << what;
      ASSERT_EQ(read.size(), 1U) << what;
      EXPECT_EQ(read[0].Data, entries[0].Data) << what << ", " << threads << " threads";
    }
    // damaged in its third piece: refused with the same words either way
    std::vector<std::uint8_t> damaged = lying;
    const std::size_t middle = damaged.size() / 2;
    for (std::size_t k = middle; k < middle + 64; ++k) damaged[k] ^= 0x5a;
    host::SetWorkerThreads(1);
    const std::string alone = RefusalOf(damaged);
    EXPECT_NE(alone.find("\"Parts/Big\""), std::string::npos) << what << ": " << alone;
    host::SetWorkerThreads(4);
    EXPECT_EQ(RefusalOf(damaged), alone) << what;
  }
  host::SetWorkerThreads(0);
}

}  // namespace

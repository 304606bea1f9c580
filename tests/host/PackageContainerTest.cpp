// The ZIP container under packages: what it refuses, and that what it writes
// is deterministic.

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/package/PackContainer.h"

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
  try {
    host::ReadPackContainer(AZip);
    return "";
  } catch (const host::ENrpPackage& e) {
    return e.what();
  }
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

}  // namespace

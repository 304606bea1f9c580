#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "plugin/cryptst/Signature.h"

// Every *.tsv file in the folder named by NESTIO_RSA_VECTORS (default: the shared RSA vectors),
// each row checked for its exact status. Further vector sets need no code change.
namespace {

using namespace plugin::cryptst;
using namespace CryptSTTest;

std::filesystem::path RsaVectorsDir() {
  const char* fromEnvironment = std::getenv("NESTIO_RSA_VECTORS");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
  return VectorsDir() / "rsa";
}

// The record for a modulus and exponent given in hex, right-aligned in their 128-byte fields.
RsaPublicKeyRecord KeyRecord(std::uint32_t bits, const Bytes& modulus, const Bytes& exponent) {
  RsaPublicKeyRecord key{};
  SetRsaKeyBits(key, bits);
  std::copy(modulus.begin(), modulus.end(), key.Modulus + (sizeof key.Modulus - modulus.size()));
  std::copy(exponent.begin(), exponent.end(), key.Exponent + (sizeof key.Exponent - exponent.size()));
  return key;
}

// Leading zero bytes of a hex number do not fit the record when it is already 128 bytes long.
Bytes WithoutLeadingZeros(Bytes value) {
  const auto first = std::find_if(value.begin(), value.end(), [](std::uint8_t b) { return b != 0; });
  value.erase(value.begin(), first);
  return value;
}

TEST(RsaVectors, EveryRowGivesItsStatus) {
  const std::filesystem::path folder = RsaVectorsDir();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".tsv") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  std::size_t vectors = 0;
  for (const auto& file : files) {
    for (const auto& row : ReadTsv(file)) {
      ASSERT_EQ(row.size(), 10u) << file.filename() << ": a row of " << row.size() << " fields";
      const std::string& id = row[0];
      const Bytes modulus = WithoutLeadingZeros(FromHex(row[3]));
      const Bytes exponent = WithoutLeadingZeros(FromHex(row[4]));
      ASSERT_LE(modulus.size(), 128u) << id;
      ASSERT_LE(exponent.size(), 128u) << id;
      const RsaPublicKeyRecord key = KeyRecord(static_cast<std::uint32_t>(std::stoul(row[2])), modulus, exponent);
      const Bytes message = FromHex(row[5]);
      const Bytes signature = FromHex(row[6]);
      const std::uint8_t empty = 0;
      const Status status =
          CheckBlockSignature(std::stoi(row[1]), message.empty() ? &empty : message.data(),
                              static_cast<std::uint32_t>(message.size()), signature.empty() ? &empty : signature.data(),
                              static_cast<std::uint32_t>(signature.size()), &key);
      EXPECT_EQ(status, std::stoi(row[9])) << file.filename().string() << " " << id << " (" << row[8] << ")";
      // the verdict column and the status column must tell the same story
      EXPECT_EQ(status == 0, row[7] == "valid") << file.filename().string() << " " << id << ": expected "
                                                << row[7] << ", status " << status;
      ++vectors;
    }
  }
  EXPECT_GT(vectors, 0u) << "no vector in " << folder;
}

}  // namespace

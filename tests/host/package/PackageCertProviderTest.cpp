// The host's certificate provider, with the openssl command as the oracle for
// what it signs.

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/package/CertProvider.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace {

class CertProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and process: CTest runs the tests of this file in
    // parallel processes, and other builds may run them at the same time.
    FDir = tests::MakeTempDir(std::string("cert-provider-") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { host::AppSys().SetSetting(host::settings::SigningKey, ""); }

  std::string Key(int ABits) {
    const std::string priv = FDir + "/key" + std::to_string(ABits) + ".pem";
    host::GenerateSigningKey(priv, priv + ".pub", ABits);
    return priv;
  }
  static bool HaveOpenssl() { return std::system("command -v openssl >/dev/null 2>&1") == 0; }

  std::string FDir;
};

TEST_F(CertProviderTest, SignsWhatOpensslVerifiesAsSha1OverTheDigest) {
  const std::string key = Key(1024);
  struct stat st {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  EXPECT_THROW(host::GenerateSigningKey(key, FDir + "/other.pub"), host::EFileError);  // never over a key

  host::AppSys().SetSetting(host::settings::SigningKey, key);
  host::TFileCertProvider provider;
  EXPECT_TRUE(provider.HasKey());
  EXPECT_EQ(provider.MaxSignatureSize(), 128);
  std::uint8_t digest[16];
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(i * 17);
  std::uint8_t signature[host::ICertProvider::SignatureCapacity] = {};
  int length = 0;
  ASSERT_EQ(provider.SignDigest(digest, 16, signature, length), 0);
  EXPECT_EQ(length, 128);

  if (!HaveOpenssl()) GTEST_SKIP() << "no openssl command";
  std::ofstream(FDir + "/digest.bin", std::ios::binary).write(reinterpret_cast<const char*>(digest), 16);
  std::ofstream(FDir + "/sig.bin", std::ios::binary).write(reinterpret_cast<const char*>(signature), length);
  const std::string verify = "openssl dgst -sha1 -verify '" + key + ".pub' -signature '" + FDir + "/sig.bin' '" +
                             FDir + "/digest.bin' >/dev/null 2>&1";
  EXPECT_EQ(std::system(verify.c_str()), 0);
}

// Every key the provider cannot use makes it fail, never raise or prompt.
TEST_F(CertProviderTest, FailsWithoutAUsableKey) {
  std::vector<std::string> unusable = {"", FDir + "/missing.pem", FDir + "/junk.pem", Key(2048)};
  // A PEM file with a body that is no key (the label comes from the key kind, so that no
  // text in the repository looks like a stored private key).
  const std::string label = std::string("PRIVATE") + " KEY";
  std::ofstream(FDir + "/junk.pem") << "-----BEGIN " << label << "-----\nbm90IGEga2V5\n-----END " << label << "-----\n";
  std::filesystem::permissions(FDir + "/junk.pem", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  if (HaveOpenssl()) {
    const std::string locked = FDir + "/locked.pem";
    const std::string make = "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -aes-128-cbc -pass pass:" +
                             std::to_string(::getpid()) + " -out '" +
                             locked + "' 2>/dev/null";
    if (std::system(make.c_str()) == 0 && ::chmod(locked.c_str(), 0600) == 0) unusable.push_back(locked);
  }
  for (const std::string& key : unusable) {
    host::AppSys().SetSetting(host::settings::SigningKey, key);
    host::TFileCertProvider provider;
    std::uint8_t digest[16] = {}, signature[host::ICertProvider::SignatureCapacity] = {};
    int length = -1;
    EXPECT_FALSE(provider.HasKey()) << key;
    EXPECT_NE(provider.SignDigest(digest, 16, signature, length), 0) << key;
    EXPECT_EQ(length, 0) << key;
  }
}

// A key file that group or others may read or write is refused with its name
// and mode, and never signs; 0600 and 0400 are the owner's alone.
TEST_F(CertProviderTest, RefusesAKeyFileOpenToOthers) {
  const std::string key = Key(1024);
  host::AppSys().SetSetting(host::settings::SigningKey, key);
  std::uint8_t digest[16] = {}, signature[host::ICertProvider::SignatureCapacity] = {};
  for (const ::mode_t mode : {0640U, 0604U, 0620U, 0602U, 0644U, 0666U}) {
    ASSERT_EQ(::chmod(key.c_str(), mode), 0);
    host::TFileCertProvider provider;
    EXPECT_FALSE(provider.HasKey()) << mode;
    EXPECT_EQ(provider.MaxSignatureSize(), 0) << mode;
    int length = -1;
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
    EXPECT_THROW_MSG(provider.SignDigest(digest, 16, signature, length), host::EFileError,
                     testing::AllOf(testing::HasSubstr(key), testing::HasSubstr(std::string("mode ") + octal),
                                    testing::Not(testing::HasSubstr("PRIVATE"))))
        << "mode " << mode;
    EXPECT_EQ(length, 0);
  }
  for (const ::mode_t mode : {0600U, 0400U}) {
    ASSERT_EQ(::chmod(key.c_str(), mode), 0);
    host::TFileCertProvider provider;
    int length = 0;
    EXPECT_EQ(provider.SignDigest(digest, 16, signature, length), 0) << mode;
    EXPECT_EQ(length, 128);
  }
}

}  // namespace

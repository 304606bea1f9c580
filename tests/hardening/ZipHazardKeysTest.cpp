// Signing keys stay private: the key files the build and `nestio keygen` make
// are the owner's alone, a key file open to others is refused, and nothing
// the command line prints carries any part of a private key.

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/CliRunner.h"

namespace {

unsigned ModeOf(const std::string& AFile) {
  struct stat st {};
  return ::stat(AFile.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0xffffU;
}

// Texts that give away the private key in APemFile: its PEM marker and body
// lines, and the hex of the private exponent and primes (both cases).
std::vector<std::string> SecretsOf(const std::string& APemFile) {
  std::vector<std::string> secrets = {"PRIVATE KEY"};
  std::istringstream lines(tests::ReadFile(APemFile));
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("-----") && line.size() >= 16) secrets.push_back(line);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(APemFile.c_str(), "rb"), std::fclose);
  EVP_PKEY* key = file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr;
  for (const char* part : {OSSL_PKEY_PARAM_RSA_D, OSSL_PKEY_PARAM_RSA_FACTOR1, OSSL_PKEY_PARAM_RSA_FACTOR2}) {
    BIGNUM* bn = nullptr;
    if (!key || EVP_PKEY_get_bn_param(key, part, &bn) != 1) continue;
    char* hex = BN_bn2hex(bn);
    std::string upper = hex, lower = hex;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    secrets.push_back(upper.substr(0, 32));
    secrets.push_back(lower.substr(0, 32));
    OPENSSL_free(hex);
    BN_clear_free(bn);
  }
  EVP_PKEY_free(key);
  return secrets;
}

// True when AText holds a PEM private key block with a body, not just the
// marker text that tests and messages mention.
bool HoldsPemPrivateKey(const std::string& AText) {
  for (std::size_t at = AText.find("PRIVATE KEY-----"); at != std::string::npos;
       at = AText.find("PRIVATE KEY-----", at + 1)) {
    std::size_t line = AText.find('\n', at);
    if (line == std::string::npos) return false;
    std::size_t run = 0;
    for (std::size_t i = line + 1;
         i < AText.size() && (std::isalnum(static_cast<unsigned char>(AText[i])) || AText[i] == '+' || AText[i] == '/');
         ++i)
      ++run;
    if (run >= 40) return true;
  }
  return false;
}

TEST(KeyHygiene, NoTrackedFileHoldsAPrivateKey) {
  const std::string command = "git -C " + tests::Quote(NESTIO_SOURCE_DIR) + " ls-files -z 2>/dev/null";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  std::string list;
  for (int c; (c = std::fgetc(pipe.get())) != EOF;) list += static_cast<char>(c);
  if (list.empty()) GTEST_SKIP() << "not a git checkout";
  int files = 0;
  for (std::size_t start = 0, end; (end = list.find('\0', start)) != std::string::npos; start = end + 1) {
    const std::string file = std::string(NESTIO_SOURCE_DIR) + "/" + list.substr(start, end - start);
    EXPECT_FALSE(HoldsPemPrivateKey(tests::ReadFile(file))) << file;
    ++files;
  }
  EXPECT_GT(files, 0);
  EXPECT_TRUE(HoldsPemPrivateKey(tests::ReadFile(NESTIO_DEV_SIGNING_KEY)) || std::string(NESTIO_DEV_SIGNING_KEY).empty());
}

TEST(KeyHygiene, TheBuildsDevelopmentKeysAreTheOwnersAlone) {
  const std::string key = NESTIO_DEV_SIGNING_KEY;
  if (key.empty()) GTEST_SKIP() << "configured with an external key";
  const std::filesystem::path dir = std::filesystem::path(key).parent_path();
  int keys = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (!file.path().filename().string().ends_with("-key.pem")) continue;
    EXPECT_EQ(ModeOf(file.path().string()), 0600U) << file.path();
    ++keys;
  }
  EXPECT_GE(keys, 1);
}

// keygen, convert, verify and info of a signed package, and a refused key:
// exit codes as expected, and not one secret in any output.
TEST(KeyHygiene, TheCommandLineNeverShowsAPrivateKey) {
  const std::string dir = tests::MakeTempDir("key-hygiene");
  const std::string priv = dir + "/k.pem", pub = dir + "/k.pub.pem", out = dir + "/out.nsds";
  const std::string source = std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd";
  std::vector<std::pair<std::string, tests::TCliResult>> runs;
  const auto run = [&runs](const std::string& AArgs) {
    runs.emplace_back(AArgs, tests::RunCli(AArgs));
    return runs.back().second;
  };
  ASSERT_EQ(run("keygen --private " + tests::Quote(priv) + " --public " + tests::Quote(pub)).ExitCode, 0);
  EXPECT_EQ(ModeOf(priv), 0600U);
  // a key the module does not carry: the save is refused
  EXPECT_EQ(run("convert " + tests::Quote(source) + " " + tests::Quote(out) + " --key " + tests::Quote(priv)).ExitCode,
            1);
  EXPECT_FALSE(std::filesystem::exists(out));

  // With the build's key, which the module carries: verified and shown.
  const std::string devKey = NESTIO_DEV_SIGNING_KEY, signedOut = dir + "/signed.qpt";
  if (!devKey.empty()) {
    EXPECT_EQ(run("convert " + tests::Quote(source) + " " + tests::Quote(signedOut) + " --key " + tests::Quote(devKey))
                  .ExitCode,
              0);
    EXPECT_EQ(run("verify " + tests::Quote(signedOut)).ExitCode, 0);
    EXPECT_EQ(run("info " + tests::Quote(signedOut)).ExitCode, 0);
  }

  ASSERT_EQ(::chmod(priv.c_str(), 0644), 0);
  const std::string refusedOut = dir + "/refused.nsds";
  const tests::TCliResult refused =
      run("convert " + tests::Quote(source) + " " + tests::Quote(refusedOut) + " --key " + tests::Quote(priv));
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Err.find(priv), std::string::npos) << refused.Err;
  EXPECT_NE(refused.Err.find("mode 0644"), std::string::npos) << refused.Err;
  EXPECT_FALSE(std::filesystem::exists(refusedOut));
  ASSERT_EQ(::chmod(priv.c_str(), 0600), 0);

  std::vector<std::string> secrets = SecretsOf(priv);
  ASSERT_GE(secrets.size(), 7U);  // the marker, body lines, three key parts
  if (!devKey.empty())
    for (std::string& secret : SecretsOf(devKey)) secrets.push_back(std::move(secret));
  for (const auto& [args, result] : runs)
    for (const std::string& secret : secrets) {
      EXPECT_EQ(result.Out.find(secret), std::string::npos) << args;
      EXPECT_EQ(result.Err.find(secret), std::string::npos) << args;
    }
}

}  // namespace

// The five package kinds through the built module, loaded as a host loads
// it, and through the command line.

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "tests/app/CliRunner.h"
#include "tests/plugin/packages/PackageFixture.h"
#include "tests/support/ModuleEnvironment.h"

namespace {

void Save(host::TCADNestDocument& ADocument, const std::string& AFile) {
  const std::string ext = host::FileExtension(AFile);
  const host::TCADWriterClass* cls = host::CADWriters().FindClass(ext);
  ASSERT_NE(cls, nullptr) << ext;
  cls->Create(&ADocument)->SaveToFile(AFile, ext);
}

std::unique_ptr<host::TCADNestDocument> Open(const std::string& AFile) {
  auto document = std::make_unique<host::TCADNestDocument>();
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(host::FileExtension(AFile));
  if (!cls) throw std::runtime_error("no reader for " + AFile);
  cls->Create(document.get())->LoadFromFile(AFile);
  return document;
}

struct TKind {
  const char* Extension;
  const char* DocType;
  bool Nest;
};

void PrintTo(const TKind& AKind, std::ostream* AOut) { *AOut << AKind.Extension; }

class PackageKindTest : public ::testing::TestWithParam<TKind> {
 protected:
  void SetUp() override {
    if (tests::SigningKeyFile().empty()) GTEST_SKIP() << "configured with an external key: no private key to sign with";
    tests::UseSigningKey();
    FDir = tests::MakeTempDir(std::string("kind") + GetParam().Extension);
  }
  std::string FDir;
};

TEST_P(PackageKindTest, SavesSignsAndReadsBackEqual) {
  const TKind& kind = GetParam();
  auto original = tests::SampleDocument();
  const std::string file = FDir + "/doc" + kind.Extension;
  Save(*original, file);
  auto reread = Open(file);
  EXPECT_EQ(tests::ContentText(*reread, kind.Nest), tests::ContentText(*original, kind.Nest));
  EXPECT_EQ(reread->Header().DocType, kind.DocType);
  if (!kind.Nest) {
    EXPECT_EQ(reread->NestParts().GetCount() + reread->NestPlates().GetCount(), 0);
  }

  // Saving the same document again gives the same bytes.
  const std::string again = FDir + "/again" + kind.Extension;
  Save(*original, again);
  EXPECT_EQ(tests::ReadFile(file), tests::ReadFile(again));
  // Other tools read what we write.
  if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("unzip -tq " + tests::Quote(file) + " >/dev/null").c_str()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PackageKindTest,
                         ::testing::Values(TKind{".lxds", host::TPackWriter::HostDocType, false},
                                           TKind{".nsds", "Nest2D", true}, TKind{".qdp", "Draw2D", true},
                                           TKind{".qpe", "PartEdit2D", true}, TKind{".qpt", "Part2D", true}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Extension + 1); });

TEST(PackageModule, APackageWrittenByPythonsZipfileIsRead) {
  if (std::string(NESTIO_PYTHON).empty()) GTEST_SKIP() << "no python3";
  const std::string file = tests::MakeTempDir("python") + "/made.nsds";
  ASSERT_EQ(std::system((tests::Quote(NESTIO_PYTHON) + " " + tests::Quote(PACKAGE_SCRIPT) + " " + tests::Quote(file)).c_str()), 0);
  auto document = Open(file);
  EXPECT_EQ(tests::Names(document->NestParts()), std::vector<std::string>{"From Python"});
  EXPECT_EQ(document->NestParts().GetPart(0)->GetAmount(), 3);
  EXPECT_EQ(tests::Names(document->NestPlates()), std::vector<std::string>{"Python sheet"});
  EXPECT_EQ(document->Technical().GetMaterialName(), "S355");
}

// The command line: convert signs, verify reports, keygen makes a key pair.
class PackageCli : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tests::SigningKeyFile().empty()) GTEST_SKIP() << "configured with an external key: no private key to sign with";
    FDir = tests::MakeTempDir("package-cli");
    FSource = FDir + "/source.qpt";
    tests::UseSigningKey();
    auto document = tests::SampleDocument();
    Save(*document, FSource);
  }
  std::string FDir, FSource;
};

TEST_F(PackageCli, ConvertThenVerify) {
  const std::string out = FDir + "/out.nsds";
  const auto convert = tests::RunCli("convert " + tests::Quote(FSource) + " " + tests::Quote(out));
  ASSERT_EQ(convert.ExitCode, 0) << convert.Err;
  const auto verify = tests::RunCli("verify " + tests::Quote(out));
  EXPECT_EQ(verify.ExitCode, 0) << verify.Err;
  EXPECT_NE(verify.Out.find("verified"), std::string::npos);
  const auto info = tests::RunCli("info " + tests::Quote(out));
  EXPECT_EQ(info.ExitCode, 0);
  EXPECT_NE(info.Out.find("Bracket"), std::string::npos);
}

TEST_F(PackageCli, VerifyRefusesAChangedShapesPart) {
  const std::string changed = FDir + "/changed.qpt";
  const std::string source = tests::ReadFile(FSource);
  const auto bytes = tests::ChangeEntry(std::vector<std::uint8_t>(source.begin(), source.end()), "Parts/Shapes2D",
                                        [](auto& AData) { AData.push_back(' '); });
  std::ofstream(changed, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
  const auto verify = tests::RunCli("verify " + tests::Quote(changed));
  EXPECT_EQ(verify.ExitCode, 1);
  EXPECT_NE(verify.Err.find("NRP2: Signature check failed!"), std::string::npos) << verify.Err;
  EXPECT_EQ(verify.Out.find("verified"), std::string::npos);
}

TEST_F(PackageCli, VerifyCallsAVersionOnePackageNotSigned) {
  const std::string file = FDir + "/v1.nsds";
  const auto bytes = tests::CraftPackage("1", std::nullopt);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  const auto verify = tests::RunCli("verify " + tests::Quote(file));
  EXPECT_EQ(verify.ExitCode, 3);
  EXPECT_NE(verify.Out.find("not signed (document version 1)"), std::string::npos) << verify.Out;
  EXPECT_EQ(tests::RunCli("verify " + tests::Quote(FDir + "/missing.nsds")).ExitCode, 1);
}

TEST_F(PackageCli, KeygenMakesAPrivateKeyOnlyItsOwnerReadsAndSignsWithIt) {
  const std::string priv = FDir + "/k.pem", pub = FDir + "/k.pub.pem";
  const auto keygen = tests::RunCli("keygen --private " + tests::Quote(priv) + " --public " + tests::Quote(pub));
  ASSERT_EQ(keygen.ExitCode, 0) << keygen.Err;
  struct stat st {};
  ASSERT_EQ(::stat(priv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  EXPECT_EQ(keygen.Out.find("PRIVATE KEY"), std::string::npos);
  EXPECT_NE(tests::ReadFile(pub).find("BEGIN PUBLIC KEY"), std::string::npos);
  // An existing key is never overwritten.
  EXPECT_EQ(tests::RunCli("keygen --private " + tests::Quote(priv) + " --public " + tests::Quote(pub)).ExitCode, 1);

  // A key the module does not verify with would write a package that can
  // never be opened again: the save fails, naming the cause, and writes nothing.
  const std::string out = FDir + "/other-key.nsds";
  const auto convert =
      tests::RunCli("convert " + tests::Quote(FSource) + " " + tests::Quote(out) + " --key " + tests::Quote(priv));
  EXPECT_EQ(convert.ExitCode, 1);
  EXPECT_NE(convert.Err.find("the signing key does not match the plug-in's verification key"), std::string::npos)
      << convert.Err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(PackageCli, ConvertWithoutAUsableKeyWritesNothing) {
  const std::string out = FDir + "/nokey.nsds";
  const auto convert = tests::RunCli("convert " + tests::Quote(FSource) + " " + tests::Quote(out) + " --key " +
                                     tests::Quote(FDir + "/no-such-key.pem"));
  EXPECT_EQ(convert.ExitCode, 1);
  EXPECT_FALSE(convert.Err.empty());
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace

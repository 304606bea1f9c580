// The version gate, the package signature and the signer: what is refused
// with which text, and what the signer hands out.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "host/package/Md5.h"
#include "plugin/packages/DbCertPackage.h"
#include "plugin/packages/NrpPackSign.h"
#include "plugin/packages/NrpSignature.h"
#include "plugin/packages/NsdsReader.h"
#include "plugin/packages/NsdsWriter.h"
#include "tests/plugin/packages/PackageFixture.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace {

using namespace plugin::packages;

// Loads AData through the ".nsds" reader into a new nest document; returns
// the error text, empty when the load succeeded.
std::string Load(const std::vector<std::uint8_t>& AData, host::TCADNestDocument* ADocument = nullptr) {
  host::TCADNestDocument own;
  TNsdsReader reader(ADocument ? ADocument : &own);
  host::TMemoryStream stream(AData);
  return tests::ThrownMessage<host::Exception>([&] { reader.LoadFromStream(stream, ".nsds"); });
}

std::vector<std::uint8_t> Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }

// A signature of AShapes made through the signer with the development key.
std::vector<std::uint8_t> SignatureOf(const std::string& AShapes) {
  tests::UseSigningKey();
  host::TDbPackage package;
  package.GetPart("Shapes2D")->SetData(Bytes(AShapes));
  return TNrpPackSign().SignPack(package);
}

class SignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tests::SigningKeyFile().empty()) GTEST_SKIP() << "configured with an external key: no private key to sign with";
  }
  void TearDown() override { host::AppSys().OfferService(host::ICertProvider::IID, nullptr); }
};

struct TGateCase {
  const char* Name;
  std::optional<std::string> Major;
  std::optional<std::string> Shapes;
  enum { None, Valid, OfOtherShapes, Bytes15, Junk16, Junk200 } Signature;
  const char* Expected;  // "" = loads
};

const TGateCase GateCases[] = {
    {"Major1WithoutShapes", "1", std::nullopt, TGateCase::None, ""},
    {"Major0WithoutShapes", "0", std::nullopt, TGateCase::None, ""},
    {"MajorAbsent", "", std::nullopt, TGateCase::None, ""},
    {"NoDocVersion", std::nullopt, std::nullopt, TGateCase::None, ""},
    {"Major1BadSignatureIsNotLookedAt", "1", "<Part/>", TGateCase::Junk16, ""},
    {"Major2WithoutShapes", "2", std::nullopt, TGateCase::Valid, SNoShapesSection},
    {"Major2EmptyShapes", "2", "", TGateCase::Valid, SShapesSectionEmpty},
    {"Major2NoSignature", "2", "<Part/>", TGateCase::None, SNoSignature},
    {"Major2Signature15Bytes", "2", "<Part/>", TGateCase::Bytes15, SNoSignature},
    {"Major2Junk16Bytes", "2", "<Part/>", TGateCase::Junk16, SSignatureCheckFailed},
    {"Major2SignatureTooLong", "2", "<Part/>", TGateCase::Junk200, SSignatureCheckFailed},
    {"Major2SignatureOfOtherShapes", "2", "<Part/>", TGateCase::OfOtherShapes, SSignatureCheckFailed},
    {"Major2Valid", "2", "<Part/>", TGateCase::Valid, ""},
    {"Major7Valid", "7", "<Part><Line/></Part>", TGateCase::Valid, ""},
};

void PrintTo(const TGateCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class VersionGateTest : public SignatureTest, public ::testing::WithParamInterface<TGateCase> {};

TEST_P(VersionGateTest, RefusesWithTheTextOfTheFirstFailingStep) {
  const TGateCase& c = GetParam();
  std::vector<std::uint8_t> signature;
  switch (c.Signature) {
    case TGateCase::None: break;
    case TGateCase::Valid: signature = SignatureOf(c.Shapes.value_or("<Part/>")); break;
    case TGateCase::OfOtherShapes: signature = SignatureOf("<Part><Other/></Part>"); break;
    case TGateCase::Bytes15: signature = SignatureOf("<Part/>"); signature.resize(15); break;
    case TGateCase::Junk16: signature.assign(16, 0x5A); break;
    case TGateCase::Junk200: signature.assign(200, 0x01); break;
  }
  EXPECT_EQ(Load(tests::CraftPackage(c.Major, c.Shapes, signature)), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionGateTest, ::testing::ValuesIn(GateCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// A saved document, then one byte of its "Shapes2D" changed with the archive
// kept consistent: only the signature can notice.
TEST_F(SignatureTest, OneChangedShapesByteAfterSigningIsRefused) {
  tests::UseSigningKey();
  auto document = tests::SampleDocument();
  host::TMemoryStream saved;
  TNsdsWriter(document.get()).SaveToStream(saved, ".nsds");
  EXPECT_EQ(Load(saved.Data()), "");

  const auto changed = tests::ChangeEntry(saved.Data(), "Parts/Shapes2D", [](auto& AData) {
    const std::size_t at = std::string(AData.begin(), AData.end()).find("10");
    ASSERT_NE(at, std::string::npos);
    AData[at] = '9';
  });
  EXPECT_EQ(Load(changed), SSignatureCheckFailed);
}

// The other XML parts carry digests: a damaged one is reported before any of
// it reaches the document.
TEST_F(SignatureTest, AChangedNestPartsByteIsReportedBeforeReading) {
  tests::UseSigningKey();
  auto document = tests::SampleDocument();
  host::TMemoryStream saved;
  TNsdsWriter(document.get()).SaveToStream(saved, ".nsds");
  const auto changed = tests::ChangeEntry(saved.Data(), "Parts/Nest2D/Parts", [](auto& AData) {
    const std::size_t at = std::string(AData.begin(), AData.end()).find("Flange");
    AData[at] = 'f';
  });
  host::TCADNestDocument target;
  EXPECT_EQ(Load(changed, &target), "Package part \"Nest2D\\Parts\" is damaged: its digest does not match");
  EXPECT_EQ(target.NestParts().GetCount(), 0);
}

// The save's own check verifies both signatures over the digests the save
// worked out only for the very bytes it wrote: the file it wrote passes, and
// a file that differs in one part (its archive consistent, as a tool would
// leave it) is checked over its own bytes and refused, naming the part.
TEST_F(SignatureTest, TheSavesCheckTrustsItsOwnDigestsOnlyForTheBytesItWrote) {
  tests::UseSigningKey();
  auto document = tests::SampleDocument();
  struct TChecking : TNsdsWriter {
    using TNsdsWriter::TNsdsWriter;
    using TNsdsWriter::CheckSavedFile;
  } writer(document.get());
  host::TMemoryStream saved;
  writer.SaveToStream(saved, ".nsds");
  const std::string dir = tests::MakeTempDir("savecheck");
  tests::WriteFile(dir + "/written.nsds", std::string(saved.Data().begin(), saved.Data().end()));
  EXPECT_NO_THROW(writer.CheckSavedFile(dir + "/written.nsds"));

  const auto changed = tests::ChangeEntry(saved.Data(), "Parts/Nest2D/Parts", [](auto& AData) {
    const std::size_t at = std::string(AData.begin(), AData.end()).find("Flange");
    AData[at] = 'f';
  });
  tests::WriteFile(dir + "/changed.nsds", std::string(changed.begin(), changed.end()));
  EXPECT_THROW_MSG(writer.CheckSavedFile(dir + "/changed.nsds"), host::EZrApp,
                   testing::AllOf(testing::HasSubstr("the saved package does not verify"),
                                  testing::HasSubstr("Nest2D\\Parts")));
}

// The save's digests hold for the data they were worked out from: a part
// changed after the package was sealed is written as changed, and the save's
// check, finding the file as written but not as sealed, checks the file's
// own bytes and refuses it.
TEST_F(SignatureTest, TheSavesCheckTrustsItsDigestsOnlyForTheDataItSealed) {
  tests::UseSigningKey();
  auto document = tests::SampleDocument();
  struct TChangingAfterTheSeal : TNsdsWriter {
    using TNsdsWriter::TNsdsWriter;
    using TNsdsWriter::CheckSavedFile;
    void SealPackage() override {
      TNsdsWriter::SealPackage();
      const std::shared_ptr<host::IDbPackPart> part = Package().FindPart("Nest2D\\Parts");
      std::vector<std::uint8_t> data = part->GetStream()->ReadAll();
      data[std::string(data.begin(), data.end()).find("Flange")] = 'f';
      part->SetData(std::move(data));
    }
  } writer(document.get());
  host::TMemoryStream saved;
  writer.SaveToStream(saved, ".nsds");
  const std::string file = tests::MakeTempDir("sealcheck") + "/changed.nsds";
  tests::WriteFile(file, std::string(saved.Data().begin(), saved.Data().end()));
  EXPECT_THROW_MSG(writer.CheckSavedFile(file), host::EZrApp, testing::HasSubstr("Nest2D\\Parts"));
}

TEST_F(SignatureTest, StreamPositionsAfterSignPackAndCheckSignature) {
  tests::UseSigningKey();
  TDbCertPackage package;
  package.DocXml().document_element().append_child("DocVersion").append_attribute("Major") = 2;
  host::TStream& shapes = *package.GetPart("Shapes2D")->GetStream();
  shapes.Write("<Part><Line/></Part>", 20);
  shapes.SetPosition(7);
  const std::vector<std::uint8_t> signature = TNrpPackSign().SignPack(package);
  EXPECT_EQ(shapes.Position(), 7);
  EXPECT_EQ(signature.size(), 128U);

  package.SignatureData().Write(signature.data(), signature.size());
  EXPECT_TRUE(package.CheckSignature());
  EXPECT_EQ(shapes.Position(), 0);
}

TEST_F(SignatureTest, NothingToSignGivesAnEmptySignatureWithoutAProvider) {
  host::AppSys().OfferService(host::ICertProvider::IID, nullptr);
  host::TDbPackage withoutShapes;
  EXPECT_TRUE(TNrpPackSign().SignPack(withoutShapes).empty());
  host::TDbPackage emptyShapes;
  emptyShapes.GetPart("Shapes2D");
  EXPECT_TRUE(TNrpPackSign().SignPack(emptyShapes).empty());
}

TEST(SignPart, EqualForPartsThatSerialiseAlikeWhateverTheirNames) {
  host::TDbPackage package;
  for (const char* name : {"A", "B\\C", "D"}) {
    pugi::xml_node root = package.GetPart(name)->GetXml().document_element();
    root.append_child("NestPart").append_attribute("Name") = std::string(name) == "D" ? "other" : "same";
  }
  TNrpPackSign signer;
  const auto a = signer.SignPart(*package.FindPart("A"), "A");
  EXPECT_EQ(a.size(), 16U);
  EXPECT_EQ(a, signer.SignPart(*package.FindPart("B\\C"), "B\\C"));
  EXPECT_EQ(a, signer.SignPart(*package.FindPart("A"), "another name"));
  EXPECT_NE(a, signer.SignPart(*package.FindPart("D"), "D"));
}

// A provider that reports success with whatever length it was built with.
class TFakeProvider final : public host::ICertProvider {
 public:
  TFakeProvider(int AResult, int ALength) : FResult(AResult), FLength(ALength) {}
  std::string ProviderName() const override { return "fake"; }
  bool HasKey() const override { return true; }
  int SignDigest(const std::uint8_t*, int, std::uint8_t*, int& ASize) override {
    ASize = FLength;
    return FResult;
  }
  int MaxSignatureSize() const override { return FLength; }

 private:
  int FResult, FLength;
};

struct TSignFailCase {
  const char* Name;
  std::shared_ptr<host::ICertProvider> Provider;
  const char* KeyFile;
};

void PrintTo(const TSignFailCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class SignFailTest : public ::testing::TestWithParam<TSignFailCase> {
 protected:
  void TearDown() override {
    host::AppSys().OfferService(host::ICertProvider::IID, nullptr);
    // The table cannot forget a key; holding the built-in text is the same.
    host::AppSys().SetLocaleStr("SCertSignFail", "证书签名失败！");
  }
};

TEST_P(SignFailTest, SavingFailsWithTheLocalisedTextAndWritesNothing) {
  host::AppSys().SetSetting(host::settings::SigningKey, GetParam().KeyFile);
  host::AppSys().OfferService(host::ICertProvider::IID, GetParam().Provider);
  auto document = tests::SampleDocument();

  const std::string dir = tests::MakeTempDir(std::string("signfail-") + GetParam().Name);
  const std::string earlier = dir + "/earlier.nsds", fresh = dir + "/fresh.nsds";
  { std::ofstream(earlier, std::ios::binary) << "earlier content"; }
  // the localised text, then the cause in words
  EXPECT_THROW_MSG(TNsdsWriter(document.get()).SaveToFile(fresh, ".nsds"), host::EZrApp,
                   testing::StartsWith("证书签名失败！ ("));
  host::AppSys().SetLocaleStr("SCertSignFail", "Signing with the certificate failed");
  EXPECT_THROW(
      {
        try {
          TNsdsWriter(document.get()).SaveToFile(earlier, ".nsds");
        } catch (const host::EZrApp& e) {
          EXPECT_EQ(std::string(e.what()).rfind("Signing with the certificate failed (", 0), 0U) << e.what();
          throw;
        }
      },
      host::EZrApp);
  EXPECT_FALSE(std::filesystem::exists(fresh));
  std::ifstream in(earlier, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignFailTest,
    ::testing::Values(TSignFailCase{"NoProvider", nullptr, ""},
                      TSignFailCase{"NoKeySet", std::make_shared<host::TFileCertProvider>(), ""},
                      TSignFailCase{"KeyFileMissing", std::make_shared<host::TFileCertProvider>(), "/nonexistent/key.pem"},
                      TSignFailCase{"ProviderRefuses", std::make_shared<TFakeProvider>(7, 128), ""},
                      TSignFailCase{"LengthBeyondTheBuffer", std::make_shared<TFakeProvider>(0, 1025), ""},
                      TSignFailCase{"NegativeLength", std::make_shared<TFakeProvider>(0, -1), ""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST(LoadRsaKey, ReadsTheCarriedRecordsAndRefusesUnknownNames) {
  for (const char* name : {"NRP_VERIFY", "CER_VERIFY"}) {
    plugin::cryptst::RsaPublicKeyRecord key;
    LoadRsaKey(key, name);
    EXPECT_EQ(plugin::cryptst::RsaKeyBits(key), 1024U) << name;
    EXPECT_GE(key.Modulus[0], 0x80) << name;  // a modulus of the full 128 bytes
    EXPECT_EQ(key.Exponent[127] & 1, 1) << name;  // an odd public exponent
  }
  plugin::cryptst::RsaPublicKeyRecord key;
  EXPECT_THROW(LoadRsaKey(key, "NRP_VERIFY2"), host::EResNotFound);
}

}  // namespace

// The nest extension parts: what the writers store in "Nest2D\Parts" and
// "Nest2D\Plates", and what the readers take back.

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "plugin/packages/LxdsReader.h"
#include "plugin/packages/LxdsWriter.h"
#include "plugin/packages/NsdsReader.h"
#include "plugin/packages/NsdsWriter.h"
#include "plugin/packages/QptWriter.h"
#include "tests/plugin/packages/PackageFixture.h"

namespace {

using namespace plugin::packages;

// Saving unsigned: the tests here are about content, so the writers sign
// through a provider that accepts every digest.
class TAcceptingProvider final : public host::ICertProvider {
 public:
  std::string ProviderName() const override { return "accepting"; }
  bool HasKey() const override { return true; }
  int SignDigest(const std::uint8_t*, int, std::uint8_t* ASignature, int& ASize) override {
    ASignature[0] = 1;
    ASize = 1;
    return 0;
  }
  int MaxSignatureSize() const override { return 1; }
};

class NestPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppSys().OfferService(host::ICertProvider::IID, std::make_shared<TAcceptingProvider>());
  }
  void TearDown() override { host::AppSys().OfferService(host::ICertProvider::IID, nullptr); }

  template <class TWriter>
  static std::unique_ptr<host::TDbPackage> Saved(host::TCADDocument& ADocument) {
    host::TMemoryStream stream;
    TWriter(&ADocument).SaveToStream(stream, "");
    auto package = std::make_unique<host::TDbPackage>();
    package->LoadFromBytes(stream.Data());
    return package;
  }

  static std::vector<std::string> ChildNames(host::TDbPackage& APackage, const char* APart) {
    std::vector<std::string> names;
    for (const pugi::xml_node& n : APackage.FindPart(APart)->GetXml().document_element().children())
      names.push_back(std::string(n.name()) + ":" + n.attribute("Name").as_string());
    return names;
  }
};

TEST_F(NestPartsTest, SkippedEntriesAreLeftOutAndPartsComeBeforePlates) {
  auto document = tests::SampleDocument();
  document->NestPlates().GetPlate(0)->SetSkip(true);
  auto saved = Saved<TNsdsWriter>(*document);
  host::TDbPackage& package = *saved;
  EXPECT_EQ(ChildNames(package, "Nest2D\\Parts"),
            (std::vector<std::string>{"NestPart:Flange", "NestPart:Bracket"}));
  EXPECT_EQ(ChildNames(package, "Nest2D\\Plates"), (std::vector<std::string>{"NestPlate:Sheet B"}));
  const std::vector<std::string> names = package.PartNames();
  EXPECT_LT(std::find(names.begin(), names.end(), "Nest2D\\Parts"),
            std::find(names.begin(), names.end(), "Nest2D\\Plates"));
}

TEST_F(NestPartsTest, ANestDocumentWithoutEntriesGetsBothPartsWithEmptyRoots) {
  host::TCADNestDocument document;
  auto only = std::make_unique<host::TGksNestPlate>();
  only->SetSkip(true);
  document.NestPlates().Add(std::move(only));
  auto saved = Saved<TQptWriter>(document);
  host::TDbPackage& package = *saved;
  EXPECT_TRUE(ChildNames(package, "Nest2D\\Parts").empty());
  EXPECT_TRUE(ChildNames(package, "Nest2D\\Plates").empty());
  EXPECT_STREQ(package.DocXml().document_element().child("DocInfo").attribute("DocType").as_string(), "Part2D");
  // "Shapes2D" is an empty but well-formed list.
  EXPECT_GT(package.FindPart("Shapes2D")->GetSize(), 0);
  EXPECT_FALSE(package.FindPart("Shapes2D")->GetXml().document_element().first_child());
}

TEST_F(NestPartsTest, LxdsCarriesNoNestPartsAndTheHostsDocumentType) {
  auto document = tests::SampleDocument();
  auto saved = Saved<TLxdsWriter>(*document);
  host::TDbPackage& package = *saved;
  EXPECT_FALSE(package.FindPart("Nest2D\\Parts"));
  EXPECT_FALSE(package.FindPart("Nest2D\\Plates"));
  EXPECT_STREQ(package.DocXml().document_element().child("DocInfo").attribute("DocType").as_string(),
               host::TPackWriter::HostDocType);
}

// A reader over a package crafted around one nest part and one plate.
class NestReadTest : public NestPartsTest {
 protected:
  static std::vector<std::uint8_t> PackageWith(bool AParts, bool APlates) {
    host::TDbPackage package;
    package.DocXml().document_element().append_child("DocVersion").append_attribute("Major") = 1;
    if (AParts) {
      pugi::xml_node root = package.GetPart("Nest2D\\Parts")->GetXml().document_element();
      root.append_attribute("Ignored") = "1";
      root.append_child("AnyName").append_attribute("Name") = "Read";
    }
    if (APlates) package.GetPart("Nest2D\\Plates")->GetXml().document_element().append_child("NestPlate");
    return package.SaveToBytes();
  }
  template <class TReader>
  static void Read(host::TCADDocument& ADocument, const std::vector<std::uint8_t>& AData) {
    host::TMemoryStream stream(AData);
    TReader(&ADocument).LoadFromStream(stream, "");
  }
};

TEST_F(NestReadTest, EntriesAreAppendedAfterWhatTheDocumentHolds) {
  auto document = tests::SampleDocument();
  Read<TNsdsReader>(*document, PackageWith(true, false));
  EXPECT_EQ(tests::Names(document->NestParts()),
            (std::vector<std::string>{"Flange", "Skipped", "Bracket", "Read"}));
  EXPECT_EQ(document->NestParts().GetPart(3)->GetDocument(), document.get());
  EXPECT_EQ(document->NestPlates().GetCount(), 2);
}

TEST_F(NestReadTest, PlatesWithoutPartsFillOnlyThePlateTable) {
  host::TCADNestDocument document;
  Read<TNsdsReader>(document, PackageWith(false, true));
  EXPECT_EQ(document.NestParts().GetCount(), 0);
  EXPECT_EQ(document.NestPlates().GetCount(), 1);
}

TEST_F(NestReadTest, TheLxdsReaderLeavesNestPartsUnread) {
  host::TCADNestDocument document;
  Read<TLxdsReader>(document, PackageWith(true, true));
  EXPECT_EQ(document.NestParts().GetCount(), 0);
  EXPECT_EQ(document.NestPlates().GetCount(), 0);
}

// A document of another class: the cast fails once an entry is to be read or
// written, and not before.
class TOtherDocument : public host::TCADDocument {};

TEST_F(NestReadTest, ADocumentOfAnotherClassIsAnInvalidCast) {
  TOtherDocument other;
  EXPECT_THROW(Read<TNsdsReader>(other, PackageWith(true, false)), host::EInvalidCast);
  EXPECT_THROW(Read<TNsdsReader>(other, PackageWith(false, true)), host::EInvalidCast);
  host::TDbPackage empty;
  empty.GetPart("Nest2D\\Parts");
  EXPECT_NO_THROW(Read<TNsdsReader>(other, empty.SaveToBytes()));

  host::TMemoryStream stream;
  EXPECT_THROW(TNsdsWriter(&other).SaveToStream(stream, ""), host::EInvalidCast);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_NO_THROW(TLxdsWriter(&other).SaveToStream(stream, ""));
}

}  // namespace

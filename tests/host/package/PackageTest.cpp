// The host's package framework: parts and their names, what a load refuses,
// the package writer and reader on their own, part digests, and saves that
// fail half-way.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "host/model/Document.h"
#include "host/model/SessionInfo.h"
#include "host/package/Md5.h"
#include "host/package/PackContainer.h"
#include "host/package/Package.h"
#include "host/package/PackagePart.h"
#include "host/shapes/ShapeLine.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }

std::string ErrorOf(const std::function<void()>& AAction) { return tests::ThrownMessage<host::Exception>(AAction); }

TEST(DbPackage, PartsByNameWithEitherSeparator) {
  host::TDbPackage package;
  EXPECT_FALSE(package.FindPart("Nest2D\\Parts"));
  auto part = package.GetPart("Nest2D/Parts");
  EXPECT_EQ(part->GetName(), "Nest2D\\Parts");
  EXPECT_EQ(package.FindPart("Nest2D\\Parts"), part);
  EXPECT_EQ(package.GetPart("Nest2D\\Parts"), part);
  std::shared_ptr<host::IDbPackPart> found;
  EXPECT_TRUE(static_cast<host::IDbPackage&>(package).FindPart("Nest2D\\Parts", found));
  EXPECT_EQ(found, part);
  EXPECT_EQ(package.PartNames(), std::vector<std::string>{"Nest2D\\Parts"});
  // A new part's XML document has an empty root element.
  EXPECT_STREQ(part->GetXml().document_element().name(), "Part");
}

TEST(DbPackage, RefusesPackagesWithoutAWellFormedDocument) {
  const auto load = [](const std::vector<host::TPackEntry>& AEntries) {
    return ErrorOf([&] { host::TDbPackage().LoadFromBytes(host::WritePackContainer(AEntries)); });
  };
  EXPECT_EQ(load({{"Parts/Shapes2D", Bytes("<Part/>")}}), "Not a valid package: no \"Document.xml\" entry");
  EXPECT_NE(load({{"Document.xml", Bytes("<Document><Open></Document>")}}).find("is not well-formed XML"),
            std::string::npos);
  EXPECT_EQ(load({{"Document.xml", Bytes("<Document/>")}, {"Other/Entry", Bytes("x")}}), "");

  host::TDbPackage package;
  package.LoadFromBytes(host::WritePackContainer({{"Document.xml", Bytes("<Document/>")}, {"Parts/Bad", Bytes("<a>")}}));
  EXPECT_NE(ErrorOf([&] { package.FindPart("Bad")->GetXml(); }).find("Package part \"Bad\" is not well-formed XML"),
            std::string::npos);
}

// Package XML is read like any XML text: in its declared encoding, with its
// internal entities expanded, and refused with the reason otherwise; the
// stored bytes of a part stay as they were.
TEST(DbPackage, PackageXmlIsReadInItsEncodingWithItsEntities) {
  const std::string gbk = "<?xml version=\"1.0\" encoding=\"GBK\"?><Part Name=\"\xB7\xA8\xC0\xBC\"/>";
  const std::string entities = "<!DOCTYPE Part [<!ENTITY co \"Acme\">]><Part Name=\"&co;\"/>";
  host::TDbPackage package;
  package.LoadFromBytes(host::WritePackContainer({{"Document.xml", Bytes("<?xml version='1.0' encoding='KOI8-R'?><Document/>")},
                                                  {"Parts/Gbk", Bytes(gbk)},
                                                  {"Parts/Entities", Bytes(entities)},
                                                  {"Parts/Undefined", Bytes("<Part Name=\"&undefined;\"/>")},
                                                  {"Parts/Unknown", Bytes("<?xml version='1.0' encoding='X-NONE'?><P/>")}}));
  EXPECT_STREQ(package.FindPart("Gbk")->GetXml().document_element().attribute("Name").value(), "法兰");
  EXPECT_STREQ(package.FindPart("Entities")->GetXml().document_element().attribute("Name").value(), "Acme");
  EXPECT_EQ(ErrorOf([&] { package.FindPart("Undefined")->GetXml(); }),
            "Package part \"Undefined\": undefined entity &undefined; at offset 12");
  EXPECT_EQ(ErrorOf([&] { package.FindPart("Unknown")->GetXml(); }),
            "Package part \"Unknown\": unsupported encoding X-NONE");
  EXPECT_EQ(ErrorOf([] {
              host::TDbPackage().LoadFromBytes(
                  host::WritePackContainer({{"Document.xml", Bytes("<Document A=\"&x;\"/>")}}));
            }),
            "Package document \"Document.xml\": undefined entity &x; at offset 13");
}

// A part's stored text is kept until its XML is fetched again; a save then
// writes the document as changed.
TEST(DbPackage, StoredXmlKeptUntilTheDocumentIsFetchedAgain) {
  host::TDbPackage package;
  auto& part = dynamic_cast<host::TDbPackPart&>(*package.GetPart("Shapes2D"));
  part.GetXml().document_element().append_child("Line");
  package.StoreXmlParts();
  const std::string first(part.Data().begin(), part.Data().end());
  EXPECT_NE(first.find("<Line />"), std::string::npos);
  package.StoreXmlParts();
  EXPECT_EQ(std::string(part.Data().begin(), part.Data().end()), first);

  part.GetXml().document_element().append_child("Arc");
  host::TDbPackage loaded;
  loaded.LoadFromBytes(package.SaveToBytes());
  const pugi::xml_node root = loaded.FindPart("Shapes2D")->GetXml().document_element();
  EXPECT_TRUE(root.child("Line"));
  EXPECT_TRUE(root.child("Arc"));
}

// A part streamed an element at a time holds the text storing its whole
// tree gives, is an XML part whose tree comes back from that text, and keeps
// no element in its tree while it is written.
TEST(DbPackage, AStreamedPartHoldsTheTextOfItsWholeTree) {
  // each case: the root's attributes, then its elements as text
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"", "<Line />"},
      {"Kind=\"a &amp; b\"", "<Line X=\"1\" />"},
      {"", "<Block Name=\"B&lt;1&gt;\"><Shapes><Arc R=\"2.5\"/><Text>tab\there &amp; more</Text></Shapes></Block>"
           "<Empty></Empty><Note>only text</Note><Mixed>a<B/>c</Mixed>"},
  };
  for (const auto& [attributes, elements] : cases) {
    SCOPED_TRACE(elements);
    pugi::xml_document source;
    ASSERT_TRUE(source.load_string(("<Part " + attributes + ">" + elements + "</Part>").c_str()));
    host::TDbPackage whole, streamed;
    auto& wholePart = dynamic_cast<host::TDbPackPart&>(*whole.GetPart("P"));
    pugi::xml_node wholeRoot = wholePart.GetXml().document_element();
    for (const pugi::xml_attribute& a : source.document_element().attributes()) wholeRoot.append_copy(a);
    auto& streamedPart = dynamic_cast<host::TDbPackPart&>(*streamed.GetPart("P"));
    for (const pugi::xml_attribute& a : source.document_element().attributes())
      streamedPart.GetXml().document_element().append_copy(a);
    host::TPartStream stream(streamed, "P");
    int count = 0;
    for (const pugi::xml_node& element : source.document_element().children()) {
      wholeRoot.append_copy(element);
      stream.Root().append_copy(element);
      stream.Flush();
      EXPECT_FALSE(stream.Root().first_child());
      ++count;
    }
    EXPECT_EQ(stream.Finish(), count);
    whole.StoreXmlParts();
    streamed.StoreXmlParts();
    EXPECT_EQ(std::string(streamedPart.Data().begin(), streamedPart.Data().end()),
              std::string(wholePart.Data().begin(), wholePart.Data().end()));
    EXPECT_TRUE(streamedPart.IsXml());
    EXPECT_EQ(std::distance(streamedPart.GetXml().document_element().begin(),
                            streamedPart.GetXml().document_element().end()),
              count);
  }
}

// A signer that digests the stored data of every part.
class TDigestSigner final : public host::IPackSigner {
 public:
  std::vector<std::uint8_t> SignPack(host::IDbPackage&) override { return Bytes("package signature"); }
  std::vector<std::uint8_t> SignPart(host::IDbPackPart& APart, const std::string&) override {
    host::TMemoryStream text;
    host::SaveXmlDocument(APart.GetXml(), text);
    const host::TMd5Digest d = host::Md5OfBytes(text.Data().data(), text.Data().size());
    return {d.begin(), d.end()};
  }
};

class TTestWriter : public host::TPackWriter {
 public:
  using host::TPackWriter::TPackWriter;
  bool Signed = false;
  bool FailInSaveExt = false;
  std::shared_ptr<host::IPackSigner> CreateSigner() override {
    return Signed ? std::make_shared<TDigestSigner>() : nullptr;
  }
  void SaveExt() override {
    Package().GetPart("Extra")->GetXml().document_element().append_child("Entry");
    if (FailInSaveExt) throw host::Exception("disk full");
  }
};

std::unique_ptr<host::TCADNestDocument> Drawing() {
  auto d = std::make_unique<host::TCADNestDocument>();
  d->Technical().SetMaterialName("1.4301");
  d->Technical().SetThickness(1.5);
  d->Header().PartName = "Cover";
  d->Header().SetFlagBit(3, true);
  d->MainPortion().GetShapes().Add(std::make_unique<host::TGksLine>(host::TPoint2D{0, 0}, host::TPoint2D{1, 2}));
  auto block = std::make_unique<host::TGksBlock>();
  block->SetName("Bolt");
  d->Blocks().Add(std::move(block));
  auto task = std::make_unique<host::TNestSessionInfo>();
  task->TaskName = "Order 17";
  d->Technical().AttachInfo(std::move(task));
  return d;
}

std::vector<std::uint8_t> Save(host::TCADNestDocument& ADocument, bool ASigned) {
  TTestWriter writer(&ADocument);
  writer.Signed = ASigned;
  host::TMemoryStream stream;
  writer.SaveToStream(stream, "");
  return stream.Data();
}

std::string Read(const std::vector<std::uint8_t>& AData, host::TCADNestDocument& ADocument) {
  return ErrorOf([&] {
    host::TPackReader reader(&ADocument);
    host::TMemoryStream stream(AData);
    reader.LoadFromStream(stream, "");
  });
}

TEST(PackWriterReader, TheDrawingReadsBackEqual) {
  auto original = Drawing();
  host::TCADNestDocument read;
  ASSERT_EQ(Read(Save(*original, false), read), "");
  EXPECT_EQ(read.Technical().GetMaterialName(), "1.4301");
  EXPECT_EQ(read.Technical().GetThickness(), 1.5);
  EXPECT_EQ(read.Header().PartName, "Cover");
  EXPECT_EQ(read.Header().GetFlags(), original->Header().GetFlags());
  EXPECT_EQ(read.Header().DocType, host::TPackWriter::HostDocType);
  EXPECT_EQ(read.GetGUID(), original->GetGUID());
  ASSERT_EQ(read.MainPortion().GetShapes().GetCount(), 1);
  EXPECT_EQ(read.MainPortion().GetShapes().GetShape(0)->ClassName(), "Line");
  ASSERT_EQ(read.Blocks().GetCount(), 1);
  EXPECT_EQ(read.Blocks().Get(0)->GetName(), "Bolt");
  ASSERT_NE(read.Technical().GetInfo<host::TNestSessionInfo>(), nullptr);
  EXPECT_EQ(read.Technical().GetInfo<host::TNestSessionInfo>()->TaskName, "Order 17");
}

TEST(PackWriterReader, UnsignedSavesCarryNoSignatureOrDigests) {
  host::TDbPackage package;
  package.LoadFromBytes(Save(*Drawing(), false));
  EXPECT_EQ(package.SignatureData().Size(), 0);
  EXPECT_FALSE(package.DocXml().document_element().child("PartDigests"));
  EXPECT_EQ(package.DocXml().document_element().child("DocVersion").attribute("Major").as_int(), 2);
}

TEST(PackWriterReader, RecordedDigestsCatchADamagedPart) {
  const std::vector<std::uint8_t> saved = Save(*Drawing(), true);
  host::TDbPackage package;
  package.LoadFromBytes(saved);
  EXPECT_EQ(std::string(package.SignatureData().Data().begin(), package.SignatureData().Data().end()),
            "package signature");
  const pugi::xml_node digests = package.DocXml().document_element().child("PartDigests");
  std::vector<std::string> names;
  for (const pugi::xml_node& p : digests.children("Part")) names.emplace_back(p.attribute("Name").as_string());
  EXPECT_EQ(names, (std::vector<std::string>{"Blocks", "MainPortion", "Task", "Infos", "Extra"}));  // not "Shapes2D"

  std::vector<host::TPackEntry> entries = host::ReadPackContainer(saved);
  for (auto& e : entries)
    if (e.Name == "Parts/Blocks") e.Data.back() = ' ';
  host::TCADNestDocument read;
  EXPECT_EQ(Read(host::WritePackContainer(entries), read), "Package part \"Blocks\" is damaged: its digest does not match");
  EXPECT_EQ(read.Blocks().GetCount(), 0);

  std::erase_if(entries, [](const host::TPackEntry& e) { return e.Name == "Parts/Blocks"; });
  EXPECT_EQ(Read(host::WritePackContainer(entries), read), "Package part \"Blocks\" is missing");
}

TEST(PackWriterReader, ASaveFailingHalfWayLeavesTheEarlierFileAsItWas) {
  const std::string dir = tests::MakeTempDir("pack-halfway");
  const std::string file = dir + "/doc.pkg";
  auto document = Drawing();
  TTestWriter(document.get()).SaveToFile(file, "");
  std::ifstream in(file, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(before.empty());

  document->Header().PartName = "Changed";
  TTestWriter failing(document.get());
  failing.FailInSaveExt = true;
  EXPECT_EQ(ErrorOf([&] { failing.SaveToFile(file, ""); }), "disk full");
  std::ifstream again(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

}  // namespace

// What the nest writers store beside the nest parts and plates, and how the
// readers take it back: sheet layouts that name the entries a reader appends,
// attached infos, what .lxds leaves out, and packages from before.

#include <gtest/gtest.h>

#include "host/model/NestedPart.h"
#include "host/model/SessionInfo.h"
#include "host/model/UserData.h"
#include "host/text/Json.h"
#include "plugin/packages/LxdsReader.h"
#include "plugin/packages/LxdsWriter.h"
#include "plugin/packages/NsdsReader.h"
#include "plugin/packages/NsdsWriter.h"
#include "plugin/packages/QdpReader.h"
#include "plugin/packages/QdpWriter.h"
#include "plugin/packages/QpeReader.h"
#include "plugin/packages/QpeWriter.h"
#include "plugin/packages/QptReader.h"
#include "plugin/packages/QptWriter.h"
#include "tests/plugin/packages/PackageFixture.h"

namespace {

using namespace plugin::packages;

class NestTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tests::SigningKeyFile().empty()) GTEST_SKIP() << "configured with an external key: no private key to sign with";
    tests::UseSigningKey();
  }

  template <class TWriter>
  static std::vector<std::uint8_t> Save(host::TCADNestDocument& ADocument) {
    host::TMemoryStream stream;
    TWriter(&ADocument).SaveToStream(stream, "");
    return stream.Data();
  }
  template <class TReader>
  static void Read(host::TCADNestDocument& ADocument, const std::vector<std::uint8_t>& AData) {
    host::TMemoryStream stream(AData);
    TReader(&ADocument).LoadFromStream(stream, "");
  }

  // The sample document with a layout on its second plate that places the
  // "Bracket" (third part) and the "Skipped" one (second, not stored), and
  // user data on the bracket.
  static std::unique_ptr<host::TCADNestDocument> WithLayout() {
    auto d = tests::SampleDocument();
    host::TGksNestResult* layout = d->NestResults().NewPlate(d->NestPlates().GetPlate(1));
    for (const int part : {2, 1})
      layout->GetShapes().Add(d->NestParts().GetPart(part)->CreateInstance(
          host::InsertClass<host::TGksNestedPart>(), {10.0 * part, 5}, 0, 1, 1));
    auto data = std::make_unique<host::TJsonUserData>();
    data->SetData(host::Json(R"({"Line":3})"));
    d->NestParts().GetPart(2)->AttachInfo(std::move(data));
    auto session = std::make_unique<host::TNestSessionInfo>();
    session->TaskName = "Task 9";
    d->Technical().AttachInfo(std::move(session));
    return d;
  }
};

TEST_F(NestTablesTest, LayoutsNameTheEntriesTheReaderAppends) {
  auto source = WithLayout();
  const auto data = Save<TNsdsWriter>(*source);

  // read into a document that already holds three parts and two plates
  auto target = tests::SampleDocument();
  Read<TNsdsReader>(*target, data);
  ASSERT_EQ(target->NestParts().GetCount(), 5);
  ASSERT_EQ(target->NestResults().GetCount(), 1);
  const host::TGksNestResult& layout = *target->NestResults().GetResult(0);
  EXPECT_EQ(layout.GetPlate(), target->NestPlates().GetPlate(3));
  EXPECT_EQ(layout.GetDocument(), target.get());
  const auto* bracket = dynamic_cast<const host::TGksNestedPart*>(layout.GetShapes().GetShape(0));
  const auto* skipped = dynamic_cast<const host::TGksNestedPart*>(layout.GetShapes().GetShape(1));
  ASSERT_TRUE(bracket && skipped);
  EXPECT_EQ(bracket->GetOriginPart(), target->NestParts().GetPart(4));
  EXPECT_EQ(target->NestParts().GetPart(4)->GetName(), "Bracket");
  EXPECT_EQ(skipped->GetOriginPart(), nullptr) << "a part that is not stored cannot be named";
  EXPECT_EQ(skipped->BlockName, "Skipped");

  const auto* data4 = target->NestParts().GetPart(4)->GetInfo<host::TJsonUserData>();
  ASSERT_NE(data4, nullptr);
  EXPECT_EQ(data4->DescribeJson(), R"({"Line":3})");
  EXPECT_EQ(target->NestParts().GetPart(3)->GetInfo<host::TJsonUserData>(), nullptr);
  ASSERT_NE(target->Technical().GetInfo<host::TNestSessionInfo>(), nullptr);
  EXPECT_EQ(target->Technical().GetInfo<host::TNestSessionInfo>()->TaskName, "Task 9");
  EXPECT_EQ(target->Technical().Infos().size(), 1u) << "the session info is read once, not also from \"Task\"";
}

TEST_F(NestTablesTest, LxdsHoldsNoNestTables) {
  auto source = WithLayout();
  source->MainPortion().SetName("Drawing");
  const auto data = Save<TLxdsWriter>(*source);
  host::TDbPackage package;
  package.LoadFromBytes(data);
  EXPECT_FALSE(package.FindPart(host::packparts::NestResults));
  ASSERT_TRUE(package.FindPart(host::packparts::Infos));
  const pugi::xml_node infos = package.FindPart(host::packparts::Infos)->GetXml().document_element();
  EXPECT_TRUE(infos.child("Technical"));
  EXPECT_FALSE(infos.child("NestPart")) << "no infos of entries the package does not hold";

  host::TCADNestDocument read;
  Read<TLxdsReader>(read, data);
  EXPECT_EQ(read.NestResults().GetCount(), 0);
  EXPECT_EQ(read.MainPortion().GetName(), "Drawing");
  ASSERT_NE(read.Technical().GetInfo<host::TNestSessionInfo>(), nullptr);
}

// A package from before the host stored layouts and infos: the task comes
// from "Task", nothing else is missed.
TEST_F(NestTablesTest, PackagesWithoutTheHostsNestPartsOpenAsBefore) {
  host::TDbPackage package;
  package.DocXml().document_element().append_child("DocVersion").append_attribute("Major") = 1;
  package.GetPart("Nest2D\\Parts")->GetXml().document_element().append_child("NestPart").append_attribute("Name") = "P";
  package.GetPart("Task")->GetXml().document_element().append_attribute("Name") = "Old task";
  host::TCADNestDocument read;
  Read<TNsdsReader>(read, package.SaveToBytes());
  EXPECT_EQ(read.NestParts().GetCount(), 1);
  EXPECT_EQ(read.NestResults().GetCount(), 0);
  ASSERT_NE(read.Technical().GetInfo<host::TNestSessionInfo>(), nullptr);
  EXPECT_EQ(read.Technical().GetInfo<host::TNestSessionInfo>()->TaskName, "Old task");
  EXPECT_EQ(read.MainPortion().GetName(), "");
}

// Changing what a layout names, as a hostile or damaged package may: the
// reader keeps what it can resolve and never follows a name out of range.
TEST_F(NestTablesTest, LayoutNamesThatResolveToNothingLeaveReferencesUnset) {
  host::TDbPackage package;
  package.DocXml().document_element().append_child("DocVersion").append_attribute("Major") = 1;
  package.GetPart("Nest2D\\Parts")->GetXml().document_element().append_child("NestPart").append_attribute("Name") = "P";
  pugi::xml_node results = package.GetPart("NestResults")->GetXml().document_element();
  const char* layout = R"(<NestResult Plate="7">
      <Shapes><NestedPart OriginPart="0" Mirrored="true"/><NestedPart OriginPart="-5"/>
              <NestedPart OriginPart="2147483647"/><Line/></Shapes>
      <Groups><Group Type="0"><Members><NestedPart OriginPart="0"/><Line/></Members></Group></Groups>
      <Coedges><Relation First="0" Second="3" Count="4"/><Relation First="0" Second="9"/>
               <Relation First="1" Second="1"/><Relation First="1" Second="2" Count="-3"/></Coedges>
    </NestResult>)";
  pugi::xml_document fragment;
  ASSERT_TRUE(fragment.load_string(layout));
  results.append_copy(fragment.document_element());
  pugi::xml_node infos = package.GetPart("Infos")->GetXml().document_element();
  infos.append_child("NestPart").append_attribute("Index") = 3;
  infos.append_child("NestResult").append_attribute("Index") = -1;
  infos.append_child("Unknown").append_child("UserData").text() = "1";

  host::TCADNestDocument read;
  Read<TNsdsReader>(read, package.SaveToBytes());
  ASSERT_EQ(read.NestResults().GetCount(), 1);
  const host::TGksNestResult& r = *read.NestResults().GetResult(0);
  EXPECT_EQ(r.GetPlate(), nullptr);
  ASSERT_EQ(r.GetShapes().GetCount(), 4);
  const auto* mirrored = dynamic_cast<const host::TGksNestedPart*>(r.GetShapes().GetShape(0));
  ASSERT_NE(mirrored, nullptr);
  EXPECT_TRUE(mirrored->IsMirrored());
  for (int i : {1, 2}) EXPECT_EQ(static_cast<const host::TGksNestedPart*>(r.GetShapes().GetShape(i))->GetOriginPart(), nullptr);
  ASSERT_EQ(r.GetGroups().GetCount(), 1);
  EXPECT_EQ(r.GetGroups().Get(0)->GetCount(), 1) << "a group holds placed parts only";
  EXPECT_EQ(r.GetGroups().Get(0)->GetNode(), nullptr);
  ASSERT_EQ(r.GetCoedgeRecorder().GetRelations().size(), 1u);
  EXPECT_EQ(r.GetCoedgeRecorder().GetRelations()[0].Count, 4);
  EXPECT_EQ(r.GetCoedgeRecorder().GetRelations()[0].Second, r.GetGroups().Get(0)->GetItem(0));
  EXPECT_TRUE(read.NestParts().GetPart(0)->Infos().empty());
}

// What each writer reports it stored is what a load of its package finds:
// the counts `convert` names losses by, without opening the output again.
TEST_F(NestTablesTest, WhatAWriterReportsStoredIsWhatItsReaderLoads) {
  auto source = WithLayout();
  auto block = std::make_unique<host::TGksBlock>();
  block->SetName("Unused");
  block->GetShapes().Add(std::make_unique<host::TGksCircle>(host::TPoint2D{0, 0}, 1.0));
  source->Blocks().Add(std::move(block));
  const auto counts = [](const host::TCADNestDocument& ADocument) {
    return std::vector<int>{ADocument.NestParts().GetCount(), ADocument.NestPlates().GetCount(),
                            ADocument.NestResults().GetCount(), ADocument.MainPortion().GetShapes().GetCount(),
                            ADocument.Blocks().GetCount()};
  };
  const auto check = [&]<class TWriter, class TReader>(const char* AName, std::vector<int> AExpected) {
    SCOPED_TRACE(AName);
    host::TMemoryStream stream;
    TWriter writer(source.get());
    EXPECT_FALSE(writer.Stored()) << "nothing is reported before a save";
    writer.SaveToStream(stream, "");
    ASSERT_TRUE(writer.Stored());
    const host::TStoredCounts& s = *writer.Stored();
    const std::vector<int> reported{s.NestParts, s.Plates, s.Results, s.DrawingShapes, s.Blocks};
    host::TCADNestDocument loaded;
    Read<TReader>(loaded, stream.Data());
    EXPECT_EQ(reported, counts(loaded));
    EXPECT_EQ(reported, AExpected);
  };
  // the skipped part is left out; .lxds holds the drawing alone
  check.operator()<TNsdsWriter, TNsdsReader>(".nsds", {2, 2, 1, 2, 1});
  check.operator()<TQdpWriter, TQdpReader>(".qdp", {2, 2, 1, 2, 1});
  check.operator()<TQptWriter, TQptReader>(".qpt", {2, 2, 1, 2, 1});
  check.operator()<TQpeWriter, TQpeReader>(".qpe", {2, 2, 1, 2, 1});
  check.operator()<TLxdsWriter, TLxdsReader>(".lxds", {0, 0, 0, 2, 1});
}

}  // namespace

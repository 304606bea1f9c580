// Nest results of a session: their own values, the plate and its fall-back,
// plain shapes, the "NestedInfo" group table and the failures that end a load.

#include <string>

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "tests/plugin/legacy/NsdResultsSupport.h"
#include "tests/support/Throws.h"

namespace {

using tests::ResultSession;
using tests::TNsdFixture;

class NsdResultsTest : public TNsdFixture {
 protected:
  host::TGksNestResult& Result(int AIndex) { return *Doc->NestResults().GetResult(AIndex); }

  // Loads AResults and expects the load to fail with EReadError holding AMessage.
  void ExpectReadError(const std::string& AResults, const std::string& AMessage) {
    EXPECT_THROW_MSG(Load(ResultSession(AResults)), host::EReadError, testing::HasSubstr(AMessage)) << AResults;
  }
};

constexpr const char* SplitError = "[ERROR] TStringUtils.GetSplitItem: 没有足够的项数";

TEST_F(NsdResultsTest, TheResultsOwnValues) {
  Load(ResultSession(
      "<R ID=\" {12345678-9ABC-DEF0-1234-56789ABCDEF0} \" PlateHandle=\"8\" PlateAmount=\"3\" PlateGap=\"4.5\">"
      "<ExtMin X=\"-1\" Y=\"-2\"/><ExtMax X=\"3000\" Y=\"1500\"/><HomeRef RefType=\"4096\" X=\"10\" Y=\"20\"/></R>"
      "<R><HomeRef RefType=\"4097\"/></R>"
      "<R><HomeRef/></R>"
      "<R/><R/>"));
  ASSERT_EQ(Doc->NestResults().GetCount(), 5);
  host::TGksNestResult& r = Result(0);
  EXPECT_EQ(r.GetGUID().ToString(), "{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
  EXPECT_EQ(r.GetDocument(), Doc.get());
  EXPECT_EQ(r.GetExtMin(), host::TPoint2D(-1, -2));
  EXPECT_EQ(r.GetExtMax(), host::TPoint2D(3000, 1500));
  EXPECT_TRUE(r.GetHomeRefEnabled());
  EXPECT_EQ(r.GetHomeRefType(), 4099);
  EXPECT_EQ(r.GetHomeRef(), host::TPoint2D(10, 20));
  EXPECT_EQ(r.GetPlate(), &Plate(1));
  EXPECT_EQ(r.GetPlateAmount(), 3);
  EXPECT_DOUBLE_EQ(r.GetGapDist(), 4.5);

  EXPECT_EQ(Result(1).GetHomeRefType(), 4097);
  EXPECT_TRUE(Result(2).GetHomeRefEnabled());  // enabled without any attribute
  EXPECT_EQ(Result(2).GetHomeRef(), host::TPoint2D(0, 0));
  // without "HomeRef" a result keeps what a new result has
  const host::TGksNestResult fresh;
  host::TGksNestResult& bare = Result(3);
  EXPECT_EQ(bare.GetHomeRefEnabled(), fresh.GetHomeRefEnabled());
  EXPECT_EQ(bare.GetHomeRefType(), fresh.GetHomeRefType());
  EXPECT_EQ(bare.GetPlate(), nullptr);
  EXPECT_EQ(bare.GetPlateAmount(), 0);
  EXPECT_DOUBLE_EQ(bare.GetGapDist(), 2.0);
  // results without "ID" get new GUIDs of their own
  EXPECT_FALSE(bare.GetGUID().IsZero());
  EXPECT_NE(bare.GetGUID(), Result(4).GetGUID());
}

TEST_F(NsdResultsTest, ThePlateFallsBackToThePlateEntity) {
  Load(ResultSession(
      // handle 3 is a part: the first non-zero "NestPlate" names the plate
      "<R PlateHandle=\"3\"><Entities><E NestPlate=\"0\"/><E NestPlate=\"7\"/><E NestPlate=\"8\"/></Entities></R>"
      // neither names a plate
      "<R PlateHandle=\"99\"><Entities><E NestPlate=\"4\"/></Entities></R>"
      "<R PlateHandle=\"7\"><Entities><E NestPlate=\"8\"/></Entities></R>"));
  EXPECT_EQ(Result(0).GetPlate(), &Plate(0));
  EXPECT_EQ(Result(1).GetPlate(), nullptr);
  EXPECT_EQ(Result(2).GetPlate(), &Plate(0));
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string("<R><Entities><E/><E NestPlate=\"-5\"/></Entities></R>"));
  EXPECT_EQ(plugin::legacy::FindEntityPlateHandle(xml.document_element()), -5);
  EXPECT_EQ(plugin::legacy::FindEntityPlateHandle(xml.document_element().child("Entities")), 0);
}

TEST_F(NsdResultsTest, RemnantsAndCutUpLinesArePlainShapesAndThePlateEntityIsSkipped) {
  Load(ResultSession(
      "<R><Entities>"
      "<E NestPlate=\"7\" LayerName=\"Remnant\" Class=\"Line\"/>"  // the plate's own entity: nothing
      "<E LayerName=\"Remnant\" Class=\"Polyline\" Closed=\"true\"><V X=\"0\" Y=\"0\"/><V X=\"5\" Y=\"0\"/>"
      "<V X=\"5\" Y=\"5\"/></E>"
      "<E LayerName=\"PlateCutUpLine\" Class=\"Line\"><Start X=\"0\" Y=\"100\"/><End X=\"3000\" Y=\"100\"/></E>"
      "<E LayerName=\"ClosedRemnant\" Class=\"Circle\" Radius=\"3\"><Center X=\"1\" Y=\"1\"/></E>"
      "<E LayerName=\"Remnant\" Class=\"NoSuchShape\"/>"
      // other letter case: an entity to place, which names no part
      "<E LayerName=\"remnant\" Class=\"Line\"/>"
      "</Entities></R>"));
  const host::TGksShapes& shapes = Result(0).GetShapes();
  ASSERT_EQ(shapes.GetCount(), 3);
  EXPECT_EQ(shapes.GetShape(0)->ClassName(), "Polyline");
  EXPECT_EQ(shapes.GetShape(1)->ClassName(), "Line");
  EXPECT_EQ(shapes.GetShape(1)->LayerName, "PlateCutUpLine");
  EXPECT_EQ(shapes.GetShape(2)->ClassName(), "Circle");
}

TEST_F(NsdResultsTest, TheGroupTableDecidesWhatNestedInfoEntitiesGet) {
  const std::string entity = "<E><InsertPoint X=\"0\" Y=\"0\"/></E>";
  Load(ResultSession(
      // ";;2" holds the single count 2; the second entity finds no entry under 1
      "<R NestedCount=\"1\"><NestedChildsCount>;;2</NestedChildsCount>"
      "<NestedInfo00>1;0;0;0;0</NestedInfo00><NestedInfo01>1;0;0;10;0</NestedInfo01>"
      "<Entities>" + entity + entity + "</Entities></R>"
      // "NestedCount" 0: no table, however broken its elements
      "<R NestedCount=\"0\"><NestedChildsCount>x</NestedChildsCount><NestedInfo00>1</NestedInfo00>"
      "<Entities>" + entity + "</Entities></R>"
      // a group of no members stores nothing, and the next group still counts
      "<R NestedCount=\"2\"><NestedChildsCount>0;1</NestedChildsCount><NestedInfo10>1;0;0;0;0</NestedInfo10>"
      "<Entities>" + entity + entity + "</Entities></R>"
      // a later group under the same key replaces the earlier
      "<R NestedCount=\"2\"><NestedChildsCount>1;1</NestedChildsCount>"
      "<NestedInfo00>0;0;0;0;0</NestedInfo00><NestedInfo10>1;0;0;0;0</NestedInfo10>"
      "<Entities>" + entity + "</Entities></R>"));
  EXPECT_EQ(Result(0).GetShapes().GetCount(), 0);
  ASSERT_EQ(Result(0).GetGroups().GetCount(), 1);
  EXPECT_EQ(Result(0).GetGroups().Get(0)->GetCount(), 2);
  EXPECT_EQ(Result(1).GetShapes().GetCount(), 0);
  EXPECT_EQ(Result(1).GetGroups().GetCount(), 0);
  ASSERT_EQ(Result(2).GetShapes().GetCount(), 1);
  EXPECT_EQ(tests::NestedAt(Result(2), 0).GetOriginPart(), &Part(1));
  ASSERT_EQ(Result(3).GetShapes().GetCount(), 1);
  EXPECT_EQ(tests::NestedAt(Result(3), 0).GetOriginPart(), &Part(1));
}

TEST_F(NsdResultsTest, ABrokenTableFailsTheLoadKeepingTheEarlierResults) {
  const std::string good = "<R ID=\"{00000000-0000-0000-0000-000000000001}\"/>";
  const std::string entity = "<Entities><E/></Entities>";
  struct Case {
    const char* Name;
    std::string Result;
    std::string Message;
  };
  const Case cases[] = {
      {"fewer counts than groups", "<R NestedCount=\"2\"><NestedChildsCount>1</NestedChildsCount>"
                                   "<NestedInfo00>0;0;0;0;0</NestedInfo00></R>", SplitError},
      {"a key text of one item", "<R NestedCount=\"1\"><NestedChildsCount>1</NestedChildsCount>"
                                 "<NestedInfo00>0</NestedInfo00></R>", SplitError},
      {"a member the file lacks, placed", "<R NestedCount=\"1\"><NestedChildsCount>3</NestedChildsCount>"
                                          "<NestedInfo00>1;0;0;0;0</NestedInfo00><NestedInfo02>1;0;0;0;0</NestedInfo02>" +
                                              entity + "</R>",
       "group 0 of \"NestedInfo\" claims 3 members, but the result has no element \"NestedInfo01\""},
      {"a member of a group without its point",
       "<R NestedCount=\"1\"><NestedChildsCount>2</NestedChildsCount><NestedInfo00>1;0;0</NestedInfo00>"
       "<NestedInfo01>1;0;0;0;0</NestedInfo01>" + entity + "</R>", SplitError},
      {"a part index beyond the parts", "<R NestedCount=\"1\"><NestedChildsCount>1</NestedChildsCount>"
                                        "<NestedInfo00>7;0;0;0;0</NestedInfo00>" + entity + "</R>",
       "names nest part 7, but the document holds 2"},
      {"a negative index in a group", "<R NestedCount=\"1\"><NestedChildsCount>2</NestedChildsCount>"
                                      "<NestedInfo00>-1;0;0;0;0</NestedInfo00><NestedInfo01>1;0;0;0;0</NestedInfo01>" +
                                          entity + "</R>", "names nest part -1"},
      {"a member count far beyond the texts, placed",
       "<R NestedCount=\"1\"><NestedChildsCount>2000000000</NestedChildsCount>"
       "<NestedInfo00>1;0;0;0;0</NestedInfo00>" + entity + "</R>", "claims 2000000000 members"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Doc = std::make_unique<host::TCADNestDocument>();
    Reader = std::make_unique<plugin::legacy::TNsdReader>(Doc.get());
    ExpectReadError(good + c.Result + good, c.Message);
    ASSERT_EQ(Doc->NestResults().GetCount(), 1);
    EXPECT_EQ(Result(0).GetGUID().ToString(), "{00000000-0000-0000-0000-000000000001}");
  }
}

// A table holding fewer members than its counts claim loads: a member the
// file lacks costs nothing and fails only when an entity places its group
// (above); a group none of whose members is there has no key and places
// nothing; the key of a group is taken from the last member the file holds.
TEST_F(NsdResultsTest, AShortTableLoadsWhileNoEntityPlacesWhatIsMissing) {
  const std::string entity = "<E><InsertPoint X=\"0\" Y=\"0\"/></E>";
  const struct {
    const char* Name;
    std::string Result;
    int Placed;  // placed parts on the sheet, alone or in groups
  } cases[] = {
      {"a count far beyond the texts, no entity", "<R NestedCount=\"1\"><NestedChildsCount>2000000000</NestedChildsCount>"
                                                  "<NestedInfo00>1;0;0;0;0</NestedInfo00></R>", 0},
      {"no member of the group there", "<R NestedCount=\"1\"><NestedChildsCount>1</NestedChildsCount>"
                                       "<Entities>" + entity + "</Entities></R>", 0},
      {"a group lacking members, another placed", "<R NestedCount=\"2\"><NestedChildsCount>9;1</NestedChildsCount>"
                                                  "<NestedInfo00>0;5;0;0;0</NestedInfo00>"
                                                  "<NestedInfo10>1;0;0;0;0</NestedInfo10>"
                                                  "<Entities>" + entity + "</Entities></R>", 1},
      {"the key from the last member there", "<R NestedCount=\"1\"><NestedChildsCount>4</NestedChildsCount>"
                                             "<NestedInfo00>0;0;0;0;0</NestedInfo00>"
                                             "<NestedInfo01>1;1;0;0;0</NestedInfo01>"
                                             "<Entities>" + entity + "</Entities></R>", 0},
      {"member 10 of group 1 and member 0 of group 11 from one element",
       "<R NestedCount=\"12\"><NestedChildsCount>0;11;0;0;0;0;0;0;0;0;0;1</NestedChildsCount>"
       "<NestedInfo110>1;0;0;0;0</NestedInfo110><Entities>" + entity + "</Entities></R>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Doc = std::make_unique<host::TCADNestDocument>();
    Reader = std::make_unique<plugin::legacy::TNsdReader>(Doc.get());
    Load(ResultSession(c.Result));
    ASSERT_EQ(Doc->NestResults().GetCount(), 1);
    int placed = Result(0).GetShapes().GetCount();
    for (int g = 0; g < Result(0).GetGroups().GetCount(); ++g) placed += Result(0).GetGroups().Get(g)->GetCount();
    EXPECT_EQ(placed, c.Placed);
  }
}

TEST_F(NsdResultsTest, ANegativeIndexOfASingleMemberPlacesNothingButCountsTheEntity) {
  const std::string entity = "<E><InsertPoint X=\"0\" Y=\"0\"/></E>";
  Load(ResultSession("<R NestedCount=\"2\"><NestedChildsCount>1;1</NestedChildsCount>"
                     "<NestedInfo00>-1;0;0;0;0</NestedInfo00><NestedInfo10>0;1;0;0;0</NestedInfo10>"
                     "<Entities>" + entity + entity + "</Entities></R>"));
  ASSERT_EQ(Result(0).GetShapes().GetCount(), 1);
  EXPECT_EQ(tests::NestedAt(Result(0), 0).GetOriginPart(), &Part(0));
}

}  // namespace

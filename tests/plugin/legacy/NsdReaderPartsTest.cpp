// Nest parts and plates of a session: their values and defaults, shapes from
// a block or a serialised shape, base points moved and recorded, GUIDs and handles.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/model/BasePointInfo.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/plugin/legacy/NsdTestSupport.h"

namespace {

using tests::TNsdFixture;

// A session with a block "Plate5" whose base point is (5, 5): a 20 x 10
// rectangle from (5, 5) with a closed outline, colour index 3 and colour 255.
std::string Session(const std::string& ASections) {
  return "<NsdDocument><HeadInfo AppName=\"Nest\"/><DocHeader/>"
         "<Blocks><Block Name=\"Plate5\" ColorIdx=\"3\" Color=\"255\"><BasePoint X=\"5\" Y=\"5\"/>"
         "<Shapes><Line><Start X=\"5\" Y=\"5\"/><End X=\"25\" Y=\"5\"/></Line>"
         "<Circle Radius=\"2\"><Center X=\"15\" Y=\"10\"/></Circle></Shapes>"
         "<Outline><Polyline Closed=\"true\"><V X=\"5\" Y=\"5\"/><V X=\"25\" Y=\"5\"/><V X=\"25\" Y=\"15\"/>"
         "<V X=\"5\" Y=\"15\"/></Polyline></Outline></Block>"
         "<Block Name=\"Near\"><BasePoint X=\"0.0000001\" Y=\"-0.0000002\"/>"
         "<Shapes><Circle Radius=\"1\"><Center X=\"3\" Y=\"3\"/></Circle></Shapes></Block></Blocks>" +
         ASections + "</NsdDocument>";
}

class NsdReaderPartsTest : public TNsdFixture {};

TEST_F(NsdReaderPartsTest, ElementsWithoutAttributesTakeTheDefaults) {
  Load(Session("<NestParts><Anything/></NestParts><NestPlates><Sheet/></NestPlates>"));
  ASSERT_EQ(Doc->NestParts().GetCount(), 1);
  host::TGksNestPart& part = Part(0);
  EXPECT_NE(dynamic_cast<host::TGksNestOriginPart*>(&part), nullptr);
  EXPECT_EQ(part.GetAmount(), 1);
  EXPECT_EQ(part.GetName(), "");
  EXPECT_FALSE(part.GetGUID().IsZero());
  EXPECT_EQ(part.GetShapes().GetCount(), 0);
  EXPECT_EQ(part.GetPartType(), 0);
  const host::TNestParam& p = part.GetNestParam();
  EXPECT_EQ(p.RotCount, 0);
  EXPECT_DOUBLE_EQ(p.Gap, 2.0);
  EXPECT_EQ(p.Priority, 0);
  EXPECT_FALSE(p.DisableCoedge);
  EXPECT_FALSE(p.CanFreeRotate);
  EXPECT_EQ(part.GetHandle(), 0);
  ASSERT_EQ(Doc->NestPlates().GetCount(), 1);
  EXPECT_EQ(Plate(0).GetAmount(), 1);
  EXPECT_DOUBLE_EQ(Plate(0).GetMargin(), 0.01);
  EXPECT_EQ(Plate(0).GetHandle(), 0);
  EXPECT_EQ(Reader->HandleDic().at(0), &Plate(0));
}

TEST_F(NsdReaderPartsTest, PartAndPlateValuesAreRead) {
  Load(Session(
      "<NestParts><Part Amount=\"12\" Name=\"Bracket 40\" GUID=\"{11111111-2222-3333-4444-555555555555}\""
      " PartType=\"2\" PartRotCount=\"4\" PartGap=\"3.5\" PartPriority=\"7\" PartDisableCodege=\"true\""
      " CanFreeRotate=\"1\" Handle=\"101\" ShapeCls=\"Outline\">"
      "<Outline Class=\"Circle\" Radius=\"20\" ColorIdx=\"5\" Color=\"65280\"><Center X=\"0\" Y=\"0\"/></Outline>"
      "</Part></NestParts>"
      "<NestPlates><Plate Amount=\"3\" Name=\"3000x1500\" PlateMargin=\"10\" Handle=\"201\"/></NestPlates>"));
  host::TGksNestPart& part = Part(0);
  EXPECT_EQ(part.GetAmount(), 12);
  EXPECT_EQ(part.GetName(), "Bracket 40");
  EXPECT_EQ(part.GetGUID().ToString(), "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(part.GetPartType(), 2);
  const host::TNestParam& p = part.GetNestParam();
  EXPECT_EQ(p.RotCount, 4);
  EXPECT_DOUBLE_EQ(p.Gap, 3.5);
  EXPECT_EQ(p.Priority, 7);
  EXPECT_TRUE(p.DisableCoedge);
  EXPECT_TRUE(p.CanFreeRotate);
  // the members the file does not carry keep the host's defaults
  EXPECT_DOUBLE_EQ(p.RotStep, host::TNestParam().RotStep);
  ASSERT_EQ(part.GetShapes().GetCount(), 1);
  EXPECT_EQ(part.GetShapes().GetShape(0)->ClassName(), "Circle");
  EXPECT_EQ(part.GetColorIndex(), 5);
  EXPECT_EQ(part.GetColor(), 65280);
  EXPECT_EQ(part.GetHandle(), 101);
  EXPECT_EQ(Reader->HandleDic().at(101), &part);
  EXPECT_EQ(Plate(0).GetAmount(), 3);
  EXPECT_DOUBLE_EQ(Plate(0).GetMargin(), 10.0);
  EXPECT_EQ(Reader->HandleDic().at(201), &Plate(0));
}

TEST_F(NsdReaderPartsTest, AnEmptySectionAddsNothing) {
  Load(Session("<NestParts/><NestPlates></NestPlates>"));
  EXPECT_EQ(Doc->NestParts().GetCount(), 0);
  EXPECT_EQ(Doc->NestPlates().GetCount(), 0);
  EXPECT_TRUE(Reader->HandleDic().empty());
}

// "Insert" (exact case) makes a copy of a block; any other class is one
// shape; a missing shape element leaves the object without shape and colours.
TEST_F(NsdReaderPartsTest, TheShapeComesFromABlockOrASerialisedShape) {
  struct TCase {
    const char* Part;
    int Shapes;
    int ColorIndex;
    int Color;
  };
  const std::vector<TCase> cases{
      {"<P ShapeCls=\"Insert\"><Insert><BlockName>Plate5</BlockName></Insert></P>", 2, 0, 255},
      {"<P ShapeCls=\"S\"><S Class=\"Insert\" ColorIdx=\"4\" Color=\"9\"><BlockName>Plate5</BlockName></S></P>", 2,
       4, 9},
      {"<P ShapeCls=\"Insert\"><Insert Class=\"insert\"><BlockName>Plate5</BlockName></Insert></P>", 0, 0, 0},
      {"<P ShapeCls=\"S\"><S Class=\"Insert\" ColorIdx=\"4\"><BlockName>Missing</BlockName></S></P>", 0, 4, 0},
      {"<P ShapeCls=\"S\"><S Class=\"Spline\" ColorIdx=\"6\"/></P>", 0, 6, 0},
      {"<P ShapeCls=\"Missing\" ><S Class=\"Circle\" ColorIdx=\"6\"/></P>", 0, 0, 0},
      {"<P><Circle Radius=\"3\" ColorIdx=\"6\"/></P>", 0, 0, 0},
      {"<P ShapeCls=\"Circle\"><Circle Radius=\"3\" ColorIdx=\"6\"/></P>", 1, 6, 0}};
  std::string parts;
  for (const TCase& c : cases) parts += c.Part;
  Load(Session("<NestParts>" + parts + "</NestParts>"));
  ASSERT_EQ(Doc->NestParts().GetCount(), static_cast<int>(cases.size()));
  for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
    const TCase& c = cases[static_cast<std::size_t>(i)];
    EXPECT_EQ(Part(i).GetShapes().GetCount(), c.Shapes) << c.Part;
    EXPECT_EQ(Part(i).GetColorIndex(), c.ColorIndex) << c.Part;
    EXPECT_EQ(Part(i).GetColor(), c.Color) << c.Part;
  }
}

TEST_F(NsdReaderPartsTest, APartFromABlockIsMovedToItsBasePointAndAPlateIsNot) {
  Load(Session(
      "<NestParts><Part Name=\"Tab\" ShapeCls=\"Insert\"><Insert><BlockName>Plate5</BlockName></Insert></Part>"
      "</NestParts><NestPlates><Plate Name=\"Rest\" ShapeCls=\"Insert\"><Insert><BlockName>Plate5</BlockName>"
      "</Insert></Plate></NestPlates>"));
  host::TGksNestPart& part = Part(0);
  // what the block copy brings in overrides nothing that the part's own values set
  EXPECT_EQ(part.GetName(), "Tab");
  EXPECT_EQ(part.GetBasePoint(), host::TPoint2D(0, 0));
  const auto* line = dynamic_cast<const host::TGksLine*>(part.GetShapes().GetShape(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Start, host::TPoint2D(0, 0));
  EXPECT_EQ(line->End, host::TPoint2D(20, 0));
  ASSERT_NE(part.GetOutlineB(), nullptr);
  EXPECT_EQ(part.GetOutlineB()->GetBounds().Min, host::TPoint2D(0, 0));
  EXPECT_EQ(Reader->BasePointRec().at(&part), host::TPoint2D(5, 5));
  const auto* info = part.GetInfo<host::TSourceBasePointInfo>();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->BasePoint, host::TPoint2D(5, 5));

  host::TGksNestPlate& plate = Plate(0);
  EXPECT_EQ(plate.GetBasePoint(), host::TPoint2D(5, 5));
  EXPECT_EQ(plate.GetShapes().GetBounds().Min, host::TPoint2D(5, 5));
  EXPECT_EQ(Reader->BasePointRec().count(&plate), 0U);
  // the block itself is unchanged
  EXPECT_EQ(Reader->OldBlocks()->BlockByName("Plate5"), nullptr) << "a block only copied is no longer in use";
}

TEST_F(NsdReaderPartsTest, ABasePointWithinTheToleranceIsRecordedButMovesNothing) {
  Load(Session("<NestParts><P ShapeCls=\"Insert\"><Insert><BlockName>Near</BlockName></Insert></P></NestParts>"));
  host::TGksNestPart& part = Part(0);
  EXPECT_EQ(Reader->BasePointRec().at(&part), host::TPoint2D(0.0000001, -0.0000002));
  EXPECT_EQ(part.GetBasePoint(), host::TPoint2D(0.0000001, -0.0000002));
  EXPECT_EQ(part.GetShapes().GetBounds().Min, host::TPoint2D(2, 2));
}

TEST_F(NsdReaderPartsTest, AZeroOrMalformedGuidGivesANewOne) {
  const std::string valid = "{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}";
  Load(Session("<NestParts><P GUID=\"{00000000-0000-0000-0000-000000000000}\"/><P GUID=\" " + valid +
               "\r\n\"/><P GUID=\"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F9}\"/><P GUID=\"{A1B2C3D4-E5F6-0718-293A-"
               "4B5C6D7E8F9Z}\"/></NestParts><NestPlates><S GUID=\"{00000000-0000-0000-0000-000000000000}\"/>"
               "</NestPlates>"));
  EXPECT_FALSE(Part(0).GetGUID().IsZero());
  EXPECT_EQ(Part(1).GetGUID().ToString(), valid);
  EXPECT_FALSE(Part(2).GetGUID().IsZero());
  EXPECT_NE(Part(2).GetGUID(), Part(3).GetGUID());
  EXPECT_FALSE(Plate(0).GetGUID().IsZero());
}

TEST_F(NsdReaderPartsTest, PartsWithoutHandleAllStayAndTheLastOwnsHandleZero) {
  Load(Session("<NestParts><P Name=\"a\"/><P Name=\"b\"/><P Name=\"c\"/></NestParts>"));
  ASSERT_EQ(Doc->NestParts().GetCount(), 3);
  EXPECT_EQ(Part(0).GetName(), "a");
  EXPECT_EQ(Part(1).GetName(), "b");
  EXPECT_EQ(Part(2).GetName(), "c");
  EXPECT_EQ(Reader->HandleDic().size(), 1U);
  EXPECT_EQ(Reader->HandleDic().at(0), &Part(2));
  EXPECT_EQ(Reader->BasePointRec().size(), 3U);
}

}  // namespace

// Shapes as XML: the layout each class writes, reading it back, class
// resolution and robustness against bad values.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "host/shapes/ShapeTypes.h"
#include "host/shapes/Shapes.h"
#include "host/text/Xml.h"
#include "tests/support/Locale.h"

namespace host {
namespace {

pugi::xml_document ParseXml(const char* AText) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(AText)) << AText;
  return doc;
}

std::string ToXml(const pugi::xml_node& ANode) {
  std::ostringstream out;
  ANode.print(out, "", pugi::format_raw);
  return out.str();
}

void SetCommon(TGksShape& AShape) {
  AShape.LayerName = "Cut <1> & \"2\"";
  AShape.ColorIndex = 7;
  AShape.Color = 0x00FF8040;
  AShape.Active = false;
  AShape.Tag = -3;
}

void ExpectCommonEqual(const TGksShape& A, const TGksShape& B) {
  EXPECT_EQ(A.ClassName(), B.ClassName());
  EXPECT_EQ(A.LayerName, B.LayerName);
  EXPECT_EQ(A.ColorIndex, B.ColorIndex);
  EXPECT_EQ(A.Color, B.Color);
  EXPECT_EQ(A.Active, B.Active);
  EXPECT_EQ(A.Tag, B.Tag);
}

struct RoundTripCase {
  const char* Name;
  std::function<std::unique_ptr<TGksShape>()> Make;
  std::function<void(const TGksShape&, const TGksShape&)> ExpectOwnEqual;
};

template <class T>
const T& As(const TGksShape& AShape) {
  return dynamic_cast<const T&>(AShape);
}

// Values chosen so that only an exact round trip keeps them: thirds, tiny and
// huge magnitudes, negative zero.
const RoundTripCase RoundTripCases[] = {
    {"Line",
     [] {
       auto s = std::make_unique<TGksLine>(TPoint2D(1.0 / 3, -2e-300), TPoint2D(1e300, -0.0));
       return s;
     },
     [](const TGksShape& a, const TGksShape& b) {
       EXPECT_EQ(As<TGksLine>(a).Start, As<TGksLine>(b).Start);
       EXPECT_EQ(As<TGksLine>(a).End, As<TGksLine>(b).End);
     }},
    {"Arc",
     [] {
       auto s = std::make_unique<TGksArc>();
       s->Center = {0.1, 0.2};
       s->Radius = 2.0 / 3;
       s->StartAngle = 0.1 + 0.2;
       s->EndAngle = -Pi;
       return s;
     },
     [](const TGksShape& a, const TGksShape& b) {
       const auto &x = As<TGksArc>(a), &y = As<TGksArc>(b);
       EXPECT_EQ(x.Center, y.Center);
       EXPECT_EQ(x.Radius, y.Radius);
       EXPECT_EQ(x.StartAngle, y.StartAngle);
       EXPECT_EQ(x.EndAngle, y.EndAngle);
     }},
    {"Circle", [] { return std::make_unique<TGksCircle>(TPoint2D(-5.5, 7.25), 1e-7 / 3); },
     [](const TGksShape& a, const TGksShape& b) {
       EXPECT_EQ(As<TGksCircle>(a).Center, As<TGksCircle>(b).Center);
       EXPECT_EQ(As<TGksCircle>(a).Radius, As<TGksCircle>(b).Radius);
     }},
    {"Polyline",
     [] {
       auto s = std::make_unique<TGksPolyline>();
       s->Vertices = {{{0, 0}, 0.0}, {{10, 0}, 1.0 / 7}, {{10, 10}, -1.0}, {{0.1, 9.9}, 0.0}};
       s->Closed = true;
       return s;
     },
     [](const TGksShape& a, const TGksShape& b) {
       EXPECT_EQ(As<TGksPolyline>(a).Vertices, As<TGksPolyline>(b).Vertices);
       EXPECT_EQ(As<TGksPolyline>(a).Closed, As<TGksPolyline>(b).Closed);
     }},
    {"Text",
     [] {
       auto s = std::make_unique<TGksText>();
       s->InsertPoint = {3, 4};
       s->Height = 2.5;
       s->Rotation = Pi / 6;
       s->Text = "Teil \xC3\xA4 <A&B>\nzweite Zeile\t\"x\"";
       return s;
     },
     [](const TGksShape& a, const TGksShape& b) {
       const auto &x = As<TGksText>(a), &y = As<TGksText>(b);
       EXPECT_EQ(x.InsertPoint, y.InsertPoint);
       EXPECT_EQ(x.Height, y.Height);
       EXPECT_EQ(x.Rotation, y.Rotation);
       EXPECT_EQ(x.Text, y.Text);
     }},
    {"Insert",
     [] {
       auto s = std::make_unique<TGksInsert>();
       s->BlockName = "B 1";
       s->InsertPoint = {100.125, -0.5};
       s->Rotation = 0.5;
       s->XScale = -1;
       s->YScale = 1.0 / 3;
       return s;
     },
     [](const TGksShape& a, const TGksShape& b) {
       const auto &x = As<TGksInsert>(a), &y = As<TGksInsert>(b);
       EXPECT_EQ(x.BlockName, y.BlockName);
       EXPECT_EQ(x.InsertPoint, y.InsertPoint);
       EXPECT_EQ(x.Rotation, y.Rotation);
       EXPECT_EQ(x.XScale, y.XScale);
       EXPECT_EQ(x.YScale, y.YScale);
     }},
};

TEST(ShapeXmlTest, EveryClassReadsBackWhatItWrites) {
  for (const RoundTripCase& c : RoundTripCases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TGksShape> original = c.Make();
    SetCommon(*original);
    EXPECT_EQ(original->ClassName(), c.Name);

    // through a list and a printed document, as a file would hold it
    TGksShapes list;
    list.Add(original->Clone());
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Shapes");
    list.SaveToXml(root);
    std::ostringstream text;
    doc.save(text);
    pugi::xml_document reread = ParseXml(text.str().c_str());
    TGksShapes back;
    back.LoadFromXml(reread.child("Shapes"));

    ASSERT_EQ(back.GetCount(), 1);
    ExpectCommonEqual(*original, *back.GetShape(0));
    c.ExpectOwnEqual(*original, *back.GetShape(0));
  }
}

TEST(ShapeXmlTest, AbsentValuesGiveTheClassDefaults) {
  for (const RoundTripCase& c : RoundTripCases) {
    SCOPED_TRACE(c.Name);
    pugi::xml_document doc;
    doc.append_child(c.Name);
    std::unique_ptr<TGksShape> read = TGksShape::FromXmlNode(doc.first_child());
    ASSERT_NE(read, nullptr);
    std::unique_ptr<TGksShape> fresh = CreateShape(c.Name);
    ExpectCommonEqual(*fresh, *read);
    c.ExpectOwnEqual(*fresh, *read);
    EXPECT_TRUE(read->Active);
  }
}

TEST(ShapeXmlTest, InsertUsesTheElementLayoutTheSessionReaderReads) {
  TGksInsert insert;
  insert.BlockName = "B1";
  insert.InsertPoint = {1.5, 2};
  insert.Rotation = 0.5;
  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child("Insert");
  insert.SaveToXml(node);
  EXPECT_STREQ(node.child("BlockName").text().get(), "B1");
  EXPECT_STREQ(node.child("Rotation").text().get(), "0.5");
  EXPECT_STREQ(node.child("XScale").text().get(), "1");
  EXPECT_STREQ(node.child("YScale").text().get(), "1");
  EXPECT_EQ(TXmlNodeHelper::ReadPoint2D(node, "InsertPoint"), TPoint2D(1.5, 2));
  EXPECT_STREQ(node.attribute("Class").value(), "Insert");

  // and reads an entity written by hand in that layout
  const auto entity = ParseXml(
      "<Entity LayerName='Parts' ColorIdx='3'><BlockName>P7</BlockName>"
      "<InsertPoint X='10' Y='-4.5'/><Rotation>3.14159</Rotation><XScale>2</XScale></Entity>");
  TGksInsert read;
  read.LoadFromXml(entity.first_child());
  EXPECT_EQ(read.BlockName, "P7");
  EXPECT_EQ(read.InsertPoint, TPoint2D(10, -4.5));
  EXPECT_EQ(read.Rotation, 3.14159);
  EXPECT_EQ(read.XScale, 2);
  EXPECT_EQ(read.YScale, 1);
  EXPECT_EQ(read.LayerName, "Parts");
  EXPECT_EQ(read.ColorIndex, 3);
}

// A repeated attribute or child element counts once, the first of its name,
// as a look-up by name would find it; text and comments between are skipped.
TEST(ShapeXmlTest, TheFirstAttributeOrChildOfANameCounts) {
  const auto insert = ParseXml(
      "<Insert Tag='4' LayerName='A' Tag='5' LayerName='B'>text<!-- c --><Rotation/><Rotation>2</Rotation>"
      "<InsertPoint X='1'/><InsertPoint X='7' Y='8'/><BlockName>P1</BlockName><BlockName>P2</BlockName></Insert>");
  std::unique_ptr<TGksShape> read = TGksShape::FromXmlNode(insert.first_child());
  ASSERT_NE(read, nullptr);
  const auto& i = As<TGksInsert>(*read);
  EXPECT_EQ(i.Tag, 4);
  EXPECT_EQ(i.LayerName, "A");
  EXPECT_EQ(i.Rotation, 0.0);  // the first Rotation has no text
  EXPECT_EQ(i.InsertPoint, TPoint2D(1, 0));
  EXPECT_EQ(i.BlockName, "P1");

  const auto arc = ParseXml("<Arc Radius='2' Radius='3'><Center Y='1'/><Center X='5'/></Arc>");
  read = TGksShape::FromXmlNode(arc.first_child());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(As<TGksArc>(*read).Radius, 2.0);
  EXPECT_EQ(As<TGksArc>(*read).Center, TPoint2D(0, 1));
}

TEST(ShapeXmlTest, ClassComesFromTheAttributeOrElseTheElementName) {
  struct Case {
    const char* Xml;
    const char* Class;  // nullptr: no shape
  };
  const Case cases[] = {
      {"<Insert/>", "Insert"},
      {"<Entity Class='Insert'/>", "Insert"},
      {"<Circle Class=''/>", "Circle"},           // empty attribute: element name
      {"<Line Class='Circle'/>", "Circle"},       // the attribute wins
      {"<INSERT/>", nullptr},                     // exact case only
      {"<Entity Class='insert'/>", nullptr},
      {"<Entity/>", nullptr},
      {"<Spline Class='Spline'/>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Xml);
    const auto doc = ParseXml(c.Xml);
    std::unique_ptr<TGksShape> shape = TGksShape::FromXmlNode(doc.first_child());
    if (!c.Class) {
      EXPECT_EQ(shape, nullptr);
      continue;
    }
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->ClassName(), c.Class);
  }
  EXPECT_EQ(TGksShape::FromXmlNode(pugi::xml_node()), nullptr);
}

TEST(ShapeXmlTest, ListSkipsUnknownClassesAndNonElements) {
  const auto doc = ParseXml(
      "<Shapes><Line/><!-- note --><Unknown/>text<Circle Radius='2'/><?pi x?></Shapes>");
  TGksShapes shapes;
  shapes.LoadFromXml(doc.child("Shapes"));
  ASSERT_EQ(shapes.GetCount(), 2);
  EXPECT_EQ(shapes.GetShape(0)->ClassName(), "Line");
  EXPECT_EQ(shapes.GetShape(1)->ClassName(), "Circle");
  shapes.LoadFromXml(pugi::xml_node());
  EXPECT_EQ(shapes.GetCount(), 2);
}

TEST(ShapeXmlTest, BadNumbersReadAsDefaults) {
  const auto doc = ParseXml(
      "<Circle ColorIdx='seven' Color='0x1F' Tag='99999999999' Radius='nan'>"
      "<Center X='2.5mm' Y=' 2.5 '/></Circle>");
  std::unique_ptr<TGksShape> shape = TGksShape::FromXmlNode(doc.first_child());
  ASSERT_NE(shape, nullptr);
  const auto& circle = As<TGksCircle>(*shape);
  EXPECT_EQ(circle.ColorIndex, 0);
  EXPECT_EQ(circle.Color, 31);
  EXPECT_EQ(circle.Tag, std::numeric_limits<int>::max());
  EXPECT_EQ(circle.Radius, 0.0);
  EXPECT_EQ(circle.Center, TPoint2D(0, 2.5));  // a unit after the number is no number

  const auto insert = ParseXml("<Insert><XScale>big</XScale><Rotation></Rotation></Insert>");
  std::unique_ptr<TGksShape> read = TGksShape::FromXmlNode(insert.first_child());
  EXPECT_EQ(As<TGksInsert>(*read).XScale, 1.0);
  EXPECT_EQ(As<TGksInsert>(*read).Rotation, 0.0);
}

TEST(ShapeXmlTest, NumberHelpers) {
  struct IntCase {
    const char* Text;
    int Expected;
  };
  for (const IntCase& c : std::initializer_list<IntCase>{{"12", 12}, {" -7", -7}, {"+3", 3},
                                                          {"0x10", 16}, {"1.9", -1}, {"", -1},
                                                          {"x", -1}, {"-99999999999", INT_MIN},
                                                          {"-2147483648", INT_MIN}, {" 8 ", 8},
                                                          {"8mm", -1}, {"1,5", -1}}) {
    EXPECT_EQ(TXmlNodeHelper::ToInt(c.Text, -1), c.Expected) << c.Text;
  }
  // a value reads as a whole or not at all: never its leading digits alone
  struct DoubleCase {
    const char* Text;
    double Expected;
  };
  for (const DoubleCase& c : std::initializer_list<DoubleCase>{{"1e3", 1000.0},
                                                               {"1,5", 1.5},
                                                               {"-0,25", -0.25},
                                                               {" 2.5 ", 2.5},
                                                               {"1,5e2", 150.0},
                                                               {"1.5,3", 4.0},
                                                               {"1,5,3", 4.0},
                                                               {"1,5mm", 4.0},
                                                               {"12mm", 4.0},
                                                               {",", 4.0},
                                                               {"inf", 4.0},
                                                               {"1e999", 4.0},
                                                               {nullptr, 4.0}}) {
    EXPECT_EQ(TXmlNodeHelper::ToDouble(c.Text, 4), c.Expected) << (c.Text ? c.Text : "(null)");
  }
  for (const double v : {0.1, 1.0 / 3, -1e-310, 123456789.125, 5e-324}) {
    const std::string text = TXmlNodeHelper::FormatDouble(v);
    EXPECT_EQ(TXmlNodeHelper::ToDouble(text.c_str(), 0), v) << text;
  }
  EXPECT_EQ(TXmlNodeHelper::FormatDouble(0.1), "0.1");
  EXPECT_EQ(TXmlNodeHelper::FormatDouble(-0.0), "-0");
}

TEST(ShapeXmlTest, NumbersUseAPointWhateverTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!tests::UseCommaLocale(NESTIO_TEST_BINARY_DIR)) GTEST_SKIP() << "no locale with a decimal comma can be had here";
  TGksCircle circle({1.5, -2.25}, 0.125);
  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child("Circle");
  circle.SaveToXml(node);
  const std::string xml = ToXml(node);
  std::unique_ptr<TGksShape> back = TGksShape::FromXmlNode(node);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(xml.find("Radius=\"0.125\""), std::string::npos) << xml;
  EXPECT_EQ(As<TGksCircle>(*back).Center, TPoint2D(1.5, -2.25));
}

TEST(ShapeXmlTest, PolylineVerticesAreCompact) {
  TGksPolyline poly;
  poly.Vertices = {{{0, 0}, 0.0}, {{1, 0}, 0.5}};
  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child("Polyline");
  poly.SaveToXml(node);
  EXPECT_NE(ToXml(node).find("<V X=\"0\" Y=\"0\"/><V X=\"1\" Y=\"0\" B=\"0.5\"/>"), std::string::npos)
      << ToXml(node);

  // other children are ignored; a vertex without coordinates sits at the origin
  const auto hand = ParseXml("<Polyline><V X='1' Y='2'/><Note/><V B='1'/><V Y='3' XX='9'/></Polyline>");
  TGksPolyline read;
  read.LoadFromXml(hand.first_child());
  const std::vector<TBulgeVertex> expected{{{1, 2}, 0}, {{0, 0}, 1}, {{0, 3}, 0}};
  EXPECT_EQ(read.Vertices, expected);
}

TEST(ShapeXmlTest, RegisteredClassesAreReadToo) {
  struct TMarker : TGksLine {};  // stands for a class the document model adds
  RegisterShapeClass("Marker", [] { return std::unique_ptr<TGksShape>(std::make_unique<TMarker>()); });
  const auto doc = ParseXml("<Marker><Start X='4' Y='5'/></Marker>");
  std::unique_ptr<TGksShape> shape = TGksShape::FromXmlNode(doc.first_child());
  RegisterShapeClass("Marker", nullptr);
  ASSERT_NE(dynamic_cast<TMarker*>(shape.get()), nullptr);
  EXPECT_EQ(As<TGksLine>(*shape).Start, TPoint2D(4, 5));
  EXPECT_EQ(TGksShape::FromXmlNode(doc.first_child()), nullptr);
}

}  // namespace
}  // namespace host

// Hostile XML and JSON at the host level: the parse options the readers use
// and the host's own walks over what they parse must survive any document in
// bounded memory and without deep recursion. The large inputs are generated.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "host/shapes/ShapeText.h"
#include "host/shapes/Shapes.h"
#include "host/text/Json.h"

namespace {

std::string Repeat(std::string_view AText, std::size_t ACount) {
  std::string out;
  out.reserve(AText.size() * ACount);
  for (std::size_t i = 0; i < ACount; ++i) out += AText;
  return out;
}

std::string Nested(std::string_view AOpen, std::string_view AClose, std::size_t ADepth) {
  return Repeat(AOpen, ADepth) + Repeat(AClose, ADepth);
}

// Parses AText as the readers do, loads whatever shapes the document element
// holds and writes them back: the host's full walk over untrusted XML.
bool ParseAndWalk(const std::string& AText) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(AText.data(), AText.size());
  if (!parsed) return false;
  host::TGksShapes shapes;
  shapes.LoadFromXml(doc.document_element());
  pugi::xml_document out;
  pugi::xml_node root = out.append_child("Shapes");
  shapes.SaveToXml(root);
  return true;
}

constexpr std::size_t kMillion = 1000 * 1000;

struct THostileXml {
  const char* Name;
  std::string (*Make)();  // made only when the case runs: some are large
};

class HostileXml : public ::testing::TestWithParam<THostileXml> {};

TEST_P(HostileXml, ParsesOrIsRefusedWithoutCrashing) {
  EXPECT_NO_THROW(ParseAndWalk(GetParam().Make())) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HostileXml,
    ::testing::Values(
        THostileXml{"a_million_levels", [] { return Nested("<a>", "</a>", kMillion); }},
        THostileXml{"a_million_levels_unclosed", [] { return "<Shapes>" + Repeat("<Line>", kMillion); }},
        THostileXml{"a_million_deep_shapes_lists",
                    [] { return "<Shapes>" + Nested("<Shapes>", "</Shapes>", kMillion) + "</Shapes>"; }},
        THostileXml{"two_million_sibling_shapes",
                    [] { return "<Shapes>" + Repeat("<Line/>", 2 * kMillion) + "</Shapes>"; }},
        THostileXml{"a_64_MiB_attribute",
                    [] { return "<Shapes><Text Text=\"" + std::string(64u << 20, 'x') + "\"/></Shapes>"; }},
        THostileXml{"a_million_attributes",
                    [] {
                      std::string text = "<Shapes><Line";
                      for (std::size_t i = 0; i < kMillion; ++i) text += " b" + std::to_string(i) + "=\"1\"";
                      return text + "/></Shapes>";
                    }},
        THostileXml{"invalid_utf8",
                    [] { return std::string("<Shapes><Text Text=\"\xff\xfe\xc0\x80\xed\xa0\x80\"/>\xf8\x88</Shapes>"); }},
        THostileXml{"a_million_nested_doctype_sections",
                    [] { return "<!DOCTYPE r [" + Nested("<![INCLUDE[", "]]>", kMillion) + "]><r/>"; }},
        THostileXml{"a_million_doctype_brackets",
                    [] { return "<!DOCTYPE r [" + Repeat("<!ELEMENT a (", kMillion) + "]><r/>"; }},
        THostileXml{"nul_bytes", [] { return std::string("<Shapes>\0<Line/>\0</Shapes>", 26); }}),
    [](const ::testing::TestParamInfo<THostileXml>& AInfo) { return std::string(AInfo.param.Name); });

// A placed part holds shapes of its own, and so may hold placed parts: the
// walks over them recurse once per level of the XML.
TEST(HostileXmlNesting, AMillionNestedPlacedPartsLoadWithoutStackOverflow) {
  EXPECT_NO_THROW(ParseAndWalk("<Shapes>" + Nested("<NestedPart><Shapes>", "</Shapes></NestedPart>", kMillion) +
                               "</Shapes>"));
}

// Declared entities are never expanded and external ones never opened: a
// reference stays the literal text it was.
TEST(HostileXmlEntities, AreNeitherExpandedNorOpened) {
  const std::string laughs = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">" + [] {
    std::string decls;
    for (int i = 1; i < 10; ++i)
      decls += "<!ENTITY a" + std::to_string(i) + " \"" + Repeat("&a" + std::to_string(i - 1) + ";", 10) + "\">";
    return decls;
  }() + "<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>" +
                             "<Shapes><Text Text=\"&a9;\"/><Text Text=\"&ext;\"/></Shapes>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(laughs.data(), laughs.size()));
  host::TGksShapes shapes;
  shapes.LoadFromXml(doc.document_element());
  ASSERT_EQ(shapes.GetCount(), 2);
  EXPECT_EQ(dynamic_cast<const host::TGksText&>(*shapes.GetShape(0)).Text, "&a9;");
  EXPECT_EQ(dynamic_cast<const host::TGksText&>(*shapes.GetShape(1)).Text, "&ext;");
}

// Every prefix of a sound document parses or is refused; none crashes.
TEST(HostileXmlPrefixes, EveryPrefixParsesOrIsRefused) {
  const std::string whole =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Shapes><Line><StartPoint X=\"0\" Y=\"0\"/>"
      "<EndPoint X=\"10\" Y=\"0\"/></Line><Arc Radius=\"5\" StartAngle=\"0\" EndAngle=\"1.5\">"
      "<CenterPoint X=\"1\" Y=\"2\"/></Arc><Text Text=\"T&amp;&#x263A;\" Height=\"2\"/>"
      "<!-- note --><![CDATA[raw]]><Polyline Closed=\"1\"><Vertex X=\"0\" Y=\"0\" Bulge=\"0.5\"/></Polyline></Shapes>";
  int refused = 0;
  for (std::size_t n = 0; n <= whole.size(); ++n) refused += ParseAndWalk(whole.substr(0, n)) ? 0 : 1;
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(ParseAndWalk(whole));
}

// JSON from outside: a nesting past the limit is refused, not recursed into;
// within it, copying and printing hold; invalid UTF-8 never makes printing throw.
TEST(HostileJson, DeepNestingIsRefusedAndInvalidUtf8Prints) {
  EXPECT_EQ(host::Json(Nested("[", "]", kMillion)), nullptr);
  EXPECT_EQ(host::Json(Repeat("{\"a\":", kMillion) + "1" + Repeat("}", kMillion)), nullptr);
  EXPECT_EQ(host::Json(Repeat("[", kMillion)), nullptr);
  const host::ISuperObjectPtr deepest = host::Json(Nested("[", "]", host::MaxJsonDepth));
  ASSERT_NE(deepest, nullptr);
  EXPECT_FALSE(deepest->AsJson().empty());

  const std::string bad = "{\"name\":\"\xff\xfe\xc0\x80\"}";
  if (const host::ISuperObjectPtr v = host::Json(bad)) {
    EXPECT_NO_THROW(v->AsJson());
    EXPECT_NO_THROW(v->S("name"));
  }
}

}  // namespace

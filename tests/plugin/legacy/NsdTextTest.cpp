// A session's text read exactly as written: in the encoding it declares,
// with its internal entities expanded, and its numbers whatever the locale.

#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "host/shapes/ShapeInsert.h"
#include "host/shapes/ShapeText.h"
#include "tests/plugin/legacy/NsdResultsSupport.h"
#include "tests/support/Locale.h"
#include "tests/support/Throws.h"

namespace {

using tests::TNsdFixture;

// A session whose header's part name is AName (bytes in the file's encoding),
// after AProlog (declaration, document type).
std::string Session(const std::string& AProlog, const std::string& AName) {
  return AProlog + "<NsdDocument><HeadInfo AppName=\"A\"/><DocHeader PartName=\"" + AName + "\"/></NsdDocument>";
}

std::string Declared(const char* AEncoding) {
  return std::string("<?xml version=\"1.0\" encoding=\"") + AEncoding + "\"?>\n";
}

// The same text in UTF-16, little- or big-endian, with or without a byte order mark.
std::string Utf16(const std::string& AAscii, bool ALittle, bool ABom) {
  std::string out = ABom ? (ALittle ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) : std::string();
  for (char c : AAscii) {
    out += ALittle ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

class NsdTextTest : public TNsdFixture {
 protected:
  std::string PartNameOf(const std::string& AFile) {
    Load(AFile);
    return Doc->Header().PartName;
  }
  // The message of the EReadError the load raises, "" when it raises none.
  std::string RefusalOf(const std::string& AFile) {
    return tests::ThrownMessage<host::EReadError>([&] { Load(AFile); });
  }
};

TEST_F(NsdTextTest, NamesAreReadInTheDeclaredEncoding) {
  struct Case {
    const char* Encoding;
    std::string Name;  // bytes in that encoding
    const char* Expected;
  };
  const Case cases[] = {
      {"GB2312", "\xB7\xA8\xC0\xBC", "法兰"},
      {"GBK", "\xB8\xD6\xB0\xE5\xB7\xA8\xC0\xBC", "钢板法兰"},
      {"gbk", "\xB7\xA8\xC0\xBC", "法兰"},  // names are not case-sensitive
      {"Big5", "\xAA\x6B\xC4\xF5", "法蘭"},
      {"Shift_JIS", "\x95\x94\x95\x69", "部品"},
      {"EUC-JP", "\xC9\xF4\xC9\xCA", "部品"},
      {"windows-1252", "Tr\xE4ger", "Träger"},
      {"windows-1250", "\xA3\xF3\x64\x9F", "Łódź"},
      {"KOI8-R", "\xE4\xC5\xD4\xC1\xCC\xD8", "Деталь"},
      {"ISO-8859-1", "M\xFCller", "Müller"},
      {"UTF-8", "Träger", "Träger"},
      // UTF-16 declared in a text whose bytes are 8-bit: read as what the bytes are
      {"UTF-16", "Träger", "Träger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Encoding);
    EXPECT_EQ(PartNameOf(Session(Declared(c.Encoding), c.Name)), c.Expected);
  }
  // the declaration in another spelling XML allows
  EXPECT_EQ(PartNameOf(Session("<?xml version='1.0' encoding = 'GBK' standalone='yes'?>", "\xB7\xA8\xC0\xBC")),
            "法兰");
  // a UTF-8 byte order mark before a declaration of UTF-8
  EXPECT_EQ(PartNameOf("\xEF\xBB\xBF" + Session(Declared("utf-8"), "Träger")), "Träger");
}

TEST_F(NsdTextTest, Utf16AndUtf32AreKnownByTheirFirstBytes) {
  const std::string ascii = Session("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "Part 7");
  for (const bool little : {true, false}) {
    for (const bool bom : {true, false}) {
      SCOPED_TRACE(std::string(little ? "LE" : "BE") + (bom ? " with BOM" : ""));
      EXPECT_EQ(PartNameOf(Utf16(ascii, little, bom)), "Part 7");
    }
  }
  std::string utf32 = std::string("\xFF\xFE\0\0", 4);
  for (char c : Session("", "P32")) utf32 += std::string{c, '\0', '\0', '\0'};
  EXPECT_EQ(PartNameOf(utf32), "P32");
}

// The five bytes windows-1252 leaves undefined read as the C1 controls of
// the same numbers, as the system's own conversion reads them.
TEST_F(NsdTextTest, TheUndefinedBytesOfWindows1252AreControls) {
  EXPECT_EQ(PartNameOf(Session(Declared("windows-1252"), "a\x81\x8D\x8F\x90\x9Dz")),
            "a\u0081\u008D\u008F\u0090\u009Dz");
}

TEST_F(NsdTextTest, UnknownEncodingsAndInvalidBytesAreRefused) {
  struct Case {
    std::string File;
    const char* Message;
  };
  const Case cases[] = {
      {Session(Declared("GB9999"), "x"), "unsupported encoding GB9999"},
      // no encoding name: never handed to the converter, which would read "//" as options
      {Session(Declared("UTF-8//TRANSLIT"), "x"), "unsupported encoding UTF-8//TRANSLIT"},
      {Session(Declared("1252"), "x"), "unsupported encoding 1252"},
      // 0xAA is no character of windows-1253; a lead byte of Shift_JIS cut short
      {Session(Declared("windows-1253"), "a\xAA"), "not valid windows-1253 at byte 104"},
      // a byte order mark says UTF-8, the declaration something else: which is meant cannot be known
      {"\xEF\xBB\xBF" + Session(Declared("GBK"), "\xB7\xA8\xC0\xBC"),
       "encoding GBK declared in a text that starts with a UTF-8 byte order mark"},
      {Session(Declared("Shift_JIS"), "\x95"), "not valid Shift_JIS at byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    const std::string message = RefusalOf(c.File);
    EXPECT_NE(message.find(c.Message), std::string::npos) << message;
    EXPECT_TRUE(Doc->Header().PartName.empty());  // nothing of it was read
  }
}

TEST_F(NsdTextTest, InternalEntitiesAreExpanded) {
  struct Case {
    const char* Name;
    std::string Doctype;
    std::string PartName;  // as written in the attribute
    const char* Expected;
  };
  const Case cases[] = {
      {"one", "<!ENTITY co \"Acme GmbH\">", "Part of &co;", "Part of Acme GmbH"},
      {"nested", "<!ENTITY a \"A&b;\"><!ENTITY b 'B&amp;'>", "&a;&a;", "AB&AB&"},
      {"quotes", "<!ENTITY q 'say \"hi\" &apos;x&apos;'>", "&q;", "say \"hi\" 'x'"},
      {"first binds", "<!ENTITY d \"one\"><!ENTITY d \"two\">", "&d;", "one"},
      {"predefined stay", "<!ENTITY lt \"no\">", "&lt;&amp;co;&#65;", "<&co;A"},
      {"beside other declarations",
       "<!-- &none; --><!ELEMENT NsdDocument ANY><!ATTLIST DocHeader PartName CDATA \"a>b\"><?pi x?>"
       "<!ENTITY % pe \"unused\"><!ENTITY co \"C\">",
       "&co;", "C"},
      {"unused external", "<!ENTITY ext SYSTEM \"file:///etc/passwd\"><!ENTITY co \"C\">", "&co;", "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PartNameOf(Session("<!DOCTYPE NsdDocument [" + c.Doctype + "]>", c.PartName)), c.Expected);
  }
  // in element text too; in comments, processing instructions and CDATA
  // sections a reference is text and stays as written
  Load("<!DOCTYPE NsdDocument [<!ENTITY two \"2\"><!ENTITY co \"Acme\">]><NsdDocument><HeadInfo AppName=\"A\"/>"
       "<DocHeader/><!-- &undefined; --><?note &undefined;?><Entities><Text Text=\"&co; &amp;co;\"/>"
       "<Insert><XScale>&two;</XScale><BlockName><![CDATA[&undefined;]]></BlockName></Insert></Entities>"
       "</NsdDocument>");
  const host::TGksShapes& shapes = Doc->MainPortion().GetShapes();
  ASSERT_EQ(shapes.GetCount(), 2);
  EXPECT_EQ(dynamic_cast<const host::TGksText&>(*shapes.GetShape(0)).Text, "Acme &co;");
  const auto& insert = dynamic_cast<const host::TGksInsert&>(*shapes.GetShape(1));
  EXPECT_EQ(insert.XScale, 2.0);
  EXPECT_EQ(insert.BlockName, "&undefined;");
}

TEST_F(NsdTextTest, EntitiesThatCannotBeReadAreRefused) {
  std::string laughs = "<!ENTITY a0 \"aaaaaaaaaa\">";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&a" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  struct Case {
    std::string Doctype;
    std::string PartName;
    const char* Message;
  };
  const Case cases[] = {
      {"", "&undefined;", "undefined entity &undefined; at offset"},
      {"<!ENTITY co \"C\">", "&co;&undefined;", "undefined entity &undefined;"},
      {"<!ENTITY ext SYSTEM \"file:///etc/passwd\">", "&ext;", "external entity &ext; (not read)"},
      {"<!ENTITY pub PUBLIC \"-//x//y\" \"http://example.org/x\">", "&pub;", "external entity &pub;"},
      {"<!ENTITY m \"<b/>\">", "&m;", "entity &m; holds markup"},
      {"<!ENTITY s \"x&t;\"><!ENTITY t \"&s;\">", "&s;", "entity &s; refers to itself"},
      {laughs, "&a9;", "entity expansion beyond 1048576 bytes"},
      {"<!ENTITY % p \"<!ENTITY co 'C'>\"> %p;", "&co;", "parameter entity reference"},
      // refused also where the document uses no entity of its own
      {"<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;", "Plain", "parameter entity reference"},
      {"<!ENTITY % p \"x\"><!ENTITY q \"%p;\">", "Plain", "parameter entity reference in the value of entity q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    const std::string prolog = c.Doctype.empty() ? "" : "<!DOCTYPE NsdDocument [" + c.Doctype + "]>";
    const std::string message = RefusalOf(Session(prolog, c.PartName));
    EXPECT_NE(message.find(c.Message), std::string::npos) << message;
  }
}

// The coordinates of "NestedInfo" items, with a decimal point or a decimal
// comma, in the "C" locale and in a decimal-comma one.
TEST_F(NsdTextTest, NestedInfoCoordinatesReadWithEitherSeparatorInEveryLocale) {
  const auto secondMemberBounds = [this](const char* AX) {
    Doc = std::make_unique<host::TCADNestDocument>();
    Reader = std::make_unique<plugin::legacy::TNsdReader>(Doc.get());
    Load(tests::ResultSession(
        std::string("<R NestedCount=\"1\"><NestedChildsCount>2</NestedChildsCount>"
                    "<NestedInfo00>1;0;0;0;0</NestedInfo00><NestedInfo01>1;0;0;") +
        AX + ";0,5</NestedInfo01><Entities><E Class=\"Insert\"><BlockName>GroupBlk</BlockName>"
                    "<InsertPoint X=\"1\" Y=\"1\"/></E></Entities></R>"));
    const host::TGksNestResult& r = *Doc->NestResults().GetResult(0);
    return r.GetGroups().GetCount() == 1 ? r.GetGroups().Get(0)->GetItem(1)->GetBounds() : host::TRect2D();
  };
  const auto check = [&](const char* ALocale) {
    for (const char* x : {"4.5", "4,5"}) {
      SCOPED_TRACE(std::string(x) + " in " + ALocale);
      tests::ExpectRect(secondMemberBounds(x), 4.5, 0.5, 8.5, 4.5);
    }
  };
  check("C");
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!tests::UseCommaLocale(NESTIO_TEST_BINARY_DIR)) GTEST_SKIP() << "no locale with a decimal comma can be had here";
  check("a decimal-comma locale");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace

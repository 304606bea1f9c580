// The session reader's load procedure and document level: the size test, the
// version notice, the header values with their clamping, the home reference,
// the drawing sections, the order of the nest sections and what a failing
// load leaves behind.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "host/core/Texts.h"
#include "host/shapes/ShapeTypes.h"
#include "tests/plugin/legacy/NsdTestSupport.h"
#include "tests/support/Throws.h"

namespace {

using tests::LoadDocMsg;
using tests::TNsdFixture;

constexpr const char* AnyGuid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

std::string Session(const std::string& ADocHeader, const std::string& ARest = "") {
  return "<NsdDocument><HeadInfo AppName=\"Nest\" ProductVersionStr=\"5.2\"/>" + ADocHeader + ARest +
         "</NsdDocument>";
}

class NsdReaderTest : public TNsdFixture {};

TEST_F(NsdReaderTest, AStreamOfNineBytesIsIgnoredAndTenBytesOfNoXmlFail) {
  const host::TGUID before = Doc->GetGUID();
  Load("<a></a>  ");  // 9 bytes
  EXPECT_EQ(Doc->GetGUID(), before);
  EXPECT_EQ(LoadDocMsg(), "");
  EXPECT_THROW_MSG(Load("not xml!!!"), host::EReadError, testing::HasSubstr("not well-formed XML"));
  EXPECT_EQ(Doc->GetGUID(), before);
}

// Text that is no single well-formed element is refused whole, the
// document untouched: a second root element too, which the parser alone
// would take; what may stand around the one root (comments, blanks, a
// declaration) loads.
TEST_F(NsdReaderTest, OnlyOneWellFormedRootElementLoads) {
  const std::string body = "<HeadInfo AppName=\"Nest\"/><DocHeader DefaultChannel=\"7\"/>";
  const struct {
    std::string Text;
    const char* Refusal;  // nullptr: it loads
  } cases[] = {
      {"<NsdDocument>" + body + "</NsdDocument><NsdDocument>" + body + "</NsdDocument>",
       "not well-formed XML: a second root element \"NsdDocument\" at offset"},
      {"<NsdDocument>" + body + "</NsdDocument> <x/>", "a second root element \"x\""},
      {"<NsdDocument>" + body + "</NsdDocument><!-- a note -->\n", nullptr},
      {"<?xml version=\"1.0\"?>\n<NsdDocument>" + body + "</NsdDocument>\n", nullptr},
      {"<NsdDocument>" + body, "not well-formed XML"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Doc = std::make_unique<host::TCADNestDocument>();
    Reader = std::make_unique<plugin::legacy::TNsdReader>(Doc.get());
    try {
      Load(c.Text);
      EXPECT_EQ(c.Refusal, nullptr) << "loaded";
      EXPECT_EQ(Doc->GetDefaultChannel(), 7);
    } catch (const host::EReadError& e) {
      ASSERT_NE(c.Refusal, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Refusal), std::string::npos) << e.what();
      EXPECT_EQ(Doc->GetDefaultChannel(), 1);
    }
  }
}

TEST_F(NsdReaderTest, ARootOfAnotherNameLoadsLikeAnyOther) {
  Load("<Session><HeadInfo AppName=\"Nest\"/><DocHeader DefaultChannel=\"7\"/></Session>");
  EXPECT_EQ(Doc->GetDefaultChannel(), 7);
}

TEST_F(NsdReaderTest, TheVersionNoticeIsSetWhenNothingSaysWhatWroteTheFile) {
  struct TCase {
    const char* HeadInfo;
    bool Notice;
  };
  for (const TCase& c : std::vector<TCase>{{"<HeadInfo AppName=\"Nest\"/>", false},
                                           {"<HeadInfo ProductVersionStr=\"5.2\"/>", false},
                                           {"<HeadInfo AppName=\"\" ProductVersionStr=\"\"/>", true},
                                           {"", true}}) {
    host::AppSys().ClearParams();
    auto doc = std::make_unique<host::TCADNestDocument>();
    plugin::legacy::TNsdReader reader(doc.get());
    const std::string xml = std::string("<NsdDocument>") + c.HeadInfo +
                            "<DocHeader PartName=\"P\"/><NestPlates><Plate Name=\"S\"/></NestPlates></NsdDocument>";
    host::TMemoryStream stream(xml.data(), xml.size());
    reader.LoadFromStream(stream, ".nsd");
    EXPECT_EQ(LoadDocMsg(), c.Notice ? host::SNsdVersionTooOld : "") << c.HeadInfo;
    // the load goes on in every case
    EXPECT_EQ(doc->Header().PartName, "P");
    EXPECT_EQ(doc->NestPlates().GetCount(), 1);
  }
}

TEST_F(NsdReaderTest, DefaultChannelAndHandleSeedAreClamped) {
  struct TCase {
    const char* Attributes;
    int SeedBefore;
    int Channel;
    int Seed;
  };
  for (const TCase& c : std::vector<TCase>{{"DefaultChannel=\"16\" HandleSeed=\"5000\"", 1, 16, 5000},
                                           {"DefaultChannel=\"1\" HandleSeed=\"1000\"", 1, 1, 1000},
                                           {"DefaultChannel=\"0\" HandleSeed=\"999\"", 1, 1, 1000},
                                           {"DefaultChannel=\"17\" HandleSeed=\"-5\"", 1, 1, 1000},
                                           {"DefaultChannel=\"-3\"", 4000, 1, 4000},
                                           {"", 1, 1, 1000},
                                           {"", 20000, 1, 20000}}) {
    auto doc = std::make_unique<host::TCADNestDocument>();
    doc->SetDefaultChannel(9);
    doc->SetHandleSeed(c.SeedBefore);
    plugin::legacy::TNsdReader reader(doc.get());
    const std::string xml = Session(std::string("<DocHeader ") + c.Attributes + "/>");
    host::TMemoryStream stream(xml.data(), xml.size());
    reader.LoadFromStream(stream, ".nsd");
    EXPECT_EQ(doc->GetDefaultChannel(), c.Channel) << c.Attributes;
    EXPECT_EQ(doc->GetHandleSeed(), c.Seed) << c.Attributes << " seed before " << c.SeedBefore;
  }
}

TEST_F(NsdReaderTest, TheDocumentIdIsTrimmedAndKeptOrRenewed) {
  struct TCase {
    std::string Attribute;
    std::string Expected;  // empty: a new identifier
  };
  const std::string zero = "{00000000-0000-0000-0000-000000000000}";
  for (const TCase& c : std::vector<TCase>{
           {std::string("ID=\" \t") + AnyGuid + " \"", AnyGuid},
           {"ID=\"" + zero + "\"", zero},
           {"ID=\"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}\"", AnyGuid},
           {"ID=\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\"", ""},
           {"ID=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}x\"", ""},
           {"ID=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG}\"", ""},
           {"ID=\"{0F1E2D3C+4B5A-6978-8796-A5B4C3D2E1F0}\"", ""},
           {"", ""}}) {
    auto doc = std::make_unique<host::TCADNestDocument>();
    const host::TGUID before = doc->GetGUID();
    plugin::legacy::TNsdReader reader(doc.get());
    const std::string xml = Session("<DocHeader " + c.Attribute + "/>");
    host::TMemoryStream stream(xml.data(), xml.size());
    reader.LoadFromStream(stream, ".nsd");
    if (c.Expected.empty()) {
      EXPECT_NE(doc->GetGUID(), before) << c.Attribute;
      EXPECT_FALSE(doc->GetGUID().IsZero()) << c.Attribute;
    } else {
      EXPECT_EQ(doc->GetGUID().ToString(), c.Expected) << c.Attribute;
    }
  }
}

TEST_F(NsdReaderTest, HeaderValuesAreReadAndFalseClearsABit) {
  host::TGksDocHeader& h = Doc->Header();
  for (int bit : {0, 3, 4, 5}) h.SetFlagBit(bit, true);
  h.PartName = "before";
  Load(Session(
      "<DocHeader IsPipeCut=\"false\" IsPipeOnX=\"true\" PipeRadius=\"38.1\" IsEditPart=\"true\""
      " IsEditNestedPart=\"false\" DocType=\"NestDoc\"/>"));
  // bits 0 and 4 are not the file's; bit 3 is cleared by its absent attribute
  EXPECT_EQ(h.GetFlags(), (1U << 0) | (1U << 1) | (1U << 4) | (1U << 6));
  EXPECT_DOUBLE_EQ(h.PipeRadius, 38.1);
  EXPECT_EQ(h.PartName, "");
  EXPECT_EQ(h.DocType, "NestDoc");
}

TEST_F(NsdReaderTest, PortionNameIsAppliedOnlyWhenPresent) {
  Doc->MainPortion().SetName("Drawing");
  Load(Session("<DocHeader/>"));
  EXPECT_EQ(Doc->MainPortion().GetName(), "Drawing");
  Load(Session("<DocHeader PortionName=\"\"/>"));
  EXPECT_EQ(Doc->MainPortion().GetName(), "");
  Load(Session("<DocHeader PortionName=\"Sheet 1\"/>"));
  EXPECT_EQ(Doc->MainPortion().GetName(), "Sheet 1");
}

TEST_F(NsdReaderTest, HomeRefIsReadFromTheDocHeaderWithItsDefaults) {
  host::TGksDocPortion& main = Doc->MainPortion();
  main.SetHomeRefType(3);
  main.SetHomeRef({7, 7});
  // a HomeRef beside DocHeader (under the root) is not the document's
  Load(Session("<DocHeader/>", "<HomeRef Enabled=\"true\" RefType=\"9\" X=\"1\" Y=\"2\"/>"));
  EXPECT_FALSE(main.GetHomeRefEnabled());
  EXPECT_EQ(main.GetHomeRefType(), 3);

  Load(Session("<DocHeader><HomeRef/></DocHeader>"));
  EXPECT_TRUE(main.GetHomeRefEnabled());
  EXPECT_EQ(main.GetHomeRefType(), 3);
  EXPECT_EQ(main.GetHomeRef(), host::TPoint2D(0, 0));

  Load(Session("<DocHeader><HomeRef Enabled=\"false\" RefType=\"2\" X=\"-10.5\" Y=\"20\"/></DocHeader>"));
  EXPECT_FALSE(main.GetHomeRefEnabled());
  EXPECT_EQ(main.GetHomeRefType(), 2);
  EXPECT_EQ(main.GetHomeRef(), host::TPoint2D(-10.5, 20));
}

TEST_F(NsdReaderTest, AFileWithoutDocHeaderIsRefused) {
  EXPECT_THROW(Load("<NsdDocument><HeadInfo AppName=\"Nest\"/><NestParts><P/></NestParts></NsdDocument>"),
               host::EReadError);
  EXPECT_EQ(Doc->NestParts().GetCount(), 0);
}

TEST_F(NsdReaderTest, TheDrawingSectionsAreLoadedByTheirTables) {
  Load(Session("<DocHeader/>",
               "<TextStyles><TextStyle Name=\"Standard\" Font=\"Sans\"/></TextStyles>"
               "<Technical Material=\"S235\" Thickness=\"3\"/>"
               "<Viewports><Viewport Name=\"Top\"/></Viewports>"
               "<Layers><Layer Name=\"0\"/><Layer Name=\"Marking\" ColorIdx=\"3\"/></Layers>"
               "<Entities><Line><Start X=\"0\" Y=\"0\"/><End X=\"10\" Y=\"0\"/></Line>"
               "<Insert><BlockName>Logo</BlockName></Insert></Entities>"
               "<Blocks><Block Name=\"Logo\"><Shapes><Circle Radius=\"2\"/></Shapes></Block></Blocks>"));
  EXPECT_EQ(Doc->TextStyles().GetCount(), 1);
  EXPECT_EQ(Doc->Technical().GetMaterialName(), "S235");
  EXPECT_DOUBLE_EQ(Doc->Technical().GetThickness(), 3.0);
  EXPECT_EQ(Doc->Viewports().GetCount(), 1);
  ASSERT_EQ(Doc->Layers().GetCount(), 2);
  EXPECT_EQ(Doc->Layers().Get(1)->ColorIndex, 3);
  EXPECT_EQ(Doc->MainPortion().GetShapes().GetCount(), 2);
  ASSERT_EQ(Doc->Blocks().GetCount(), 1);
  EXPECT_EQ(Reader->OldBlocks(), &Doc->Blocks());
}

// Blocks the document no longer uses are dropped at the end of the load; a
// block is in use when an insert of the drawing, of a part or of a block in use names it.
TEST_F(NsdReaderTest, UnusedBlocksAreDroppedAtTheEnd) {
  Load(Session("<DocHeader/>",
               "<Entities><Insert><BlockName>Frame</BlockName></Insert></Entities>"
               "<Blocks>"
               "<Block Name=\"Frame\"><Shapes><Insert><BlockName>Hole</BlockName></Insert></Shapes></Block>"
               "<Block Name=\"Hole\"><Shapes><Circle Radius=\"4\"/></Shapes></Block>"
               "<Block Name=\"Template\"><Shapes><Insert><BlockName>Boss</BlockName></Insert></Shapes></Block>"
               "<Block Name=\"Boss\"><Shapes><Circle Radius=\"8\"/></Shapes></Block>"
               "<Block Name=\"Unused\"><Shapes><Circle Radius=\"1\"/></Shapes></Block>"
               "</Blocks>"
               "<NestParts><Part ShapeCls=\"Insert\"><Insert><BlockName>Template</BlockName></Insert></Part>"
               "</NestParts>"));
  std::vector<std::string> names;
  for (const auto& b : Doc->Blocks()) names.push_back(b->GetName());
  // the part took over Template's content, which inserts Boss
  EXPECT_EQ(names, (std::vector<std::string>{"Frame", "Hole", "Boss"}));
  EXPECT_EQ(Part(0).GetShapes().GetCount(), 1);
}

TEST_F(NsdReaderTest, PlatesAndResultsAreReadAfterPartsWhateverTheFileOrder) {
  // a part and a plate share handle 5: the one read later owns it
  Load(Session("<DocHeader/>",
               "<NestPlates><Plate Name=\"Sheet\" Handle=\"5\"/></NestPlates>"
               "<NestParts><Part Name=\"Bracket\" Handle=\"5\"/></NestParts>"));
  ASSERT_EQ(Reader->HandleDic().count(5), 1U);
  EXPECT_EQ(Reader->HandleDic().at(5), &Plate(0));
  EXPECT_EQ(Part(0).GetName(), "Bracket");
}

TEST(NsdReaderClass, ADocumentOfAnotherClassIsRefused) {
  host::TCADDocument doc;
  EXPECT_THROW(plugin::legacy::TNsdReader reader(&doc), host::EInvalidCast);
}

// A shape class whose reading fails the way a host loader can fail.
template <class TError>
class TFailingShape : public host::TGksCircle {
 public:
  void LoadFromXml(const pugi::xml_node&) override { throw TError("shape store failed"); }
};

class StdFailure : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST_F(NsdReaderTest, AFailureInsideASectionKeepsWhatWasReadAndSkipsTheBlockCleanUp) {
  host::RegisterShapeClass("FailsHost", [] { return std::unique_ptr<host::TGksShape>(
                                                 std::make_unique<TFailingShape<host::EZrApp>>()); });
  host::RegisterShapeClass("FailsStd", [] { return std::unique_ptr<host::TGksShape>(
                                                std::make_unique<TFailingShape<StdFailure>>()); });
  host::RegisterShapeClass("Cancels", [] { return std::unique_ptr<host::TGksShape>(
                                               std::make_unique<TFailingShape<host::EReadingCanelled>>()); });
  for (const char* cls : {"FailsHost", "FailsStd", "Cancels"}) {
    auto doc = std::make_unique<host::TCADNestDocument>();
    plugin::legacy::TNsdReader reader(doc.get());
    const std::string xml = Session(
        "<DocHeader PartName=\"Kept\"/>",
        std::string("<Blocks><Block Name=\"Unused\"/></Blocks><NestParts><Part Name=\"First\"/>") +
            "<Part Name=\"Second\" ShapeCls=\"S\"><S Class=\"" + cls + "\"/></Part></NestParts>"
            "<NestPlates><Plate Name=\"Sheet\"/></NestPlates>");
    host::TMemoryStream stream(xml.data(), xml.size());
    if (std::string(cls) == "Cancels") {
      EXPECT_NO_THROW(reader.LoadFromStream(stream, ".nsd"));
    } else {
      EXPECT_THROW_MSG(reader.LoadFromStream(stream, ".nsd"), host::EReadError, "shape store failed") << cls;
    }
    EXPECT_EQ(doc->Header().PartName, "Kept") << cls;
    ASSERT_EQ(doc->NestParts().GetCount(), 1) << cls;
    EXPECT_EQ(doc->NestParts().GetPart(0)->GetName(), "First");
    EXPECT_EQ(doc->NestPlates().GetCount(), 0) << cls;
    EXPECT_EQ(doc->Blocks().GetCount(), 1) << cls << ": the unused block was dropped";
  }
  for (const char* cls : {"FailsHost", "FailsStd", "Cancels"}) host::RegisterShapeClass(cls, nullptr);
}

}  // namespace

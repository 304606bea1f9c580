// Whole job tickets and what the nest document holds after each.

#include <gtest/gtest.h>

#include <string>

#include "host/core/Exceptions.h"
#include "tests/plugin/jobs/JobTestSupport.h"
#include "tests/support/Throws.h"

namespace tests {
namespace {

struct TicketCase {
  const char* Name;
  std::string Ticket;
  std::string Expected;
};

// A part the host's template service can make: a 20 x 10 rectangle.
const std::string Part = R"("Template": "Rect", "Width": 20, "Height": 10)";
const std::string Plate = R"("Amount": 1, "Width": 300, "Height": 150)";

class TicketTest : public JobTest, public ::testing::WithParamInterface<TicketCase> {};

TEST_P(TicketTest, LeavesTheDocumentAsExpected) { EXPECT_EQ(Loaded(GetParam().Ticket), GetParam().Expected); }

const TicketCase Tickets[] = {
    {"Empty", "{}", "task ''"},
    // either table alone is read
    {"PartsWithoutPlates",
     R"({"Parts": {"A": {"Amount": 1, )" + Part + R"(}}, "TaskName": "T", "Material": "S235", "Thickness": 3})",
     "task 'T'; material S235 3; part A x1 (0 0 1 -1)"},
    {"PlatesWithoutParts", R"({"Plates": {"P": {)" + Plate + R"(}}, "TaskName": "T"})",
     "task 'T'; plate P x1 300x150 gap 2; result for P"},
    {"OnePartOnePlate",
     R"({"Parts": {"A-01": {"Amount": 5, )" + Part + R"(}}, "Plates": {"P": {"Amount": 2, "Width": 300, "Height": 150}}})",
     "task ''; part A-01 x5 (0 0 1 -1); plate P x2 300x150 gap 2; result for P"},
    // task names are cleaned for use in file names
    {"TaskNameCleaned", R"({"TaskName": "Job#1/A:B"})", "task 'Job1AB'"},
    {"TaskNameMarkup", R"({"TaskName": "A<b>?c"})", "task 'Abc'"},
    {"TaskNameControls", R"({"TaskName": "a\tb\u0001c|d*e\"f\\g"})", "task 'abcdefg'"},
    {"TaskNameKeepsLetters", R"({"TaskName": "Auftrag Müller 2.1 [Ü]"})", "task 'Auftrag Müller 2.1 [Ü]'"},
    {"TaskNameNumber", R"({"TaskName": 2024})", "task '2024'"},
    // material and thickness only together
    {"ThicknessZero", R"({"MaterialName": "S235", "Thickness": 0})", "task ''"},
    {"NoMaterial", R"({"Thickness": 3})", "task ''"},
    {"MaterialOnly", R"({"Material": "AlMg3", "Thickness": 3})", "task ''; material AlMg3 3"},
    {"EmptyMaterialName", R"({"MaterialName": "", "Material": "AlMg3", "Thickness": 1.5})",
     "task ''; material AlMg3 1.5"},
    {"MaterialNameFirst", R"({"MaterialName": "S235", "Material": "AlMg3", "Thickness": "2.5"})",
     "task ''; material S235 2.5"},
    // compensation
    {"AutoTechClamped",
     R"({"AutoTech": {"OuterCompensation": -0.1, "CornerStyle": -5}, "Parts": {"A": {"Amount": 1, )" + Part +
         R"(}}, "Plates": {}})",
     "task ''; part A x1 (0 0 1 0)"},
    {"AutoTechEmpty", R"({"AutoTech": {}, "Parts": {"A": {"Amount": 1, )" + Part + R"(}}, "Plates": {}})",
     "task ''; part A x1 (0 0 1 0)"},
    {"AutoTechGiven",
     R"({"AutoTech": {"OuterCompensation": 0.15, "InnerCompensation": 0.1, "CornerStyle": 2},
         "Parts": {"A": {"Amount": 1, )" + Part + R"(}}, "Plates": {}})",
     "task ''; part A x1 (0.15 0.1 1 2)"},
    // part entries that make no part; the others are still read
    {"AmountsBelowOne",
     R"({"Parts": {"Zero": {"Amount": 0, )" + Part + R"(}, "Neg": {"Amount": -2, )" + Part + R"(},
                   "None": {)" + Part + R"(}, "Text": {"Amount": "3", )" + Part + R"(},
                   "Fraction": {"Amount": 2.7, )" + Part + R"(}}, "Plates": {}})",
     "task ''; part Text x3 (0 0 1 -1); part Fraction x2 (0 0 1 -1)"},
    {"MissingTemplates",
     R"({"Parts": {"NoTemplate": {"Amount": 1}, "EmptyTemplate": {"Amount": 1, "Template": ""},
                   "Unknown": {"Amount": 1, "Template": "NoSuchShape"},
                   "BadSize": {"Amount": 1, "Template": "Circle", "Diameter": -4},
                   "Escape": {"Amount": 1, "Template": "../job.qxjob"}},
        "Plates": {"P": {)" + Plate + R"(}}})",
     "task ''; plate P x1 300x150 gap 2; result for P; "
     "message 'Job part \"Unknown\" is left out: template \"NoSuchShape\" gives no shape (not a parametric template, and no "
     "template folder is set)' 1; "
     "message 'Job part \"BadSize\" is left out: template \"Circle\" gives no shape (its sizes make no valid part)' 1; "
     "message 'Job part \"Escape\" is left out: template \"../job.qxjob\" gives no shape (not a parametric template, and no "
     "template folder is set)' 1"},
    {"PartNameFallsBack",
     R"({"Parts": {"K1": {"Amount": 1, "PartName": "Bracket", )" + Part + R"(},
                   "K2": {"Amount": 1, "PartName": "", )" + Part + R"(}}, "Plates": {}})",
     "task ''; part Bracket x1 (0 0 1 -1); part K2 x1 (0 0 1 -1)"},
    // plate entries
    {"PlateSizes",
     R"({"Parts": {}, "Plates": {"Half": {"Amount": 1, "Width": 0.5, "Height": 100},
                                 "NoHeight": {"Amount": 1, "Width": 100},
                                 "NoAmount": {"Width": 100, "Height": 100},
                                 "Edge": {"Amount": 1, "Width": 1, "Height": 1}}})",
     "task ''; plate Edge x1 1x1 gap 2; result for Edge"},
    {"GapDistances",
     R"({"Parts": {}, "Plates": {"G0": {)" + Plate + R"(, "GapDist": 0}, "G5": {)" + Plate +
         R"(, "GapDist": 5}, "Gm1": {)" + Plate + R"(, "GapDist": -1},
                                  "Named": {)" + Plate + R"(, "PlateName": "Sheet 3"}}})",
     "task ''; plate G0 x1 300x150 gap 2; plate G5 x1 300x150 gap 5; plate Gm1 x1 300x150 gap -1; "
     "plate Sheet 3 x1 300x150 gap 2; result for G0"},
    // user data: the JSON value itself, "UserData" before "UserInfo"
    {"UserData",
     R"({"Parts": {"A": {"Amount": 1, )" + Part + R"(, "UserInfo": "no", "UserData": {"Order": 17, "Tags": [1, "x"]}},
                   "B": {"Amount": 1, )" + Part + R"(, "UserInfo": "info only"},
                   "C": {"Amount": 1, )" + Part + R"(, "UserData": 4.5}},
        "Plates": {"P": {)" + Plate + R"(, "UserData": [1, 2], "UserInfo": {"no": 1}}, "Q": {)" + Plate +
         R"(, "UserData": null}}})",
     "task ''; part A x1 (0 0 1 -1) {\"Order\":17,\"Tags\":[1,\"x\"]}; part B x1 (0 0 1 -1) \"info only\"; "
     "part C x1 (0 0 1 -1) 4.5; plate P x1 300x150 gap 2 [1,2]; plate Q x1 300x150 gap 2; result for P"},
    // a member holding null is a missing member
    {"NullAutoTech", R"({"AutoTech": null, "Parts": {"A": {"Amount": 1, )" + Part + R"(}}, "Plates": {}})",
     "task ''; part A x1 (0 0 1 -1)"},
    {"NullCornerStyle",
     R"({"AutoTech": {"CornerStyle": null, "OuterCompensation": null}, "Parts": {"A": {"Amount": 1, )" + Part +
         R"(}}, "Plates": {}})",
     "task ''; part A x1 (0 0 1 0)"},
    {"NullParts", R"({"Parts": null, "Plates": {"P": {)" + Plate + R"(}}, "TaskName": "T"})",
     "task 'T'; plate P x1 300x150 gap 2; result for P"},
    {"NullPlates", R"({"Parts": {"A": {"Amount": 1, )" + Part + R"(}}, "Plates": null})", "task ''; part A x1 (0 0 1 -1)"},
    {"NullUserDataShowsUserInfo",
     R"({"Parts": {"A": {"Amount": 1, )" + Part + R"(, "UserData": null, "UserInfo": {"Order": 5}}},
        "Plates": {"P": {)" + Plate + R"(, "UserData": null, "UserInfo": "sheet"}}})",
     "task ''; part A x1 (0 0 1 -1) {\"Order\":5}; plate P x1 300x150 gap 2 \"sheet\"; result for P"},
    {"NullNames",
     R"({"TaskName": null, "MaterialName": null, "Material": "S235", "Thickness": 2,
         "Parts": {"K": {"Amount": 1, "PartName": null, )" + Part + R"(}}, "Plates": {}})",
     "task ''; material S235 2; part K x1 (0 0 1 -1)"},
    // the two texts the JSON parser is strict about: a lone surrogate escape
    // reads as U+FFFD, a number beyond a double refuses the ticket
    {"LoneSurrogate", R"({"TaskName": "A\ud800B\udc00C\ud83d\ude00D\\ud800"})",
     "task 'A\xEF\xBF\xBD" "B\xEF\xBF\xBD" "C\xF0\x9F\x98\x80" "Dud800'"},
    {"NumberOverflow", R"({"TaskName": "T", "Thickness": 1e400})",
     "no session; message 'Parse stream as Json failed!' 0"},
    // members that are not objects are skipped; "Parts" as an array gives nothing
    {"NonObjectMembers",
     R"({"Parts": {"S": "text", "N": 3, "L": [1], "A": {"Amount": 1, )" + Part + R"(}},
        "Plates": {"S": "text", "P": {)" + Plate + R"(}, "L": []}})",
     "task ''; part A x1 (0 0 1 -1); plate P x1 300x150 gap 2; result for P"},
    {"PartsAsArray", R"({"Parts": [{"Amount": 1, )" + Part + R"(}], "Plates": {"P": {)" + Plate + R"(}}})",
     "task ''; plate P x1 300x150 gap 2; result for P"},
    // entries keep the order of the ticket; the first plate gets the layout
    {"FileOrder",
     R"({"Parts": {"Z": {"Amount": 1, )" + Part + R"(}, "A": {"Amount": 1, )" + Part + R"(}},
        "Plates": {"Wide": {"Amount": 1, "Width": 3000, "Height": 1500}, "Narrow": {)" + Plate + R"(}}})",
     "task ''; part Z x1 (0 0 1 -1); part A x1 (0 0 1 -1); plate Wide x1 3000x1500 gap 2; "
     "plate Narrow x1 300x150 gap 2; result for Wide"},
    {"DoesNotParse", R"({"TaskName": "T",)", "no session; message 'Parse stream as Json failed!' 0"},
    {"TrailingText", R"({"TaskName": "T"} {})", "no session; message 'Parse stream as Json failed!' 0"},
};

INSTANTIATE_TEST_SUITE_P(Tickets, TicketTest, ::testing::ValuesIn(Tickets),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// What the first byte decides, for a document that holds a plate already.
TEST_F(JobTest, FirstByteDecidesTheFormat) {
  struct Case {
    std::string Stream;
    std::string Expected;
  };
  const Case cases[] = {
      {"", "no session; plate Old x1 10x10 gap 2; message 'Stream is empty!' 0"},
      {"<job/>", "no session; plate Old x1 10x10 gap 2; result for Old"},
      {"<", "no session; plate Old x1 10x10 gap 2; result for Old"},
      {" {}", "no session; plate Old x1 10x10 gap 2; result for Old; message 'Unknown stream format for nest job!' 0"},
      {"\n{}", "no session; plate Old x1 10x10 gap 2; result for Old; message 'Unknown stream format for nest job!' 0"},
      {"\xEF\xBB\xBF{}",
       "no session; plate Old x1 10x10 gap 2; result for Old; message 'Unknown stream format for nest job!' 0"},
      {"[]", "no session; plate Old x1 10x10 gap 2; result for Old; message 'Unknown stream format for nest job!' 0"},
      {"{}", "task ''; plate Old x1 10x10 gap 2; result for Old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stream);
    host::AppSys().ClearMessages();
    host::TCADNestDocument document;
    document.NestPlates().AddRect(10, 10, 1, "Old", 0);
    LoadTicket(document, c.Stream);
    EXPECT_EQ(Describe(document), c.Expected);
  }
}

TEST_F(JobTest, TheFirstByteIsReadWhereTheStreamStands) {
  // the test looks at the current position; reading starts again from 0
  const std::string bytes = "x{\"TaskName\": \"T\"}";
  host::TMemoryStream stream(bytes.data(), bytes.size());
  stream.SetPosition(1);
  host::TCADNestDocument document;
  plugin::jobs::TNestJobReader reader(&document);
  reader.LoadFromStream(stream, "");
  EXPECT_EQ(Describe(document), "no session; message 'Parse stream as Json failed!' 0");
}

TEST_F(JobTest, OnlyNestDocumentsAreRead) {
  host::TCADDocument plain;
  for (host::TCADDocument* document : {&plain, static_cast<host::TCADDocument*>(nullptr)}) {
    plugin::jobs::TNestJobReader reader(document);
    host::TMemoryStream stream(std::string("{}").data(), 2);
    EXPECT_THROW_MSG(reader.LoadFromStream(stream, ".qxjob"), host::ECADReader,
                     "Error! NestJobReader require NestDocument!");
    EXPECT_EQ(stream.Position(), 0);
  }
  EXPECT_TRUE(plain.Infos().empty());
  EXPECT_TRUE(host::AppSys().Messages().empty());
}

TEST_F(JobTest, AnExistingSessionInfoIsReusedAndMaterialKept) {
  host::TCADNestDocument document;
  auto info = std::make_unique<host::TNestSessionInfo>();
  info->TaskName = "old";
  const host::TGksInfo* attached = document.Technical().AttachInfo(std::move(info));
  document.Technical().SetMaterialName("S355");
  document.Technical().SetThickness(8);
  LoadTicket(document, R"({"TaskName": "new", "MaterialName": "S235"})");
  EXPECT_EQ(document.Technical().Infos().size(), 1u);
  EXPECT_EQ(document.Technical().GetInfo<host::TNestSessionInfo>(), attached);
  EXPECT_EQ(Describe(document), "task 'new'; material S355 8");
}

TEST_F(JobTest, UserDataOutlivesTheTicket) {
  host::TCADNestDocument document;
  LoadTicket(document, R"({"Parts": {"A": {"Amount": 1, )" + Part +
                           R"(, "UserData": {"Order": {"No": "4711", "Lines": [1, 2, 3]}}}}, "Plates": {}})");
  const auto* data = document.NestParts().GetPart(0)->GetInfo<host::TJsonUserData>();
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->GetData(), nullptr);
  EXPECT_EQ(data->GetData()->O("Order")->S("No"), "4711");
  // a copy of the part shares the value
  const auto copy = document.NestParts().GetPart(0)->Clone();
  EXPECT_EQ(copy->GetInfo<host::TJsonUserData>()->GetData(), data->GetData());
}

TEST_F(JobTest, PartsGetTheirGeometryReadyForCutting) {
  host::TCADNestDocument document;
  LoadTicket(document, R"({"Parts": {"F": {"Amount": 3, "Template": "Flange", "Diameter": 100, "InnerDiameter": 20,
                          "HoleDiameter": 8, "PitchDiameter": 70, "HoleCount": 4}}, "Plates": {}})");
  ASSERT_EQ(document.NestParts().GetCount(), 1);
  const host::TGksNestPart& part = *document.NestParts().GetPart(0);
  EXPECT_NE(dynamic_cast<const host::TGksNestOriginPart*>(&part), nullptr);
  EXPECT_EQ(part.GetDocument(), &document);
  const host::TGksShapes& shapes = part.GetShapes();
  ASSERT_EQ(shapes.GetCount(), 6);
  for (const auto& shape : shapes) EXPECT_EQ(shape->GetIntSetting(), 1);
  // holes first, the outer contour that holds them last
  for (int i = 0; i < 5; ++i) EXPECT_EQ(shapes.GetShape(i)->ContourRole, host::TContourRole::Inner) << i;
  EXPECT_EQ(shapes.GetShape(5)->ContourRole, host::TContourRole::Outer);
}

// A template service that does not work: its exception passes out of the load.
class TBrokenLoader : public host::IJobTemplateLoader {
 public:
  void LoadTemplate(const host::ISuperObject&, host::TGksShapes&) override { throw host::EZrApp("template store offline"); }
};

TEST_F(JobTest, TemplateServiceErrorsPassOut) {
  host::AppSys().OfferService(host::IJobTemplateLoader::IID, std::make_shared<TBrokenLoader>());
  host::TCADNestDocument document;
  EXPECT_THROW_MSG(
      LoadTicket(document, R"({"Parts": {"A": {"Amount": 1, "Template": "Rect"}}, "Plates": {"P": {)" + Plate + "}}}"),
      host::EZrApp, "template store offline");
  EXPECT_EQ(document.NestParts().GetCount(), 0);
}

TEST_F(JobTest, WithoutTemplateServiceOnlyPlatesAreAdded) {
  host::AppSys().OfferService(host::IJobTemplateLoader::IID, nullptr);
  EXPECT_EQ(Loaded(R"({"Parts": {"A": {"Amount": 1, )" + Part + R"(}}, "Plates": {"P": {)" + Plate + "}}}"),
            "task ''; plate P x1 300x150 gap 2; result for P");
}

TEST_F(JobTest, DeepNestingEndsAsAParseFailure) {
  const std::string deep = "{\"Parts\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(Loaded(deep), "no session; message 'Parse stream as Json failed!' 0");
  const std::string deepObjects = [] {
    std::string s;
    for (int i = 0; i < 50000; ++i) s += "{\"a\":";
    return s + "1" + std::string(50000, '}');
  }();
  EXPECT_EQ(Loaded(deepObjects), "no session; message 'Parse stream as Json failed!' 0");
}

}  // namespace
}  // namespace tests

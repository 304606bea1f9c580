// info --json shows what the readers read, so that a script can check it: a
// placed part's layer and colours, and an optional text given empty apart
// from one not given at all.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/CliRunner.h"

namespace {

// A session with one nest part (handle 3, a 10 x 5 rectangle) placed alone
// by an entity holding AEntityAttributes, and a "DocHeader" holding
// AHeaderAttributes.
std::string Session(const std::string& AHeaderAttributes, const std::string& AEntityAttributes) {
  const std::string rect =
      "<V X=\"0\" Y=\"0\"/><V X=\"10\" Y=\"0\"/><V X=\"10\" Y=\"5\"/><V X=\"0\" Y=\"5\"/>";
  return "<NsdDocument><HeadInfo AppName=\"A\"/><DocHeader" + AHeaderAttributes +
         "/><Blocks><Block Name=\"EntA\"><BasePoint X=\"0\" Y=\"0\"/><Shapes><Polyline Class=\"Polyline\" "
         "Closed=\"true\">" + rect + "</Polyline></Shapes></Block></Blocks>"
         "<NestParts><Part Name=\"A\" Handle=\"3\" ShapeCls=\"Outline\"><Outline Class=\"Polyline\" Closed=\"true\">" +
         rect + "</Outline></Part></NestParts><NestPlates><Plate Name=\"Sheet\" Handle=\"7\"/></NestPlates>"
         "<NestResults><R><Entities><E Class=\"Insert\"" + AEntityAttributes +
         "><BlockName>EntA</BlockName><InsertPoint X=\"100\" Y=\"50\"/><Rotation>0</Rotation>"
         "<NestedPart><P RefNestPartHandle=\"3\" Angle=\"0\"><TransPoint X=\"0\" Y=\"0\"/></P></NestedPart></E>"
         "</Entities></R></NestResults></NsdDocument>";
}

nlohmann::json InfoOf(const std::string& AName, const std::string& AText) {
  const std::string file = tests::MakeTempDir("info-as-read-" + AName) + "/s.nsd";
  tests::WriteFile(file, AText);
  const auto r = tests::RunCli("info --json " + tests::Quote(file));
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return r.ExitCode == 0 ? nlohmann::json::parse(r.Out) : nlohmann::json();
}

TEST(InfoAsRead, ShowsWhatTheReaderSet) {
  struct Case {
    const char* Name;
    std::string Header, Entity;
    const char* Pointer;  // into "document"
    nlohmann::json Expected;
  };
  const Case cases[] = {
      // the main portion's name: given empty, given, not given
      {"empty name", " PortionName=\"\"", "", "/mainPortion", {{"name", ""}, {"named", true}}},
      {"name", " PortionName=\"Job 7\"", "", "/mainPortion", {{"name", "Job 7"}, {"named", true}}},
      {"no name", "", "", "/mainPortion", {{"name", ""}, {"named", false}}},
      // a part placed alone takes its entity's layer and colours
      {"layer and colours", "", " LayerName=\"Parts\" ColorIdx=\"3\" Color=\"16711680\"",
       "/results/0/nestedParts/0", {{"layer", "Parts"}, {"colorIndex", 3}, {"color", 16711680}}},
      {"default layer and colours", "", "", "/results/0/nestedParts/0",
       {{"layer", ""}, {"colorIndex", 0}, {"color", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const nlohmann::json info = InfoOf(c.Name, Session(c.Header, c.Entity));
    ASSERT_TRUE(info.is_object());
    const nlohmann::json& at = info.at("document").at(nlohmann::json::json_pointer(c.Pointer));
    for (const auto& [key, value] : c.Expected.items()) EXPECT_EQ(at.at(key), value) << key;
  }
}

}  // namespace

// The example job opened by the nestio program through the built module,
// with parts from the example template folder.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Runs ACommand through the shell; its standard output and exit code.
std::string RunShell(const std::string& ACommand, int& AExitCode) {
  std::string out;
  FILE* pipe = ::popen(ACommand.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  AExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(JobExampleTest, InfoJsonShowsTheJob) {
  const std::string examples = std::string(NESTIO_SOURCE_DIR) + "/examples";
  int code = -1;
  const std::string out = RunShell("NESTIO_TEMPLATE_DIR='" + examples + "/templates' '" NESTIO_CLI_PATH
                              "' --plugin '" NESTIO_MODULE_PATH "' info --json '" + examples + "/job.qxjob'",
                              code);
  ASSERT_EQ(code, 0) << out;
  const auto info = nlohmann::json::parse(out);
  EXPECT_EQ(info["reader"], "TNestJobReader");
  const auto& doc = info["document"];
  EXPECT_EQ(doc["technical"]["taskName"], "Order 2026-0457 Müller GmbH, machine frame");
  EXPECT_EQ(doc["technical"]["material"], "S235JR");
  EXPECT_EQ(doc["technical"]["thickness"], 3.0);
  ASSERT_EQ(doc["parts"].size(), 9u);
  // parts from template files and from parametric templates, each with its geometry
  const auto& plate = doc["parts"][0];
  EXPECT_EQ(plate["name"], "Mounting plate 200x150");
  EXPECT_EQ(plate["amount"], 6);
  EXPECT_EQ(plate["shapeCount"], 6);
  EXPECT_EQ(plate["compensation"], nlohmann::json::parse(R"({"outer": 0.15, "inner": 0.1, "style": 1, "corner": 1})"));
  EXPECT_EQ(plate["infos"]["UserData"]["Drawing"], "MF-100-01");
  EXPECT_EQ(doc["parts"][1]["shapeCount"], 3);
  EXPECT_EQ(doc["parts"][2]["name"], "Flange DN50");
  EXPECT_EQ(doc["parts"][2]["shapeCount"], 6);
  EXPECT_EQ(doc["parts"][3]["infos"]["UserData"], "spare parts, no drawing");
  // a DXF drawing found by its name without ".dxf": the outline joined from its pieces, three holes, a bend line
  EXPECT_EQ(doc["parts"][8]["name"], "Gusset 120x80");
  EXPECT_EQ(doc["parts"][8]["shapeCount"], 5);
  ASSERT_EQ(doc["plates"].size(), 2u);
  EXPECT_EQ(doc["plates"][0]["size"]["width"], 3000.0);
  EXPECT_EQ(doc["plates"][0]["amount"], 3);
  EXPECT_EQ(doc["plates"][0]["gapDist"], 5.0);
  EXPECT_EQ(doc["plates"][1]["gapDist"], 2.0);
  ASSERT_EQ(doc["results"].size(), 1u);
  EXPECT_EQ(doc["results"][0]["plate"]["index"], 0);
  EXPECT_TRUE(info["messages"].empty());

  // without the template folder the ticket finds its files in the templates/ folder beside it
  const std::string bare = RunShell("env -u NESTIO_TEMPLATE_DIR '" NESTIO_CLI_PATH "' --plugin '" NESTIO_MODULE_PATH
                               "' info --json '" + examples + "/job.qxjob'",
                               code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(nlohmann::json::parse(bare)["document"]["parts"].size(), 9u);
}

// A ticket the reader finds nothing in loads without error; the application
// refuses it as holding no nest data and passes on what the reader showed.
TEST(JobExampleTest, AnEmptyTicketIsRefusedWithTheReadersMessage) {
  int code = -1;
  const std::string out = RunShell("printf ' {}' > '" NESTIO_TEST_BINARY_DIR "/blank.json' && '" NESTIO_CLI_PATH
                              "' --plugin '" NESTIO_MODULE_PATH "' info --json '" NESTIO_TEST_BINARY_DIR
                              "/blank.json' 2>&1",
                              code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("blank.json holds no nest data: Unknown stream format for nest job!"), std::string::npos) << out;
}

}  // namespace

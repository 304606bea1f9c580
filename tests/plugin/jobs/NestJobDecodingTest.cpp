// How a ticket's bytes become a document: UTF-8 or the host's code page,
// either extension, and every file of a public JSON parsing suite.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "host/core/IO.h"
#include "host/text/Codepage.h"
#include "plugin/jobs/Registration.h"
#include "tests/support/JsonSuiteFiles.h"
#include "tests/plugin/jobs/JobTestSupport.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

const std::string Part = R"("Template": "Rect", "Width": 20, "Height": 10)";

TEST_F(JobTest, TicketsInTheHostCodePageKeepTheirNames) {
  struct Case {
    const char* CodePage;
    std::string Ticket;  // in that code page
    std::string Expected;
  };
  const Case cases[] = {
      // "Müller Blech" / "Träger" / "Ö-Platte" in Windows-1252
      {"CP1252",
       "{\"TaskName\": \"M\xFCller Blech\", \"Parts\": {\"T1\": {\"Amount\": 1, \"PartName\": \"Tr\xE4ger\", " + Part +
           "}}, \"Plates\": {\"\xD6-Platte\": {\"Amount\": 1, \"Width\": 100, \"Height\": 50}}}",
       "task 'Müller Blech'; part Träger x1 (0 0 1 -1); plate Ö-Platte x1 100x50 gap 2; result for Ö-Platte"},
      // "切割任务" (cutting job) / "法兰" (flange) / "钢板" (steel plate) in GBK
      {"GBK",
       "{\"TaskName\": \"\xC7\xD0\xB8\xEE\xC8\xCE\xCE\xF1\", \"Material\": \"\xB8\xD6\xB0\xE5\", \"Thickness\": 2, "
       "\"Parts\": {\"K\": {\"Amount\": 4, \"PartName\": \"\xB7\xA8\xC0\xBC\", " + Part + "}}, \"Plates\": {}}",
       "task '切割任务'; material 钢板 2; part 法兰 x4 (0 0 1 -1)"},
      // a ticket in UTF-8 is read as UTF-8 whatever the code page
      {"GBK", "{\"TaskName\": \"Müller\"}", "task 'Müller'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CodePage);
    host::AppSys().SetSetting(host::settings::JobCodePage, c.CodePage);
    EXPECT_EQ(Loaded(c.Ticket), c.Expected);
  }
}

TEST_F(JobTest, AnEmptyCodePageSettingMeansWindows1252) {
  host::AppSys().SetSetting(host::settings::JobCodePage, "");
  EXPECT_EQ(Loaded("{\"TaskName\": \"Stra\xDF" "e\"}"), "task 'Straße'");
}

TEST_F(JobTest, BothExtensionsReadTheSameDocument) {
  static std::once_flag registered;
  std::call_once(registered, [] { plugin::jobs::Initialize(); });
  const fs::path dir = fs::path(NESTIO_TEST_BINARY_DIR) / "extensions";
  fs::create_directories(dir);
  const std::string ticket =
      R"({"TaskName": "Order 12", "MaterialName": "S235", "Thickness": 2, "AutoTech": {"OuterCompensation": 0.1},
          "Parts": {"A": {"Amount": 2, )" + Part + R"(, "UserData": {"Line": 1}}},
          "Plates": {"P": {"Amount": 1, "Width": 1000, "Height": 500, "GapDist": 3}}})";
  std::string first;
  for (const char* ext : {".qxjob", ".json", ".QXJOB"}) {
    SCOPED_TRACE(ext);
    const fs::path file = dir / (std::string("ticket") + ext);
    std::ofstream(file, std::ios::binary) << ticket;
    const host::TCADReaderClass* cls = host::CADReaders().FindClass(host::FileExtension(file.string()));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->ClassName(), "TNestJobReader");
    host::AppSys().ClearMessages();
    host::TCADNestDocument document;
    cls->Create(&document)->LoadFromFile(file.string());
    if (first.empty()) first = Describe(document);
    EXPECT_EQ(Describe(document), first);
  }
  EXPECT_EQ(first,
            "task 'Order 12'; material S235 2; part A x2 (0.1 0 1 0) {\"Line\":1}; plate P x1 1000x500 gap 3; "
            "result for P");
  // and a format argument that names something else changes nothing
  host::AppSys().ClearMessages();
  host::TCADNestDocument document;
  LoadTicket(document, ticket, "<xml>");
  EXPECT_EQ(Describe(document), first);
}

// Every file of the suite, loaded as a ticket, either loads or ends with one
// of the reader's messages; none crashes or hangs.
TEST_F(JobTest, EveryFileOfAJsonParsingSuiteIsHandled) {
  const auto files = JsonSuiteFiles();
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    host::AppSys().ClearMessages();
    host::TCADNestDocument document;
    LoadTicket(document, bytes);
    const auto messages = host::AppSys().Messages();
    if (bytes.empty()) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].Text, "Stream is empty!");
    } else if (bytes[0] != '{') {
      ASSERT_EQ(messages.size(), bytes[0] == '<' ? 0u : 1u);
      if (!messages.empty()) {
        EXPECT_EQ(messages[0].Text, "Unknown stream format for nest job!");
      }
    } else if (name[0] == 'y') {
      EXPECT_TRUE(messages.empty());
      EXPECT_NE(document.Technical().GetInfo<host::TNestSessionInfo>(), nullptr);
    } else if (name[0] == 'n') {
      // a text that is not UTF-8 may still parse once read in the code page
      if (host::IsStrictUtf8(bytes) || !messages.empty()) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Text, "Parse stream as Json failed!");
      }
    } else {
      EXPECT_LE(messages.size(), 1u);
      if (!messages.empty()) {
        EXPECT_EQ(messages[0].Text, "Parse stream as Json failed!");
      }
    }
  }
  EXPECT_GT(files.size(), 300u);
}

}  // namespace
}  // namespace tests

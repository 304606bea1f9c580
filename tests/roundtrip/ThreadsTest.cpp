// A session loaded with several threads is the document a single-threaded
// load makes: `info --json --geometry` of both is the same text, byte for
// byte, and so it is when two loads run at once.

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/documents/Documents.h"
#include "app/views/DocumentJson.h"
#include "host/core/App.h"
#include "tests/support/Files.h"
#include "tools/gen-session/SessionGenerator.h"

namespace {

// AText with every braced GUID in upper-case hexadecimal written as "{GUID}".
// (A scan rather than std::regex, whose g++ 12 header warns under -O1.)
std::string MaskGuids(const std::string& AText) {
  constexpr std::size_t length = 38;  // {8-4-4-4-12}
  const auto isGuid = [&](std::size_t AAt) {
    if (AAt + length > AText.size() || AText[AAt] != '{' || AText[AAt + length - 1] != '}') return false;
    for (std::size_t i = 1; i + 1 < length; ++i) {
      const char c = AText[AAt + i];
      const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
      if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
  };
  std::string out;
  out.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size();) {
    if (isGuid(i)) {
      out += "{GUID}";
      i += length;
    } else {
      out += AText[i++];
    }
  }
  return out;
}

// The document of `nestio info --json --geometry` of AFile, with the GUIDs
// that a load makes anew for objects the file gives none masked.
std::string DocumentText(const std::string& AFile) {
  app::TOpenedDocument opened = app::OpenDocument(AFile);
  app::TJsonOptions options;
  options.Geometry = true;
  std::string text;
  {
    app::TJsonWriter out(text);
    app::WriteDocumentJson(out, *opened.Document, options);
  }
  return MaskGuids(text);
}

// The same of AFile loaded with AThreads threads.
std::string InfoText(const std::string& AFile, int AThreads) {
  host::AppSys().SetSetting(host::settings::Threads, std::to_string(AThreads));
  return DocumentText(AFile);
}

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = ::testing::TempDir() + "threads-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override {
    host::AppSys().SetSetting(host::settings::Threads, "");
    std::filesystem::remove_all(FDir);
  }
  std::string Session(std::size_t AKiB, std::uint64_t ASeed) {
    std::string text;
    gensession::GenerateSession(AKiB * 1024, ASeed, text);
    const std::string file = FDir + "/session-" + std::to_string(AKiB) + "-" + std::to_string(ASeed) + ".nsd";
    tests::WriteFile(file, text);
    return file;
  }
  std::string FDir;
};

TEST_F(Threads, SeveralThreadsGiveTheSingleThreadedDocument) {
  // the 6 MB session has more shared-edge groups than are searched in one batch
  for (const auto& [kib, seed] : {std::pair<std::size_t, std::uint64_t>{1024, 2026}, {1024, 7}, {6144, 11}}) {
    const std::string file = Session(kib, seed);
    const std::string single = InfoText(file, 1);
    ASSERT_NE(single.find("\"coedgeRelations\""), std::string::npos) << "the session shares no edges";
    EXPECT_TRUE(InfoText(file, 4) == single) << kib << " KiB, seed " << seed << ": 4 threads";
    EXPECT_TRUE(InfoText(file, 2) == single) << kib << " KiB, seed " << seed << ": 2 threads";
  }
}

TEST_F(Threads, TwoLoadsAtOnceEachGiveTheirOwnDocument) {
  const std::vector<std::string> files = {Session(2048, 3), Session(2048, 4)};
  std::vector<std::string> alone;
  for (const std::string& f : files) alone.push_back(InfoText(f, 1));
  host::AppSys().SetSetting(host::settings::Threads, "3");
  std::vector<std::string> together(files.size());
  std::vector<std::thread> loads;
  for (std::size_t i = 0; i < files.size(); ++i)
    loads.emplace_back([&, i] { together[i] = DocumentText(files[i]); });
  for (std::thread& t : loads) t.join();
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(together[i] == alone[i]) << files[i];
}

}  // namespace

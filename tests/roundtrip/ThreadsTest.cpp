// A session loaded with several threads is the document a single-threaded
// load makes: `info --json --geometry` of both is the same text, byte for
// byte, and so it is when two loads run at once. A load that fails fails
// with the same error and leaves the same document.

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/documents/Documents.h"
#include "app/views/DocumentJson.h"
#include "host/core/Parallel.h"
#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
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

// `nestio info --json --geometry` of ADocument, with the GUIDs that a load
// makes anew for objects the file gives none masked.
std::string JsonText(const host::TCADNestDocument& ADocument) {
  app::TJsonOptions options;
  options.Geometry = true;
  std::string text;
  {
    app::TJsonWriter out(text);
    app::WriteDocumentJson(out, ADocument, options);
  }
  return MaskGuids(text);
}

// The same of the document opened from AFile.
std::string DocumentText(const std::string& AFile) { return JsonText(*app::OpenDocument(AFile).Document); }

// What the session reader makes of AText with AThreads threads: the error it
// raises, then the document as far as it was read.
std::string LoadOutcome(const std::string& AText, int AThreads) {
  host::SetWorkerThreads(AThreads);
  host::TCADNestDocument doc;
  std::string error = "(no error)";
  try {
    host::TMemoryStream in(AText.data(), AText.size());
    host::CADReaders().FindClass(".nsd")->Create(&doc)->LoadFromStream(in, ".nsd");
  } catch (const host::Exception& e) {
    error = e.what();
  }
  return error + "\n" + JsonText(doc);
}

// Where the AIndex-th "<Entities>" of the sheet layouts ends in AText.
std::size_t LayoutEntities(const std::string& AText, int AIndex) {
  std::size_t at = AText.find("<NestResults");
  for (int i = 0; i <= AIndex; ++i) at = AText.find("<Entities>", at + 1);
  return at + std::string("<Entities>").size();
}

// The same of AFile loaded with AThreads threads.
std::string InfoText(const std::string& AFile, int AThreads) {
  host::SetWorkerThreads(AThreads);
  return DocumentText(AFile);
}

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    // (MakeTempDir names the process: ctest runs the cases side by side)
    FDir = tests::MakeTempDir("threads-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  }
  void TearDown() override {
    host::SetWorkerThreads(0);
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
  // the 6 MB session has more shared-edge groups than are searched in one
  // batch, and enough layouts (about 360) to be built side by side
  for (const auto& [kib, seed] : {std::pair<std::size_t, std::uint64_t>{1024, 2026}, {1024, 7}, {6144, 11}}) {
    const std::string file = Session(kib, seed);
    const std::string single = InfoText(file, 1);
    ASSERT_NE(single.find("\"coedgeRelations\""), std::string::npos) << "the session shares no edges";
    EXPECT_TRUE(InfoText(file, 4) == single) << kib << " KiB, seed " << seed << ": 4 threads";
    EXPECT_TRUE(InfoText(file, 2) == single) << kib << " KiB, seed " << seed << ": 2 threads";
  }
}

// A session whose layouts run out of the model budget or hold a forged group
// table: the first failure in file order is raised, whichever thread builds
// which layout, and the layouts before it stay as a single thread leaves
// them. The heavy entities name a block away from its origin, so layouts
// built beside the first of them see the block as it was and must be built
// again.
TEST_F(Threads, AFailedLoadFailsAsOnOneThread) {
  // enough layouts (about 170) for two threads to build them side by side
  std::string session;
  gensession::GenerateSession(3 * 1024 * 1024, 5, session);
  // a block of many small shapes, copied onto the sheet by every heavy
  // entity: each holds a shape of its own, so its part cannot share the
  // block's geometry and takes a copy
  std::string block = "<Block Name=\"HEAVY\"><BasePoint X=\"7\" Y=\"3\"/><Shapes>";
  for (int i = 0; i < 3000; ++i) block += "<Line Class=\"Line\"><Start X=\"0\" Y=\"0\"/><End X=\"1\" Y=\"1\"/></Line>";
  block += "</Shapes></Block>";
  const std::size_t blocksEnd = session.find("</Blocks>");
  ASSERT_NE(blocksEnd, std::string::npos);
  session.insert(blocksEnd, block);
  const std::size_t handleAt = session.find("RefNestPartHandle=\"");
  ASSERT_NE(handleAt, std::string::npos);
  const std::string handle = session.substr(handleAt, session.find('"', handleAt + 19) + 1 - handleAt);
  const std::string heavy = "<Entity Class=\"Insert\" LayerName=\"Parts\"><BlockName>HEAVY</BlockName>"
                            "<InsertPoint X=\"20\" Y=\"20\"/><Rotation>0.5</Rotation>"
                            "<Shapes><Line Class=\"Line\"/></Shapes><NestedPart><Part " +
                            handle + " Angle=\"0\"><TransPoint X=\"20\" Y=\"20\"/></Part></NestedPart></Entity>";
  // heavy entities in the layouts from AFirst on, and a forged group table in
  // the first layout from AForged on that has one
  const auto damaged = [&](int AFirst, int AForged) {
    std::string text = session;
    const std::size_t forged = text.find("<NestedChildsCount>", LayoutEntities(text, AForged - 1));
    text.insert(forged + std::string("<NestedChildsCount>").size(), "99;");
    std::string run;
    for (int i = 0; i < 30; ++i) run += heavy;
    for (int layout = 40; layout >= AFirst; --layout) text.insert(LayoutEntities(text, layout), run);
    return text;
  };
  struct TCase {
    int Heavy, Forged;
    const char* Error;
  } cases[] = {{12, 30, "MiB of memory to load"}, {12, 5, "claims 99 members"}};
  for (const TCase& c : cases) {
    const std::string text = damaged(c.Heavy, c.Forged);
    const std::string single = LoadOutcome(text, 1);
    ASSERT_NE(single.find(c.Error), std::string::npos) << single.substr(0, 200);
    ASSERT_NE(single.find("\"coedgeRelations\""), std::string::npos) << "no layout stayed";
    for (const int threads : {2, 4})
      EXPECT_TRUE(LoadOutcome(text, threads) == single)
          << "heavy from " << c.Heavy << ", forged at " << c.Forged << ", " << threads << " threads";
  }
}

TEST_F(Threads, TwoLoadsAtOnceEachGiveTheirOwnDocument) {
  // about 150 layouts each, enough for two threads to build side by side
  const std::vector<std::string> files = {Session(2560, 3), Session(2560, 4)};
  std::vector<std::string> alone;
  for (const std::string& f : files) alone.push_back(InfoText(f, 1));
  host::SetWorkerThreads(2);
  std::vector<std::string> together(files.size());
  std::vector<std::thread> loads;
  for (std::size_t i = 0; i < files.size(); ++i)
    loads.emplace_back([&, i] { together[i] = DocumentText(files[i]); });
  for (std::thread& t : loads) t.join();
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(together[i] == alone[i]) << files[i];
}

}  // namespace

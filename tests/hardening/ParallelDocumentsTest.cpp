// Documents opened and saved on threads of their own, as a host with two
// windows (or the batch converter) does: every reader on parallel threads,
// and two documents saved at once as signed packages. Run under the thread
// sanitizer (make test-thread), a data race in the readers, the model, the
// package writer or the signing is a finding; in every build the results
// must equal those of one thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/ReaderFuzz.h"
#include "tests/hardening/HostileInputs.h"
#include "host/core/Parallel.h"
#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/Operation.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "host/package/CertProvider.h"
#include "host/package/PackContainer.h"
#include "host/package/PackDeflate.h"
#include "tests/support/Files.h"
#include "tools/gen-session/SessionGenerator.h"
#include "tests/support/Throws.h"

namespace {

namespace fs = std::filesystem;

struct TInput {
  const char* Extension;
  std::string Bytes;
};

// The examples, and the example session saved as a package, so that each
// reader kind takes part.
const std::vector<TInput>& Inputs() {
  static const std::vector<TInput> inputs = [] {
    std::vector<TInput> list{{".nsd", tests::ReadFile(NESTIO_SOURCE_DIR "/examples/session.nsd")},
                             {".qxjob", tests::ReadFile(NESTIO_SOURCE_DIR "/examples/job.qxjob")}};
    host::TCADNestDocument doc;
    host::TMemoryStream in(list[0].Bytes.data(), list[0].Bytes.size());
    host::CADReaders().FindClass(".nsd")->Create(&doc)->LoadFromStream(in, ".nsd");
    host::TMemoryStream package;
    host::CADWriters().FindClass(".nsds")->Create(&doc)->SaveToStream(package, ".nsds");
    list.push_back({".nsds", std::string(package.Data().begin(), package.Data().end())});
    return list;
  }();
  return inputs;
}

// What a load leaves in the document, in a few numbers.
std::string Summary(host::TCADNestDocument& ADoc) {
  return std::to_string(ADoc.NestParts().GetCount()) + " parts, " + std::to_string(ADoc.NestPlates().GetCount()) +
         " plates, " + std::to_string(ADoc.NestResults().GetCount()) + " results, " +
         std::to_string(ADoc.MainPortion().GetShapes().GetCount()) + " shapes";
}

std::string LoadSummary(const TInput& AInput) {
  host::TCADNestDocument doc;
  host::TMemoryStream in(AInput.Bytes.data(), AInput.Bytes.size());
  host::CADReaders().FindClass(AInput.Extension)->Create(&doc)->LoadFromStream(in, AInput.Extension);
  return Summary(doc);
}

class ParallelDocuments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    nestio_fuzz::StartModulesOnce();
    host::AppSys().SetSetting(host::settings::SigningKey, NESTIO_DEV_SIGNING_KEY);
    host::OfferFileCertProvider();
    host::AppSys().SetSetting(host::settings::TemplateDir, NESTIO_SOURCE_DIR "/examples/templates");
  }
};

TEST_F(ParallelDocuments, EveryReaderOnParallelThreadsReadsAsOnOne) {
  std::vector<std::string> alone;
  for (const TInput& input : Inputs()) alone.push_back(LoadSummary(input));
  constexpr int Rounds = 4;
  std::vector<std::string> got(Inputs().size() * Rounds);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&got, i] { got[i] = LoadSummary(Inputs()[i % Inputs().size()]); });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], alone[i % Inputs().size()]) << i;
}

// Opens AInput, saves it as a signed package to ATarget and reopens that;
// what the reopened document holds, or the error.
std::string OpenSaveReopen(const TInput& AInput, const fs::path& ATarget) {
  try {
    {
      host::TCADNestDocument doc;
      host::TMemoryStream in(AInput.Bytes.data(), AInput.Bytes.size());
      host::CADReaders().FindClass(AInput.Extension)->Create(&doc)->LoadFromStream(in, AInput.Extension);
      host::CADWriters().FindClass(".nsds")->Create(&doc)->SaveToFile(ATarget.string(), ".nsds");
    }
    host::TCADNestDocument reopened;
    host::CADReaders().FindClass(".nsds")->Create(&reopened)->LoadFromFile(ATarget.string());
    return Summary(reopened);
  } catch (const host::Exception& e) {
    return std::string("error: ") + e.what();
  }
}

// Two documents, each opened, saved as a signed package and reopened on its
// own thread at the same time: each holds what it holds when one thread
// does the same (a load gives new identifiers, so the files differ there).
TEST_F(ParallelDocuments, TwoDocumentsSavedAtOnceAreThoseSavedAlone) {
  const fs::path folder = fs::temp_directory_path() / ("nestio-parallel-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const TInput* sources[] = {&Inputs()[0], &Inputs()[2]};
  const auto path = [&](const char* AKind, int AIndex) { return folder / (AKind + std::to_string(AIndex) + ".nsds"); };
  std::string alone[2], together[2];
  for (int i = 0; i < 2; ++i) alone[i] = OpenSaveReopen(*sources[i], path("alone", i));
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] { together[i] = OpenSaveReopen(*sources[i], path("together", i)); });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(alone[i].rfind("error", 0), std::string::npos) << alone[i];
    EXPECT_EQ(together[i], alone[i]) << i;
    EXPECT_EQ(alone[i], LoadSummary(*sources[i])) << i;  // and the package holds what the source did
  }
  fs::remove_all(folder);
}

// Runs AWork in an operation of AThreads threads.
template <class TWork>
auto WithThreads(int AThreads, TWork AWork) {
  host::TOperation operation;
  operation.SetThreads(AThreads);
  const host::TOperationScope scope(&operation);
  return AWork();
}

// A package's entries are inflated and its digests worked out on several
// threads: the document, and the refusal of a package whose entries are
// damaged, are those of one thread (the first damaged entry in archive
// order is named).
TEST_F(ParallelDocuments, APackageOpensOnSeveralThreadsAsOnOne) {
  const TInput& package = Inputs()[2];
  const std::string one = WithThreads(1, [&] { return LoadSummary(package); });
  for (const int threads : {2, 4}) EXPECT_EQ(WithThreads(threads, [&] { return LoadSummary(package); }), one);

  // "b.xml" is deflated in pieces, inflated piece by piece on several threads
  std::vector<host::TPackEntry> entries;
  for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"})
    entries.push_back({name, std::vector<std::uint8_t>(name[0] == 'b' ? 5 * host::DeflatePieceSize / 2 : 200000,
                                                       static_cast<std::uint8_t>(name[0]))});
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (std::size_t k = 0; k < entries[i].Data.size(); k += 7) entries[i].Data[k] = static_cast<std::uint8_t>(k * 31 + i);
  std::vector<std::uint8_t> zip = host::WritePackContainer(entries);
  // damage the deflated data of "b.xml" and "d.xml" in the middle
  for (const char* name : {"b.xml", "d.xml"}) {
    const std::string header = std::string("PK\x03\x04");
    const std::string text(zip.begin(), zip.end());
    std::size_t at = text.find(name);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(text.rfind(header, at), at - 30);
    const auto byte = [&zip](std::size_t AAt, int AShift) { return static_cast<std::size_t>(zip[AAt]) << AShift; };
    const std::size_t extra = byte(at - 2, 0) | byte(at - 1, 8);
    const std::size_t stored = byte(at - 30 + 18, 0) | byte(at - 30 + 19, 8) | byte(at - 30 + 20, 16);
    const std::size_t data = at + std::strlen(name) + extra;
    for (std::size_t k = data + stored / 3; k < data + stored / 3 + 64; ++k) zip[k] ^= 0x5a;
  }
  const auto refusal = [&] { return tests::ThrownMessage<host::ENrpPackage>([&] { host::ReadPackContainer(zip); }); };
  const std::string alone = WithThreads(1, refusal);
  EXPECT_NE(alone.find("\"b.xml\""), std::string::npos) << alone;
  for (const int threads : {2, 4}) EXPECT_EQ(WithThreads(threads, refusal), alone);
}

// A signed save serialises its parts, deflates them (a large one in pieces)
// and digests them on several threads: the package is byte for byte the one
// saved on one thread, and reads back as the same document.
TEST_F(ParallelDocuments, APackageSavesOnSeveralThreadsAsOnOne) {
  host::TCADNestDocument doc;
  host::TMemoryStream in(Inputs()[0].Bytes.data(), Inputs()[0].Bytes.size());
  host::CADReaders().FindClass(".nsd")->Create(&doc)->LoadFromStream(in, ".nsd");
  // a drawing of a few MB, so that "Shapes2D" is deflated in pieces
  for (int copy = 0; copy < 400; ++copy)
    for (int i = 0; i < doc.NestParts().GetCount(); ++i)
      doc.NestParts().GetPart(i)->GetShapes().CopyShapesAndNodesTo(doc.MainPortion().GetShapes(), false);
  const auto save = [&doc] {
    host::TMemoryStream out;
    host::CADWriters().FindClass(".nsds")->Create(&doc)->SaveToStream(out, ".nsds");
    return out.Data();
  };
  const std::vector<std::uint8_t> one = WithThreads(1, save);
  std::size_t largest = 0;
  for (const host::TPackEntry& e : host::ReadPackContainer(one)) largest = std::max(largest, e.Data.size());
  EXPECT_GT(largest, 2 * host::DeflatePieceSize);
  for (const int threads : {2, 4}) EXPECT_EQ(WithThreads(threads, save), one) << threads << " threads";
  // read back on several threads (its many shapes in pieces, its parts
  // parsed beside the digests), it is the document read on one: saved
  // again, the same bytes
  EXPECT_GT(doc.MainPortion().GetShapes().GetCount(), 2 * 4096);
  const auto reread = [&one] {
    host::TMemoryStream package(one.data(), one.size());
    host::TCADNestDocument read;
    host::CADReaders().FindClass(".nsds")->Create(&read)->LoadFromStream(package, ".nsds");
    host::TMemoryStream out;
    WithThreads(1, [&] {
      host::CADWriters().FindClass(".nsds")->Create(&read)->SaveToStream(out, ".nsds");
      return 0;
    });
    return std::make_pair(Summary(read), out.Data());
  };
  const auto alone = WithThreads(1, reread);
  EXPECT_EQ(alone.first, Summary(doc));
  EXPECT_EQ(alone.second, one);
  EXPECT_TRUE(WithThreads(4, reread) == alone);
}

// A session's sheet layouts are built on the worker threads: a generated
// session (blocks named by entities, mirrored parts, shared-edge groups; 150
// layouts, enough for two threads to build side by side) is read on two
// threads as on one, also by two loads at once.
TEST_F(ParallelDocuments, ASessionsLayoutsBuiltOnSeveralThreadsAreThoseBuiltOnOne) {
  TInput session{".nsd", ""};
  gensession::GenerateSession(2560 * 1024, 17, session.Bytes);
  const std::string one = WithThreads(1, [&] { return LoadSummary(session); });
  EXPECT_EQ(WithThreads(2, [&] { return LoadSummary(session); }), one);
  std::string got[2];
  WithThreads(2, [&] {
    std::thread other([&] { got[1] = LoadSummary(session); });
    got[0] = LoadSummary(session);
    other.join();
    return 0;
  });
  for (const std::string& g : got) EXPECT_EQ(g, one);
}

// Two documents opened at once, each in its operation (as a host with two
// windows gives each load its own), on the pool's threads too: each
// operation holds the warnings of its own document only, and a load that
// passes its model budget (a package of a million tiny elements, built in
// pieces on the pool) is refused by its own budget while the loads beside it
// open with theirs.
TEST_F(ParallelDocuments, TwoDocumentsOpenedAtOnceKeepTheirMessagesAndBudgetsApart) {
  const std::string ticket = Inputs()[1].Bytes;
  const std::string stands = "\"Template\": \"mounting-plate.nsd\"";
  ASSERT_NE(ticket.find(stands), std::string::npos);
  const auto missing = [&](const std::string& AName) {
    std::string t = ticket;
    t.replace(t.find(stands), stands.size(), "\"Template\": \"" + AName + ".nsd\"");
    return TInput{".qxjob", t};
  };
  const TInput first = missing("missing-first"), second = missing("missing-second");
  TInput heavyInput{".nsds", ""};
  for (const tests::THostileInput& input : tests::HostileInputs(1'000'000))
    if (input.Name == "package of two parts of tiny elements and texts") heavyInput.Bytes = input.Bytes;
  ASSERT_FALSE(heavyInput.Bytes.empty());
  const TInput& heavy = heavyInput;
  struct TOpened {
    std::vector<host::TShownMessage> Shown;
    std::string Refusal;
  };
  const auto openMany = [&](const TInput& AInput, bool AWithHeavy, std::vector<TOpened>& AOpened) {
    for (int i = 0; i < 6; ++i)
      for (const TInput* input : {&AInput, AWithHeavy && i % 2 == 0 ? &heavy : nullptr}) {
        if (!input) continue;
        host::TOperation load;
        load.SetThreads(4);
        const host::TOperationScope scope(&load);
        TOpened opened;
        try {
          LoadSummary(*input);
        } catch (const std::exception& e) {
          opened.Refusal = e.what();
        }
        opened.Shown = load.Messages();
        AOpened.push_back(opened);
      }
  };
  std::vector<TOpened> opened[2];
  std::thread other([&] { openMany(second, true, opened[1]); });
  openMany(first, false, opened[0]);
  other.join();
  std::size_t refused = 0;
  for (int d = 0; d < 2; ++d)
    for (const TOpened& o : opened[d]) {
      if (!o.Refusal.empty()) {
        ++refused;
        EXPECT_EQ(d, 1);
        EXPECT_NE(o.Refusal.find("MiB of memory to load"), std::string::npos) << o.Refusal;
        EXPECT_TRUE(o.Shown.empty());
        continue;
      }
      ASSERT_EQ(o.Shown.size(), 1u) << d;
      EXPECT_EQ(o.Shown[0].Kind, host::TMsgKind::Warning);
      EXPECT_NE(o.Shown[0].Text.find(d == 0 ? "missing-first" : "missing-second"), std::string::npos)
          << o.Shown[0].Text;
    }
  EXPECT_EQ(refused, 3u);
}

}  // namespace

// A nest document saved as a ".nsds" package keeps everything `nestio info
// --json --geometry` shows of it: the source, the package saved from it and a package
// saved again from that package give the same JSON, apart from the fields
// that name the reader and the document type it sets. The messages shown and
// parameters set during a load are left out as well: they tell what a reader
// said while reading (the legacy reader's notice about old files, the job
// reader's messages), not what the document holds.

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/documents/Documents.h"
#include "app/views/DocumentJson.h"
#include "host/core/App.h"
#include "host/package/CertProvider.h"
#include "tests/roundtrip/LayoutDocument.h"
#include "tests/support/Files.h"
#include "tests/support/ModuleEnvironment.h"
#include "tools/gen-session/SessionGenerator.h"

namespace {

using app::TJson;

// info --json with every part's and plate's contours.
const app::TJsonOptions WithGeometry = [] {
  app::TJsonOptions options;
  options.Geometry = true;
  return options;
}();

const std::set<std::string> IgnoredPaths = {"/file", "/reader", "/document/header/docType", "/messages",
                                            "/parameters"};

// Appends to ADiffs one line per JSON path at which A and B differ.
void CollectDiffs(const TJson& A, const TJson& B, const std::string& APath, std::vector<std::string>& ADiffs) {
  if (IgnoredPaths.count(APath)) return;
  if (A.type() != B.type()) {
    ADiffs.push_back(APath + ": " + A.dump() + " became " + B.dump());
  } else if (A.is_object()) {
    for (const auto& [key, value] : A.items()) {
      if (B.contains(key)) CollectDiffs(value, B.at(key), APath + "/" + key, ADiffs);
      else ADiffs.push_back(APath + "/" + key + ": " + value.dump() + " is missing");
    }
    for (const auto& [key, value] : B.items())
      if (!A.contains(key)) ADiffs.push_back(APath + "/" + key + ": " + value.dump() + " was added");
  } else if (A.is_array()) {
    if (A.size() != B.size())
      ADiffs.push_back(APath + ": " + std::to_string(A.size()) + " entries became " + std::to_string(B.size()));
    for (std::size_t i = 0; i < A.size() && i < B.size(); ++i)
      CollectDiffs(A[i], B[i], APath + "/" + std::to_string(i), ADiffs);
  } else if (A != B) {
    ADiffs.push_back(APath + ": " + A.dump() + " became " + B.dump());
  }
}

void ExpectSameInfo(const TJson& ABefore, const TJson& AAfter, const std::string& AStep) {
  std::vector<std::string> diffs;
  CollectDiffs(ABefore, AAfter, "", diffs);
  std::string text;
  for (std::size_t i = 0; i < diffs.size() && i < 20; ++i) text += "\n  " + diffs[i];
  if (diffs.size() > 20) text += "\n  ... and " + std::to_string(diffs.size() - 20) + " more";
  EXPECT_TRUE(diffs.empty()) << AStep << ": " << diffs.size() << " fields differ:" << text;
}

// A source document: a file in the tree, a file made by the test, or a
// document built in memory (with a name for its info).
struct TSource {
  std::string Name;
  std::function<std::string(const std::string& ADir)> File;  // the file to open, or "" for Document
  std::function<std::unique_ptr<host::TCADNestDocument>()> Document;
};

TSource TreeFile(const std::string& APath) {
  return {APath, [APath](const std::string&) { return std::string(NESTIO_SOURCE_DIR) + "/" + APath; }, nullptr};
}

TSource GeneratedSession(std::size_t AKiB, std::uint64_t ASeed) {
  const std::string name = "generated " + std::to_string(AKiB) + " KiB, seed " + std::to_string(ASeed);
  return {name,
          [AKiB, ASeed](const std::string& ADir) {
            std::string text;
            gensession::GenerateSession(AKiB * 1024, ASeed, text);
            const std::string file = ADir + "/generated.nsd";
            tests::WriteFile(file, text);
            return file;
          },
          nullptr};
}

void PrintTo(const TSource& ASource, std::ostream* AOut) { *AOut << ASource.Name; }

class PackageRoundTrip : public ::testing::TestWithParam<TSource> {
 protected:
  void SetUp() override {
    if (std::string(NESTIO_DEV_SIGNING_KEY).empty())
      GTEST_SKIP() << "configured with an external key: no private key to sign with";
    host::AppSys().SetSetting(host::settings::SigningKey, NESTIO_DEV_SIGNING_KEY);
    host::AppSys().SetSetting(host::settings::TemplateDir, std::string(NESTIO_SOURCE_DIR) + "/examples/templates");
    host::OfferFileCertProvider();
    // the process id in the name: ctest runs the cases in processes side by
    // side, which may place the fixture at the same address
    FDir = tests::MakeTempDir("roundtrip-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  // Opens AFile as `nestio info` does and returns its JSON with the document.
  TJson Open(const std::string& AFile, std::unique_ptr<host::TCADNestDocument>& ADocument) {
    host::AppSys().ClearMessages();
    host::AppSys().ClearParams();
    app::TOpenedDocument opened = app::OpenDocument(AFile);
    ADocument = std::move(opened.Document);
    return app::InfoJson(AFile, opened.ReaderClass, *ADocument, WithGeometry);
  }

  std::string FDir;
};

TEST_P(PackageRoundTrip, InfoOfTheSourceIsInfoOfItsPackages) {
  const TSource& source = GetParam();
  std::unique_ptr<host::TCADNestDocument> document;
  TJson before;
  if (source.Document) {
    document = source.Document();
    before = app::InfoJson("(built)", "(none)", *document, WithGeometry);
  } else {
    before = Open(source.File(FDir), document);
  }
  ASSERT_FALSE(before.at("document").at("parts").empty() && before.at("document").at("results").empty())
      << "a source without nest data shows nothing";

  const std::string first = FDir + "/first.nsds", second = FDir + "/second.nsds", third = FDir + "/third.nsds";
  app::SaveDocument(*document, first);
  std::unique_ptr<host::TCADNestDocument> reopened;
  const TJson afterFirst = Open(first, reopened);
  ExpectSameInfo(before, afterFirst, "source -> package");

  app::SaveDocument(*reopened, second);
  std::unique_ptr<host::TCADNestDocument> again;
  ExpectSameInfo(afterFirst, Open(second, again), "package -> package saved again");
  // nothing is left that a further save could lose or change
  app::SaveDocument(*again, third);
  EXPECT_TRUE(tests::ReadFile(second) == tests::ReadFile(third)) << "a package saved from its own reading differs";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PackageRoundTrip,
    ::testing::Values(TreeFile("examples/session.nsd"), TreeFile("examples/job.qxjob"),
                      TreeFile("examples/templates/mounting-plate.nsd"),
                      TreeFile("examples/templates/brackets/hinge-leaf.nsd"),
                      TreeFile("fuzz/corpus/nsd/parts-and-plates.nsd"),
                      TreeFile("fuzz/corpus/nsd/encoding-entities.nsd"),  // GBK, entities, an empty portion name
                      TreeFile("fuzz/corpus/job/ticket.qxjob"),
                      TreeFile("fuzz/corpus/package/session-v1-stored.nsds"),
                      TreeFile("fuzz/corpus/package/session-layouts-v1-stored.nsds"),
                      TSource{"built layout document", nullptr, tests::LayoutDocument},
                      GeneratedSession(16, 1), GeneratedSession(256, 7), GeneratedSession(2048, 2026)),
    [](const ::testing::TestParamInfo<TSource>& AInfo) {
      std::string name;
      for (const char c : AInfo.param.Name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace

// Sessions from the generator open through the ".nsd" reader that the built
// module registers, holding exactly what the generator says it wrote.

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/core/IO.h"
#include "host/core/ModuleVersion.h"
#include "host/core/PluginModule.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "host/model/NestResult.h"
#include "host/model/PartGroup.h"
#include "tools/gen-session/SessionGenerator.h"

namespace {

struct TFound {
  int LoneParts = 0, Groups = 0, GroupMembers = 0, Relations = 0;
};

TEST(GenSessionTest, GeneratedSessionsOpenWithTheCountsTheGeneratorReports) {
  host::TPluginModule module(NESTIO_MODULE_PATH);
  const host::TCADReaderClass* readerClass = host::CADReaders().FindClass(".nsd");
  ASSERT_NE(readerClass, nullptr);

  for (const std::uint64_t seed : {1u, 77u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string text;
    const gensession::TSessionCounts counts = gensession::GenerateSession(300 * 1024, seed, text);
    EXPECT_EQ(counts.Bytes, text.size());
    EXPECT_GE(text.size(), 300u * 1024);
    // through a file in the build tree, as a host opens it
    const std::string path = std::string(NESTIO_TEST_BINARY_DIR) + "/gen-" + std::to_string(seed) + ".nsd";
    {
      host::TFileStream out(path, host::TFileStream::TMode::fmCreate);
      out.Write(text.data(), text.size());
    }
    std::string again;
    gensession::GenerateSession(300 * 1024, seed, again);
    EXPECT_TRUE(again == text) << "the same seed must give the same bytes";

    host::TCADNestDocument doc;
    std::unique_ptr<host::TCADReader> reader = readerClass->Create(&doc);
    reader->LoadFromFile(path);
    std::remove(path.c_str());

    EXPECT_EQ(doc.NestParts().GetCount(), counts.Parts);
    EXPECT_EQ(doc.NestPlates().GetCount(), counts.Plates);
    ASSERT_EQ(doc.NestResults().GetCount(), counts.Results);
    TFound found;
    int shapes = 0;
    for (int i = 0; i < doc.NestResults().GetCount(); ++i) {
      const host::TGksNestResult& result = *doc.NestResults().Get(i);
      EXPECT_NE(result.GetPlate(), nullptr) << "result " << i;
      shapes += result.GetShapes().GetCount();
      found.Groups += result.GetGroups().GetCount();
      for (const auto& group : result.GetGroups()) found.GroupMembers += group->GetCount();
      found.Relations += static_cast<int>(result.GetCoedgeRecorder().GetRelations().size());
    }
    EXPECT_EQ(shapes, counts.LoneParts + counts.PlainShapes);
    EXPECT_EQ(found.Groups, counts.Groups);
    EXPECT_EQ(found.GroupMembers, counts.GroupMembers);
    // neighbours in a group stand edge to edge, so each group records its pairs
    EXPECT_GE(found.Relations, counts.GroupMembers - counts.Groups);
  }
}

}  // namespace

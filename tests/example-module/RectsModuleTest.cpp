// The example format module of docs/host-integration.md, loaded as a host
// loads a plug-in: its registrations, a load, a save and a refused file.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/ModuleVersion.h"
#include "host/core/PluginModule.h"
#include "host/model/Document.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace {

namespace fs = std::filesystem;

class RectsModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Module = std::make_unique<host::TPluginModule>(RECTS_MODULE_PATH); }
  static inline std::unique_ptr<host::TPluginModule> Module;

  static std::unique_ptr<host::TCADNestDocument> Open(const std::string& AFile) {
    auto document = std::make_unique<host::TCADNestDocument>();
    host::CADReaders().FindClass(".rects")->Create(document.get())->LoadFromFile(AFile);
    return document;
  }

  fs::path Folder() const {
    const fs::path folder = fs::path(NESTIO_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder);
    return folder;
  }
};

TEST_F(RectsModuleTest, LoadingRegistersAReaderAndAWriter) {
  const host::TCADReaderClass* reader = host::CADReaders().FindClass(".RECTS");
  const host::TCADWriterClass* writer = host::CADWriters().FindClass(".rects");
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(reader->ClassName(), "TRectsReader");
  EXPECT_EQ(writer->ClassName(), "TRectsWriter");
}

TEST_F(RectsModuleTest, ItsVersionRecordIsReadFromTheModuleFile) {
  const host::TModuleVersion version = host::ReadModuleVersion(RECTS_MODULE_PATH);
  EXPECT_EQ(version.Name, "rects");
  EXPECT_EQ(version.Description, "Rectangular parts");
  EXPECT_EQ(version.Version, "1.0.0");
}

TEST_F(RectsModuleTest, WhatIsSavedOpensAgain) {
  const fs::path in = Folder() / "in.rects", out = Folder() / "out.rects";
  tests::WriteFile(in, "bracket 4 120 40\n\nplate 1 300 200.5\n");
  const auto document = Open(in.string());
  ASSERT_EQ(document->NestParts().GetCount(), 2);
  EXPECT_EQ(document->NestParts().GetPart(0)->GetName(), "bracket");
  EXPECT_EQ(document->NestParts().GetPart(1)->GetAmount(), 1);

  host::CADWriters().FindClass(".rects")->Create(document.get())->SaveToFile(out.string(), ".rects");
  EXPECT_EQ(tests::ReadFile(out), "bracket 4 120 40\nplate 1 300 200.5\n");
  EXPECT_EQ(Open(out.string())->NestParts().GetCount(), 2);
}

TEST_F(RectsModuleTest, ALineThatIsNoRectangleRefusesTheFile) {
  const fs::path in = Folder() / "bad.rects";
  tests::WriteFile(in, "bracket 4 120 40\nplate one 300 200\n");
  EXPECT_THROW_MSG(Open(in.string()), host::EReadError, "rects: line 2 is not NAME AMOUNT WIDTH HEIGHT");
}

}  // namespace

#include <gtest/gtest.h>

#include "host/core/IO.h"
#include "host/model/Document.h"

namespace {

class TRecordingReader : public host::TCADReader {
 public:
  static constexpr const char* ClassName = "TRecordingReader";
  using TCADReader::TCADReader;
  void LoadFromStream(host::TStream&, const std::string&) override {}
};

class TOtherReader : public TRecordingReader {
 public:
  static constexpr const char* ClassName = "TOtherReader";
  using TRecordingReader::TRecordingReader;
};

TEST(Registry, KeepsOrderAndFindsTheFirstRegistrationIgnoringCase) {
  host::TCADReaders readers;
  readers.RegisterReader(".abc", "", "First", host::ReaderClass<TRecordingReader>(), 1);
  readers.RegisterReader(".ABC", "Tag", "Second", host::ReaderClass<TOtherReader>(), 2);
  readers.RegisterReader(".xyz", "", "Third", host::ReaderClass<TOtherReader>(), 0);

  const auto entries = readers.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Description, "First");
  EXPECT_EQ(entries[1].FormatTag, "Tag");
  EXPECT_EQ(entries[2].Category, 0);

  for (const char* ext : {".abc", ".ABC", "abc", ".aBc"}) {
    const host::TCADReaderClass* cls = readers.FindClass(ext);
    ASSERT_NE(cls, nullptr) << ext;
    EXPECT_EQ(cls->ClassName(), "TRecordingReader") << ext;
  }
  EXPECT_EQ(readers.FindClass(".xyz")->ClassName(), "TOtherReader");
  EXPECT_EQ(readers.FindClass(".nsd"), nullptr);
  EXPECT_EQ(readers.FindClass(""), nullptr);
}

TEST(Registry, ClassCreatesItsReaderForTheDocument) {
  host::TCADNestDocument doc;
  std::unique_ptr<host::TCADReader> reader = host::ReaderClass<TOtherReader>().Create(&doc);
  ASSERT_NE(dynamic_cast<TOtherReader*>(reader.get()), nullptr);
  EXPECT_EQ(reader->Document(), &doc);
}

TEST(Registry, HookThatThrowsRefusesOnlyThatRegistration) {
  host::TCADReaders readers;
  int calls = 0;
  readers.SetRegistrationHook([&](const auto& AEntry) {
    if (++calls == 2) throw host::Exception("refused " + AEntry.Extension);
  });
  readers.RegisterReader(".a", "", "", host::ReaderClass<TRecordingReader>(), 0);
  EXPECT_THROW(readers.RegisterReader(".b", "", "", host::ReaderClass<TRecordingReader>(), 0), host::Exception);
  readers.RegisterReader(".c", "", "", host::ReaderClass<TRecordingReader>(), 0);
  const auto entries = readers.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Extension, ".a");
  EXPECT_EQ(entries[1].Extension, ".c");
}

TEST(Registry, FileExtension) {
  EXPECT_EQ(host::FileExtension("a/b.NSD"), ".nsd");
  EXPECT_EQ(host::FileExtension("a.b/c"), "");
  EXPECT_EQ(host::FileExtension("job.qxjob"), ".qxjob");
  EXPECT_EQ(host::FileExtension("noext"), "");
}

}  // namespace

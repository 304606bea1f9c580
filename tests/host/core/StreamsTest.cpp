#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/core/AtomicFile.h"
#include "host/core/Exceptions.h"
#include "host/core/Streams.h"
#include "tests/support/Files.h"
#include "tests/support/Throws.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const char* AName) {
  const fs::path dir = fs::temp_directory_path() / ("nestio-streams-" + std::to_string(::getpid()) + AName);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
  host::TMemoryStream s;
  s.Write("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  s.SetPosition(1);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "ello");
  EXPECT_EQ(s.Read(buf, 1), 0u);
  s.Seek(-2, host::TSeekOrigin::soEnd);
  s.Write("LOOO", 4);
  EXPECT_EQ(std::string(s.Data().begin(), s.Data().end()), "helLOOO");
  EXPECT_THROW(s.Seek(-1, host::TSeekOrigin::soBeginning), host::EFileError);
}

TEST(Streams, FileStreamNamesTheFileItCannotOpen) {
  EXPECT_THROW_MSG(host::TFileStream("/no/such/dir/file", host::TFileStream::TMode::fmOpenRead), host::EFileError,
                   testing::HasSubstr("/no/such/dir/file"));
}

TEST(AtomicFile, ReplacesTheFileAndKeepsItsMode) {
  const fs::path dir = FreshDir("replace");
  const fs::path file = dir / "doc.bin";
  { std::ofstream(file) << "old"; }
  ::chmod(file.c_str(), 0640);
  host::WriteFileAtomically(file.string(), {'n', 'e', 'w'});
  EXPECT_EQ(tests::ReadFile(file.string()), "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(AtomicFile, ARefusedCheckLeavesTheOldFileAndNoTemporary) {
  const fs::path dir = FreshDir("refuse");
  const fs::path file = dir / "doc.bin";
  { std::ofstream(file) << "old"; }
  std::string checked;
  EXPECT_THROW(host::WriteFileAtomically(file.string(), {'n', 'e', 'w'},
                                         [&](const std::string& ATemp) {
                                           checked = tests::ReadFile(ATemp);
                                           throw host::ECADWriter("not good");
                                         }),
               host::ECADWriter);
  EXPECT_EQ(checked, "new");
  EXPECT_EQ(tests::ReadFile(file.string()), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(AtomicFile, AFolderThatCannotBeWrittenIsReported) {
  EXPECT_THROW(host::WriteFileAtomically("/no/such/dir/doc.bin", {'x'}), host::EFileError);
}

}  // namespace

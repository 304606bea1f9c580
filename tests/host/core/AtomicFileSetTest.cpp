// Files replaced together: all in place after the commit, none before it,
// no temporary file left either way, and more files than the process may
// keep open.

#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/core/AtomicFile.h"
#include "host/core/Exceptions.h"
#include "tests/support/Files.h"

namespace {

void Add(host::TAtomicFileSet& ASet, const std::string& AFile, const std::string& AText) {
  ASet.Add(AFile, AText.data(), AText.size());
}

TEST(AtomicFileSet, TargetsChangeOnlyAtTheCommitAndKeepTheirMode) {
  const std::string dir = tests::MakeTempDir("fileset-commit");
  tests::WriteFile(dir + "/old.svg", "old");
  ::chmod((dir + "/old.svg").c_str(), 0640);
  {
    host::TAtomicFileSet set;
    Add(set, dir + "/old.svg", "replaced");
    Add(set, dir + "/new.svg", "new");
    Add(set, dir + "/empty.svg", "");
    // before the commit only the temporary files are new
    EXPECT_EQ(tests::ReadFile(dir + "/old.svg"), "old");
    EXPECT_EQ(tests::FileNames(dir).count("new.svg"), 0u);
    set.Commit();
  }
  EXPECT_EQ(tests::FileNames(dir), (std::set<std::string>{"empty.svg", "new.svg", "old.svg"}));
  EXPECT_EQ(tests::ReadFile(dir + "/old.svg"), "replaced");
  EXPECT_EQ(tests::ReadFile(dir + "/new.svg"), "new");
  EXPECT_EQ(tests::ReadFile(dir + "/empty.svg"), "");
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/old.svg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFileSet, WithoutACommitOrAfterARefusalNothingChanges) {
  const std::string dir = tests::MakeTempDir("fileset-abandon");
  tests::WriteFile(dir + "/old.svg", "old");
  std::filesystem::create_directory(dir + "/folder.svg");
  {
    host::TAtomicFileSet set;
    Add(set, dir + "/old.svg", "replaced");
    Add(set, dir + "/new.svg", "new");
    // a folder is never replaced by a file; the set is then given up
    EXPECT_THROW(Add(set, dir + "/folder.svg", "x"), host::EFileError);
  }
  EXPECT_EQ(tests::FileNames(dir), (std::set<std::string>{"folder.svg", "old.svg"}));
  EXPECT_EQ(tests::ReadFile(dir + "/old.svg"), "old");
}

TEST(AtomicFileSet, HoldsMoreFilesThanTheProcessMayKeepOpen) {
  const std::string dir = tests::MakeTempDir("fileset-many");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit low = before;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  bool committed = false;
  {
    host::TAtomicFileSet set;
    try {
      for (int i = 0; i < 200; ++i) Add(set, dir + "/" + std::to_string(i) + ".svg", std::to_string(i));
      set.Commit();
      committed = true;
    } catch (const host::EFileError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  ::setrlimit(RLIMIT_NOFILE, &before);
  ASSERT_TRUE(committed);
  EXPECT_EQ(tests::FileNames(dir).size(), 200u);
  EXPECT_EQ(tests::ReadFile(dir + "/199.svg"), "199");
}

}  // namespace

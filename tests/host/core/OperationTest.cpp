// Operations: what a load shows and keeps, apart from other loads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "host/core/App.h"
#include "host/core/Operation.h"

namespace {

// A part of an operation shows and sets through it, takes its thread count
// unless it has its own, and finds what it keeps; the scope gives the thread
// back its operation, and AppSys() reaches the calling thread's.
TEST(Operation, APartReportsToTheWholeAndScopesNest) {
  const std::size_t processShown = host::AppSys().Messages().size();
  host::TOperation whole;
  whole.SetThreads(3);
  const int tag = 0, other = 0;
  whole.Keep(&tag, std::make_shared<std::string>("kept"));
  {
    const host::TOperationScope outer(&whole);
    host::TOperation part(whole);
    EXPECT_EQ(part.Threads(), 3);
    part.SetThreads(1);
    EXPECT_EQ(part.Threads(), 1);
    ASSERT_NE(part.Kept(&tag), nullptr);
    EXPECT_EQ(*std::static_pointer_cast<std::string>(part.Kept(&tag)), "kept");
    EXPECT_EQ(part.Kept(&other), nullptr);
    {
      const host::TOperationScope inner(&part);
      EXPECT_EQ(&host::CurrentOperation(), &part);
      host::AppSys().ShowMsg("from the part", host::TMsgKind::Warning);
      host::AppSys().SetParam("LoadDocMsg", "part");
    }
    EXPECT_EQ(&host::CurrentOperation(), &whole);
    const host::TOperationScope none(nullptr);
    EXPECT_EQ(&host::CurrentOperation(), &whole);
  }
  EXPECT_NE(&host::CurrentOperation(), &whole);
  ASSERT_EQ(whole.Messages().size(), 1u);
  EXPECT_EQ(whole.Messages()[0].Text, "from the part");
  EXPECT_EQ(whole.GetParam("LoadDocMsg"), "part");
  EXPECT_EQ(host::AppSys().Messages().size(), processShown);  // the process's own saw nothing
  whole.Keep(&tag, nullptr);
  EXPECT_EQ(whole.Kept(&tag), nullptr);
}

// A setting an operation holds (a document's template folders) is what
// AppSys() gives its threads and its parts, over the process's; a load on
// another thread at the same time sees its own or the process's.
TEST(Operation, ItsOwnSettingsHoldForItAlone) {
  const char* name = host::settings::TemplateDir;
  const std::string before = host::AppSys().GetSetting(name);
  host::AppSys().SetSetting(name, "process");
  host::TOperation first, second;
  first.SetSetting(name, "first");
  std::string seen[3];
  {
    const host::TOperationScope scope(&first);
    host::TOperation part(first);
    const host::TOperationScope inner(&part);
    std::thread other([&] {
      const host::TOperationScope its(&second);
      seen[1] = host::AppSys().GetSetting(name);
      second.SetSetting(name, "second");
      seen[2] = host::AppSys().GetSetting(name);
    });
    other.join();
    seen[0] = host::AppSys().GetSetting(name);
  }
  EXPECT_EQ(seen[0], "first");
  EXPECT_EQ(seen[1], "process");
  EXPECT_EQ(seen[2], "second");
  EXPECT_EQ(host::AppSys().GetSetting(name), "process");
  host::AppSys().SetSetting(name, before);
}

}  // namespace

// Operations: what a load shows and keeps, apart from other loads.

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace

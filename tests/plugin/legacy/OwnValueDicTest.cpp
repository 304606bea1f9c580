// The owning dictionary frees the values it replaces, removes and holds at the end.

#include <memory>

#include <gtest/gtest.h>

#include "plugin/legacy/OwnValueDic.h"

namespace {

struct TCounted {
  explicit TCounted(int& ALive) : Live(ALive) { ++Live; }
  ~TCounted() { --Live; }
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;
  int& Live;
};

TEST(OwnValueDic, FreesReplacedRemovedAndRemainingValues) {
  int live = 0;
  {
    plugin::legacy::TOwnValueDicOf<TCounted> dic;
    TCounted* first = dic.AddOrSetValue(1, std::make_unique<TCounted>(live));
    EXPECT_EQ(dic.TryGetValue(1), first);
    TCounted* second = dic.AddOrSetValue(1, std::make_unique<TCounted>(live));
    EXPECT_EQ(live, 1) << "the replaced value was not freed";
    EXPECT_EQ(dic.TryGetValue(1), second);
    dic.AddOrSetValue(2, std::make_unique<TCounted>(live));
    dic.AddOrSetValue(-3, std::make_unique<TCounted>(live));
    dic.Remove(2);
    EXPECT_EQ(live, 2);
    EXPECT_EQ(dic.TryGetValue(2), nullptr);
    EXPECT_EQ(dic.Count(), 2);
  }
  EXPECT_EQ(live, 0) << "values left in the dictionary were not freed with it";
}

TEST(OwnValueDic, HoldsStringListsUnderIntegerKeys) {
  plugin::legacy::TOwnValueDic groups;
  groups.AddOrSetValue(0, std::make_unique<plugin::legacy::TStringList>(plugin::legacy::TStringList{"0;0;90;10;20"}));
  ASSERT_NE(groups.TryGetValue(0), nullptr);
  EXPECT_EQ(groups.TryGetValue(0)->front(), "0;0;90;10;20");
  EXPECT_EQ(groups.TryGetValue(1), nullptr);
}

}  // namespace

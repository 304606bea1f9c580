#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/Guid.h"

namespace {

TEST(Guid, ParsesOnlyTheBracedFormAndRoundTrips) {
  const auto g = host::TGUID::Parse("{310cc14b-D4E4-4F0C-9340-2199EDE9736C}");
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->ToString(), "{310CC14B-D4E4-4F0C-9340-2199EDE9736C}");
  EXPECT_EQ(*g, host::TGUID::FromLiteral("{310CC14B-D4E4-4F0C-9340-2199EDE9736C}"));
  EXPECT_TRUE(host::TGUID::Parse("{00000000-0000-0000-0000-000000000000}")->IsZero());

  for (const char* bad : {"", "310CC14B-D4E4-4F0C-9340-2199EDE9736C", "{310CC14B-D4E4-4F0C-9340-2199EDE9736}",
                          "{310CC14B-D4E4-4F0C-9340-2199EDE9736CC}", "{310CC14B+D4E4-4F0C-9340-2199EDE9736C}",
                          "{310CC14B-D4E4-4F0C-9340-2199EDE9736G}", "(310CC14B-D4E4-4F0C-9340-2199EDE9736C)"})
    EXPECT_FALSE(host::TGUID::Parse(bad).has_value()) << bad;
}

// Version-4 identifiers; forked children (as a batch makes them) draw
// their own, never their siblings' or their parent's.
TEST(Guid, NewGuidsAreVersion4AndDifferAcrossForks) {
  const auto a = host::TGUID::New(), b = host::TGUID::New();
  EXPECT_NE(a, b);
  for (const auto& g : {a, b}) {
    EXPECT_EQ(g.Bytes[6] >> 4, 4);
    EXPECT_EQ(g.Bytes[8] >> 6, 2);
  }
  std::set<host::TGUID> seen{a, b};
  for (int child = 0; child < 8; ++child) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const auto g = host::TGUID::New();
      _exit(::write(fds[1], g.Bytes.data(), g.Bytes.size()) == 16 ? 0 : 1);
    }
    ::close(fds[1]);
    host::TGUID g;
    EXPECT_EQ(::read(fds[0], g.Bytes.data(), g.Bytes.size()), 16);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(seen.insert(g).second) << g.ToString();
  }
}

// A derived sequence is the same for the same seed, another for another
// seed, and keeps the version-4 layout; random identifiers come back after it.
TEST(Guid, DerivedSequencesRepeatPerSeed) {
  const auto sequence = [](std::uint8_t ASeed) {
    std::array<std::uint8_t, 16> seed{};
    seed[15] = ASeed;
    host::TGUID::DeriveFrom(seed);
    std::vector<host::TGUID> ids;
    for (int i = 0; i < 64; ++i) ids.push_back(host::TGUID::New());
    host::TGUID::StopDeriving();
    return ids;
  };
  const auto a = sequence(1), again = sequence(1), b = sequence(2);
  EXPECT_EQ(a, again);
  std::set<host::TGUID> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  EXPECT_EQ(all.size(), a.size() + b.size());
  for (const auto& g : a) {
    EXPECT_EQ(g.Bytes[6] >> 4, 4);
    EXPECT_EQ(g.Bytes[8] >> 6, 2);
  }
  EXPECT_EQ(all.count(host::TGUID::New()), 0u);
}

}  // namespace

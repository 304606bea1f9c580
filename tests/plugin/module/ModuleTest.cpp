// Loads the built plug-in into a fresh process (each case runs in a child
// process, since a module starts only once per process) and checks what its
// start-up leaves in the host.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/ModuleVersion.h"
#include "host/core/PluginModule.h"
#include "tests/plugin/module/RegistrationTable.h"

namespace {

using tests::TExpectedRow;

template <class TEntries>
bool Matches(const TEntries& AEntries, const std::vector<TExpectedRow>& ARows, bool AReaders) {
  std::size_t k = 0;
  for (const TExpectedRow& row : ARows) {
    if (row.Reader != AReaders) continue;
    if (k >= AEntries.size()) return false;
    const auto& e = AEntries[k++];
    if (e.Extension != row.Extension || e.FormatTag != row.FormatTag || e.Description != row.Description ||
        e.Class->ClassName() != row.ClassName || e.Category != row.Category)
      return false;
  }
  return k == AEntries.size();
}

TEST(ModuleDeathTest, StartUpSetsTheNestExtensionAndRegistersTheTable) {
  EXPECT_EXIT(
      {
        host::AppSys().SetNestDocExt(".other");
        host::AppSys().SetNestDocDesc("Nest Document");
        host::TPluginModule module(NESTIO_MODULE_PATH);
        bool ok = host::AppSys().NestDocExt() == ".nsds" &&
                  Matches(host::CADReaders().Entries(), tests::ExpectedRows("Nest Document"), true) &&
                  Matches(host::CADWriters().Entries(), tests::ExpectedRows("Nest Document"), false);
        // Unloading withdraws nothing.
        module.Unload();
        ok = ok && host::AppSys().NestDocExt() == ".nsds" &&
             Matches(host::CADReaders().Entries(), tests::ExpectedRows("Nest Document"), true);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ModuleDeathTest, AnEmptyNestDocDescIsRegisteredAsItIs) {
  EXPECT_EXIT(
      {
        host::AppSys().SetNestDocDesc("");
        host::TPluginModule module(NESTIO_MODULE_PATH);
        std::exit(Matches(host::CADReaders().Entries(), tests::ExpectedRows(""), true) &&
                          Matches(host::CADWriters().Entries(), tests::ExpectedRows(""), false)
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A host registry that refuses a registration part-way: the registrations made
// before it stay, the host process survives, and the host is told.
TEST(ModuleDeathTest, ARefusedRegistrationKeepsTheEarlierOnes) {
  const std::vector<TExpectedRow> rows = tests::ExpectedRows("Nest Document");
  if (rows.size() < 2) GTEST_SKIP() << "the table has fewer than two rows";
  EXPECT_EXIT(
      {
        int calls = 0;
        auto refuseSecond = [&calls](const auto&) {
          if (++calls == 2) throw host::Exception("registry full");
        };
        host::CADReaders().SetRegistrationHook(refuseSecond);
        host::CADWriters().SetRegistrationHook(refuseSecond);
        host::TPluginModule module(NESTIO_MODULE_PATH);
        const auto readers = host::CADReaders().Entries();
        const auto writers = host::CADWriters().Entries();
        const auto messages = host::AppSys().Messages();
        const bool ok = readers.size() + writers.size() == 1 && host::AppSys().NestDocExt() == ".nsds" &&
                        !messages.empty() && messages.back().Text.find("registry full") != std::string::npos;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Module, VersionRecordIsReadFromTheFile) {
  const host::TModuleVersion v = host::ReadModuleVersion(NESTIO_MODULE_PATH);
  EXPECT_EQ(v.Name, "nestio");
  EXPECT_EQ(v.Description, "Nest Package Reader");
  EXPECT_FALSE(v.Version.empty());
}

}  // namespace

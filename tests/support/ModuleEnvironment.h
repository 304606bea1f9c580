#pragma once
// The built module loaded once per test program, as a host loads it; every
// test of the program shares it. Include from one source file of a program.

#include <memory>

#include <gtest/gtest.h>

#include "host/core/ModuleVersion.h"
#include "host/core/PluginModule.h"

namespace tests {

class TModuleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { FModule = std::make_unique<host::TPluginModule>(NESTIO_MODULE_PATH); }

 private:
  std::unique_ptr<host::TPluginModule> FModule;
};

inline const auto* const ModuleEnvironment = ::testing::AddGlobalTestEnvironment(new TModuleEnvironment);

}  // namespace tests

#include "app/commands/Plugin.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/ModuleVersion.h"

namespace app::inline commands {

namespace {

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace

std::string FindPlugin(const std::string& AExplicit) {
  if (!AExplicit.empty()) return AExplicit;
  if (const char* env = std::getenv("NESTIO_PLUGIN"); env && *env) return env;
  const auto here = ExecutableFolder();
  const std::vector<std::filesystem::path> candidates = {
      here / "nestio.so", here / ".." / "lib" / "nestio" / "plugins" / "nestio.so"};
  for (const auto& c : candidates)
    if (std::filesystem::exists(c)) return c.lexically_normal().string();
  throw host::EFileError("Cannot find the nestio plug-in beside " + here.string() +
                         "; name it with --plugin or NESTIO_PLUGIN");
}

std::unique_ptr<host::TPluginModule> LoadPlugin(const std::string& APath) {
  const auto refuse = [&APath](const std::string& AWhy) {
    throw host::EFileError("Cannot load plug-in \"" + APath + "\": not a nestio plug-in (" + AWhy + ")");
  };
  try {
    host::ReadModuleVersion(APath);
  } catch (const host::EResNotFound& e) {
    refuse(std::string("no nestio version record: ") + e.what());
  } catch (const host::EFileError&) {
    // a file that cannot be read: the loader says why
  }
  auto module = std::make_unique<host::TPluginModule>(APath);
  if (host::CADReaders().Entries().empty() && host::CADWriters().Entries().empty())
    refuse("it registered no reader and no writer");
  return module;
}

}  // namespace app::commands
#include "app/commands/Plugin.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/core/Exceptions.h"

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

}  // namespace app::commands
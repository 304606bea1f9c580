#include "app/documents/SaveCheck.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include <fmt/core.h>

#include "app/documents/Documents.h"
#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/model/Document.h"

namespace app::inline documents {

namespace {

// A scratch name beside AFileName with the same extension, so that the same
// writer, folder and file system are tried.
std::filesystem::path ScratchBeside(const std::string& AFileName) {
  const std::filesystem::path out(AFileName);
  return out.parent_path() / fmt::format(".{}.save-check-{}{}", out.stem().string(), ::getpid(), host::FileExtension(AFileName));
}

// Removes the scratch file however the trial ended.
struct TScratch {
  std::filesystem::path Path;
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove(Path, ec);
  }
};

}  // namespace

std::string SaveFailureHint(const std::exception& AError) {
  if (!dynamic_cast<const host::EZrApp*>(&AError)) return {};
  const std::string keyFile = host::AppSys().GetSetting(host::settings::SigningKey);
  return fmt::format(" (signing key: {})", keyFile.empty() ? "none; make a pair with \"nestio keygen\", build the plug-in with "
                                                       "-DNESTIO_VERIFY_KEY=PUBLIC.pem and give the private key with --key or "
                                                       "NESTIO_SIGNING_KEY (docs/host-integration.md)"
                                                     : keyFile);
}

void CheckSaveable(const std::string& AFileName) {
  RequireWriter(AFileName);
  // a plate and a part: enough for every writer to do all it does, signing included
  host::TCADNestDocument trial;
  trial.NestPlates().AddRect(100.0, 100.0, 1, "Save check", 0.0);
  const TScratch scratch{ScratchBeside(AFileName)};
  try {
    SaveDocument(trial, scratch.Path.string());
  } catch (const std::exception& e) {
    throw std::runtime_error(fmt::format("{} cannot be saved: {}{}", AFileName, e.what(), SaveFailureHint(e)));
  }
}

}  // namespace app::documents

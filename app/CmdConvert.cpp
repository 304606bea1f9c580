// nestio convert: open a document through its reader and save it through the
// writer registered for the output's extension, signing packages with the
// private key from --key, $NESTIO_SIGNING_KEY or the build tree's
// development key.

#include <cstdlib>
#include <filesystem>

#include <fmt/core.h>

#include "app/BatchConsole.h"
#include "app/Commands.h"
#include "app/Settings.h"
#include "app/Documents.h"
#include "host/App.h"
#include "host/CertProvider.h"
#include "host/Exceptions.h"

namespace app {

namespace {

// The signing key to use: AExplicit, else $NESTIO_SIGNING_KEY, else the
// development key of the build tree this program runs from (empty if none).
std::string SigningKeyFile(const std::string& AExplicit) {
  if (!AExplicit.empty()) return AExplicit;
  if (const char* env = std::getenv("NESTIO_SIGNING_KEY"); env && *env) return env;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto dev = self.parent_path() / ".." / "keys" / "dev-signing-key.pem";
  return std::filesystem::exists(dev, ec) ? dev.lexically_normal().string() : std::string();
}

}  // namespace

void AddConvertCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("convert", "Open a document and save it in the format of OUT's extension");
  AddCodePageOption(*cmd, AContext);
  auto in = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto key = std::make_shared<std::string>();
  cmd->add_option("IN", *in, "Document to open")->required();
  cmd->add_option("OUT", *out, "Document to write (its extension picks the writer)")->required();
  cmd->add_option("--key", *key, "Private key (PEM) that signs packages (default: $NESTIO_SIGNING_KEY, "
                                 "then the build tree's development key)");
  auto batch = AddBatchOptions(*cmd);  // IN and OUT as folders: every document of IN into OUT
  cmd->callback([&AContext, in, out, key, batch] {
    AContext.EnsurePlugin();
    const std::string keyFile = SigningKeyFile(*key);
    host::AppSys().SetSetting(host::settings::SigningKey, keyFile);
    host::OfferFileCertProvider();
    if (IsBatch(*in, *batch)) {
      AContext.ExitCode = ConvertFolder(*in, *out, *batch);
      return;
    }
    TOpenedDocument opened = OpenDocument(*in);
    RequireContentToSave(*opened.Document);
    std::string writer;
    try {
      writer = SaveDocument(*opened.Document, *out);
    } catch (const host::EZrApp& e) {
      // The provider's failure says nothing of the key; name the key file.
      throw host::EZrApp(std::string(e.what()) + " (signing key: " +
                         (keyFile.empty() ? "none; give --key or NESTIO_SIGNING_KEY" : keyFile) + ")");
    }
    fmt::print("{} (read by {}) -> {} (written by {})\n", *in, opened.ReaderClass, *out, writer);
  });
}

}  // namespace app

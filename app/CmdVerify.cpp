// nestio verify: load a package through its registered reader and report
// whether its signature was checked and holds.

#include <fmt/core.h>

#include "app/Commands.h"
#include "app/Settings.h"
#include "app/Documents.h"
#include "host/Exceptions.h"
#include "host/Package.h"
#include "host/Streams.h"

namespace app {

namespace {

// The "Major" of the package's "DocVersion" (0 when absent); raises when the
// file is not a package.
int DocumentMajor(const std::string& AFileName) {
  host::TFileStream file(AFileName, host::TFileStream::TMode::fmOpenRead);
  host::TDbPackage package;
  package.LoadFromBytes(file.ReadAll());
  return package.DocXml().document_element().child("DocVersion").attribute("Major").as_int(0);
}

}  // namespace

void AddVerifyCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("verify", "Check a package's signature: exit 0 verified, 1 refused, "
                                            "3 not signed (its version needs no signature)");
  AddCodePageOption(*cmd, AContext);
  auto file = std::make_shared<std::string>();
  cmd->add_option("FILE", *file, "Package to check")->required();
  cmd->callback([&AContext, file] {
    AContext.EnsurePlugin();
    try {
      const int major = DocumentMajor(*file);
      // The package readers check the signature of every version above 1
      // while loading; a load that succeeds has checked it.
      OpenDocument(*file);
      if (major > 1) {
        fmt::print("{}: verified\n", *file);
        AContext.ExitCode = ExitOk;
      } else {
        fmt::print("{}: not signed (document version {})\n", *file, major);
        AContext.ExitCode = ExitNotSigned;
      }
    } catch (const host::Exception& e) {
      fmt::print(stderr, "{}: {}\n", *file, e.what());
      AContext.ExitCode = ExitRefused;
    }
  });
}

}  // namespace app

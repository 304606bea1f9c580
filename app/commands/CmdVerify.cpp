// nestio verify: open a package once, through a registered package reader
// that checks signatures, and report what its checks established: every part
// signed, the drawing alone, or a version that needs no signature.

#include <memory>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/commands/Settings.h"
#include "app/documents/Console.h"
#include "app/documents/Documents.h"
#include "app/views/Outcome.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/package/Package.h"

namespace app::inline commands {

namespace {

// True when readers of AClass check package signatures.
bool ChecksSignatures(const host::TCADReaderClass& AClass) {
  host::TCADNestDocument scratch;
  const std::unique_ptr<host::TCADReader> reader = AClass.Create(&scratch);
  const auto* package = dynamic_cast<const host::TPackReader*>(reader.get());
  return package && package->ChecksSignature();
}

// The extensions verify accepts: those of readers that check signatures.
std::string SignedExtensions() {
  std::string list;
  for (const auto& e : host::CADReaders().Entries())
    if (ChecksSignatures(*e.Class)) list += (list.empty() ? "" : ", ") + e.Extension;
  return list;
}

TFileOutcome Verify(const std::string& AFile, int& AExitCode) {
  TFileOutcome outcome{AFile, "refused", "", {}};
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(host::FileExtension(AFile));
  if (!cls || !ChecksSignatures(*cls)) {
    AExitCode = ExitUsage;
    outcome.Outcome = "wrong kind";
    outcome.Message = "not a signed package: verify opens only " + SignedExtensions() + " files";
    return outcome;
  }
  try {
    const TOpenedDocument opened = OpenDocumentWith(*cls, AFile);
    const auto& reader = dynamic_cast<const host::TPackReader&>(*opened.Reader);
    switch (reader.Trust()) {
      case host::TPackTrust::EveryPart:
        outcome = {AFile, "verified", "verified (every part)", {}, {{"covers", "every part"}}};
        AExitCode = ExitOk;
        break;
      case host::TPackTrust::DrawingOnly:
        outcome = {AFile, "verified", "verified (drawing only)", {}, {{"covers", "drawing only"}}};
        AExitCode = ExitOk;
        break;
      default:
        outcome = {AFile, "not signed", fmt::format("not signed (document version {})", reader.DocumentMajor()), {}};
        AExitCode = ExitNotSigned;
        break;
    }
    outcome.Warnings = opened.Warnings;
  } catch (const host::Exception& e) {
    outcome.Message = e.what();
    AExitCode = ExitRefused;
  }
  return outcome;
}

}  // namespace

void AddVerifyCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("verify", "Check a package's signatures: exit 0 verified, 1 refused, "
                                            "2 not a package, 3 not signed (its version needs no signature)");
  AddCodePageOption(*cmd, AContext);
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "Package to check (\"-\": standard input, with --format)")->required();
  auto format = std::make_shared<std::string>();
  AddInputFormatOption(*cmd, *format);
  cmd->add_flag("--json", *json, "Print the verdict as one JSON object (schema in docs/cli.md)");
  cmd->callback([&AContext, file, format, json] {
    AContext.EnsurePlugin();
    int code = ExitRefused;
    const TInputDocument input(*file, *format);
    TFileOutcome outcome = Verify(input.Path(), code);
    outcome.File = input.Name();
    outcome.Message = input.Named(outcome.Message);
    AContext.ExitCode = code;
    AContext.Warn(outcome.Warnings);
    if (*json) {
      PrintOutcomeJson(outcome);
    } else if (code == ExitOk || code == ExitNotSigned) {
      fmt::print("{}: {}\n", OneLine(*file), outcome.Message);
    } else {
      PrintError(*file + ": " + outcome.Message);
    }
  });
}

}  // namespace app::commands
// nestio convert: open a document through its reader and save it through the
// writer registered for the output's extension, signing packages with the
// private key from --key, $NESTIO_SIGNING_KEY or the build tree's
// development key (app/commands/Settings.h).

#include <fmt/core.h>

#include "app/batch/BatchConsole.h"
#include "app/commands/Commands.h"
#include "app/commands/Settings.h"
#include "app/documents/Console.h"
#include "app/documents/Convert.h"
#include "app/documents/Documents.h"
#include "app/documents/SaveCheck.h"
#include "app/views/Outcome.h"
#include "host/core/App.h"
#include "host/core/Exceptions.h"

namespace app::inline commands {

void AddConvertCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("convert", "Open a document and save it in the format of OUT's extension");
  AddCodePageOption(*cmd, AContext);
  auto in = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  auto format = std::make_shared<std::string>();
  // IN and OUT are checked in the callback: with --files-from the one folder given is OUT
  cmd->add_option("IN", *in, "Document to open (\"-\": standard input, with --format), or a folder of them");
  cmd->add_option("OUT", *out,
                  "Document to write (its extension picks the writer; \"-\": standard output, with --to), or the "
                  "folder of the outputs (with --files-from the only argument)");
  AddInputFormatOption(*cmd, *format);
  cmd->add_option("--key", AContext.SigningKey, "Private key (PEM) that signs packages (default: $NESTIO_SIGNING_KEY, "
                                 "then the build tree's development key)")->type_name("FILE");
  cmd->add_flag("--json", *json, "Print one JSON object per file converted or refused (schema in docs/cli.md)");
  auto batch = AddBatchOptions(*cmd);  // IN and OUT as folders (or a list and OUT): every document into OUT
  cmd->callback([&AContext, in, out, format, json, batch] {
    if (!batch->FilesFrom.empty()) {
      if (in->empty() || !out->empty() || *in == "-")
        throw CLI::ValidationError("--files-from", "give the output folder alone: convert --files-from LIST --to EXT OUT_DIR");
      *out = *in;
      in->clear();
    } else if (in->empty() || out->empty()) {
      throw CLI::RequiredError(in->empty() ? "IN" : "OUT");
    }
    if (*out == "-" && *json) throw CLI::ValidationError("--json", "cannot share standard output with the document");
    if (*out == "-" && batch->To.empty()) throw CLI::ValidationError("OUT", "standard output (\"-\") needs --to EXT");
    AContext.EnsurePlugin();
    if (*out != "-" && IsBatch(*in, *batch)) {
      batch->ChildThreads = AContext.Reproducible ? 1 : AContext.Threads;  // else each child its share
      AContext.ExitCode = ConvertFolder(*in, *out, *batch, *json, AContext.Warnings);
      return;
    }
    TFileOutcome outcome{*in, "refused", "", {}, {{"output", *out}}};
    TConversion done;
    std::unique_ptr<TInputDocument> input;
    try {
      input = std::make_unique<TInputDocument>(*in, *format);
      const TOutputDocument output(*out, batch->To);
      const std::string own = input->Folder();
      CheckSaveable(output.Path());  // a missing or wrong signing key, before the input is read
      done = ConvertDocument(input->Path(), output.Path(), &own);
      output.Deliver();
      outcome.Outcome = "converted";
      outcome.Message = "read by " + done.ReaderClass + ", written by " + done.WriterClass;
      outcome.Warnings = done.Warnings;
      AContext.Warn(done.Warnings);
    } catch (const EStreamUsage&) {
      throw;
    } catch (const std::exception& e) {
      outcome.Message = input ? input->Named(e.what()) : e.what();
      // The provider's failure says nothing of the key; name the key file.
      outcome.Message += SaveFailureHint(e);
      PrintError(AboutFile(*in, outcome.Message));
      AContext.ExitCode = ExitRefused;
    }
    if (*json)
      PrintOutcomeJson(outcome);
    else if (outcome.Outcome == "converted" && *out == "-")
      PrintNote(fmt::format("{} (read by {}) -> standard output (written by {})", *in, done.ReaderClass, done.WriterClass));
    else if (outcome.Outcome == "converted")
      fmt::print("{} (read by {}) -> {} (written by {})\n", OneLine(*in), done.ReaderClass, OneLine(*out),
                 done.WriterClass);
  });
}

}  // namespace app::commands
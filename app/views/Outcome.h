#pragma once
// How the work on one file ended, for the `--json` output of verify, convert,
// the folder form of convert, render, export and report: one JSON object per file on its own line of
// stdout, so a script never parses text (schema in docs/cli.md).

#include <string>
#include <vector>

#include "app/views/DocumentJson.h"

namespace app::inline views {

// The version of the layout of these objects, their "schema" member.
inline constexpr int OutcomeSchema = 1;

struct TFileOutcome {
  std::string File;
  std::string Outcome;  // "verified", "not signed", "converted", "refused", "wrong kind", "written"
  std::string Message;  // what the command would print for it, without the file name
  std::vector<std::string> Warnings;
  TJson Extra = TJson::object();  // members a command adds ("covers", "output", "outputs")
};

TJson OutcomeJson(const TFileOutcome& AOutcome);
// Prints OutcomeJson(AOutcome) as one line on stdout.
void PrintOutcomeJson(const TFileOutcome& AOutcome);

}  // namespace app::views
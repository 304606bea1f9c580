#pragma once
// The manual pages of the program, in roff: nestio(1) and one page per
// command (nestio-convert(1), ...), written from the command table, the
// source the help prints from.

#include <string>
#include <vector>

#include "app/commands/CommandTable.h"

namespace app::inline commands {

struct TManualPage {
  std::string FileName;  // "nestio-convert.1"
  std::string Text;      // roff
};

// Every page of ATable, for the program at AVersion.
std::vector<TManualPage> ManualPages(const TCommandTable& ATable, const std::string& AVersion);

// Writes every page of ATable into AFolder (made when missing); raises when
// a page cannot be written.
void WriteManualPages(const TCommandTable& ATable, const std::string& AVersion, const std::string& AFolder);

}  // namespace app::commands

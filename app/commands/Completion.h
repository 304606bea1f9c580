#pragma once
// Shell completion scripts for bash and zsh, written from the command table
// (the source the help prints from) and the document kinds the registries
// know: commands, their options, the choices and kinds an option takes, and
// documents of the kinds there are readers or writers for.

#include <string>
#include <vector>

#include "app/commands/CommandTable.h"

namespace app::inline commands {

// AExtensions: the document kinds, as extensions (".nsds").
std::string BashCompletion(const TCommandTable& ATable, const std::vector<std::string>& AExtensions);
std::string ZshCompletion(const TCommandTable& ATable, const std::vector<std::string>& AExtensions);

}  // namespace app::commands

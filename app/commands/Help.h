#pragma once
// What the program says about itself: `nestio help [COMMAND]`, the command
// nearest to a misspelt one.

#include <string>

#include <CLI/CLI.hpp>

namespace app::inline commands {

struct TContext;

// The command of AApp named AName (nullptr when there is none).
const CLI::App* FindCommand(const CLI::App& AApp, const std::string& AName);

// The command of AApp whose name is nearest to AName (fewest letters to
// insert, delete, change or swap), when it is near enough to be what was
// meant; else "".
std::string NearestCommand(const CLI::App& AApp, const std::string& AName);

// "\"NAME\" is not a nestio command", with the nearest command suggested.
std::string UnknownCommandText(const CLI::App& AApp, const std::string& AName);

// The help of the program AApp or of one of its commands, as --help prints it.
std::string CommandHelp(const CLI::App& ACommand);

// Declares `help [COMMAND]`: the help of the program or of one command, on stdout.
void AddHelpCommand(CLI::App& AApp, TContext& AContext);

}  // namespace app::commands

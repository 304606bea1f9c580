#pragma once
// The program's commands and options as plain data, read off the parser that
// --help prints from: what the manual pages and the shell completions are
// written from, so that neither can drift from the help.

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace app::inline commands {

// What the value of an option or positional argument is, for completion.
enum class TValueKind {
  None,       // a flag: no value
  Number,     // a number: nothing to complete
  Choice,     // one of Choices
  Extension,  // a document kind, as an extension (".nsds")
  Folder,     // a folder
  File,       // a path (or any text)
  Document,   // a document to read or write: a file of a known kind, or a folder
  Command,    // the name of one of the program's commands
};

struct TOptionEntry {
  std::vector<std::string> Names;  // "-j", "--jobs"; a positional's one name ("IN")
  std::string Value;               // what the help calls the value ("INT:N"); empty for a flag
  TValueKind Kind = TValueKind::None;
  std::vector<std::string> Choices;
  std::string Description;
  bool Positional = false;
  bool Required = false;
  bool Repeatable = false;
};

struct TCommandEntry {
  std::string Name;  // "convert"; empty for the program itself
  std::string Description;
  std::vector<TOptionEntry> Options;      // --help included
  std::vector<TOptionEntry> Positionals;  // in order
};

struct TCommandTable {
  TCommandEntry Program;                // the program's own options
  std::vector<TCommandEntry> Commands;  // in the order the help lists them
};

// The table of AProgram: its options and every command that the help lists
// (options in hidden groups are left out).
TCommandTable DescribeCommands(const CLI::App& AProgram);

// "nestio convert [OPTIONS] IN OUT", as the help's usage line says it.
std::string UsageLine(const TCommandEntry& ACommand);

}  // namespace app::commands

#include "app/commands/CommandTable.h"

#include <cctype>

namespace app::inline commands {

namespace {

// The words of a CLI11 choice set in a type name: "TEXT:{edge,engine}".
std::vector<std::string> ChoicesOf(const std::string& AType) {
  const std::size_t open = AType.find('{');
  const std::size_t close = AType.find('}', open);
  std::vector<std::string> words;
  if (open == std::string::npos || close == std::string::npos) return words;
  std::string word;
  for (std::size_t i = open + 1; i <= close; ++i) {
    if (i == close || AType[i] == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else if (!std::isspace(static_cast<unsigned char>(AType[i]))) {
      word += AType[i];
    }
  }
  return words;
}

// The kind of value, from the name the help gives it: the options that take
// a document kind, a folder or a file say so in their type name (EXT, DIR,
// FILE, COMMAND); the other positional arguments are documents.
TValueKind KindOf(const CLI::Option& AOption, const std::string& AType, bool AHasChoices) {
  const std::string base = AType.substr(0, AType.find(':'));
  if (AHasChoices) return TValueKind::Choice;
  if (base == "EXT") return TValueKind::Extension;
  if (base == "DIR") return TValueKind::Folder;
  if (base == "COMMAND") return TValueKind::Command;
  if (base == "INT" || base == "UINT" || base == "FLOAT" || base == "NUMBER") return TValueKind::Number;
  if (AOption.get_positional() && base == "TEXT") return TValueKind::Document;
  return TValueKind::File;
}

TOptionEntry EntryOf(const CLI::Option& AOption) {
  TOptionEntry e;
  e.Positional = !AOption.nonpositional();
  e.Description = AOption.get_description();
  e.Required = AOption.get_required();
  e.Repeatable = AOption.get_expected_max() > 1;
  if (e.Positional) {
    e.Names.push_back(AOption.get_name(true));
  } else {
    for (const std::string& s : AOption.get_snames()) e.Names.push_back("-" + s);
    for (const std::string& l : AOption.get_lnames()) e.Names.push_back("--" + l);
  }
  if (AOption.get_expected_max() == 0) return e;  // a flag
  e.Value = AOption.get_type_name();
  e.Choices = ChoicesOf(e.Value);
  e.Kind = KindOf(AOption, e.Value, !e.Choices.empty());
  return e;
}

TCommandEntry CommandOf(const CLI::App& AApp, const std::string& AName) {
  TCommandEntry c;
  c.Name = AName;
  c.Description = AApp.get_description();
  for (const CLI::Option* o : AApp.get_options()) {
    if (o->get_group().empty()) continue;  // hidden
    (o->nonpositional() ? c.Options : c.Positionals).push_back(EntryOf(*o));
  }
  return c;
}

}  // namespace

TCommandTable DescribeCommands(const CLI::App& AProgram) {
  TCommandTable t;
  t.Program = CommandOf(AProgram, "");
  for (const CLI::App* command : AProgram.get_subcommands([](const CLI::App* ACommand) {
         return !ACommand->get_group().empty();
       }))
    t.Commands.push_back(CommandOf(*command, command->get_name()));
  return t;
}

std::string UsageLine(const TCommandEntry& ACommand) {
  std::string line = ACommand.Name.empty() ? "nestio [OPTIONS] COMMAND" : "nestio " + ACommand.Name + " [OPTIONS]";
  for (const TOptionEntry& p : ACommand.Positionals) {
    const std::string name = p.Names.front() + (p.Repeatable ? " ..." : "");
    line += " " + (p.Required ? name : "[" + name + "]");
  }
  return line;
}

}  // namespace app::commands

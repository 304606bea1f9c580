#include "app/commands/Completion.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace app::inline commands {

namespace {

// AText in single quotes for the shell.
std::string Quoted(const std::string& AText) {
  std::string out = "'";
  for (const char c : AText) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Joined(const std::vector<std::string>& AWords, const std::string& ASeparator = " ") {
  std::string out;
  for (const std::string& w : AWords) out += (out.empty() ? "" : ASeparator) + w;
  return out;
}

// The document kinds without their dot, in lower case, each once.
std::vector<std::string> Kinds(const std::vector<std::string>& AExtensions) {
  std::set<std::string> kinds;
  for (std::string e : AExtensions) {
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // only plain names: they go into a shell pattern
    if (!e.empty() && std::all_of(e.begin(), e.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
      kinds.insert(e);
  }
  return {kinds.begin(), kinds.end()};
}

std::vector<std::string> Names(const std::vector<TOptionEntry>& AOptions) {
  std::vector<std::string> names;
  for (const TOptionEntry& o : AOptions) names.insert(names.end(), o.Names.begin(), o.Names.end());
  return names;
}

std::vector<std::string> CommandNames(const TCommandTable& ATable) {
  std::vector<std::string> names;
  for (const TCommandEntry& c : ATable.Commands) names.push_back(c.Name);
  return names;
}

// --- bash ---

// The bash words that complete a value of AKind (after "COMPREPLY=").
std::string BashValue(const TOptionEntry& AOption, const std::string& AExtensions) {
  switch (AOption.Kind) {
    case TValueKind::Choice:
      return "COMPREPLY=($(compgen -W " + Quoted(Joined(AOption.Choices)) + " -- \"$cur\"))";
    case TValueKind::Extension:
      return "COMPREPLY=($(compgen -W " + Quoted(AExtensions) + " -- \"$cur\"))";
    case TValueKind::Folder:
      return "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\"))";
    case TValueKind::Document:
      return "_nestio_documents \"$cur\"";
    case TValueKind::File:
      return "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))";
    case TValueKind::Command:  // the caller knows the commands
    case TValueKind::Number:
    case TValueKind::None:
      break;
  }
  return ":";
}

// The case arms that complete the value of each option of ACommand taking
// one ("convert:--to) ...;;"); APattern is what the command part matches.
std::string BashValueArms(const std::string& APattern, const std::vector<TOptionEntry>& AOptions,
                          const std::string& AExtensions) {
  std::string text;
  for (const TOptionEntry& o : AOptions) {
    if (o.Kind == TValueKind::None) continue;
    std::vector<std::string> arms;
    for (const std::string& n : o.Names) arms.push_back(APattern + ":" + n);
    text += "    " + Joined(arms, "|") + ") " + BashValue(o, AExtensions) + "; return 0 ;;\n";
  }
  return text;
}

// --- zsh ---

// AText inside the [explanation] of an _arguments spec.
std::string ZshExplanation(const std::string& AText) {
  std::string out;
  for (const char c : AText) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string ZshAction(const TOptionEntry& AOption, const std::string& AGlob) {
  switch (AOption.Kind) {
    case TValueKind::Choice:
      return "(" + Joined(AOption.Choices) + ")";
    case TValueKind::Extension:
      return "(" + AGlob + ")";
    case TValueKind::Folder:
      return "_files -/";
    case TValueKind::Document:
      return "_files -g \"*.(#i)(" + AGlob + ")(-.)\"";
    case TValueKind::File:
      return "_files";
    case TValueKind::Command:  // the caller knows the commands
    case TValueKind::Number:
    case TValueKind::None:
      break;
  }
  return " ";
}

std::string ZshMessage(const TOptionEntry& AOption) {
  std::string m = AOption.Positional ? AOption.Names.front() : AOption.Value;
  std::replace(m.begin(), m.end(), ':', ' ');
  return ZshExplanation(m);
}

// The _arguments specs of AOptions, one quoted word a line.
std::string ZshSpecs(const std::vector<TOptionEntry>& AOptions, const std::string& AExtensionWords,
                     const std::string& AGlob) {
  std::string text;
  for (const TOptionEntry& o : AOptions)
    for (const std::string& n : o.Names) {
      std::string spec = (o.Repeatable ? "*" : "") + n + "[" + ZshExplanation(o.Description) + "]";
      if (o.Kind != TValueKind::None)
        spec += ":" + ZshMessage(o) + ":" + ZshAction(o, o.Kind == TValueKind::Extension ? AExtensionWords : AGlob);
      text += "      " + Quoted(spec) + "\n";
    }
  return text;
}

}  // namespace

std::string BashCompletion(const TCommandTable& ATable, const std::vector<std::string>& AExtensions) {
  const std::vector<std::string> kinds = Kinds(AExtensions);
  std::vector<std::string> dotted;
  for (const std::string& k : kinds) dotted.push_back("." + k);
  const std::string extensions = Joined(dotted);
  std::string text =
      "# bash completion for nestio, written by the program from its own commands and options\n"
      "# (nestio --help-completion bash); the document kinds are those of its plug-in's registries.\n\n"
      "# Files of a kind nestio reads or writes, and folders.\n"
      "_nestio_documents() {\n"
      "  local cur=$1 f lower kind IFS=$'\\n'\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  for f in $(compgen -f -- \"$cur\"); do\n"
      "    if [[ -d $f ]]; then COMPREPLY+=(\"$f\"); continue; fi\n"
      "    lower=${f,,}\n"
      "    for kind in " + Joined(kinds) + "; do\n"
      "      if [[ $lower == *.\"$kind\" ]]; then COMPREPLY+=(\"$f\"); break; fi\n"
      "    done\n"
      "  done\n"
      "}\n\n"
      "_nestio() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local command=\"\" i skip=0\n"
      "  COMPREPLY=()\n"
      "  # the command: the first word that is neither an option of the program nor its value\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    if ((skip)); then skip=0; continue; fi\n"
      "    case ${COMP_WORDS[i]} in\n";
  std::vector<std::string> valued;
  for (const TOptionEntry& o : ATable.Program.Options)
    if (o.Kind != TValueKind::None) valued.insert(valued.end(), o.Names.begin(), o.Names.end());
  if (!valued.empty()) text += "      " + Joined(valued, "|") + ") skip=1 ;;\n";
  text +=
      "      -*) ;;\n"
      "      *) command=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n\n"
      "  # the value of the option before the cursor\n"
      "  case $command:$prev in\n";
  for (const TCommandEntry& c : ATable.Commands) text += BashValueArms(c.Name, c.Options, extensions);
  text += BashValueArms("*", ATable.Program.Options, extensions);
  text +=
      "  esac\n\n"
      "  if [[ $cur == -* ]]; then\n"
      "    local options=" + Quoted(Joined(Names(ATable.Program.Options))) + "\n"
      "    case $command in\n";
  for (const TCommandEntry& c : ATable.Commands)
    text += "      " + c.Name + ") options+=" + Quoted(" " + Joined(Names(c.Options))) + " ;;\n";
  text +=
      "    esac\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "    return 0\n"
      "  fi\n\n"
      "  case $command in\n"
      "    \"\") COMPREPLY=($(compgen -W " + Quoted(Joined(CommandNames(ATable))) + " -- \"$cur\")) ;;\n";
  for (const TCommandEntry& c : ATable.Commands) {
    if (c.Positionals.empty()) {
      text += "    " + c.Name + ") ;;\n";
      continue;
    }
    const TOptionEntry& first = c.Positionals.front();
    text += "    " + c.Name + ") " +
            (first.Kind == TValueKind::Command ? "COMPREPLY=($(compgen -W " + Quoted(Joined(CommandNames(ATable))) +
                                                     " -- \"$cur\"))"
                                               : BashValue(first, extensions)) +
            " ;;\n";
  }
  text +=
      "  esac\n"
      "  return 0\n"
      "}\n\n"
      "complete -F _nestio nestio\n";
  return text;
}

std::string ZshCompletion(const TCommandTable& ATable, const std::vector<std::string>& AExtensions) {
  const std::vector<std::string> kinds = Kinds(AExtensions);
  std::vector<std::string> dotted;
  for (const std::string& k : kinds) dotted.push_back("." + k);
  const std::string words = Joined(dotted), glob = Joined(kinds, "|");
  std::string text =
      "#compdef nestio\n"
      "# zsh completion for nestio, written by the program from its own commands and options\n"
      "# (nestio --help-completion zsh); the document kinds are those of its plug-in's registries.\n\n"
      "_nestio() {\n"
      "  local curcontext=$curcontext state line ret=1\n"
      "  local -a program commands\n"
      "  program=(\n" + ZshSpecs(ATable.Program.Options, words, glob) + "  )\n"
      "  commands=(\n";
  for (const TCommandEntry& c : ATable.Commands) text += "    " + Quoted(c.Name + ":" + c.Description) + "\n";
  text +=
      "  )\n"
      "  _arguments -C $program '1:command:->command' '*::argument:->argument' && ret=0\n"
      "  case $state in\n"
      "    command) _describe -t commands 'nestio command' commands && ret=0 ;;\n"
      "    argument)\n"
      "      curcontext=${curcontext%:*:*}:nestio-$words[1]:\n"
      "      case $words[1] in\n";
  for (const TCommandEntry& c : ATable.Commands) {
    text += "        " + c.Name + ")\n          _arguments $program \\\n";
    std::string specs = ZshSpecs(c.Options, words, glob);
    for (std::size_t i = 0; i < c.Positionals.size(); ++i) {
      const TOptionEntry& p = c.Positionals[i];
      const std::string position = p.Repeatable ? "*" : std::to_string(i + 1);
      const std::string action = p.Kind == TValueKind::Command ? "(" + Joined(CommandNames(ATable)) + ")"
                                                                : ZshAction(p, glob);
      specs += "      " + Quoted(position + ":" + ZshMessage(p) + ":" + action) + "\n";
    }
    // one spec a line, each line continued
    std::string continued;
    std::size_t start = 0;
    while (start < specs.size()) {
      const std::size_t end = specs.find('\n', start);
      continued += "    " + specs.substr(start, end - start) + " \\\n";
      start = end + 1;
    }
    text += continued + "            && ret=0 ;;\n";
  }
  text +=
      "      esac ;;\n"
      "  esac\n"
      "  return ret\n"
      "}\n\n"
      "_nestio \"$@\"\n";
  return text;
}

}  // namespace app::commands

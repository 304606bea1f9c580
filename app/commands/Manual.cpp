#include "app/commands/Manual.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>


namespace app::inline commands {

namespace {

// AText as roff text: backslashes and hyphens escaped, and nothing that a
// line could start with to become a request.
std::string Roff(const std::string& AText) {
  std::string out;
  for (const char c : AText) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Upper(std::string AText) {
  for (char& c : AText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return AText;
}

std::string PageName(const TCommandEntry& ACommand) {
  return ACommand.Name.empty() ? "nestio" : "nestio-" + ACommand.Name;
}

// What a command's description says, as the one line of the NAME section.
std::string Summary(const TCommandEntry& ACommand) {
  std::string text = ACommand.Description;
  if (text.rfind("nestio: ", 0) == 0) text.erase(0, 8);
  return text;
}

std::string Header(const TCommandEntry& ACommand, const std::string& AVersion) {
  return ".TH " + Roff(Upper(PageName(ACommand))) + " 1 \"\" \"nestio " + Roff(AVersion) +
         "\" \"nestio manual\"\n.SH NAME\n" + Roff(PageName(ACommand)) + " \\- " + Roff(Summary(ACommand)) + "\n";
}

std::string Synopsis(const TCommandEntry& ACommand) {
  std::string text = ".SH SYNOPSIS\n.B nestio";
  if (!ACommand.Name.empty()) text += " " + Roff(ACommand.Name);
  text += "\n[\\fIOPTIONS\\fR]";
  if (ACommand.Name.empty()) text += " \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]";
  for (const TOptionEntry& p : ACommand.Positionals) {
    const std::string name = "\\fI" + Roff(p.Names.front()) + "\\fR" + (p.Repeatable ? " ..." : "");
    text += " " + (p.Required ? name : "[" + name + "]");
  }
  return text + "\n";
}

// One .TP entry per option: its names, the value it takes, what it does.
std::string Entries(const std::string& ATitle, const std::vector<TOptionEntry>& AOptions) {
  if (AOptions.empty()) return {};
  std::string text = ".SH " + ATitle + "\n";
  for (const TOptionEntry& o : AOptions) {
    text += ".TP\n";
    for (std::size_t i = 0; i < o.Names.size(); ++i)
      text += (i ? ", " : "") + std::string(o.Positional ? "\\fI" : "\\fB") + Roff(o.Names[i]) + "\\fR";
    if (!o.Positional && !o.Value.empty()) text += " \\fI" + Roff(o.Value) + "\\fR";
    if (o.Repeatable && !o.Positional) text += " ...";
    text += "\n" + Roff(o.Description) + (o.Required && !o.Positional ? " (required)" : "") + "\n";
  }
  return text;
}

const char* const ExitStatus[][2] = {
    {"0", "success: everything the command reports as done was done"},
    {"1", "refused: the document could not be read or saved, the output could not be written, or the plug-in "
          "could not be loaded (the reason on standard error); with --strict, also a run that gave a warning"},
    {"2", "usage: no or an unknown command or option, a missing argument; for verify, a file that is not a "
          "signed package"},
    {"3", "verify only: the package's version needs no signature and it carries none"},
};

const char* const Environment[][2] = {
    {"NESTIO_PLUGIN", "the plug-in module, when --plugin is not given"},
    {"NESTIO_SIGNING_KEY", "the private key (PEM) that signs packages, when --key is not given"},
    {"NESTIO_TEMPLATE_DIR", "a folder job tickets find their template files in, after every --template-dir"},
    {"NESTIO_JOB_CODEPAGE", "the code page of job tickets that are not UTF-8, when --code-page is not given"},
    {"SOURCE_DATE_EPOCH", "the time stamp of package entries; set, it makes the run reproducible"},
};

std::string Table(const std::string& ATitle, const char* const (*ARows)[2], std::size_t ACount) {
  std::string text = ".SH " + ATitle + "\n";
  for (std::size_t i = 0; i < ACount; ++i) text += ".TP\n.B " + Roff(ARows[i][0]) + "\n" + Roff(ARows[i][1]) + "\n";
  return text;
}

std::string ProgramPage(const TCommandTable& ATable, const std::string& AVersion) {
  std::string text = Header(ATable.Program, AVersion) + Synopsis(ATable.Program);
  std::string sentence = Summary(ATable.Program);
  if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  text += ".SH DESCRIPTION\n" + Roff(sentence) +
          ". The program loads the nestio plug-in and works on documents through the readers and writers it "
          "registers. The options below may be given before or after the command.\n";
  text += ".SH COMMANDS\n";
  for (const TCommandEntry& c : ATable.Commands)
    text += ".TP\n\\fB" + Roff(PageName(c)) + "\\fR(1)\n" + Roff(c.Description) + "\n";
  text += Entries("OPTIONS", ATable.Program.Options);
  text += Table("EXIT STATUS", ExitStatus, std::size(ExitStatus));
  text += Table("ENVIRONMENT", Environment, std::size(Environment));
  text += ".SH SEE ALSO\n";
  for (std::size_t i = 0; i < ATable.Commands.size(); ++i)
    text += (i ? ",\n" : "") + std::string("\\fB") + Roff(PageName(ATable.Commands[i])) + "\\fR(1)";
  return text + "\n";
}

std::string CommandPage(const TCommandEntry& ACommand, const std::string& AVersion) {
  std::string text = Header(ACommand, AVersion) + Synopsis(ACommand);
  text += ".SH DESCRIPTION\n" + Roff(ACommand.Description) +
          ". The options of \\fBnestio\\fR(1) (\\-\\-plugin, \\-\\-strict, \\-\\-threads, \\-q, \\-v, ...) "
          "may also be given, before or after the command.\n";
  text += Entries("ARGUMENTS", ACommand.Positionals);
  text += Entries("OPTIONS", ACommand.Options);
  text += ".SH SEE ALSO\n\\fBnestio\\fR(1)\n";
  return text;
}

}  // namespace

std::vector<TManualPage> ManualPages(const TCommandTable& ATable, const std::string& AVersion) {
  std::vector<TManualPage> pages{{PageName(ATable.Program) + ".1", ProgramPage(ATable, AVersion)}};
  for (const TCommandEntry& c : ATable.Commands) pages.push_back({PageName(c) + ".1", CommandPage(c, AVersion)});
  return pages;
}

void WriteManualPages(const TCommandTable& ATable, const std::string& AVersion, const std::string& AFolder) {
  std::filesystem::create_directories(AFolder);
  for (const TManualPage& page : ManualPages(ATable, AVersion)) {
    const std::filesystem::path path = std::filesystem::path(AFolder) / page.FileName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << page.Text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace app::commands

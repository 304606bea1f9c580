#pragma once
// Room app/commands: the command line: one file per subcommand, the
// wiring of the host (Settings.h) and finding the plug-in (Plugin.h). It
// uses every other room of the program and the host.
//
// The subcommands of the nestio application. Each Add* function declares one
// subcommand on the parser; its callback sets the exit code.

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/cutting/CuttingTable.h"
#include "host/core/ModuleVersion.h"
#include "host/core/PluginModule.h"
#include "host/model/Figures.h"

namespace app::inline commands {

// Exit codes.
inline constexpr int ExitOk = 0;
inline constexpr int ExitRefused = 1;  // the document was refused; its error text is on stderr
inline constexpr int ExitUsage = 2;
inline constexpr int ExitNotSigned = 3;  // verify: the package's version needs no signature

// What every command shares: the plug-in, loaded on first use, and the
// warnings of the run.
struct TContext {
  std::string PluginPath;  // --plugin
  bool Strict = false;     // --strict: a warning fails the run
  std::string CodePage;    // --code-page of the commands that open documents
  int Threads = 0;         // --threads a load may use, 0 for the host's default
  std::string SigningKey;  // convert --key
  bool Quiet = false;      // -q: no warnings or progress on stderr, errors only
  bool Verbose = false;    // -v: notes on what the run does
  std::vector<std::string> TemplateDirs;  // --template-dir, in the order given
  bool Reproducible = false;  // --reproducible (or SOURCE_DATE_EPOCH set): the same input, the same bytes
  std::unique_ptr<host::TPluginModule> Plugin;
  int ExitCode = ExitOk;
  std::vector<std::string> Warnings;

  // Loads the plug-in unless it is loaded, and sets the host settings from
  // the flags and the environment (ApplyHostSettings); raises when the
  // plug-in cannot be found or loaded, or a setting is refused.
  void EnsurePlugin();
  std::string ResolvedPluginPath() const;
  // Prints each of AWarnings on stderr ("nestio: warning: ...") and keeps it.
  void Warn(const std::vector<std::string>& AWarnings);
  // The exit code with --strict applied: a run that would succeed with
  // warnings fails (exit 1) and says why.
  int Outcome(int AExitCode) const;
};

// Declares the options every command shares (--plugin, --strict, --threads,
// -q, -v) on AApp; they may be given before or after the command.
void AddCommonOptions(CLI::App& AApp, TContext& AContext);
// Declares --format EXT (with AShort; else --input-format EXT alone) on
// ACommand: the kind of the document read, which "-" (standard input) needs.
void AddInputFormatOption(CLI::App& ACommand, std::string& AFormat, bool AShort = true);
// Declares --density (kg/dm3) on ACommand, for the weights of the figures;
// without it the density comes from the material's name.
void AddDensityOption(CLI::App& ACommand, host::TFigureSettings& ASettings);
// Declares --cutting-table FILE on ACommand, for the cutting time; AFile
// stays empty without it.
void AddCuttingTableOption(CLI::App& ACommand, std::string& AFile);
// The cutting table of the file AFile (raises naming the file and line of a
// fault), the shipped one when AFile is empty.
TCuttingTable CuttingTableOf(const std::string& AFile);
// Empty when AText is a finite number above 0 and at most AMax; else what
// is wrong with it, briefly, asking for AUnit (for an option's validator).
std::string BoundedNumberError(const std::string& AText, double AMax, const std::string& AUnit);
// Empty when AText is a whole number from AMin to AMax; else what is wrong
// with it, briefly (for an option's validator: "abc" is not a whole number).
std::string WholeNumberError(const std::string& AText, long long AMin, long long AMax);
// A validator of a whole-number option, NAME in the help.
CLI::Validator WholeNumber(long long AMin, long long AMax, const std::string& AName);

void AddFormatsCommand(CLI::App& AApp, TContext& AContext);
void AddInfoCommand(CLI::App& AApp, TContext& AContext);
void AddRenderCommand(CLI::App& AApp, TContext& AContext);
void AddExportCommand(CLI::App& AApp, TContext& AContext);
void AddReportCommand(CLI::App& AApp, TContext& AContext);
void AddConvertCommand(CLI::App& AApp, TContext& AContext);
void AddVerifyCommand(CLI::App& AApp, TContext& AContext);
void AddKeygenCommand(CLI::App& AApp, TContext& AContext);
void AddNestCommand(CLI::App& AApp, TContext& AContext);

}  // namespace app::commands
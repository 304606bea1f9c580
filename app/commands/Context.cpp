#include "app/commands/Commands.h"

#include <charconv>
#include <cstdlib>
#include <cmath>

#include <fmt/core.h>

#include "app/commands/Plugin.h"
#include "app/commands/Settings.h"
#include "app/documents/Console.h"
#include "app/documents/Convert.h"

namespace app::inline commands {

std::string TContext::ResolvedPluginPath() const { return FindPlugin(PluginPath); }

namespace {

// The densest material is about 22.6 kg/dm3; a figure far above that is a
// slip of the unit (kg/m3), and nan, inf or 0 would make every weight
// meaningless.
constexpr double MaxDensity = 100.0;

}  // namespace

std::string BoundedNumberError(const std::string& AText, double AMax, const std::string& AUnit) {
  double value = 0.0;
  const char* end = AText.data() + AText.size();
  const auto [ptr, ec] = std::from_chars(AText.data(), end, value);
  if (ec == std::errc() && ptr == end && std::isfinite(value) && value > 0.0 && value <= AMax) return {};
  const bool number = (ec == std::errc() || ec == std::errc::result_out_of_range) && ptr == end && !std::isnan(value);
  return fmt::format("\"{}\" is {}: give {} above 0 and at most {:g}", AText, number ? "out of range" : "not a number",
                     AUnit, AMax);
}

std::string WholeNumberError(const std::string& AText, long long AMin, long long AMax) {
  long long value = 0;
  const char* end = AText.data() + AText.size();
  const auto [ptr, ec] = std::from_chars(AText.data(), end, value);
  if (ec == std::errc() && ptr == end && value >= AMin && value <= AMax) return {};
  const bool number = (ec == std::errc() || ec == std::errc::result_out_of_range) && ptr == end;
  return fmt::format("\"{}\" is {}: give one from {} to {}", AText,
                     number ? "out of range" : "not a whole number", AMin, AMax);
}

CLI::Validator WholeNumber(long long AMin, long long AMax, const std::string& AName) {
  return CLI::Validator([AMin, AMax](std::string& AText) { return WholeNumberError(AText, AMin, AMax); }, AName);
}

void AddInputFormatOption(CLI::App& ACommand, std::string& AFormat, bool AShort) {
  ACommand.add_option(AShort ? "--format,--input-format" : "--input-format", AFormat,
                      "Kind of the document read, as an extension (nsd, .nsds, qxjob): what \"-\" (standard "
                      "input) holds, or a file read as that kind whatever its name")
      ->type_name("EXT");
}

void AddDensityOption(CLI::App& ACommand, host::TFigureSettings& ASettings) {
  ACommand
      .add_option_function<double>(
          "--density", [&ASettings](double AValue) { ASettings.Density = AValue; },
          "Density of the material in kg/dm3, for weights (default: from the material's name)")
      ->check(CLI::Validator([](std::string& AText) { return BoundedNumberError(AText, MaxDensity, "kg/dm3"); }, "DENSITY"));
}

void AddCuttingTableOption(CLI::App& ACommand, std::string& AFile) {
  ACommand.add_option("--cutting-table", AFile,
                      "Cutting parameters for the cutting time: speeds and pierce times by material and thickness "
                      "(format in docs/cli.md; default: the shipped table)")
      ->type_name("FILE");
}

TCuttingTable CuttingTableOf(const std::string& AFile) {
  return AFile.empty() ? DefaultCuttingTable() : LoadCuttingTable(AFile);
}

void TContext::EnsurePlugin() {
  if (!Plugin) {
    const std::string path = ResolvedPluginPath();
    Plugin = LoadPlugin(path);
    PrintNote("plug-in: " + path);
  }
  ApplyHostSettings(*this);
}

void TContext::Warn(const std::vector<std::string>& AWarnings) {
  for (const std::string& w : AWarnings) {
    PrintWarning(w);
    Warnings.push_back(w);
  }
}

int TContext::Outcome(int AExitCode) const {
  if (AExitCode != ExitOk || !Strict || Warnings.empty()) return AExitCode;
  PrintError(fmt::format("{} warning{} with --strict", Warnings.size(), Warnings.size() == 1 ? "" : "s"));
  return ExitRefused;
}

void AddCommonOptions(CLI::App& AApp, TContext& AContext) {
  AApp.add_option("--plugin", AContext.PluginPath, "The plug-in module to load (default: $NESTIO_PLUGIN, "
                                                   "then nestio.so beside the program)")
      ->type_name("FILE");
  AApp.add_flag("--strict", AContext.Strict, "Fail (exit 1) when anything gives a warning, as CI wants");
  AApp.add_option("--threads", AContext.Threads,
                  "The most threads the command's work runs on at once (default: the CPUs the process may use, "
                  "at most 8; 1: one thread)")
      ->check(WholeNumber(1, 1024, "N"));
  AApp.add_option("--template-dir", AContext.TemplateDirs,
                  "A folder job tickets find their template files in (repeatable; searched in the order given, "
                  "then $NESTIO_TEMPLATE_DIR, then the ticket's own folder and its templates/ subfolder)")
      ->type_name("DIR")
      ->take_all()
      ->allow_extra_args(false);
  auto* quiet = AApp.add_flag("-q,--quiet", AContext.Quiet, "Print no warnings and no progress, only errors");
  AApp.add_flag("-v,--verbose", AContext.Verbose, "Also say what the run does (plug-in, key, reader, times)")
      ->excludes(quiet);
  AApp.add_flag("--reproducible", AContext.Reproducible,
                "Give the same bytes for the same input: identifiers derived from the input, time stamps from "
                "$SOURCE_DATE_EPOCH (else 1980-01-01), one thread (also when SOURCE_DATE_EPOCH is set)");
  AApp.parse_complete_callback([&AContext] {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) AContext.Reproducible = true;
    SetReproducible(AContext.Reproducible);
    SetVerbosity(AContext.Quiet     ? TVerbosity::Quiet
                 : AContext.Verbose ? TVerbosity::Verbose
                                    : TVerbosity::Normal);
  });
}

}  // namespace app::commands
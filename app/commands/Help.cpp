#include "app/commands/Help.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/documents/Console.h"

namespace app::inline commands {

namespace {

// The edit distance of AA and AB, a swap of neighbours counting as one edit
// ("inof" is one edit from "info").
std::size_t Distance(const std::string& AA, const std::string& AB) {
  const std::size_t n = AA.size(), m = AB.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t change = AA[i - 1] == AB[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && AA[i - 1] == AB[j - 2] && AA[i - 2] == AB[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

const CLI::App* FindCommand(const CLI::App& AApp, const std::string& AName) {
  const std::vector<const CLI::App*> found =
      AApp.get_subcommands([&AName](const CLI::App* ACommand) { return ACommand->check_name(AName); });
  return found.empty() ? nullptr : found.front();
}

std::string NearestCommand(const CLI::App& AApp, const std::string& AName) {
  std::string best;
  std::size_t bestDistance = 0;
  for (const CLI::App* command : AApp.get_subcommands([](const CLI::App*) { return true; })) {
    const std::size_t d = Distance(AName, command->get_name());
    if (best.empty() || d < bestDistance) {
      best = command->get_name();
      bestDistance = d;
    }
  }
  // near enough: two letters wrong, or a third of a long word
  const std::size_t allowed = std::max<std::size_t>(2, std::min(AName.size(), best.size()) / 3);
  return bestDistance <= allowed ? best : std::string();
}

std::string UnknownCommandText(const CLI::App& AApp, const std::string& AName) {
  const std::string nearest = NearestCommand(AApp, AName);
  return nearest.empty() ? "\"" + AName + "\" is not a nestio command (\"nestio help\" lists them)"
                         : "\"" + AName + "\" is not a nestio command; did you mean \"" + nearest + "\"?";
}

std::string CommandHelp(const CLI::App& ACommand) {
  const bool program = ACommand.get_parent() == nullptr;
  return ACommand.get_formatter()->make_help(&ACommand, program ? "nestio" : "nestio " + ACommand.get_name(),
                                             CLI::AppFormatMode::Normal);
}

void AddHelpCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("help", "Print the help of the program, or of one command");
  auto name = std::make_shared<std::string>();
  cmd->add_option("COMMAND", *name, "The command to describe")->type_name("COMMAND");
  cmd->callback([&AApp, &AContext, name] {
    const CLI::App* command = name->empty() ? &AApp : FindCommand(AApp, *name);
    if (!command) {
      PrintError(UnknownCommandText(AApp, *name));
      AContext.ExitCode = ExitUsage;
      return;
    }
    fmt::print("{}", CommandHelp(*command));
  });
}

}  // namespace app::commands

// nestio formats: the registration table as the host holds it.

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/views/DocumentJson.h"
#include "host/core/IO.h"

namespace app::inline commands {

namespace {

// The version of the layout of `formats --json`, its "schema" member.
constexpr int FormatsSchema = 1;

template <class TEntries>
void AddRows(TJson& ARows, const char* ARegistry, const TEntries& AEntries) {
  for (const auto& e : AEntries)
    ARows.push_back(TJson{{"registry", ARegistry},     {"extension", e.Extension},
                          {"formatTag", e.FormatTag},  {"description", e.Description},
                          {"class", e.Class->ClassName()}, {"category", e.Category}});
}

}  // namespace

void AddFormatsCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("formats", "List the registered readers and writers");
  auto json = std::make_shared<bool>(false);
  cmd->add_flag("--json", *json, "Print the table as JSON");
  cmd->callback([&AContext, json] {
    AContext.EnsurePlugin();
    TJson rows = TJson::array();
    AddRows(rows, "readers", host::CADReaders().Entries());
    AddRows(rows, "writers", host::CADWriters().Entries());
    if (*json) {
      const TJson table{{"schema", FormatsSchema}, {"formats", rows}};
      fmt::print("{}\n", table.dump(2, ' ', false, TJson::error_handler_t::replace));
      return;
    }
    fmt::print("{:<8} {:<10} {:<7} {:<26} {:<16} {}\n", "registry", "extension", "tag", "description", "class",
               "category");
    for (const auto& r : rows)
      fmt::print("{:<8} {:<10} {:<7} {:<26} {:<16} {}\n", r["registry"].get<std::string>(),
                 r["extension"].get<std::string>(), r["formatTag"].get<std::string>(),
                 r["description"].get<std::string>(), r["class"].get<std::string>(), r["category"].get<int>());
  });
}

}  // namespace app::commands
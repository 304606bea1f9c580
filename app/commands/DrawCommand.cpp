#include "app/commands/DrawCommand.h"

#include <filesystem>

#include <fmt/core.h>

#include "host/App.h"

namespace app {

TOpenedDocument OpenToDraw(const std::string& AFile, const std::string& ADir) {
  host::AppSys().ClearMessages();
  host::AppSys().ClearParams();
  TOpenedDocument opened = OpenDocument(AFile);
  RequireNestData(*opened.Document, AFile);
  for (const host::TShownMessage& m : host::AppSys().Messages()) fmt::print(stderr, "nestio: {}\n", m.Text);
  std::filesystem::create_directories(ADir);
  return opened;
}

}  // namespace app

#include "app/commands/DrawCommand.h"

#include <filesystem>

namespace app::inline commands {

TOpenedDocument OpenToDraw(const std::string& AFile, const std::string& ADir) {
  TOpenedDocument opened = OpenNamedDocument(AFile);
  RequireNestData(*opened.Document, AFile);
  std::filesystem::create_directories(ADir);
  return opened;
}

}  // namespace app::commands
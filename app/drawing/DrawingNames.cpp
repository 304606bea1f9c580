#include "app/drawing/DrawingNames.h"

#include <cctype>
#include <filesystem>

#include <fmt/core.h>

namespace app::inline drawing {

namespace {

// A name read from a document as a safe piece of a file name.
std::string FileNamePiece(const std::string& AName) {
  std::string out;
  for (const char c : AName) {
    if (out.size() >= 40) break;
    const auto u = static_cast<unsigned char>(c);
    out += (std::isalnum(u) != 0 && u < 0x80) || c == '-' || c == '_' ? c : '_';
  }
  return out;
}

std::string Stem(const std::string& ADocument) {
  return FileNamePiece(std::filesystem::path(ADocument).stem().string());
}

}  // namespace

std::string SheetFileName(const std::string& ADocument, int AIndex, const std::string& AExt) {
  return fmt::format("{}-sheet-{}.{}", Stem(ADocument), AIndex + 1, AExt);
}

std::string PartFileName(const std::string& ADocument, int AIndex, const std::string& APartName,
                         const std::string& AExt) {
  const std::string name = FileNamePiece(APartName);
  return fmt::format("{}-part-{}{}{}.{}", Stem(ADocument), AIndex + 1, name.empty() ? "" : "-", name, AExt);
}

}  // namespace app::drawing

#include "host/jobs/JobTemplateFiles.h"

#include <exception>
#include <memory>
#include <system_error>

#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/jobs/DxfTemplate.h"
#include "host/model/Document.h"
#include "host/shapes/ShapeInsert.h"

namespace host::inline jobs {

namespace fs = std::filesystem;

namespace {

// Lexical checks, before the file system is asked anything.
bool PlainRelativeName(const std::string& AName) {
  if (AName.empty() || AName.front() == '/') return false;
  if (AName.find_first_of(std::string("\\:\0", 3)) != std::string::npos) return false;
  for (const fs::path& part : fs::path(AName))
    if (part == "..") return false;
  return true;
}

}  // namespace

std::optional<fs::path> ResolveTemplateFile(const std::string& AFolder, const std::string& AName) {
  if (AFolder.empty() || !PlainRelativeName(AName)) return std::nullopt;
  std::error_code ec;
  const fs::path folder = fs::canonical(AFolder, ec);
  if (ec) return std::nullopt;
  // every link resolved: what is left must still lie below the folder
  const fs::path file = fs::canonical(folder / AName, ec);
  if (ec) return std::nullopt;
  const fs::path relative = file.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return std::nullopt;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

void LoadTemplateFile(const fs::path& AFile, const std::string& AName, TGksShapes& AShapes) {
  // part drawings: the host reads DXF itself, no reader is registered for it
  if (FileExtension(AFile.string()) == ".dxf") return jobs::LoadDxfTemplate(AFile, AName, AShapes);
  const TCADReaderClass* cls = CADReaders().FindClass(FileExtension(AFile.string()));
  if (!cls) return;
  TCADNestDocument document;
  try {
    cls->Create(&document)->LoadFromFile(AFile.string());
  } catch (const std::exception& e) {
    throw EZrApp("Job template \"" + AName + "\" cannot be read: " + e.what());
  }
  const TGksShapes& source =
      document.NestParts().Empty() ? document.MainPortion().GetShapes() : document.NestParts().GetPart(0)->GetShapes();
  for (const auto& shape : source)
    if (!dynamic_cast<const TGksInsert*>(shape.get())) AShapes.Add(shape->Clone());
}

}  // namespace host::jobs
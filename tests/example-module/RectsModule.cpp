// A format module of one's own, as small as one can be: ".rects" files hold
// one rectangular part per line, "NAME AMOUNT WIDTH HEIGHT". The module
// registers a reader and a writer while it loads and exports nothing; the
// host reaches both through its registries. docs/host-integration.md walks
// through it.

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/ModuleVersion.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "host/shapes/ShapePolyline.h"

namespace {

// The reader: one nest part per line, its outline a closed rectangle.
class TRectsReader : public host::TCADReader {
 public:
  static constexpr const char* ClassName = "TRectsReader";
  using TCADReader::TCADReader;

  void LoadFromStream(host::TStream& AStream, const std::string&) override {
    auto& document = *host::CheckedCast<host::TCADNestDocument>(Document());
    const std::vector<std::uint8_t> bytes = AStream.ReadAll();
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (line.empty()) continue;
      std::istringstream fields(line);
      std::string name;
      int amount = 0;
      double width = 0, height = 0;
      if (!(fields >> name >> amount >> width >> height) || amount < 1 || width <= 0 || height <= 0)
        throw host::EReadError("rects: line " + std::to_string(number) + " is not NAME AMOUNT WIDTH HEIGHT");
      auto outline = std::make_unique<host::TGksPolyline>();
      outline->Closed = true;
      outline->Vertices = {{{0, 0}, 0}, {{width, 0}, 0}, {{width, height}, 0}, {{0, height}, 0}};
      auto part = std::make_unique<host::TGksNestOriginPart>();
      part->SetName(name);
      part->SetAmount(amount);
      part->GetShapes().Add(std::move(outline));
      document.NestParts().Add(std::move(part));
    }
  }
};

// The writer: every nest part as a line, its size that of its shapes' bounds.
class TRectsWriter : public host::TCADWriter {
 public:
  static constexpr const char* ClassName = "TRectsWriter";
  using TCADWriter::TCADWriter;

  void SaveToStream(host::TStream& AStream, const std::string&) override {
    const auto& document = *host::CheckedCast<host::TCADNestDocument>(Document());
    std::string text;
    for (int i = 0; i < document.NestParts().GetCount(); ++i) {
      const host::TGksNestPart& part = *document.NestParts().GetPart(i);
      const host::TRect2D bounds = part.GetShapes().GetBounds();
      char size[64];
      std::snprintf(size, sizeof size, " %g %g\n", bounds.Width(), bounds.Height());
      text += part.GetName() + " " + std::to_string(part.GetAmount()) + size;
    }
    AStream.Write(text.data(), text.size());
  }
};

// What a host reads from the module file before or without calling into it.
NESTIO_MODULE_VERSION("rects", "Rectangular parts", "1.0.0");

// The module's one static initialiser: it registers while the module loads.
// An exception must not leave it (the host process would end), so a failure
// is shown to the host instead.
struct TStartup {
  TStartup() noexcept {
    try {
      host::CADReaders().RegisterReader(".rects", "Rects", "Rectangular parts", host::ReaderClass<TRectsReader>(), 0);
      host::CADWriters().RegisterWriter(".rects", "Rects", "Rectangular parts", host::WriterClass<TRectsWriter>(), 0);
    } catch (const std::exception& e) {
      host::AppSys().ShowMsg(std::string("rects: start-up failed: ") + e.what(), host::TMsgKind::Error);
    }
  }
} Startup;

}  // namespace

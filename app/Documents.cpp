#include "app/Documents.h"

#include <stdexcept>

#include "host/App.h"
#include "host/Exceptions.h"
#include "host/IO.h"

namespace app {

TOpenedDocument OpenDocument(const std::string& AFileName) {
  const std::string ext = host::FileExtension(AFileName);
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(ext);
  if (!cls)
    throw host::ECADReader("No reader is registered for \"" + (ext.empty() ? AFileName : ext) + "\" files");
  TOpenedDocument opened{std::make_unique<host::TCADNestDocument>(), cls->ClassName()};
  std::unique_ptr<host::TCADReader> reader = cls->Create(opened.Document.get());
  reader->LoadFromFile(AFileName);
  return opened;
}

std::string ShownMessages() {
  std::string shown;
  for (const host::TShownMessage& m : host::AppSys().Messages()) shown += (shown.empty() ? "" : "; ") + m.Text;
  return shown;
}

void RequireContentToSave(const host::TCADNestDocument& ADocument) {
  const bool holdsNothing = ADocument.NestParts().Empty() && ADocument.NestPlates().Empty() &&
                            ADocument.NestResults().Empty() && ADocument.MainPortion().GetShapes().Empty();
  if (!holdsNothing) return;
  const std::string shown = ShownMessages();
  if (!shown.empty()) throw std::runtime_error(shown);
}

std::string SaveDocument(host::TCADNestDocument& ADocument, const std::string& AFileName) {
  const std::string ext = host::FileExtension(AFileName);
  const host::TCADWriterClass* cls = host::CADWriters().FindClass(ext);
  if (!cls)
    throw host::ECADWriter("No writer is registered for \"" + (ext.empty() ? AFileName : ext) + "\" files");
  std::unique_ptr<host::TCADWriter> writer = cls->Create(&ADocument);
  writer->SaveToFile(AFileName, ext);
  return cls->ClassName();
}

}  // namespace app

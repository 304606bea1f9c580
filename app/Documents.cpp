#include "app/Documents.h"

#include <stdexcept>

#include "host/App.h"
#include "host/Exceptions.h"
#include "host/InputFile.h"
#include "host/Streams.h"

namespace app {

const host::TCADReaderClass& ReaderClassFor(const std::string& AFileName) {
  const std::string ext = host::FileExtension(AFileName);
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(ext);
  if (!cls)
    throw host::ECADReader("No reader is registered for \"" + (ext.empty() ? AFileName : ext) + "\" files");
  return *cls;
}

TOpenedDocument OpenDocumentWith(const host::TCADReaderClass& AClass, const std::string& AFileName) {
  TOpenedDocument opened{std::make_unique<host::TCADNestDocument>(), AClass.ClassName(), nullptr};
  opened.Reader = AClass.Create(opened.Document.get());
  // One read of the file: what the reader checks is what was read.
  host::TMemoryStream bytes(host::ReadInputFile(AFileName));
  opened.Reader->LoadFromStream(bytes, host::FileExtension(AFileName));
  return opened;
}

TOpenedDocument OpenDocument(const std::string& AFileName) {
  return OpenDocumentWith(ReaderClassFor(AFileName), AFileName);
}

std::string ShownMessages() {
  std::string shown;
  for (const host::TShownMessage& m : host::AppSys().Messages()) shown += (shown.empty() ? "" : "; ") + m.Text;
  return shown;
}

bool HoldsNestData(const host::TCADNestDocument& ADocument) {
  return !ADocument.NestParts().Empty() || !ADocument.NestPlates().Empty() || !ADocument.NestResults().Empty() ||
         !ADocument.MainPortion().GetShapes().Empty() || !ADocument.Blocks().Empty();
}

void RequireNestData(const host::TCADNestDocument& ADocument, const std::string& AFileName) {
  if (HoldsNestData(ADocument)) return;
  const std::string shown = ShownMessages();
  throw std::runtime_error(AFileName + " holds no nest data" + (shown.empty() ? "" : ": " + shown));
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

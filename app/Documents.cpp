#include "app/Documents.h"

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

#include "fuzz/ReaderFuzz.h"

#include <memory>

#include "host/App.h"
#include "host/Document.h"
#include "host/Exceptions.h"
#include "host/IO.h"
#include "host/Streams.h"
#include "uLegacyFile/Registration.h"
#include "uNestFile/Registration.h"
#include "uNestJob/Registration.h"

namespace nestio_fuzz {

void StartModulesOnce() {
  static const bool started = [] {
    uNestFile::Initialize();
    uLegacyFile::Initialize();
    uNestJob::Initialize();
    return true;
  }();
  (void)started;
}

void ClearLoadTraces() {
  host::AppSys().ClearMessages();
  host::AppSys().ClearParams();
}

void LoadThroughRegistry(const char* AExtension, const std::uint8_t* AData, std::size_t ASize) {
  StartModulesOnce();
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(AExtension);
  if (!cls) return;
  host::TCADNestDocument doc;
  std::unique_ptr<host::TCADReader> reader = cls->Create(&doc);
  host::TMemoryStream stream(AData, ASize);
  try {
    reader->LoadFromStream(stream, AExtension);
  } catch (const host::Exception&) {
  }
  ClearLoadTraces();
}

}  // namespace nestio_fuzz

#include "uNestFile/Registration.h"

#include "host/App.h"
#include "host/IO.h"
#include "uNestFile/LxdsReader.h"
#include "uNestFile/LxdsWriter.h"
#include "uNestFile/NsdsReader.h"
#include "uNestFile/NsdsWriter.h"
#include "uNestFile/QdpReader.h"
#include "uNestFile/QdpWriter.h"
#include "uNestFile/QpeReader.h"
#include "uNestFile/QpeWriter.h"
#include "uNestFile/QptReader.h"
#include "uNestFile/QptWriter.h"

namespace uNestFile {

void Initialize() {
  // The host's native nest document becomes ours before anything is registered.
  host::AppSys().SetNestDocExt(".nsds");

  // The nest document's extension and description are read at each call:
  // whatever the host holds at that moment is registered.
  host::CADReaders().RegisterReader(".lxds", "", "Laser Cut Document V2", host::ReaderClass<TLxdsReader>(), 1);
  host::CADReaders().RegisterReader(host::AppSys().NestDocExt(), "", host::AppSys().NestDocDesc(),
                                    host::ReaderClass<TNsdsReader>(), 2);
  host::CADReaders().RegisterReader(".qdp", "", "Quarvix Drawing Paper", host::ReaderClass<TQdpReader>(), 3);
  host::CADReaders().RegisterReader(".qpe", "", "Quarvix Part Edit", host::ReaderClass<TQpeReader>(), 5);
  host::CADReaders().RegisterReader(".qpt", "", "Quarvix Part", host::ReaderClass<TQptReader>(), 4);

  host::CADWriters().RegisterWriter(".lxds", "", "Laser Cut Document V2", host::WriterClass<TLxdsWriter>(), 1);
  host::CADWriters().RegisterWriter(host::AppSys().NestDocExt(), "", host::AppSys().NestDocDesc(),
                                    host::WriterClass<TNsdsWriter>(), 2);
  host::CADWriters().RegisterWriter(".qdp", "", "Quarvix Drawing Paper", host::WriterClass<TQdpWriter>(), 3);
  host::CADWriters().RegisterWriter(".qpe", "", "Quarvix Part Edit", host::WriterClass<TQpeWriter>(), 5);
  host::CADWriters().RegisterWriter(".qpt", "", "Quarvix Part", host::WriterClass<TQptWriter>(), 4);
}

}  // namespace uNestFile

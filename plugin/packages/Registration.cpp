#include "plugin/packages/Registration.h"

#include "host/core/App.h"
#include "host/core/IO.h"
#include "plugin/packages/LxdsReader.h"
#include "plugin/packages/LxdsWriter.h"
#include "plugin/packages/NsdsReader.h"
#include "plugin/packages/NsdsWriter.h"
#include "plugin/packages/QdpReader.h"
#include "plugin/packages/QdpWriter.h"
#include "plugin/packages/QpeReader.h"
#include "plugin/packages/QpeWriter.h"
#include "plugin/packages/QptReader.h"
#include "plugin/packages/QptWriter.h"

namespace plugin::packages {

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

}  // namespace plugin::packages

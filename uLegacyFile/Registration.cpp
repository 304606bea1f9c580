#include "uLegacyFile/Registration.h"

#include "host/IO.h"
#include "uLegacyFile/NsdReader.h"

namespace uLegacyFile {

void Initialize() {
  host::CADReaders().RegisterReader(".nsd", "", "Nest Session (nsd)", host::ReaderClass<TNsdReader>(), 2);
}

}  // namespace uLegacyFile

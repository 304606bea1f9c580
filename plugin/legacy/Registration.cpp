#include "plugin/legacy/Registration.h"

#include "host/core/IO.h"
#include "plugin/legacy/NsdReader.h"

namespace plugin::legacy {

void Initialize() {
  host::CADReaders().RegisterReader(".nsd", "", "Nest Session (nsd)", host::ReaderClass<TNsdReader>(), 2);
}

}  // namespace plugin::legacy

// The module's version record, read by a host from the module file
// (host::ReadModuleVersion): the module exports nothing to call.

#include "host/core/ModuleVersion.h"

namespace plugin {

#define NESTIO_STR2(x) #x
#define NESTIO_STR(x) NESTIO_STR2(x)

NESTIO_MODULE_VERSION("nestio", "Nest Package Reader", NESTIO_STR(NESTIO_VERSION));

}  // namespace plugin

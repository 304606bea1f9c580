// The module's version record. It lives in a section of its own so that a
// host reads it from the module file (host::ReadModuleVersion) without
// calling into the module: the module exports nothing.

#include "host/core/ModuleVersion.h"

namespace plugin {

#define NESTIO_STR2(x) #x
#define NESTIO_STR(x) NESTIO_STR2(x)

__attribute__((used, section(".nestio_version"))) const char GVersionRecord[] =
    "name=nestio\n"
    "description=Nest Package Reader\n"
    "version=" NESTIO_STR(NESTIO_VERSION) "\n";

}  // namespace plugin

#pragma once
// The version record of a plug-in module, read from the module file without
// loading it or calling into it.

#include <string>

#include "nesthost/Api.h"

namespace host::inline core {

struct NESTHOST_API TModuleVersion {
  std::string Name;
  std::string Description;
  std::string Version;
};

// The version record stored in AFileName's ".nestio_version" section, which a
// module writes with NESTIO_MODULE_VERSION below.
// Raises EFileError when the file cannot be read and EResNotFound when it is
// not an ELF module or has no such record.
NESTHOST_API TModuleVersion ReadModuleVersion(const std::string& AFileName);

}  // namespace host::core

// Stores the module's version record, in a section of its own, so that a host
// reads it from the module file with ReadModuleVersion without calling into
// the module. Write it once per module, at namespace scope in one source
// file; the three arguments are string literals without line breaks:
//
//   NESTIO_MODULE_VERSION("rects", "Rectangular parts", "1.0.0");
#define NESTIO_MODULE_VERSION(AName, ADescription, AVersion)                                  \
  [[maybe_unused]] __attribute__((used, section(".nestio_version"))) static const char      \
      NestioModuleVersionRecord[] = "name=" AName "\n"                                     \
                                    "description=" ADescription "\n"                       \
                                    "version=" AVersion "\n"

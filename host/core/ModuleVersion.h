#pragma once
// The version record of a plug-in module, read from the module file without
// loading it or calling into it.

#include <string>

namespace host::inline core {

struct TModuleVersion {
  std::string Name;
  std::string Description;
  std::string Version;
};

// The version record stored in AFileName's ".nestio_version" section.
// Raises EFileError when the file cannot be read and EResNotFound when it is
// not an ELF module or has no such record.
TModuleVersion ReadModuleVersion(const std::string& AFileName);

}  // namespace host::core
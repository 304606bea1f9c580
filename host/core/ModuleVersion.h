#pragma once
// Plug-in modules: loading them into the process, and reading their version
// record from the module file without calling into it.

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

// A loaded plug-in. Loading runs the module's start-up, which makes its
// registrations. Unloading undoes nothing: the module stays mapped, so the
// classes it registered stay valid for the life of the process.
class TPluginModule {
 public:
  // Loads AFileName; raises EFileError with the loader's message on failure.
  explicit TPluginModule(const std::string& AFileName);
  ~TPluginModule();
  TPluginModule(const TPluginModule&) = delete;
  TPluginModule& operator=(const TPluginModule&) = delete;

  const std::string& FileName() const { return FFileName; }
  void Unload();

 private:
  std::string FFileName;
  void* FHandle = nullptr;
};

}  // namespace host::core
#pragma once
// Loading a plug-in module into the process.

#include <string>

#include "nesthost/Api.h"

namespace host::inline core {

// A loaded plug-in. Loading runs the module's start-up, which makes its
// registrations. Unloading undoes nothing: the module stays mapped, so the
// classes it registered stay valid for the life of the process.
class NESTHOST_API TPluginModule {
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

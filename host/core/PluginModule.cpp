#include "host/core/PluginModule.h"

#include <dlfcn.h>

#include "host/core/Exceptions.h"

namespace host::inline core {

TPluginModule::TPluginModule(const std::string& AFileName) : FFileName(AFileName) {
  FHandle = ::dlopen(AFileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!FHandle) {
    const char* why = ::dlerror();
    throw EFileError("Cannot load plug-in \"" + AFileName + "\": " + (why ? why : "unknown error"));
  }
}

TPluginModule::~TPluginModule() { Unload(); }

void TPluginModule::Unload() {
  if (FHandle) ::dlclose(FHandle);
  FHandle = nullptr;
}

}  // namespace host::core

#include "uNestFile/Registration.h"

#include "host/App.h"

namespace uNestFile {

void Initialize() {
  // The host's native nest document becomes ours before anything is registered.
  host::AppSys().SetNestDocExt(".nsds");
}

}  // namespace uNestFile

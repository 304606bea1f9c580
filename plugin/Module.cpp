// The module's one static initialiser. C++ gives no order between static
// initialisers of different files, so the format modules are started here, in
// their required order, and nowhere else.

#include <exception>
#include <string>

#include "host/core/App.h"
#include "plugin/jobs/Registration.h"
#include "plugin/legacy/Registration.h"
#include "plugin/packages/Registration.h"

namespace plugin {

namespace {

// An exception must not leave a static initialiser: it would end the host
// process. Registrations made before a failure stay; the modules after it are
// not started, and the host is told why.
void StartModules() noexcept {
  const char* current = "uNestFile";
  try {
    plugin::packages::Initialize();
    current = "uLegacyFile";
    plugin::legacy::Initialize();
    current = "uNestJob";
    plugin::jobs::Initialize();
  } catch (const std::exception& e) {
    try {
      host::AppSys().ShowMsg(std::string("nestio: start-up of ") + current + " failed: " + e.what(), host::TMsgKind::Error);
    } catch (...) {
    }
  } catch (...) {
  }
}

struct TModuleStartup {
  TModuleStartup() { StartModules(); }
};

const TModuleStartup GStartup;

}  // namespace

}  // namespace plugin

// A host program: loads the nestio plug-in, lists what it registered and
// opens a document through the reader registry.
//
//   nest-host [PLUGIN [DOCUMENT]]
//
// Without PLUGIN it loads NESTIO_PLUGIN, the installed module's path given
// when it is built (the CMake package passes it; with pkg-config add
// -DNESTIO_PLUGIN="\"$(pkg-config --variable=plugindir nestio-host)/nestio.so\"").

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/ModuleVersion.h"
#include "host/core/PluginModule.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/model/Document.h"
#include "host/package/CertProvider.h"

namespace {

// What this host offers the plug-in, wired before the plug-in loads: the
// certificate provider that signs saved packages (with the key file the
// environment names) and the job template service (with the template folder
// the environment names).
void WireHost() {
  if (const char* key = std::getenv("NESTIO_SIGNING_KEY")) host::AppSys().SetSetting(host::settings::SigningKey, key);
  if (const char* dir = std::getenv("NESTIO_TEMPLATE_DIR")) host::AppSys().SetSetting(host::settings::TemplateDir, dir);
  host::OfferFileCertProvider();
  host::OfferJobTemplateLoader();
}

// The module's version record, or a note that it has none: a format module of
// one's own need not write one, and it still loads.
void ShowVersion(const std::string& APlugin) {
  try {
    const host::TModuleVersion version = host::ReadModuleVersion(APlugin);
    std::printf("loaded %s %s: %s\n", version.Name.c_str(), version.Version.c_str(), version.Description.c_str());
  } catch (const host::EResNotFound&) {
    std::printf("loaded %s (no version record)\n", APlugin.c_str());
  }
}

template <class TRegistry>
void List(const char* ATitle, const TRegistry& ARegistry) {
  std::printf("%s:\n", ATitle);
  for (const auto& e : ARegistry.Entries())
    std::printf("  %-8s %-28s %s\n", e.Extension.c_str(), e.Description.c_str(), e.Class->ClassName().c_str());
}

// Opens AFileName the way every host does: the reader class registered for
// its extension creates a reader for a new document, which loads the file.
std::unique_ptr<host::TCADNestDocument> Open(const std::string& AFileName) {
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(host::FileExtension(AFileName));
  if (!cls) throw host::ECADReader("no reader is registered for " + AFileName);
  auto document = std::make_unique<host::TCADNestDocument>();
  std::unique_ptr<host::TCADReader> reader = cls->Create(document.get());
  reader->LoadFromFile(AFileName);
  return document;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef NESTIO_PLUGIN
  const std::string plugin = argc > 1 ? argv[1] : NESTIO_PLUGIN;
#else
  if (argc < 2) {
    std::fprintf(stderr, "usage: nest-host PLUGIN [DOCUMENT]\n");
    return 2;
  }
  const std::string plugin = argv[1];
#endif
  try {
    WireHost();
    // Loading runs the module's start-up, which fills the two registries.
    host::TPluginModule module(plugin);
    ShowVersion(plugin);
    std::printf("native nest document: %s\n", host::AppSys().NestDocExt().c_str());
    List("readers", host::CADReaders());
    List("writers", host::CADWriters());
    for (const host::TShownMessage& m : host::AppSys().Messages()) std::printf("message: %s\n", m.Text.c_str());

    if (argc > 2) {
      const std::unique_ptr<host::TCADNestDocument> document = Open(argv[2]);
      std::printf("opened %s: %d parts, %d plates, %d results\n", argv[2], document->NestParts().GetCount(),
                  document->NestPlates().GetCount(), document->NestResults().GetCount());
    }
    return 0;
  } catch (const std::exception& e) {
    // Readers report a refused document by raising; the host shows the text.
    std::fprintf(stderr, "nest-host: %s\n", e.what());
    return 1;
  }
}

#include "fuzz/ReaderFuzz.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>
#include <vector>

#include "host/core/Parallel.h"
#include "host/core/App.h"
#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/Streams.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/model/Document.h"
#include "host/package/PackContainer.h"
#include "plugin/jobs/Registration.h"
#include "plugin/legacy/Registration.h"
#include "plugin/packages/Registration.h"

namespace nestio_fuzz {

void StartModulesOnce() {
  static const bool started = [] {
    // what a host application offers before it loads the plug-in
    host::OfferJobTemplateLoader();
    plugin::packages::Initialize();
    plugin::legacy::Initialize();
    plugin::jobs::Initialize();
    return true;
  }();
  (void)started;
}

void ClearLoadTraces() {
  host::AppSys().ClearMessages();
  host::AppSys().ClearParams();
}

void OfferTemplateFolder(const char* ATemplates, const std::uint8_t* AData, std::size_t ASize) {
  namespace fs = std::filesystem;
  // made once, removed when the process ends
  struct TFolder {
    explicit TFolder(const char* ATemplates)
        : Path(fs::temp_directory_path() / ("nestio-fuzz-templates-" + std::to_string(::getpid()))) {
      std::error_code ec;
      fs::remove_all(Path, ec);
      fs::create_directories(Path);
      fs::copy(ATemplates, Path, fs::copy_options::recursive, ec);
      host::AppSys().SetSetting(host::settings::TemplateDir, Path.string());
    }
    ~TFolder() {
      std::error_code ec;
      fs::remove_all(Path, ec);
    }
    fs::path Path;
  };
  static const TFolder folder(ATemplates);
  // written only for an input that names it: a file per input would cost
  // more than the read itself
  constexpr std::string_view self = "self.qxjob";
  const std::string_view input(reinterpret_cast<const char*>(AData), ASize);
  if (input.find(self) == std::string_view::npos) return;
  std::ofstream(folder.Path / self, std::ios::binary | std::ios::trunc)
      .write(input.data(), static_cast<std::streamsize>(input.size()));
}

void CompareContainerReads(const std::uint8_t* AData, std::size_t ASize) {
  const std::vector<std::uint8_t> bytes(AData, AData + ASize);
  const auto read = [&bytes](int AThreads) {
    host::SetWorkerThreads(AThreads);
    std::vector<host::TPackEntry> entries;
    std::string refusal;
    try {
      entries = host::ReadPackContainer(bytes);
    } catch (const host::Exception& e) {
      refusal = e.what();
    }
    return std::make_pair(std::move(entries), std::move(refusal));
  };
  const auto alone = read(1);
  const auto beside = read(4);
  host::SetWorkerThreads(0);
  const auto same = [](const host::TPackEntry& A, const host::TPackEntry& B) {
    return A.Name == B.Name && A.Data == B.Data && A.Crc == B.Crc;
  };
  if (alone.second != beside.second || alone.first.size() != beside.first.size() ||
      !std::equal(alone.first.begin(), alone.first.end(), beside.first.begin(), same))
    std::abort();
}

bool LoadInto(const char* AExtension, const std::uint8_t* AData, std::size_t ASize, host::TCADNestDocument& ADocument) {
  StartModulesOnce();
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(AExtension);
  if (!cls) return false;
  std::unique_ptr<host::TCADReader> reader = cls->Create(&ADocument);
  host::TMemoryStream stream(AData, ASize);
  try {
    reader->LoadFromStream(stream, AExtension);
  } catch (const host::Exception&) {
    return false;
  }
  return true;
}

void LoadThroughRegistry(const char* AExtension, const std::uint8_t* AData, std::size_t ASize) {
  host::TCADNestDocument doc;
  LoadInto(AExtension, AData, ASize, doc);
  ClearLoadTraces();
}

}  // namespace nestio_fuzz

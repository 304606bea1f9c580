#include "host/core/IO.h"

#include <algorithm>
#include <cctype>

#include "host/core/AtomicFile.h"

namespace host::inline core {

namespace {

std::string NormalisedExtension(const std::string& AExtension) {
  std::string e = AExtension;
  if (!e.empty() && e.front() != '.') e.insert(e.begin(), '.');
  std::transform(e.begin(), e.end(), e.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

}  // namespace

std::string FileExtension(const std::string& AFileName) {
  const std::size_t slash = AFileName.find_last_of('/');
  const std::size_t dot = AFileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return NormalisedExtension(AFileName.substr(dot));
}

void TCADReader::LoadFromFile(const std::string& AFileName) {
  TFileStream stream(AFileName, TFileStream::TMode::fmOpenRead);
  LoadFromStream(stream, FileExtension(AFileName));
}

void TCADWriter::SaveToFile(const std::string& AFileName, const std::string& AFileFormat) {
  // The document is serialised completely before the file system is touched,
  // so a failing writer leaves nothing behind.
  TMemoryStream buffer;
  SaveToStream(buffer, AFileFormat);
  WriteFileAtomically(AFileName, buffer.Data(),
                      [this](const std::string& ATemp) { CheckSavedFile(ATemp); });
}

void TCADWriter::CheckSavedFile(const std::string&) {}

template <class TClass>
void TCADRegistry<TClass>::Register(const std::string& AExtension, const std::string& AFormatTag,
                                    const std::string& ADescription, const TClass& AClass,
                                    TCADIOCategory ACategory) {
  TEntry entry{AExtension, AFormatTag, ADescription, &AClass, ACategory};
  THook hook;
  {
    std::lock_guard lock(FLock);
    hook = FHook;
  }
  if (hook) hook(entry);
  std::lock_guard lock(FLock);
  FEntries.push_back(std::move(entry));
}

template <class TClass>
const TClass* TCADRegistry<TClass>::FindClass(const std::string& AExtension) const {
  const std::string wanted = NormalisedExtension(AExtension);
  std::lock_guard lock(FLock);
  for (const auto& e : FEntries)
    if (NormalisedExtension(e.Extension) == wanted) return e.Class;
  return nullptr;
}

template <class TClass>
std::vector<typename TCADRegistry<TClass>::TEntry> TCADRegistry<TClass>::Entries() const {
  std::lock_guard lock(FLock);
  return FEntries;
}

template <class TClass>
void TCADRegistry<TClass>::SetRegistrationHook(THook AHook) {
  std::lock_guard lock(FLock);
  FHook = std::move(AHook);
}

template <class TClass>
void TCADRegistry<TClass>::Clear() {
  std::lock_guard lock(FLock);
  FEntries.clear();
}

template class TCADRegistry<TCADReaderClass>;
template class TCADRegistry<TCADWriterClass>;

TCADReaders& CADReaders() {
  static TCADReaders readers;
  return readers;
}

TCADWriters& CADWriters() {
  static TCADWriters writers;
  return writers;
}

}  // namespace host::core
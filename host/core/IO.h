#pragma once
// Room host/core: what every other room and every plug-in stands on. The
// exceptions of the run-time, GUIDs and interfaces, the object base and its
// owning lists, streams, the I/O framework below, the application object
// (settings, messages, services), loading plug-in modules, atomic file
// replacement and the budgets of a load. It uses no other room.
//
// The I/O framework: reader and writer base classes, their classes as
// descriptors with a virtual constructor, and the two process-wide registries
// that map file extensions to them.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/CADDocument.h"
#include "host/core/Streams.h"
#include "nesthost/Api.h"

namespace host::inline core {

// A host ordinal passed through registration as a plain number.
using TCADIOCategory = std::int32_t;

// Reads one document from a stream. The host creates one reader per load,
// for one target document that it owns, and frees it afterwards.
class NESTHOST_API TCADReader {
 public:
  explicit TCADReader(TCADDocument* ADocument) : FDocument(ADocument) {}
  virtual ~TCADReader() = default;
  TCADReader(const TCADReader&) = delete;
  TCADReader& operator=(const TCADReader&) = delete;

  TCADDocument* Document() const { return FDocument; }
  // Opens AFileName and calls LoadFromStream with its extension as the format.
  virtual void LoadFromFile(const std::string& AFileName);
  virtual void LoadFromStream(TStream& AStream, const std::string& AFileFormat) = 0;

 protected:
  TCADDocument* FDocument;
};

// Saves one document. SaveToFile never destroys the old file: the new one is
// written beside it, synced and checked, then renamed over it.
class NESTHOST_API TCADWriter {
 public:
  explicit TCADWriter(TCADDocument* ADocument) : FDocument(ADocument) {}
  virtual ~TCADWriter() = default;
  TCADWriter(const TCADWriter&) = delete;
  TCADWriter& operator=(const TCADWriter&) = delete;

  TCADDocument* Document() const { return FDocument; }
  virtual void SaveToFile(const std::string& AFileName, const std::string& AFileFormat);
  virtual void SaveToStream(TStream& AStream, const std::string& AFileFormat) = 0;

 protected:
  // Called with the complete temporary file before it replaces the target;
  // raising refuses the save. The default accepts every file.
  virtual void CheckSavedFile(const std::string& ATempFileName);

  TCADDocument* FDocument;
};

// The class of a reader or writer: its name and its virtual constructor.
template <class TBase>
class NESTHOST_API TCADClass {
 public:
  explicit TCADClass(std::string AClassName) : FClassName(std::move(AClassName)) {}
  virtual ~TCADClass() = default;
  TCADClass(const TCADClass&) = delete;
  TCADClass& operator=(const TCADClass&) = delete;

  const std::string& ClassName() const { return FClassName; }
  virtual std::unique_ptr<TBase> Create(TCADDocument* ADocument) const = 0;

 private:
  std::string FClassName;
};

using TCADReaderClass = TCADClass<TCADReader>;
using TCADWriterClass = TCADClass<TCADWriter>;

template <class TBase, class T>
class TCADClassOf final : public TCADClass<TBase> {
 public:
  using TCADClass<TBase>::TCADClass;
  std::unique_ptr<TBase> Create(TCADDocument* ADocument) const override {
    return std::make_unique<T>(ADocument);
  }
};

// The one class object of reader T; T declares `static constexpr const char* ClassName`.
template <class T>
const TCADReaderClass& ReaderClass() {
  static const TCADClassOf<TCADReader, T> cls(T::ClassName);
  return cls;
}
template <class T>
const TCADWriterClass& WriterClass() {
  static const TCADClassOf<TCADWriter, T> cls(T::ClassName);
  return cls;
}

// One registration: the five values a plug-in passes.
template <class TClass>
struct NESTHOST_API TCADRegistration {
  std::string Extension;
  std::string FormatTag;
  std::string Description;
  const TClass* Class = nullptr;  // not owned; class objects live as long as their module
  TCADIOCategory Category = 0;
};

// A registry of reader or writer classes, in registration order. Look-up by
// extension ignores ASCII case and finds the earliest registration.
template <class TClass>
class NESTHOST_API TCADRegistry {
 public:
  using TEntry = TCADRegistration<TClass>;
  using THook = std::function<void(const TEntry&)>;

  void Register(const std::string& AExtension, const std::string& AFormatTag,
                const std::string& ADescription, const TClass& AClass, TCADIOCategory ACategory);
  // The first registration for AExtension (".nsd", "nsd" or "NSD"), or nullptr.
  const TClass* FindClass(const std::string& AExtension) const;
  std::vector<TEntry> Entries() const;
  // Called with each entry before it is added; an exception it raises refuses
  // the registration. Lets a host veto registrations (and tests fail them).
  void SetRegistrationHook(THook AHook);
  void Clear();

 private:
  mutable std::mutex FLock;
  std::vector<TEntry> FEntries;
  THook FHook;
};

class NESTHOST_API TCADReaders : public TCADRegistry<TCADReaderClass> {
 public:
  void RegisterReader(const std::string& AExtension, const std::string& AFormatTag,
                      const std::string& ADescription, const TCADReaderClass& AClass,
                      TCADIOCategory ACategory) {
    Register(AExtension, AFormatTag, ADescription, AClass, ACategory);
  }
};

class NESTHOST_API TCADWriters : public TCADRegistry<TCADWriterClass> {
 public:
  void RegisterWriter(const std::string& AExtension, const std::string& AFormatTag,
                      const std::string& ADescription, const TCADWriterClass& AClass,
                      TCADIOCategory ACategory) {
    Register(AExtension, AFormatTag, ADescription, AClass, ACategory);
  }
};

// The process-wide registries.
NESTHOST_API TCADReaders& CADReaders();
NESTHOST_API TCADWriters& CADWriters();

// ".nsd" for "a/b.NSD"; empty when the name has no extension.
NESTHOST_API std::string FileExtension(const std::string& AFileName);

extern template class TCADRegistry<TCADReaderClass>;
extern template class TCADRegistry<TCADWriterClass>;

}  // namespace host::core
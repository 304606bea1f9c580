#pragma once
// A document opened the way the command line opens one: the reader
// registered for the file's extension, the file opened as a stream, refused
// by its size and read by the reader as far as it needs.

#include <stdexcept>
#include <string>

#include "host/core/IO.h"
#include "host/core/InputFile.h"
#include "host/model/Document.h"

namespace bench {

inline void ImportFile(const std::string& AFileName, host::TCADNestDocument& ADocument) {
  const std::string ext = host::FileExtension(AFileName);
  const host::TCADReaderClass* cls = host::CADReaders().FindClass(ext);
  if (!cls) throw std::runtime_error("no reader for " + AFileName);
  auto reader = cls->Create(&ADocument);
  host::TInputFileStream file(AFileName, host::MaxInputFileSizeFor(ext));
  reader->LoadFromStream(file, ext);
}

}  // namespace bench

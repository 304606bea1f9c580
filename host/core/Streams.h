#pragma once
// Byte streams: the abstract TStream, an in-memory stream and a file stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "nesthost/Api.h"

namespace host::inline core {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class NESTHOST_API TStream {
 public:
  TStream() = default;
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to ACount bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(void* ABuffer, std::size_t ACount) = 0;
  // Writes ACount bytes; raises EFileError when they cannot all be written.
  virtual void Write(const void* ABuffer, std::size_t ACount) = 0;
  // Moves the position; returns the new position. Positions past the end are
  // allowed for writing streams; a negative result raises EFileError.
  virtual std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) = 0;
  virtual std::int64_t Size() = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t APos) { Seek(APos, TSeekOrigin::soBeginning); }
  // Everything from the current position to the end.
  std::vector<std::uint8_t> ReadAll();
  // Copies ASource from its current position to its end into this stream.
  void CopyFrom(TStream& ASource);
};

class NESTHOST_API TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> AData) : FData(std::move(AData)) {}
  TMemoryStream(const void* AData, std::size_t ASize);

  std::size_t Read(void* ABuffer, std::size_t ACount) override;
  void Write(const void* ABuffer, std::size_t ACount) override;
  std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

  const std::vector<std::uint8_t>& Data() const { return FData; }
  std::vector<std::uint8_t>& Data() { return FData; }
  void Clear() { FData.clear(); FPos = 0; }

 private:
  std::vector<std::uint8_t> FData;
  std::size_t FPos = 0;
};

class NESTHOST_API TFileStream : public TStream {
 public:
  enum class TMode { fmOpenRead, fmCreate };
  // Opens AFileName; raises EFileError naming the file and the system's reason.
  TFileStream(const std::string& AFileName, TMode AMode);
  ~TFileStream() override;

  std::size_t Read(void* ABuffer, std::size_t ACount) override;
  void Write(const void* ABuffer, std::size_t ACount) override;
  std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;
  std::int64_t Size() override;

  // Flushes the C library's buffer and the file's data to the disk.
  void FlushToDisk();
  // Closes the file, raising EFileError when the close reports a failure.
  void Close();
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  std::FILE* FFile = nullptr;
};

}  // namespace host::core
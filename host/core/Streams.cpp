#include "host/core/Streams.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "host/core/Exceptions.h"
#include "host/core/InputFile.h"

namespace host::inline core {

namespace {

[[noreturn]] void FileFail(const std::string& AWhat, const std::string& AFile, int AErr) {
  throw EFileError(AWhat + " \"" + AFile + "\": " + std::strerror(AErr));
}

}  // namespace

std::vector<std::uint8_t> TStream::ReadAll() {
  std::vector<std::uint8_t> out;
  const std::int64_t rest = Size() - Position();
  if (rest > 0) out.reserve(static_cast<std::size_t>(rest));
  std::uint8_t buf[65536];
  for (;;) {
    const std::size_t n = Read(buf, sizeof buf);
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

void TStream::CopyFrom(TStream& ASource) {
  std::uint8_t buf[65536];
  for (;;) {
    const std::size_t n = ASource.Read(buf, sizeof buf);
    if (n == 0) break;
    Write(buf, n);
  }
}

TMemoryStream::TMemoryStream(const void* AData, std::size_t ASize)
    : FData(static_cast<const std::uint8_t*>(AData), static_cast<const std::uint8_t*>(AData) + ASize) {}

std::size_t TMemoryStream::Read(void* ABuffer, std::size_t ACount) {
  if (FPos >= FData.size()) return 0;
  const std::size_t n = std::min(ACount, FData.size() - FPos);
  std::memcpy(ABuffer, FData.data() + FPos, n);
  FPos += n;
  return n;
}

void TMemoryStream::Write(const void* ABuffer, std::size_t ACount) {
  if (ACount == 0) return;
  if (FPos + ACount > FData.size()) FData.resize(FPos + ACount);
  std::memcpy(FData.data() + FPos, ABuffer, ACount);
  FPos += ACount;
}

std::int64_t TMemoryStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin) {
  std::int64_t base = 0;
  if (AOrigin == TSeekOrigin::soCurrent) base = static_cast<std::int64_t>(FPos);
  if (AOrigin == TSeekOrigin::soEnd) base = Size();
  const std::int64_t pos = base + AOffset;
  if (pos < 0) throw EFileError("Stream seek before the start");
  FPos = static_cast<std::size_t>(pos);
  return pos;
}

TFileStream::TFileStream(const std::string& AFileName, TMode AMode) : FFileName(AFileName) {
  if (AMode == TMode::fmCreate) {
    FFile = std::fopen(AFileName.c_str(), "w+b");
    if (!FFile) FileFail("Cannot open file", AFileName, errno);
    return;
  }
  // only a regular file is read: a device, FIFO or folder is refused by name
  const int fd = OpenRegularFile(AFileName);
  FFile = ::fdopen(fd, "rb");
  if (!FFile) {
    const int err = errno;
    ::close(fd);
    FileFail("Cannot open file", AFileName, err);
  }
}

TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
}

std::size_t TFileStream::Read(void* ABuffer, std::size_t ACount) {
  const std::size_t n = std::fread(ABuffer, 1, ACount, FFile);
  if (n < ACount && std::ferror(FFile)) FileFail("Cannot read file", FFileName, errno);
  return n;
}

void TFileStream::Write(const void* ABuffer, std::size_t ACount) {
  if (ACount != 0 && std::fwrite(ABuffer, 1, ACount, FFile) != ACount)
    FileFail("Cannot write file", FFileName, errno);
}

std::int64_t TFileStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin) {
  const int whence = AOrigin == TSeekOrigin::soBeginning ? SEEK_SET
                     : AOrigin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                         : SEEK_END;
  if (fseeko(FFile, static_cast<off_t>(AOffset), whence) != 0) FileFail("Cannot seek in file", FFileName, errno);
  return static_cast<std::int64_t>(ftello(FFile));
}

std::int64_t TFileStream::Size() {
  const off_t here = ftello(FFile);
  if (fseeko(FFile, 0, SEEK_END) != 0) FileFail("Cannot seek in file", FFileName, errno);
  const off_t size = ftello(FFile);
  fseeko(FFile, here, SEEK_SET);
  return static_cast<std::int64_t>(size);
}

void TFileStream::FlushToDisk() {
  if (std::fflush(FFile) != 0) FileFail("Cannot write file", FFileName, errno);
  if (::fsync(fileno(FFile)) != 0) FileFail("Cannot sync file", FFileName, errno);
}

void TFileStream::Close() {
  if (!FFile) return;
  std::FILE* f = FFile;
  FFile = nullptr;
  if (std::fclose(f) != 0) FileFail("Cannot close file", FFileName, errno);
}

}  // namespace host::core
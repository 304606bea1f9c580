#pragma once
// A whole file read once into one buffer from an allocator of the caller's
// choice (a peer that parses in place hands the buffer on), for the peers of
// bench/commands.py.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bench {

class TFileBuffer {
 public:
  using TAllocate = void* (*)(std::size_t);
  using TFree = void (*)(void*);

  TFileBuffer(const std::string& AFileName, TAllocate AAllocate = std::malloc, TFree AFree = std::free)
      : FFree(AFree) {
    const int fd = ::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + AFileName);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      throw std::runtime_error(AFileName + " is not a regular file");
    }
    FSize = static_cast<std::size_t>(info.st_size);
    FData = static_cast<char*>(AAllocate(FSize ? FSize : 1));
    std::size_t done = 0;
    while (FData && done < FSize) {
      const ssize_t got = ::read(fd, FData + done, FSize - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (!FData || done != FSize) {
      if (FData) FFree(FData);
      throw std::runtime_error("cannot read " + AFileName);
    }
  }
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;
  ~TFileBuffer() {
    if (FData) FFree(FData);
  }

  std::size_t Size() const { return FSize; }
  char* Data() const { return FData; }
  // Hands the buffer to its new owner.
  char* Release() {
    char* data = FData;
    FData = nullptr;
    return data;
  }

 private:
  TFree FFree;
  char* FData = nullptr;
  std::size_t FSize = 0;
};

}  // namespace bench

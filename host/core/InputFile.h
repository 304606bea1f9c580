#pragma once
// Opening files a user names as input: only regular files (after following
// links) are read, so a device, a FIFO or a folder given where a document is
// expected gets a clear error instead of an endless read or a hang, and no
// input is read past its size limit.

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Limits.h"
#include "host/core/Streams.h"
#include "nesthost/Api.h"

namespace host::inline core {

// The most a document file named on the command line may hold: the largest
// input any reader accepts (a package); each reader refuses less on its own.
inline constexpr std::uint64_t MaxInputFileSize = MaxPackageFileSize;

// What a file of mode AMode (st_mode) is, for messages: "a folder",
// "a device", "a FIFO", "a socket".
NESTHOST_API const char* KindOfFile(unsigned AMode);

// Opens AFileName for reading and returns the descriptor (close-on-exec).
// Raises EFileError naming the file when it cannot be opened or is not a
// regular file (saying what it is: a folder, a device, a FIFO, a socket).
// Never blocks on a FIFO.
NESTHOST_API int OpenRegularFile(const std::string& AFileName);

// The most a document file of extension AExtension (".nsd", "QXJOB") may
// hold, by the kind of its reader: a legacy session, a job ticket (".qxjob",
// ".json"), else a package.
NESTHOST_API std::uint64_t MaxInputFileSizeFor(const std::string& AExtension);

// The regular file AFileName as a read-only stream of the bytes it held
// when opened (it is never read past them). A file larger than ALimit is
// refused at once, by its size, before a byte is read: raises EFileError
// naming the file and the limit. A reader that looks at the start of its
// input first (is it XML at all?) reads no more than that.
class NESTHOST_API TInputFileStream final : public TStream {
 public:
  TInputFileStream(const std::string& AFileName, std::uint64_t ALimit = MaxInputFileSize);
  ~TInputFileStream() override;
  TInputFileStream(const TInputFileStream&) = delete;
  TInputFileStream& operator=(const TInputFileStream&) = delete;

  std::size_t Read(void* ABuffer, std::size_t ACount) override;
  void Write(const void* ABuffer, std::size_t ACount) override;
  std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;
  std::int64_t Size() override { return FSize; }

 private:
  std::string FFileName;
  int FFd = -1;
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;
};

// The whole content of the regular file AFileName; a file of more than
// ALimit bytes is refused by its size, unread (raises EFileError).
NESTHOST_API std::vector<std::uint8_t> ReadInputFile(const std::string& AFileName,
                                                    std::uint64_t ALimit = MaxInputFileSize);

}  // namespace host::core
#pragma once
// Opening files a user names as input: only regular files (after following
// links) are read, so a device, a FIFO or a folder given where a document is
// expected gets a clear error instead of an endless read or a hang, and no
// input is read past its size limit.

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Limits.h"

namespace host::inline core {

// The most a document file named on the command line may hold: the largest
// input any reader accepts (a package); each reader refuses less on its own.
inline constexpr std::uint64_t MaxInputFileSize = MaxPackageFileSize;

// What a file of mode AMode (st_mode) is, for messages: "a folder",
// "a device", "a FIFO", "a socket".
const char* KindOfFile(unsigned AMode);

// Opens AFileName for reading and returns the descriptor (close-on-exec).
// Raises EFileError naming the file when it cannot be opened or is not a
// regular file (saying what it is: a folder, a device, a FIFO, a socket).
// Never blocks on a FIFO.
int OpenRegularFile(const std::string& AFileName);

// The whole content of the regular file AFileName, reading at most ALimit + 1
// bytes: raises EFileError when the file holds more than ALimit bytes.
std::vector<std::uint8_t> ReadInputFile(const std::string& AFileName, std::uint64_t ALimit = MaxInputFileSize);

}  // namespace host::core
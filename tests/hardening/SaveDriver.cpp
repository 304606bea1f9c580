// A save as a host makes it, run as its own process so that a test can inject
// faults into its system calls or kill it part-way.
//
//   save_driver TARGET CONTENT
//
// Saves the bytes of the file CONTENT to TARGET through TCADWriter::SaveToFile,
// which checks the complete temporary file (reopened and compared) before it
// replaces TARGET. Exit 0 when saved, 1 when the save reported a failure.

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/core/IO.h"
#include "host/core/Streams.h"

namespace {

std::vector<std::uint8_t> ReadAll(const std::string& AFileName) {
  host::TFileStream in(AFileName, host::TFileStream::TMode::fmOpenRead);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.Size()));
  if (!bytes.empty() && in.Read(bytes.data(), bytes.size()) != bytes.size())
    throw host::EFileError("Cannot read file \"" + AFileName + "\"");
  return bytes;
}

class TBytesWriter : public host::TCADWriter {
 public:
  TBytesWriter(std::vector<std::uint8_t> ABytes) : TCADWriter(nullptr), FBytes(std::move(ABytes)) {}

  void SaveToStream(host::TStream& AStream, const std::string&) override {
    AStream.Write(FBytes.data(), FBytes.size());
  }

 protected:
  // The file about to replace the target must hold exactly what was saved.
  void CheckSavedFile(const std::string& ATempFileName) override {
    if (ReadAll(ATempFileName) != FBytes)
      throw host::ECADWriter("The saved file \"" + ATempFileName + "\" does not read back as written");
  }

 private:
  std::vector<std::uint8_t> FBytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: save_driver TARGET CONTENT\n");
    return 2;
  }
  try {
    TBytesWriter writer(ReadAll(argv[2]));
    writer.SaveToFile(argv[1], "bin");
  } catch (const host::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

#include "host/core/ModuleVersion.h"

#include <cstring>
#include <elf.h>
#include <sstream>
#include <vector>

#include "host/core/Exceptions.h"
#include "host/core/Streams.h"

namespace host::inline core {

namespace {

template <class T>
T ReadAt(const std::vector<std::uint8_t>& AData, std::uint64_t AOffset, const std::string& AFile) {
  if (AOffset > AData.size() || AData.size() - AOffset < sizeof(T))
    throw EResNotFound("Module \"" + AFile + "\" is damaged (header outside the file)");
  T value;
  std::memcpy(&value, AData.data() + AOffset, sizeof(T));
  return value;
}

std::string FindSection(const std::vector<std::uint8_t>& AData, const std::string& AFile,
                        const char* AName) {
  const auto eh = ReadAt<Elf64_Ehdr>(AData, 0, AFile);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
    throw EResNotFound("\"" + AFile + "\" is not a 64-bit ELF module");
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
    throw EResNotFound("Module \"" + AFile + "\" has no section table");
  const auto names = ReadAt<Elf64_Shdr>(AData, eh.e_shoff + std::uint64_t{eh.e_shstrndx} * sizeof(Elf64_Shdr), AFile);
  for (std::uint16_t i = 0; i < eh.e_shnum; ++i) {
    const auto sh = ReadAt<Elf64_Shdr>(AData, eh.e_shoff + std::uint64_t{i} * sizeof(Elf64_Shdr), AFile);
    const std::uint64_t nameAt = names.sh_offset + sh.sh_name;
    if (nameAt >= AData.size()) continue;
    const char* name = reinterpret_cast<const char*>(AData.data() + nameAt);
    const std::size_t room = AData.size() - nameAt;
    if (strnlen(name, room) == room || std::strcmp(name, AName) != 0) continue;
    if (sh.sh_offset > AData.size() || AData.size() - sh.sh_offset < sh.sh_size)
      throw EResNotFound("Module \"" + AFile + "\" is damaged (section outside the file)");
    const char* text = reinterpret_cast<const char*>(AData.data() + sh.sh_offset);
    return std::string(text, strnlen(text, sh.sh_size));
  }
  throw EResNotFound("Module \"" + AFile + "\" has no version record");
}

}  // namespace

TModuleVersion ReadModuleVersion(const std::string& AFileName) {
  TFileStream file(AFileName, TFileStream::TMode::fmOpenRead);
  const std::vector<std::uint8_t> data = file.ReadAll();
  std::istringstream lines(FindSection(data, AFileName, ".nestio_version"));
  TModuleVersion v;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "name") v.Name = value;
    if (key == "description") v.Description = value;
    if (key == "version") v.Version = value;
  }
  return v;
}

}  // namespace host::core
// nestio-peer-parse FILE: the floor of opening a session: the file read once
// into one buffer, parsed in place by pugixml, and every attribute and text
// walked (converted as a number where it holds one). bench/commands.py times
// it beside `nestio info`.

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include <pugixml.hpp>

#include "bench/XmlWalk.h"
#include "bench/peers/PeerFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nestio-peer-parse FILE\n");
    return 2;
  }
  try {
    bench::TFileBuffer file(argv[1], pugi::get_memory_allocation_function(), pugi::get_memory_deallocation_function());
    pugi::xml_document xml;
    // the document owns the buffer from here and frees it with its tree
    if (!xml.load_buffer_inplace_own(file.Release(), file.Size())) throw std::runtime_error("not well-formed");
    std::size_t texts = 0;
    const double sum = bench::Walk(xml, texts);
    std::printf("%g %zu\n", sum, texts);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nestio-peer-parse: %s\n", e.what());
    return 1;
  }
}

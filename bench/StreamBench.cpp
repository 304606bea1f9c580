// A prototype of a session reader that never holds the whole XML tree, beside
// the way the DOM reader works, on the generated 64 MB session. Both sides do
// the same work: the "Blocks" section goes, one "Block" element at a time,
// through the block table's own loader (the builder the session reader uses
// for that section), and every other attribute and text of the file is
// converted with std::from_chars, as the import's peer does.
//
//   streaming prototype 64MB/ours  expat, fed the file's bytes in 64 KiB
//                                  pieces; each "Block" element is built as a
//                                  small pugixml tree, loaded and freed
//   streaming prototype 64MB/dom   the DOM reader's way: a copy of the bytes,
//                                  an in-place pugixml parse of the whole
//                                  file, each block moved into a holder and
//                                  loaded, the rest walked
// Peak heap of each side, as a multiple of the file size, is a counter of
// "streaming prototype peak heap 64MB" (PeakX_stream, PeakX_dom).

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bench/BenchSupport.h"
#include "bench/HeapCount.h"
#include "bench/XmlWalk.h"
#include "host/model/Tables.h"
#include "host/text/XmlFree.h"
#include "tools/gen-session/SessionGenerator.h"

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::uint64_t Seed = 2026;
constexpr std::size_t Piece = 64 * 1024;

const std::string& Session() {
  static std::string text;
  if (text.empty()) gensession::GenerateSession(64 * MiB, Seed, text);
  return text;
}

bool Blank(const std::string& AText) { return AText.find_first_not_of(" \t\r\n") == std::string::npos; }

// The streaming side: expat's events build the "Block" being read as a small
// tree (the holder), hand it to the table and free it; outside the blocks
// every value is converted as it passes.
class TStreamReader {
 public:
  explicit TStreamReader(host::TGksCADBlockTable& ATable) : FTable(ATable) {
    const XML_Memory_Handling_Suite memory{bench::CountedMalloc, bench::CountedRealloc, bench::CountedFree};
    FParser = XML_ParserCreate_MM(nullptr, &memory, nullptr);
    XML_SetUserData(FParser, this);
    XML_SetElementHandler(FParser, &TStreamReader::Start, &TStreamReader::End);
    XML_SetCharacterDataHandler(FParser, &TStreamReader::Text);
  }
  ~TStreamReader() { XML_ParserFree(FParser); }
  TStreamReader(const TStreamReader&) = delete;
  TStreamReader& operator=(const TStreamReader&) = delete;

  double Read(const std::string& AText) {
    for (std::size_t at = 0; at < AText.size(); at += Piece) {
      const std::size_t n = std::min(Piece, AText.size() - at);
      if (XML_Parse(FParser, AText.data() + at, static_cast<int>(n), at + n == AText.size()) != XML_STATUS_OK)
        throw std::runtime_error(XML_ErrorString(XML_GetErrorCode(FParser)));
    }
    return FSum + static_cast<double>(FTexts);
  }

 private:
  static void Start(void* AData, const XML_Char* AName, const XML_Char** AAttributes) {
    auto& self = *static_cast<TStreamReader*>(AData);
    self.FlushText();
    ++self.FDepth;
    if (self.FDepth == 2 && std::strcmp(AName, "Blocks") == 0) {
      self.FInBlocks = true;
      return;
    }
    if (self.FInBlocks && self.FDepth >= 3) {
      if (self.FDepth == 3) self.FOpen.assign(1, self.FHolder.append_child("Blocks"));
      pugi::xml_node node = self.FOpen.back().append_child(AName);
      for (const XML_Char** a = AAttributes; *a; a += 2) node.append_attribute(a[0]).set_value(a[1]);
      self.FOpen.push_back(node);
      return;
    }
    for (const XML_Char** a = AAttributes; *a; a += 2) self.FSum += bench::ConvertNumber(a[1], self.FTexts);
  }

  static void End(void* AData, const XML_Char* /*AName*/) {
    auto& self = *static_cast<TStreamReader*>(AData);
    self.FlushText();
    if (self.FInBlocks && self.FDepth >= 3) {
      self.FOpen.pop_back();
      if (self.FDepth == 3) {
        self.FTable.LoadFromXml(self.FOpen.front());
        self.FHolder.reset();
        self.FOpen.clear();
      }
    } else if (self.FDepth == 2) {
      self.FInBlocks = false;
    }
    --self.FDepth;
  }

  static void Text(void* AData, const XML_Char* AText, int ALength) {
    static_cast<TStreamReader*>(AData)->FText.append(AText, static_cast<std::size_t>(ALength));
  }

  // Text comes in pieces; it counts at the next tag, whitespace alone as none
  // (as pugixml's default parse drops it).
  void FlushText() {
    if (FText.empty()) return;
    if (!Blank(FText)) {
      if (FInBlocks && FDepth >= 3)
        FOpen.back().append_child(pugi::node_pcdata).set_value(FText.c_str());
      else
        FSum += bench::ConvertNumber(FText.data(), FText.data() + FText.size(), FTexts);
    }
    FText.clear();
  }

  XML_Parser FParser;
  host::TGksCADBlockTable& FTable;
  pugi::xml_document FHolder;
  std::vector<pugi::xml_node> FOpen;
  std::string FText;
  int FDepth = 0;
  bool FInBlocks = false;
  double FSum = 0;
  std::size_t FTexts = 0;
};

// The DOM side, as the session reader reads its blocks: each block moved
// into a holder, loaded, removed; then the rest of the tree walked.
double ReadDom(const std::string& AText, host::TGksCADBlockTable& ATable) {
  std::vector<std::uint8_t> bytes(AText.begin(), AText.end());
  pugi::xml_document xml;
  if (!xml.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8))
    throw std::runtime_error("the session does not parse");
  pugi::xml_node root = xml.document_element();
  if (const pugi::xml_node blocks = root.child("Blocks")) {
    pugi::xml_node holder = root.append_child(pugi::node_element);
    while (const pugi::xml_node child = blocks.first_child()) {
      const pugi::xml_node moved = holder.append_move(child);
      ATable.LoadFromXml(holder);
      host::RemoveXmlChild(holder, moved);
    }
    host::RemoveXmlChild(root, holder);
    host::RemoveXmlChild(root, blocks);
  }
  std::size_t texts = 0;
  return bench::Walk(xml, texts) + static_cast<double>(texts);
}

double ReadStreaming(const std::string& AText, host::TGksCADBlockTable& ATable) {
  TStreamReader reader(ATable);
  return reader.Read(AText);
}

template <double (*Read)(const std::string&, host::TGksCADBlockTable&)>
void Side(benchmark::State& AState) {
  const std::string& text = Session();
  for (auto _ : AState) {
    host::TGksCADBlockTable table;
    benchmark::DoNotOptimize(Read(text, table));
    benchmark::DoNotOptimize(table.GetCount());
  }
  AState.counters["Bytes"] = static_cast<double>(text.size());
  bench::CountWallTime(AState);
}

void PeakHeap(benchmark::State& AState) {
  const std::string& text = Session();
  double stream = 0, dom = 0;
  int streamBlocks = 0, domBlocks = 0;
  for (auto _ : AState) {
    {
      bench::THeapWatch watch;
      host::TGksCADBlockTable table;
      benchmark::DoNotOptimize(ReadStreaming(text, table));
      streamBlocks = table.GetCount();
      stream = static_cast<double>(watch.Peak()) / static_cast<double>(text.size());
    }
    {
      bench::THeapWatch watch;
      host::TGksCADBlockTable table;
      benchmark::DoNotOptimize(ReadDom(text, table));
      domBlocks = table.GetCount();
      dom = static_cast<double>(watch.Peak()) / static_cast<double>(text.size());
    }
  }
  if (streamBlocks != domBlocks) AState.SkipWithError("the two sides read different block tables");
  AState.counters["PeakX_stream"] = stream;
  AState.counters["PeakX_dom"] = dom;
  AState.counters["Blocks"] = streamBlocks;
}

void RegisterAll() {
  const auto ms = benchmark::kMillisecond;
  bench::Register("streaming prototype 64MB/ours", Side<ReadStreaming>)->Unit(ms);
  bench::Register("streaming prototype 64MB/dom", Side<ReadDom>)->Unit(ms);
  benchmark::RegisterBenchmark("streaming prototype peak heap 64MB", PeakHeap)->Unit(ms)->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, RegisterAll); }

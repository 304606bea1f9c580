// The session import beside a bare pugixml parse of the same bytes plus a walk
// that converts every attribute and text with std::from_chars, in one process
// and the same state: each side copies the file's bytes into a fresh buffer,
// parses them in place and frees everything it built before the next
// iteration. Sessions of 4, 16 and 64 MB come from the session generator.
//
// Figures (bench/ratios.py prints each as a ratio to its peer):
//   import <n>MB                TNsdReader beside parse + walk
//   import scaling 64MB/4MB     one 64 MB session beside sixteen 4 MB sessions
//                               (the time per MB; 1.00 is linear)
//   import threads 64MB         the host's default threads beside one thread
//                               (the setting "Threads"; the other figures use
//                               the default)
// Peak heap, as a multiple of the file size, is a counter of "import peak heap
// 64MB" (run the executable with --benchmark_filter=peak to see it).

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bench/BenchSupport.h"
#include "bench/HeapCount.h"
#include "bench/XmlWalk.h"
#include "host/core/Parallel.h"
#include "host/core/App.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "plugin/legacy/NsdReader.h"
#include "tools/gen-session/SessionGenerator.h"

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::uint64_t Seed = 2026;

// The generated session of ASizeMb megabytes, made once per process.
const std::string& Session(int ASizeMb) {
  static std::map<int, std::string> sessions;
  std::string& text = sessions[ASizeMb];
  if (text.empty()) gensession::GenerateSession(static_cast<std::size_t>(ASizeMb) * MiB, Seed, text);
  return text;
}

// One import the way a host makes it: a new document, a reader bound to it,
// the stream from its start.
std::size_t ImportOnce(host::TMemoryStream& AStream) {
  host::TCADNestDocument doc;
  plugin::legacy::TNsdReader reader(&doc);
  AStream.SetPosition(0);
  reader.LoadFromStream(AStream, ".nsd");
  return static_cast<std::size_t>(doc.NestParts().GetCount() + doc.NestResults().GetCount());
}

// The peer: the same copy of the bytes the reader makes, an in-place parse, the walk.
double ParseAndWalk(const std::string& AText) {
  std::vector<std::uint8_t> bytes(AText.begin(), AText.end());
  pugi::xml_document xml;
  if (!xml.load_buffer_inplace(bytes.data(), bytes.size())) return -1.0;
  std::size_t texts = 0;
  return bench::Walk(xml, texts) + static_cast<double>(texts);
}

void SetBytes(benchmark::State& AState, std::size_t ABytes) {
  AState.counters["Bytes"] = static_cast<double>(ABytes);
}

// The goals: an import at most this multiple of the bare parse and walk, and
// of sixteen imports a quarter the size.
constexpr double ImportGoal = 1.3;
constexpr double ScalingGoal = 1.10;

void Ours(benchmark::State& AState, int ASizeMb, int ACopies, double AGoal) {
  const std::string& text = Session(ASizeMb);
  host::TMemoryStream stream(text.data(), text.size());
  for (auto _ : AState)
    for (int i = 0; i < ACopies; ++i) benchmark::DoNotOptimize(ImportOnce(stream));
  SetBytes(AState, text.size() * static_cast<std::size_t>(ACopies));
  bench::CountWallTime(AState);  // what a user waits for, however many threads the reader uses
  if (AGoal > 0) bench::SetGoal(AState, AGoal);
}

// An import on AThreads threads (0 for the default), the default restored after.
void WithThreads(benchmark::State& AState, int AThreads) {
  host::SetWorkerThreads(AThreads);
  Ours(AState, 64, 1, 0);
  host::SetWorkerThreads(0);
}

void Peer(benchmark::State& AState, int ASizeMb) {
  const std::string& text = Session(ASizeMb);
  for (auto _ : AState) benchmark::DoNotOptimize(ParseAndWalk(text));
  SetBytes(AState, text.size());
  bench::CountWallTime(AState);
}

// Peak heap of one import from a file and of the bare parse of the same file,
// as multiples of the file size.
void PeakHeap(benchmark::State& AState, int ASizeMb) {
  const std::string& text = Session(ASizeMb);
  const std::string path = std::string(NESTIO_BENCH_DIR) + "/session-" + std::to_string(ASizeMb) + "MB.nsd";
  {
    host::TFileStream out(path, host::TFileStream::TMode::fmCreate);
    out.Write(text.data(), text.size());
  }
  double ours = 0, peer = 0;
  for (auto _ : AState) {
    {
      bench::THeapWatch watch;
      {
        host::TCADNestDocument doc;
        plugin::legacy::TNsdReader reader(&doc);
        host::TFileStream in(path, host::TFileStream::TMode::fmOpenRead);
        reader.LoadFromStream(in, ".nsd");
      }
      ours = static_cast<double>(watch.Peak()) / static_cast<double>(text.size());
    }
    {
      bench::THeapWatch watch;
      benchmark::DoNotOptimize(ParseAndWalk(text));
      peer = static_cast<double>(watch.Peak()) / static_cast<double>(text.size());
    }
  }
  AState.counters["PeakX_ours"] = ours;
  AState.counters["PeakX_parse"] = peer;
}

void RegisterAll() {
  const auto ms = benchmark::kMillisecond;
  for (const int mb : {4, 16, 64}) {
    const std::string figure = "import " + std::to_string(mb) + "MB";
    bench::Register(figure + "/ours", [mb](benchmark::State& s) { Ours(s, mb, 1, ImportGoal); })->Unit(ms);
    bench::Register(figure + "/parse+walk", [mb](benchmark::State& s) { Peer(s, mb); })->Unit(ms);
  }
  bench::Register("import scaling 64MB/ours", [](benchmark::State& s) { Ours(s, 64, 1, ScalingGoal); })->Unit(ms);
  bench::Register("import scaling 64MB/16x4MB", [](benchmark::State& s) { Ours(s, 4, 16, 0); })->Unit(ms);
  bench::Register("import threads 64MB/ours", [](benchmark::State& s) { WithThreads(s, 0); })->Unit(ms);
  bench::Register("import threads 64MB/one thread", [](benchmark::State& s) { WithThreads(s, 1); })->Unit(ms);
  // a name without "/": a figure of counters, not a pair for the ratio table
  benchmark::RegisterBenchmark("import peak heap 64MB", [](benchmark::State& s) { PeakHeap(s, 64); })
      ->Unit(ms)
      ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, RegisterAll); }

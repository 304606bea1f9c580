// Inputs that used to take the host quadratic time, each beside a peer in
// the same run: a ticket of a million part members parsed by host::Json
// beside nlohmann's own parse into its sorted (std::map) object, and the
// cutting order of a million circles on a plate beside sorting their start
// points. Two scaling figures compare one input of a million against ten of
// a hundred thousand (1.00 is linear; n log n shows a little below).
//
// Figures (bench/ratios.py prints each as a ratio to its peer):
//   ticket 1e6 members       host::Json beside nlohmann::json::parse
//   ticket scaling 10x       1e6 members beside ten tickets of 1e5
//   cutting order 1e6        TGksShapes::Sort (nesting and order) beside std::sort of the starts
//   cutting order scaling 10x  1e6 circles beside ten plates of 1e5
//
// Peak heap of a load, as a multiple of the input's size (counters, run with
// --benchmark_filter=peak to see them): each input of tests/hardening/
// HostileInputs.h of 4,000,000 objects (refused by the model budget) beside
// a sound generated session of 16 MB, loaded through the registered readers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
#include "bench/HeapCount.h"
#include "fuzz/ReaderFuzz.h"
#include "tests/hardening/HostileInputs.h"
#include "tools/gen-session/SessionGenerator.h"
#include "host/shapes/Contours.h"
#include "host/shapes/ShapeTypes.h"
#include "host/shapes/Shapes.h"
#include "host/text/Json.h"

namespace {

const std::string& Ticket(int AMembers) {
  static std::map<int, std::string> tickets;
  std::string& text = tickets[AMembers];
  if (text.empty()) {
    text = R"({"Plates": {"P": {"Amount": 1, "Width": 3000, "Height": 1500}}, "Parts": {)";
    for (int i = 0; i < AMembers; ++i) {
      if (i > 0) text += ',';
      text.append("\"part-").append(std::to_string(i)).append(R"(": {"Amount": 1, "Template": "Rect", "Width": 20})");
    }
    text += "}}";
  }
  return text;
}

void ParseOurs(benchmark::State& AState, int AMembers, int ACopies) {
  const std::string& text = Ticket(AMembers);
  for (auto _ : AState)
    for (int i = 0; i < ACopies; ++i) benchmark::DoNotOptimize(host::Json(text)->O("Parts")->Count());
}

void ParseNlohmann(benchmark::State& AState, int AMembers) {
  const std::string& text = Ticket(AMembers);
  for (auto _ : AState) benchmark::DoNotOptimize(nlohmann::json::parse(text)["Parts"].size());
}

// A plate holding a square grid of ACircles circles, in a shuffled list order.
const host::TGksShapes& Plate(int ACircles) {
  static std::map<int, host::TGksShapes> plates;
  host::TGksShapes& shapes = plates[ACircles];
  if (shapes.GetCount() == 0) {
    const int side = static_cast<int>(std::ceil(std::sqrt(ACircles)));
    auto plate = std::make_unique<host::TGksPolyline>();
    plate->Closed = true;
    plate->Vertices = {{{-1, -1}, 0}, {{side + 1.0, -1}, 0}, {{side + 1.0, side + 1.0}, 0}, {{-1, side + 1.0}, 0}};
    shapes.Add(std::move(plate));
    std::vector<int> cells(static_cast<std::size_t>(ACircles));
    for (int i = 0; i < ACircles; ++i) cells[static_cast<std::size_t>(i)] = static_cast<int>((i * 7919LL) % ACircles);
    for (const int c : cells) shapes.Add(std::make_unique<host::TGksCircle>(host::TPoint2D(c % side, c / side), 0.3));
  }
  return shapes;
}

void SortOurs(benchmark::State& AState, int ACircles, int ACopies) {
  const host::TGksShapes& plate = Plate(ACircles);
  std::vector<const host::TGksShape*> list;
  for (const auto& shape : plate) list.push_back(shape.get());
  for (auto _ : AState)
    for (int i = 0; i < ACopies; ++i)
      benchmark::DoNotOptimize(host::CuttingOrder(list, {0, 0}, host::SortNearest, host::OpenShapesFirst, true).size());
}

void SortStarts(benchmark::State& AState, int ACircles) {
  const host::TGksShapes& plate = Plate(ACircles);
  for (auto _ : AState) {
    std::vector<host::TPoint2D> starts;
    for (const auto& shape : plate) starts.push_back(shape->StartPoint());
    std::sort(starts.begin(), starts.end(),
              [](const host::TPoint2D& A, const host::TPoint2D& B) { return A.X < B.X || (A.X == B.X && A.Y < B.Y); });
    benchmark::DoNotOptimize(starts.data());
  }
}

// The peak heap of loading ABytes through the reader for AExtension, as a
// multiple of their size.
double PeakOfLoad(const char* AExtension, const std::string& ABytes) {
  const bench::THeapWatch watch;
  nestio_fuzz::LoadThroughRegistry(AExtension, reinterpret_cast<const std::uint8_t*>(ABytes.data()), ABytes.size());
  return static_cast<double>(watch.Peak()) / static_cast<double>(ABytes.size());
}

void PeakHeap(benchmark::State& AState, const tests::THostileInput& AInput) {
  nestio_fuzz::StartModulesOnce();
  static const std::string sound = [] {
    std::string text;
    gensession::GenerateSession(16u << 20, 2026, text);
    return text;
  }();
  double ours = 0, peer = 0;
  for (auto _ : AState) {
    ours = PeakOfLoad(AInput.Extension.c_str(), AInput.Bytes);
    peer = PeakOfLoad(".nsd", sound);
  }
  AState.counters["PeakX_hostile"] = ours;
  AState.counters["PeakX_sound16MB"] = peer;
  AState.counters["InputMB"] = static_cast<double>(AInput.Bytes.size()) / (1 << 20);
}

void RegisterAll() {
  static const std::vector<tests::THostileInput> hostile = tests::HostileInputs(4'000'000);
  for (const tests::THostileInput& input : hostile)
    bench::Register("budget peak heap, " + input.Name, [&input](benchmark::State& s) { PeakHeap(s, input); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  constexpr int Million = 1000 * 1000;
  bench::Register("ticket 1e6 members/ours", [](benchmark::State& s) { ParseOurs(s, Million, 1); })
      ->Unit(benchmark::kMillisecond);
  bench::Register("ticket 1e6 members/nlohmann", [](benchmark::State& s) { ParseNlohmann(s, Million); })
      ->Unit(benchmark::kMillisecond);
  bench::Register("ticket scaling 10x/ours", [](benchmark::State& s) { ParseOurs(s, Million, 1); })
      ->Unit(benchmark::kMillisecond);
  bench::Register("ticket scaling 10x/10x1e5", [](benchmark::State& s) { ParseOurs(s, Million / 10, 10); })
      ->Unit(benchmark::kMillisecond);
  bench::Register("cutting order 1e6/ours", [](benchmark::State& s) { SortOurs(s, Million, 1); })
      ->Unit(benchmark::kMillisecond);
  bench::Register("cutting order 1e6/sort", [](benchmark::State& s) { SortStarts(s, Million); })
      ->Unit(benchmark::kMillisecond);
  bench::Register("cutting order scaling 10x/ours", [](benchmark::State& s) { SortOurs(s, Million, 1); })
      ->Unit(benchmark::kMillisecond);
  bench::Register("cutting order scaling 10x/10x1e5", [](benchmark::State& s) { SortOurs(s, Million / 10, 10); })
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, RegisterAll); }

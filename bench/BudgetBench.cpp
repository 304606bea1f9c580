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

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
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

void RegisterAll() {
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

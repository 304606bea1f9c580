#pragma once
// Writes realistic legacy nest sessions (".nsd") of a chosen size from a seed,
// for benchmarks and load tests: thousands of nest parts with real outlines
// (polylines with arcs, holes, blocks and inserts), a handful of plates and
// sheet layouts in both placement forms, with shared-edge groups and remnants.
// The same size and seed always give the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace gensession {

// What one generated session holds, as the session reader should find it.
struct TSessionCounts {
  int Parts = 0;         // nest parts
  int BlockParts = 0;    // of them, parts that copy a block
  int Plates = 0;        // nest plates
  int Results = 0;       // sheet layouts
  int Blocks = 0;        // blocks written in the block table
  int LoneParts = 0;     // parts placed alone (into a layout's shape list)
  int Groups = 0;        // shared-edge groups
  int GroupMembers = 0;  // parts placed in those groups
  int PlainShapes = 0;   // remnants and plate cut-up lines
  std::size_t Bytes = 0;
};

// Appends to AOut a session of at least ATargetBytes (the last sheet layout
// may overshoot by a few kilobytes) and returns what it holds.
TSessionCounts GenerateSession(std::size_t ATargetBytes, std::uint64_t ASeed, std::string& AOut);

}  // namespace gensession

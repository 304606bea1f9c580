#include "host/jobs/ContourGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace host::inline jobs {

namespace {

// How often the outermost loops are taken off what is left (loops that touch
// loops inside them take one round each); what is left after that stays open.
constexpr int MaxLoopRounds = 64;
// How many distinct places of one cell (half the join tolerance wide) are
// compared with a neighbouring cell's: drawings have a few; thousands of
// distinct ends within a hundredth of a millimetre are a hostile file's.
constexpr std::size_t MaxCellPlaces = 256;

struct TUnion {
  std::vector<std::size_t> Parent;
  explicit TUnion(std::size_t ACount) : Parent(ACount) { std::iota(Parent.begin(), Parent.end(), 0); }
  std::size_t Find(std::size_t A) {
    while (Parent[A] != A) A = Parent[A] = Parent[Parent[A]];
    return A;
  }
  void Join(std::size_t A, std::size_t B) {
    A = Find(A);
    B = Find(B);
    if (A != B) Parent[std::max(A, B)] = std::min(A, B);
  }
};

bool Lower(const TPoint2D& A, const TPoint2D& B) { return A.X < B.X || (A.X == B.X && A.Y < B.Y); }

// The node of every end (2 * piece for its start, + 1 for its end), numbered
// by the nodes' lowest end point, so the numbers do not depend on the order
// of the pieces. Ends within ATol of each other are one node, and so are
// ends linked by such pairs.
std::vector<std::size_t> EndNodes(const std::vector<TPoint2D>& AEnds, double ATol, std::vector<TPoint2D>& ANodeAt) {
  // cells half the tolerance wide: every end of a cell lies within the
  // tolerance of every other, and an end's partners lie at most two cells away
  const double cell = std::max(ATol / 2.0, 1e-12);
  auto key = [cell](const TPoint2D& AP) {
    const double x = std::floor(std::clamp(AP.X / cell, -1e15, 1e15)), y = std::floor(std::clamp(AP.Y / cell, -1e15, 1e15));
    return std::pair<std::int64_t, std::int64_t>(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
  };
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>> cells;
  for (std::size_t i = 0; i < AEnds.size(); ++i) cells[key(AEnds[i])].push_back(i);
  TUnion u(AEnds.size());
  for (auto& [at, ends] : cells) {
    for (const std::size_t e : ends) u.Join(ends.front(), e);
    // one end of each place is enough to compare with the neighbours
    std::sort(ends.begin(), ends.end(), [&](std::size_t a, std::size_t b) { return Lower(AEnds[a], AEnds[b]); });
    ends.erase(std::unique(ends.begin(), ends.end(), [&](std::size_t a, std::size_t b) { return AEnds[a] == AEnds[b]; }),
               ends.end());
    if (ends.size() > MaxCellPlaces) ends.resize(MaxCellPlaces);
  }
  for (const auto& [at, ends] : cells)
    for (std::int64_t dx = -2; dx <= 2; ++dx)
      for (std::int64_t dy = -2; dy <= 2; ++dy) {
        const auto other = std::make_pair(at.first + dx, at.second + dy);
        if (!(at < other)) continue;  // each pair of cells once
        const auto found = cells.find(other);
        if (found == cells.end()) continue;
        // one pair within the tolerance joins the two cells' nodes
        bool joined = u.Find(ends.front()) == u.Find(found->second.front());
        for (std::size_t a = 0; a < ends.size() && !joined; ++a)
          for (std::size_t b = 0; b < found->second.size() && !joined; ++b)
            if (Distance(AEnds[ends[a]], AEnds[found->second[b]]) <= ATol) {
              u.Join(ends[a], found->second[b]);
              joined = true;
            }
      }
  std::vector<std::size_t> lowest(AEnds.size(), AEnds.size());
  for (std::size_t i = 0; i < AEnds.size(); ++i) {
    std::size_t& l = lowest[u.Find(i)];
    if (l == AEnds.size() || Lower(AEnds[i], AEnds[l])) l = i;
  }
  std::vector<std::size_t> roots;
  for (std::size_t i = 0; i < AEnds.size(); ++i)
    if (u.Find(i) == i) roots.push_back(i);
  std::sort(roots.begin(), roots.end(), [&](std::size_t a, std::size_t b) {
    const TPoint2D& p = AEnds[lowest[a]];
    const TPoint2D& q = AEnds[lowest[b]];
    return Lower(p, q) || (!Lower(q, p) && lowest[a] < lowest[b]);
  });
  std::vector<std::size_t> number(AEnds.size());
  ANodeAt.clear();
  for (std::size_t k = 0; k < roots.size(); ++k) {
    number[roots[k]] = k;
    ANodeAt.push_back(AEnds[lowest[roots[k]]]);
  }
  std::vector<std::size_t> out(AEnds.size());
  for (std::size_t i = 0; i < AEnds.size(); ++i) out[i] = number[u.Find(i)];
  return out;
}

// A piece between two nodes, run from From to To.
struct TEdge {
  TPath Path;
  std::size_t From = 0, To = 0;
  std::vector<std::size_t> Pieces;  // the piece and its twins
};

bool PathLess(const TPath& A, const TPath& B) {
  if (A.size() != B.size()) return A.size() < B.size();
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (Lower(A[i].P, B[i].P)) return true;
    if (Lower(B[i].P, A[i].P)) return false;
    if (i + 1 < A.size() && A[i].Bulge != B[i].Bulge) return A[i].Bulge < B[i].Bulge;
  }
  return false;
}

bool SamePath(const TPath& A, const TPath& B, double ATol) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (Distance(A[i].P, B[i].P) > ATol) return false;
    if (i + 1 < A.size() && std::fabs(A[i].Bulge - B[i].Bulge) > 1e-6) return false;
  }
  return true;
}

// The pieces as edges run from their lower node, twins merged.
std::vector<TEdge> Edges(const std::vector<TJoinPiece>& APieces, const std::vector<std::size_t>& ANode, double ASameTol) {
  std::vector<TEdge> all;
  for (std::size_t i = 0; i < APieces.size(); ++i) {
    TEdge e{APieces[i].Path, ANode[2 * i], ANode[2 * i + 1], {i}};
    if (e.From > e.To) {
      e.Path = ReversedPath(e.Path, false);
      std::swap(e.From, e.To);
    } else if (e.From == e.To) {
      TPath back = ReversedPath(e.Path, false);
      if (PathLess(back, e.Path)) e.Path = std::move(back);
    }
    all.push_back(std::move(e));
  }
  std::vector<std::size_t> order(all.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const TEdge& p = all[a];
    const TEdge& q = all[b];
    if (p.From != q.From || p.To != q.To) return std::tie(p.From, p.To) < std::tie(q.From, q.To);
    if (PathLess(p.Path, q.Path)) return true;
    if (PathLess(q.Path, p.Path)) return false;
    return APieces[a].Layer < APieces[b].Layer || (APieces[a].Layer == APieces[b].Layer && a < b);
  });
  std::vector<TEdge> out;
  for (const std::size_t i : order) {
    TEdge& e = all[i];
    if (!out.empty() && out.back().From == e.From && out.back().To == e.To && SamePath(out.back().Path, e.Path, ASameTol))
      out.back().Pieces.push_back(i);
    else
      out.push_back(std::move(e));
  }
  return out;
}

// Darts: 2 * edge runs the edge forward, 2 * edge + 1 backward.
class TGraph {
 public:
  TGraph(std::vector<TEdge> AEdges, std::size_t ANodes) : FEdges(std::move(AEdges)), FNodes(ANodes) {}

  std::size_t Tail(std::size_t ADart) const { return ADart % 2 == 0 ? FEdges[ADart / 2].From : FEdges[ADart / 2].To; }
  std::size_t Head(std::size_t ADart) const { return Tail(ADart ^ 1); }
  TPath PathOf(std::size_t ADart) const {
    return ADart % 2 == 0 ? FEdges[ADart / 2].Path : ReversedPath(FEdges[ADart / 2].Path, false);
  }
  const TEdge& Edge(std::size_t AEdge) const { return FEdges[AEdge]; }
  std::size_t EdgeCount() const { return FEdges.size(); }

  // Which of the edges AActive (flags by edge) lie on no cycle of them.
  std::vector<char> Bridges(const std::vector<char>& AActive) const {
    const std::vector<std::vector<std::size_t>> out = Outgoing(AActive);
    std::vector<char> bridge(FEdges.size(), 0);
    std::vector<long> discovered(FNodes, -1), low(FNodes, 0);
    long clock = 0;
    struct TFrame {
      std::size_t Node, Via, Next;  // Via: the dart that reached Node (npos at a root)
    };
    const std::size_t none = static_cast<std::size_t>(-1);
    std::vector<TFrame> stack;
    for (std::size_t root = 0; root < FNodes; ++root) {
      if (discovered[root] >= 0 || out[root].empty()) continue;
      discovered[root] = low[root] = clock++;
      stack.push_back({root, none, 0});
      while (!stack.empty()) {
        TFrame& f = stack.back();
        if (f.Next < out[f.Node].size()) {
          const std::size_t d = out[f.Node][f.Next++];
          if (f.Via != none && d / 2 == f.Via / 2) continue;  // not back along the same edge
          const std::size_t h = Head(d);
          if (discovered[h] < 0) {
            discovered[h] = low[h] = clock++;
            stack.push_back({h, d, 0});
          } else {
            low[f.Node] = std::min(low[f.Node], discovered[h]);
          }
          continue;
        }
        const TFrame done = f;
        stack.pop_back();
        if (stack.empty()) break;
        const std::size_t parent = stack.back().Node;
        low[parent] = std::min(low[parent], low[done.Node]);
        if (low[done.Node] > discovered[parent]) bridge[done.Via / 2] = 1;
      }
    }
    return bridge;
  }

  // The outer boundary of every connected part of the edges AOnCycles (each
  // on some cycle of them): the face of the drawing, traced with the
  // ends' directions, that encloses the most negative area.
  std::vector<std::vector<std::size_t>> OuterWalks(const std::vector<char>& AOnCycles) const {
    std::vector<std::vector<std::size_t>> out = Outgoing(AOnCycles);
    std::vector<std::size_t> position(2 * FEdges.size(), 0);
    for (auto& darts : out) {
      std::vector<std::pair<std::pair<double, double>, std::size_t>> keyed;
      for (const std::size_t d : darts) keyed.push_back({Direction(d), d});
      std::sort(keyed.begin(), keyed.end());
      for (std::size_t k = 0; k < keyed.size(); ++k) {
        darts[k] = keyed[k].second;
        position[darts[k]] = k;
      }
    }
    // the next dart of a face: at the head, the one next clockwise from the way back
    auto next = [&](std::size_t ADart) {
      const std::vector<std::size_t>& around = out[Head(ADart)];
      const std::size_t back = position[ADart ^ 1];
      return around[(back + around.size() - 1) % around.size()];
    };
    TUnion parts(FNodes);
    for (std::size_t e = 0; e < FEdges.size(); ++e)
      if (AOnCycles[e]) parts.Join(FEdges[e].From, FEdges[e].To);
    std::vector<char> traced(2 * FEdges.size(), 0);
    // the outer face of each part, by the part's root node
    std::unordered_map<std::size_t, std::pair<double, std::vector<std::size_t>>> outer;
    for (std::size_t start = 0; start < 2 * FEdges.size(); ++start) {
      if (!AOnCycles[start / 2] || traced[start]) continue;
      std::vector<std::size_t> walk;
      double area = 0.0;
      for (std::size_t d = start; !traced[d]; d = next(d)) {
        traced[d] = 1;
        walk.push_back(d);
        area += d % 2 == 0 ? FArea(d / 2) : -FArea(d / 2);
      }
      const std::size_t part = parts.Find(FEdges[start / 2].From);
      const auto found = outer.find(part);
      if (found == outer.end() || area < found->second.first) outer[part] = {area, std::move(walk)};
    }
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> byPart;
    for (auto& [part, face] : outer) byPart.push_back({part, std::move(face.second)});
    std::sort(byPart.begin(), byPart.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<std::size_t>> walks;
    for (auto& [part, walk] : byPart) walks.push_back(std::move(walk));
    return walks;
  }

 private:
  std::vector<std::vector<std::size_t>> Outgoing(const std::vector<char>& AActive) const {
    std::vector<std::vector<std::size_t>> out(FNodes);
    for (std::size_t e = 0; e < FEdges.size(); ++e)
      if (AActive[e]) {
        out[FEdges[e].From].push_back(2 * e);
        out[FEdges[e].To].push_back(2 * e + 1);
      }
    return out;
  }

  // The direction a dart leaves its node in (angle in [0, 2 pi)), and how it
  // bends (signed curvature), which orders darts that leave along one tangent.
  std::pair<double, double> Direction(std::size_t ADart) const {
    const TPath& p = FEdges[ADart / 2].Path;
    const bool forward = ADart % 2 == 0;
    const TPoint2D a = forward ? p[0].P : p[p.size() - 1].P;
    const TPoint2D b = forward ? p[1].P : p[p.size() - 2].P;
    const double bulge = forward ? p[0].Bulge : -p[p.size() - 2].Bulge;
    const double sweep = SweepFromBulge(bulge);
    const double chord = Distance(a, b);
    const double angle = NormalizeAngle(std::atan2(b.Y - a.Y, b.X - a.X) - sweep / 2.0);
    return {angle, chord > 0.0 ? 2.0 * std::sin(sweep / 2.0) / chord : 0.0};
  }

  // The signed area an edge run forward adds to a face (shoelace terms and
  // the arcs' segments).
  double FArea(std::size_t AEdge) const {
    const TPath& p = FEdges[AEdge].Path;
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      area += Cross(p[i].P, p[i + 1].P) / 2.0;
      if (p[i].Bulge != 0.0) area += TArc2D::FromBulge(p[i].P, p[i + 1].P, p[i].Bulge).SegmentArea();
    }
    return area;
  }

  std::vector<TEdge> FEdges;
  std::size_t FNodes;
};

// A closed walk split into simple cycles where it comes back to a node.
std::vector<std::vector<std::size_t>> SimpleCycles(const TGraph& AGraph, const std::vector<std::size_t>& AWalk) {
  std::vector<std::vector<std::size_t>> cycles;
  std::vector<std::size_t> stack;
  std::unordered_map<std::size_t, std::size_t> at;  // node -> how many darts of the stack precede it
  at[AGraph.Tail(AWalk.front())] = 0;
  for (const std::size_t d : AWalk) {
    stack.push_back(d);
    const std::size_t h = AGraph.Head(d);
    const auto found = at.find(h);
    if (found == at.end()) {
      at[h] = stack.size();
      continue;
    }
    std::vector<std::size_t> cycle(stack.begin() + static_cast<long>(found->second), stack.end());
    stack.resize(found->second);
    for (const std::size_t c : cycle) at.erase(AGraph.Head(c));
    at[h] = stack.size();
    // there and back along one edge is no loop
    if (!(cycle.size() == 2 && cycle[0] / 2 == cycle[1] / 2)) cycles.push_back(std::move(cycle));
  }
  return cycles;
}

// Appends APiece, which starts where AChain ends (within the tolerance), to
// AChain; returns how far apart the two ends were.
double Append(TPath& AChain, const TPath& APiece) {
  const double gap = Distance(AChain.back().P, APiece.front().P);
  AChain.back().Bulge = APiece.front().Bulge;
  AChain.insert(AChain.end(), APiece.begin() + 1, APiece.end());
  return gap;
}

// The chain of the darts ADarts, one after the other.
TJoinedChain Chain(const TGraph& AGraph, const std::vector<std::size_t>& ADarts, bool AClosed,
                   const std::vector<TJoinPiece>& APieces) {
  TJoinedChain c;
  c.Path = AGraph.PathOf(ADarts.front());
  for (std::size_t k = 1; k < ADarts.size(); ++k) c.Gap = std::max(c.Gap, Append(c.Path, AGraph.PathOf(ADarts[k])));
  for (const std::size_t d : ADarts) {
    const auto& pieces = AGraph.Edge(d / 2).Pieces;
    c.Pieces.insert(c.Pieces.end(), pieces.begin(), pieces.end());
  }
  std::sort(c.Pieces.begin(), c.Pieces.end());
  // the layer most of its pieces are on; of layers as common, the first by name
  std::map<std::string, std::pair<std::size_t, std::size_t>> layers;  // name -> count, a piece
  for (const std::size_t p : c.Pieces) {
    auto& entry = layers.try_emplace(APieces[p].Layer, 0, p).first->second;
    ++entry.first;
  }
  std::size_t most = 0;
  for (const auto& [name, entry] : layers)
    if (entry.first > most) {
      most = entry.first;
      c.LayerPiece = entry.second;
    }
  if (!AClosed) return c;
  c.Closed = true;
  c.Gap = std::max(c.Gap, Distance(c.Path.back().P, c.Path.front().P));
  // the last vertex lies on the first: the closing segment takes its place
  c.Path.pop_back();
  if (PathArea(c.Path) < 0.0) c.Path = ReversedPath(c.Path, true);
  std::size_t lowest = 0;
  for (std::size_t i = 1; i < c.Path.size(); ++i)
    if (Lower(c.Path[i].P, c.Path[lowest].P)) lowest = i;
  std::rotate(c.Path.begin(), c.Path.begin() + static_cast<long>(lowest), c.Path.end());
  return c;
}

// A loop worth cutting: more than a line there and back.
bool HasArea(const TPath& APath, double ATol) {
  return (APath.size() > 2 || APath.front().Bulge != 0.0) && std::fabs(PathArea(APath)) > ATol * ATol;
}

}  // namespace

std::vector<TJoinedChain> JoinPieces(const std::vector<TJoinPiece>& APieces, double AJoinTol, double ASameTol) {
  std::vector<TPoint2D> ends;
  for (const TJoinPiece& p : APieces) {
    ends.push_back(p.Path.front().P);
    ends.push_back(p.Path.back().P);
  }
  std::vector<TPoint2D> nodeAt;
  const std::vector<std::size_t> node = EndNodes(ends, AJoinTol, nodeAt);
  const TGraph graph(Edges(APieces, node, ASameTol), nodeAt.size());
  std::vector<TJoinedChain> out;
  std::vector<char> left(graph.EdgeCount(), 1);
  auto loop = [&](const std::vector<std::size_t>& ADarts) {
    TJoinedChain c = Chain(graph, ADarts, true, APieces);
    if (!HasArea(c.Path, AJoinTol)) return;
    out.push_back(std::move(c));
    for (const std::size_t d : ADarts) left[d / 2] = 0;
  };
  // a piece that comes back to its own start is a loop of its own
  for (std::size_t e = 0; e < graph.EdgeCount(); ++e)
    if (graph.Edge(e).From == graph.Edge(e).To) loop({2 * e});
  for (int round = 0; round < MaxLoopRounds; ++round) {
    std::vector<char> onCycles = left;
    const std::vector<char> bridges = graph.Bridges(left);
    bool any = false;
    for (std::size_t e = 0; e < graph.EdgeCount(); ++e) {
      if (bridges[e] || graph.Edge(e).From == graph.Edge(e).To) onCycles[e] = 0;
      any = any || onCycles[e];
    }
    if (!any) break;
    const std::size_t before = out.size();
    for (const auto& walk : graph.OuterWalks(onCycles))
      for (const auto& cycle : SimpleCycles(graph, walk)) loop(cycle);
    if (out.size() == before) break;
  }

  // what is left runs as open chains through the nodes where exactly two
  // pieces of one layer meet
  std::vector<std::vector<std::size_t>> at(nodeAt.size());
  for (std::size_t e = 0; e < graph.EdgeCount(); ++e)
    if (left[e]) {
      at[graph.Edge(e).From].push_back(2 * e);
      at[graph.Edge(e).To].push_back(2 * e + 1);
    }
  auto layerOf = [&](std::size_t ADart) -> const std::string& { return APieces[graph.Edge(ADart / 2).Pieces.front()].Layer; };
  auto passes = [&](std::size_t ANode) {
    return at[ANode].size() == 2 && at[ANode][0] / 2 != at[ANode][1] / 2 && layerOf(at[ANode][0]) == layerOf(at[ANode][1]);
  };
  std::vector<char> walked(graph.EdgeCount(), 0);
  auto walk = [&](std::size_t AStart) {
    std::vector<std::size_t> darts;
    for (std::size_t d = AStart;;) {
      walked[d / 2] = 1;
      darts.push_back(d);
      const std::size_t h = graph.Head(d);
      if (!passes(h)) break;
      const std::size_t onward = at[h][0] / 2 == d / 2 ? at[h][1] : at[h][0];
      if (walked[onward / 2]) break;
      d = onward;
    }
    out.push_back(Chain(graph, darts, false, APieces));
  };
  for (std::size_t n = 0; n < at.size(); ++n)
    if (!passes(n))
      for (const std::size_t d : at[n])
        if (!walked[d / 2]) walk(d);
  // rings of open pieces (none close once the loops are out, unless a ring
  // holds no area): open from their lowest node
  for (std::size_t n = 0; n < at.size(); ++n)
    for (const std::size_t d : at[n])
      if (!walked[d / 2]) walk(d);
  return out;
}

}  // namespace host::jobs

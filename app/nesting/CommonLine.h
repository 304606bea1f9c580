#pragma once
// Common-line cutting: copies of one rectangular part joined edge to edge
// into blocks (pairs) before the search, so the block is placed as one item
// with the usual gap around it and none between its copies; after the search
// each block goes back to its copies, which a sheet layout keeps as one group
// of parts sharing edges.

#include <string>
#include <vector>

#include "app/nesting/Job.h"
#include "app/nesting/Plan.h"

namespace app::inline nesting {

// One copy inside a block: the part's point p lies at R(Rotation)·p + Offset
// in the block's coordinates (those of its first copy's part).
struct TBlockMember {
  int Part = 0;  // index into the original job's parts
  double Rotation = 0.0;
  host::TPoint2D Offset;
};

struct TJoinedJob {
  // The original job's parts first, at the same indexes, each with the
  // copies no block took; then one part per kind of block, its outline the
  // block's, its amount the blocks of that kind.
  TNestJob Job;
  std::size_t Originals = 0;
  std::vector<std::vector<TBlockMember>> Members;  // per part of Job; empty for an original part
  // Parts that may share edges but keep their gap, a line each with the reason.
  std::vector<std::string> Notes;
  bool Joined() const { return Job.Parts.size() > Originals; }
};

// AJob with the copies of every part that may share edges (its parameters
// allow it, and it has no outer compensation, which a shared cut would take
// off both parts) and whose outline is a rectangle joined in pairs: two
// copies of one part along their longer side (the shorter side when only
// that pair fits), then the copies left alone with a copy of another part
// of the same priority that has a side of the same length, the longest
// such side first. A pair must fit every plate, as drawn or turned a
// quarter when ARotations allows it. Parts of several copies that are not
// rectangles, have outer compensation or whose pair fits no plate get a line
// in Notes.
TJoinedJob JoinCopies(const TNestJob& AJob, int ARotations);

// APlan, made for AJoined.Job, in terms of the original job: every block
// placed becomes its copies, placed alike and given one Group number of
// their sheet; blocks left out count as their copies left out.
TNestPlan SplitBlocks(const TJoinedJob& AJoined, TNestPlan APlan);

}  // namespace app::nesting

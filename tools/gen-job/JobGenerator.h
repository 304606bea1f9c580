#pragma once
// Nest jobs made up for tests and benchmarks: a mix of the parts a
// sheet-metal shop cuts (rectangles with rounded corners, discs with holes,
// L-shaped brackets, irregular plates) in several sizes and quantities, and
// the plates to cut them from. The same arguments give the same job.

#include <memory>

#include "host/model/Document.h"
#include "host/shapes/ShapePolyline.h"

namespace tools {

// A closed polyline through AVertices.
std::unique_ptr<host::TGksPolyline> ClosedPolyline(std::vector<host::TBulgeVertex> AVertices);

struct TJobSpec {
  int Parts = 50;          // copies over all part kinds
  int Kinds = 0;           // distinct parts; 0 = about one per five copies
  unsigned Seed = 1;
  double PlateWidth = 3000.0;
  double PlateHeight = 1500.0;
  int PlateAmount = 100;   // sheets of the plate: enough for any job here
  double PlateGap = 5.0;
  double PlateMargin = 10.0;
  double Scale = 1.0;      // part sizes (about 40 to 400 at 1)
};

// Adds the parts and the plate of the job ASpec describes to ADocument.
void AddGeneratedJob(host::TCADNestDocument& ADocument, const TJobSpec& ASpec);
// A new document holding only that job.
std::unique_ptr<host::TCADNestDocument> GenerateJob(const TJobSpec& ASpec);

}  // namespace tools

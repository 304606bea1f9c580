// The DXF part-template reader over arbitrary bytes: the file's structure,
// the entities made into shapes (inserts, splines, ellipses, units) and the
// pieces joined into contours, healed, and measured for outlines left open.
// A drawing may be refused with a host exception; anything else (a crash, a
// sanitizer report, a hang) is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/core/Exceptions.h"
#include "host/jobs/ContourJoin.h"
#include "host/jobs/DxfReader.h"
#include "host/jobs/DxfShapes.h"
#include "host/shapes/Shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  try {
    const host::jobs::TDxfFile file =
        host::jobs::ReadDxf(std::string_view(reinterpret_cast<const char*>(AData), ASize));
    host::TGksShapes drawn, joined;
    host::jobs::DxfShapes(file, drawn);
    host::jobs::JoinOpenContours(drawn, host::jobs::DxfJoinTolerance, joined, host::jobs::DxfHealTolerance);
    // what the template service measures to say an outline is left open
    (void)host::jobs::OpenLoops(joined);
    (void)host::jobs::LargestEndGap(joined);
  } catch (const host::Exception&) {
    // refused: a clear error, as the template service reports it
  }
  return 0;
}

// The nester fed arbitrary small job tickets: whatever the ticket holds, a
// nest ends within its bound with layouts that pass the independent layout
// check, or with a clear refusal (host::EParamError). A layout fault, a
// crash, a hang or a runaway allocation is a finding.

#include <cstdint>

#include "app/nesting/Nest.h"
#include "fuzz/ReaderFuzz.h"
#include "host/core/Exceptions.h"

namespace {

// Small tickets only, so that every input nests in well under a second.
constexpr long long MaxCopies = 40;
constexpr long long MaxSheets = 4;

bool Small(const host::TCADNestDocument& ADocument) {
  long long copies = 0, sheets = 0;
  for (const auto& p : ADocument.NestParts()) copies += p->GetSkip() ? 0 : std::max(p->GetAmount(), 0);
  for (const auto& p : ADocument.NestPlates()) sheets += p->GetSkip() ? 0 : std::max(p->GetAmount(), 0);
  return copies <= MaxCopies && sheets <= MaxSheets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  nestio_fuzz::OfferTemplateFolder(NESTIO_FUZZ_TEMPLATES, AData, ASize);
  host::TCADNestDocument doc;
  if (nestio_fuzz::LoadInto(".qxjob", AData, ASize, doc) && Small(doc)) {
    app::nesting::TNestOptions options;
    options.Seconds = 1.0;  // a guard: the attempts bound the work
    options.Attempts = 2;
    options.Rotations = 4;
    options.Threads = 1;
    try {
      app::nesting::NestDocument(doc, options);
    } catch (const host::EParamError&) {
      // refused with the reason: out of range, no finite number, too many copies
    }
  }
  nestio_fuzz::ClearLoadTraces();
  return 0;
}

#pragma once
// The template files of one job ticket: each file is opened once and its
// shapes kept for the ticket, by resolved path; the files a ticket opens hold
// at most MaxTemplateBytes bytes in all, and the shapes they keep and put
// into its parts at most MaxTemplateItems shapes and polyline vertices in
// all (host/core/Limits.h), however many files there are; and a template file
// that is still being opened when it is asked for again (a ticket naming
// itself, or a ticket that names it) is refused.
//
// A job reader opens a TJobTemplateTicket for the length of its load, an
// operation of its own (host/core/Operation.h) part of the caller's that
// keeps the cache; a ticket read as a template while one is open (within
// that operation) joins it, so the cache and the budget are those of the
// outermost ticket.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/core/Operation.h"
#include "host/shapes/Shapes.h"
#include "nesthost/Api.h"

namespace host::inline jobs {

class NESTHOST_API TJobTemplateCache {
 public:
  // The shapes of template file AFile (AName as the ticket gave it), made
  // with ALoad into an empty list the first time the ticket asks for the
  // file. Raises EZrApp when the file is being opened already, or when it or
  // what it holds takes the ticket past its budget.
  const TGksShapes& Shapes(const std::filesystem::path& AFile, const std::string& AName,
                           const std::function<void(TGksShapes&)>& ALoad);
  // Appends copies of ASource to ATarget, charging them to the ticket's
  // shape budget first (EZrApp when it is spent).
  void CopyShapes(const TGksShapes& ASource, TGksShapes& ATarget);
  // Counts ACount shapes and vertices that a template holds or made into a part.
  void ChargeShapes(std::uint64_t ACount);
  // Counts ABytes of a template file about to be read.
  void ChargeFileBytes(std::uint64_t ABytes, const std::string& AName);
  // The template files being opened now, each inside the one before (how
  // deep templates are nested where the ticket asks).
  std::size_t Opening() const { return FOpening.size(); }

 private:
  std::map<std::filesystem::path, std::unique_ptr<TGksShapes>> FFiles;
  std::set<std::filesystem::path> FOpening;
  std::uint64_t FShapes = 0;
  std::uint64_t FFileBytes = 0;
};

class NESTHOST_API TJobTemplateTicket {
 public:
  // Opens the template cache of a ticket in an operation of its own on this
  // thread, or joins the one the calling operation has.
  TJobTemplateTicket();
  ~TJobTemplateTicket();
  TJobTemplateTicket(const TJobTemplateTicket&) = delete;
  TJobTemplateTicket& operator=(const TJobTemplateTicket&) = delete;

  TJobTemplateCache& Cache() { return *FCache; }

 private:
  std::shared_ptr<TJobTemplateCache> FCache;
  std::unique_ptr<TOperation> FOperation;  // the ticket's, when it opened the cache
  std::optional<TOperationScope> FScope;
};

}  // namespace host::jobs
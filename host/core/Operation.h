#pragma once
// One operation of the host (a load, a save, a command's work): the messages
// it shows, the parameters handed to the host during it, the threads it may
// use, the model budget of its load (host/core/ModelBudget.h) and what a room
// above keeps for its length (a ticket's template cache), carried by the
// operation instead of the process or the thread. A thread works for one
// operation at a time (TOperationScope); the pool hands the caller's to the
// threads that help it (host/core/Parallel.h), so two documents opened at
// once keep their messages and budgets apart. AppSys()'s ShowMsg, SetParam
// and GetParam reach the calling thread's operation (host/core/App.h).

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nesthost/Api.h"

namespace host::inline core {

class TModelBudget;

// Kinds of the messages shown through ShowMsg; the numbers are what a
// host's message list and `info --json` show.
enum class TMsgKind : int {
  Information = 0,
  Warning = 1,  // something asked for could not be done (a part left out)
  Error = 2,    // something failed that the host could not be told otherwise (a module's start-up)
};

// One message shown through ShowMsg, with its kind.
struct NESTHOST_API TShownMessage {
  std::string Text;
  TMsgKind Kind = TMsgKind::Information;
};

class NESTHOST_API TOperation {
 public:
  TOperation() = default;
  // A part of AParent's work with a thread count of its own: what it shows
  // and the parameters it sets go to AParent.
  explicit TOperation(TOperation& AParent) : FParent(&AParent) {}
  // A part of AParent's work whose model objects are charged to ABudget
  // (the operation a budget opens for its length), or to none (nullptr).
  TOperation(TOperation& AParent, TModelBudget* ABudget) : FParent(&AParent), FBudget(ABudget), FOwnBudget(true) {}
  TOperation(const TOperation&) = delete;
  TOperation& operator=(const TOperation&) = delete;

  // Threads the operation's work may use at once (0: those of the operation
  // it is part of, else the process's bound, WorkerThreads()).
  int Threads() const { return FThreads > 0 || !FParent ? FThreads : FParent->Threads(); }
  void SetThreads(int AThreads) { FThreads = AThreads < 0 ? 0 : AThreads; }

  void ShowMsg(const std::string& AText, TMsgKind AKind);
  std::vector<TShownMessage> Messages() const;
  void ClearMessages();

  // A later value replaces an earlier one of the same name, keeping its place.
  void SetParam(const std::string& AName, const std::string& AValue);
  std::string GetParam(const std::string& AName) const;
  std::vector<std::pair<std::string, std::string>> Params() const;
  void ClearParams();

  // Settings that hold for this operation only (a document's template
  // folders), over the process's: its own value, else that of the operation
  // it is part of; nullopt when neither sets one (AppSys() has it then).
  void SetSetting(const std::string& AName, const std::string& AValue);
  std::optional<std::string> Setting(const std::string& AName) const;

  // What a room above keeps for the operation's length (a ticket's template
  // cache), under the address of a tag of its own: the operation's, else
  // that of the operation it is part of; nullptr when there is none.
  std::shared_ptr<void> Kept(const void* ATag) const;
  void Keep(const void* ATag, std::shared_ptr<void> AValue);

  // The budget the operation's model objects are charged to: its own, else
  // that of the operation it is part of; nullptr while no load is open. Set
  // when the operation is made and never changed, so any thread may ask.
  TModelBudget* Budget() const { return FOwnBudget || !FParent ? FBudget : FParent->Budget(); }

 private:
  TOperation* FParent = nullptr;
  TModelBudget* FBudget = nullptr;
  bool FOwnBudget = false;
  mutable std::mutex FLock;
  int FThreads = 0;
  std::vector<TShownMessage> FMessages;
  std::vector<std::pair<std::string, std::string>> FParams;
  std::map<std::string, std::string> FSettings;
  std::map<const void*, std::shared_ptr<void>> FKept;
};

// The operation the calling thread works for: the innermost scope's, else
// the process's own (what a host does outside any scope).
NESTHOST_API TOperation& CurrentOperation();

// Makes AOperation the calling thread's for the scope's life, then gives
// back the one before; nullptr keeps the one there is.
class NESTHOST_API TOperationScope {
 public:
  explicit TOperationScope(TOperation* AOperation);
  ~TOperationScope();
  TOperationScope(const TOperationScope&) = delete;
  TOperationScope& operator=(const TOperationScope&) = delete;

 private:
  TOperation* FOuter;
};

}  // namespace host::core

#include "host/core/Operation.h"

namespace host::inline core {

namespace {

// The operation of the calling thread's innermost scope: how the context
// reaches code that is handed none (a model object charging the budget, a
// reader showing a message). Set and given back by TOperationScope only (the
// pool opens one for each task it runs), so it holds nothing from one
// operation to the next and points at nothing but the operation.
thread_local TOperation* Current = nullptr;

TOperation& ProcessOperation() {
  static TOperation process;
  return process;
}

}  // namespace

void TOperation::ShowMsg(const std::string& AText, TMsgKind AKind) {
  if (FParent) return FParent->ShowMsg(AText, AKind);
  const std::lock_guard<std::mutex> lock(FLock);
  FMessages.push_back({AText, AKind});
}

std::vector<TShownMessage> TOperation::Messages() const {
  if (FParent) return FParent->Messages();
  const std::lock_guard<std::mutex> lock(FLock);
  return FMessages;
}

void TOperation::ClearMessages() {
  if (FParent) return FParent->ClearMessages();
  const std::lock_guard<std::mutex> lock(FLock);
  FMessages.clear();
}

void TOperation::SetParam(const std::string& AName, const std::string& AValue) {
  if (FParent) return FParent->SetParam(AName, AValue);
  const std::lock_guard<std::mutex> lock(FLock);
  for (auto& [name, value] : FParams)
    if (name == AName) {
      value = AValue;
      return;
    }
  FParams.emplace_back(AName, AValue);
}

std::string TOperation::GetParam(const std::string& AName) const {
  if (FParent) return FParent->GetParam(AName);
  const std::lock_guard<std::mutex> lock(FLock);
  for (const auto& [name, value] : FParams)
    if (name == AName) return value;
  return {};
}

std::vector<std::pair<std::string, std::string>> TOperation::Params() const {
  if (FParent) return FParent->Params();
  const std::lock_guard<std::mutex> lock(FLock);
  return FParams;
}

void TOperation::ClearParams() {
  if (FParent) return FParent->ClearParams();
  const std::lock_guard<std::mutex> lock(FLock);
  FParams.clear();
}

void TOperation::SetSetting(const std::string& AName, const std::string& AValue) {
  const std::lock_guard<std::mutex> lock(FLock);
  FSettings[AName] = AValue;
}

std::optional<std::string> TOperation::Setting(const std::string& AName) const {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    if (const auto at = FSettings.find(AName); at != FSettings.end()) return at->second;
  }
  return FParent ? FParent->Setting(AName) : std::nullopt;
}

std::shared_ptr<void> TOperation::Kept(const void* ATag) const {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    if (const auto at = FKept.find(ATag); at != FKept.end()) return at->second;
  }
  return FParent ? FParent->Kept(ATag) : nullptr;
}

void TOperation::Keep(const void* ATag, std::shared_ptr<void> AValue) {
  const std::lock_guard<std::mutex> lock(FLock);
  if (AValue)
    FKept[ATag] = std::move(AValue);
  else
    FKept.erase(ATag);
}

TOperation& CurrentOperation() { return Current ? *Current : ProcessOperation(); }

TOperationScope::TOperationScope(TOperation* AOperation) : FOuter(Current) {
  if (AOperation) Current = AOperation;
}

TOperationScope::~TOperationScope() { Current = FOuter; }

}  // namespace host::core

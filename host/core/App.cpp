#include "host/core/App.h"

namespace host::inline core {

TAppSystem::TAppSystem() {
  // The host's own native document until a plug-in says otherwise.
  FSettings[settings::NestDocExt] = ".nest";
  FSettings[settings::NestDocDesc] = "Nest Document";
  FSettings[settings::JobCodePage] = "CP1252";
}

std::string TAppSystem::GetSetting(const std::string& AName) const {
  if (std::optional<std::string> own = CurrentOperation().Setting(AName)) return *own;
  std::lock_guard lock(FLock);
  auto it = FSettings.find(AName);
  return it == FSettings.end() ? std::string() : it->second;
}

void TAppSystem::SetSetting(const std::string& AName, const std::string& AValue) {
  std::lock_guard lock(FLock);
  FSettings[AName] = AValue;
}

std::map<std::string, std::string> TAppSystem::Settings() const {
  std::lock_guard lock(FLock);
  return FSettings;
}

void TAppSystem::SetParam(const std::string& AName, const std::string& AValue) {
  CurrentOperation().SetParam(AName, AValue);
}

std::string TAppSystem::GetParam(const std::string& AName) const { return CurrentOperation().GetParam(AName); }

std::vector<std::pair<std::string, std::string>> TAppSystem::Params() const { return CurrentOperation().Params(); }

void TAppSystem::ClearParams() { CurrentOperation().ClearParams(); }

void TAppSystem::ShowMsg(const std::string& AText, TMsgKind AKind) { CurrentOperation().ShowMsg(AText, AKind); }

std::vector<TShownMessage> TAppSystem::Messages() const { return CurrentOperation().Messages(); }

void TAppSystem::ClearMessages() { CurrentOperation().ClearMessages(); }

void TAppSystem::OfferService(const TGUID& AIID, std::shared_ptr<IInterface> AService) {
  std::lock_guard lock(FLock);
  if (AService)
    FServices[AIID] = std::move(AService);
  else
    FServices.erase(AIID);
}

bool TAppSystem::Supports(const TGUID& AIID, std::shared_ptr<IInterface>& AService) const {
  std::lock_guard lock(FLock);
  auto it = FServices.find(AIID);
  if (it == FServices.end()) return false;
  AService = it->second;
  return true;
}

std::string TAppSystem::LocaleStr(const std::string& AKey, const std::string& ADefault) const {
  std::lock_guard lock(FLock);
  auto it = FLocale.find(AKey);
  return it == FLocale.end() ? ADefault : it->second;
}

void TAppSystem::SetLocaleStr(const std::string& AKey, const std::string& AText) {
  std::lock_guard lock(FLock);
  FLocale[AKey] = AText;
}

TAppSystem& AppSys() {
  static TAppSystem app;
  return app;
}

}  // namespace host::core
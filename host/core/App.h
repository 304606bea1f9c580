#pragma once
// The host application object: string settings, the services offered by
// interface id, the localisation table, and the door to the calling
// thread's operation (host/core/Operation.h): the load parameters and the
// messages shown to the user belong to the operation, not the process.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/core/Guid.h"
#include "host/core/Interface.h"
#include "host/core/Operation.h"
#include "nesthost/Api.h"

namespace host::inline core {

// Names of the host's string settings.
namespace settings {
inline constexpr const char* NestDocExt = "NestDocExt";    // native nest document extension
inline constexpr const char* NestDocDesc = "NestDocDesc";  // its user-visible description
inline constexpr const char* JobCodePage = "JobCodePage";  // code page of job tickets not in UTF-8
inline constexpr const char* SigningKey = "SigningKey";    // private key file of the certificate provider
inline constexpr const char* TemplateDir = "TemplateDir";  // folders of job part templates, NUL between them
// Time stamp of package entries, seconds since 1970 (empty: 1980-01-01, the
// earliest a ZIP entry can hold); makes saved packages reproducible.
inline constexpr const char* PackTimestamp = "PackTimestamp";
}  // namespace settings

class NESTHOST_API TAppSystem {
 public:
  TAppSystem();

  // The calling thread's operation's own value (TOperation::SetSetting), else
  // the process's.
  std::string GetSetting(const std::string& AName) const;
  void SetSetting(const std::string& AName, const std::string& AValue);
  std::map<std::string, std::string> Settings() const;

  std::string NestDocExt() const { return GetSetting(settings::NestDocExt); }
  void SetNestDocExt(const std::string& AValue) { SetSetting(settings::NestDocExt, AValue); }
  std::string NestDocDesc() const { return GetSetting(settings::NestDocDesc); }
  void SetNestDocDesc(const std::string& AValue) { SetSetting(settings::NestDocDesc, AValue); }

  // Parameters handed to the host during the calling thread's operation; a
  // later value replaces an earlier one of the same name, keeping its place.
  void SetParam(const std::string& AName, const std::string& AValue);
  std::string GetParam(const std::string& AName) const;
  std::vector<std::pair<std::string, std::string>> Params() const;
  void ClearParams();

  // Records a message for the user in the calling thread's operation; a
  // host shows what was recorded.
  void ShowMsg(const std::string& AText, TMsgKind AKind);
  std::vector<TShownMessage> Messages() const;
  void ClearMessages();

  // Services by interface id. Offering under an id replaces what was there;
  // offering nullptr withdraws it.
  void OfferService(const TGUID& AIID, std::shared_ptr<IInterface> AService);
  bool Supports(const TGUID& AIID, std::shared_ptr<IInterface>& AService) const;
  template <class I>
  std::shared_ptr<I> Supports() const {
    std::shared_ptr<IInterface> service;
    if (!Supports(I::IID, service)) return nullptr;
    return std::dynamic_pointer_cast<I>(service);
  }

  // The localised text for AKey, or ADefault when the table has none.
  std::string LocaleStr(const std::string& AKey, const std::string& ADefault) const;
  void SetLocaleStr(const std::string& AKey, const std::string& AText);

 private:
  mutable std::mutex FLock;
  std::map<std::string, std::string> FSettings;
  std::map<TGUID, std::shared_ptr<IInterface>> FServices;
  std::map<std::string, std::string> FLocale;
};

// The process-wide application object.
NESTHOST_API TAppSystem& AppSys();

}  // namespace host::core
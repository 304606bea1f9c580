#pragma once
// The host application object: string settings, load parameters, the
// messages shown to the user, the services offered by interface id, and the
// localisation table.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/core/Guid.h"
#include "host/core/Interface.h"

namespace host::inline core {

// Names of the host's string settings.
namespace settings {
inline constexpr const char* NestDocExt = "NestDocExt";    // native nest document extension
inline constexpr const char* NestDocDesc = "NestDocDesc";  // its user-visible description
inline constexpr const char* JobCodePage = "JobCodePage";  // code page of job tickets not in UTF-8
inline constexpr const char* SigningKey = "SigningKey";    // private key file of the certificate provider
inline constexpr const char* TemplateDir = "TemplateDir";  // folder of job part templates
inline constexpr const char* Threads = "Threads";          // threads a load may use (1: the calling one only)
// Time stamp of package entries, seconds since 1970 (empty: 1980-01-01, the
// earliest a ZIP entry can hold); makes saved packages reproducible.
inline constexpr const char* PackTimestamp = "PackTimestamp";
}  // namespace settings

// Kinds of the messages shown through ShowMsg.
inline constexpr int MsgInformation = 0;
inline constexpr int MsgWarning = 1;  // something asked for could not be done (a part left out)

// One message shown through ShowMsg, with its kind (0 = information).
struct TShownMessage {
  std::string Text;
  int Kind = 0;
};

class TAppSystem {
 public:
  TAppSystem();

  std::string GetSetting(const std::string& AName) const;
  void SetSetting(const std::string& AName, const std::string& AValue);
  std::map<std::string, std::string> Settings() const;

  std::string NestDocExt() const { return GetSetting(settings::NestDocExt); }
  void SetNestDocExt(const std::string& AValue) { SetSetting(settings::NestDocExt, AValue); }
  std::string NestDocDesc() const { return GetSetting(settings::NestDocDesc); }
  void SetNestDocDesc(const std::string& AValue) { SetSetting(settings::NestDocDesc, AValue); }

  // Parameters handed to the host during a load; a later value replaces an
  // earlier one of the same name, keeping its place.
  void SetParam(const std::string& AName, const std::string& AValue);
  std::string GetParam(const std::string& AName) const;
  std::vector<std::pair<std::string, std::string>> Params() const;
  void ClearParams();

  // Records a message for the user; a host shows what was recorded.
  void ShowMsg(const std::string& AText, int AKind);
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
  std::vector<std::pair<std::string, std::string>> FParams;
  std::vector<TShownMessage> FMessages;
  std::map<TGUID, std::shared_ptr<IInterface>> FServices;
  std::map<std::string, std::string> FLocale;
};

// The process-wide application object.
TAppSystem& AppSys();

}  // namespace host::core
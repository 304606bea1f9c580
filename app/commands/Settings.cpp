#include "app/commands/Settings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <filesystem>

#include "app/commands/Commands.h"
#include "host/core/Parallel.h"
#include "app/documents/Documents.h"
#include "host/core/App.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/package/CertProvider.h"
#include "host/text/Codepage.h"

namespace app::inline commands {

namespace {

// UTF-8 and plain ASCII ("ANSI_X3.4-1968" is the "C" locale's) name no
// code page that tickets could be written in.
bool NamesNoCodePage(const std::string& ACodeset) {
  const std::string f = host::FoldedCodePageName(ACodeset);
  return f.empty() || f == "UTF8" || f == "ANSIX3.41968" || f == "ASCII" || f == "USASCII";
}

// The signing key to use: AExplicit, else $NESTIO_SIGNING_KEY, else the
// development key of the build tree this program runs from (empty if none).
std::string SigningKeyFile(const std::string& AExplicit) {
  if (!AExplicit.empty()) return AExplicit;
  if (const char* env = std::getenv("NESTIO_SIGNING_KEY"); env && *env) return env;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto dev = self.parent_path() / ".." / "keys" / "dev-signing-key.pem";
  return std::filesystem::exists(dev, ec) ? dev.lexically_normal().string() : std::string();
}

}  // namespace

std::string ChooseJobCodePage(const std::string& AFlag, const char* AEnvironment, const std::string& ALocaleCodeset) {
  if (!AFlag.empty()) return AFlag;
  if (AEnvironment && *AEnvironment) return AEnvironment;
  if (!NamesNoCodePage(ALocaleCodeset)) return ALocaleCodeset;
  return host::DefaultJobCodePage;
}

std::string EnvironmentCodeset() {
  // the locale the C library would choose: the first of these that is set
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      name = value;
      break;
    }
  }
  // a name that spells its codeset ("zh_CN.GBK", "sr_RS.UTF-8@latin") says
  // it whether or not the locale is installed
  if (const std::size_t dot = name.find('.'); dot != std::string::npos)
    return name.substr(dot + 1, name.find('@', dot) == std::string::npos ? std::string::npos
                                                                         : name.find('@', dot) - dot - 1);
  if (name.empty() || name == "C" || name == "POSIX") return {};
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return {};
  const char* codeset = nl_langinfo_l(CODESET, locale);
  std::string result = codeset ? codeset : "";
  freelocale(locale);
  return result;
}

void AddCodePageOption(CLI::App& ACommand, TContext& AContext) {
  ACommand.add_option("--code-page", AContext.CodePage,
                      "Code page of job tickets that are not UTF-8, an iconv name such as GBK or CP1252 "
                      "(default: $NESTIO_JOB_CODEPAGE, then the locale's codeset unless UTF-8, then CP1252)");
}

void ApplyHostSettings(const TContext& AContext) {
  const char* environment = std::getenv(JobCodePageVariable);
  const std::string page = ChooseJobCodePage(AContext.CodePage, environment, EnvironmentCodeset());
  if (!host::IsKnownCodePage(page)) {
    const bool fromFlag = !AContext.CodePage.empty();
    throw CLI::ValidationError(fromFlag ? "--code-page" : JobCodePageVariable,
                               host::IsCodePageName(page)
                                   ? "iconv knows no code page \"" + page + "\""
                                   : "\"" + page + "\" is no code page name (a letter, then letters, digits, '.', '_', '-')");
  }
  host::TAppSystem& app = host::AppSys();
  app.SetSetting(host::settings::JobCodePage, page);
  app.SetSetting(host::settings::SigningKey, SigningKeyFile(AContext.SigningKey));
  std::vector<std::string> templates = AContext.TemplateDirs;
  if (const char* dir = std::getenv("NESTIO_TEMPLATE_DIR"); dir && *dir) templates.emplace_back(dir);
  SetNamedTemplateFolders(std::move(templates));
  SetTemplateFoldersFor("");
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) app.SetSetting(host::settings::PackTimestamp, epoch);
  // identifiers made on several threads come in no fixed order
  host::SetWorkerThreads(AContext.Reproducible ? 1 : AContext.Threads);
  host::OfferFileCertProvider();
  host::OfferJobTemplateLoader();
}

}  // namespace app::commands
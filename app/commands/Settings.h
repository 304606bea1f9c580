#pragma once
// The one place where the program wires the host library: the host settings
// its flags and environment give, and the services it offers (the
// certificate provider that signs packages, the job template service). The
// plug-in and the host read settings, never the environment, and the
// library constructs no service of its own.

#include <string>

#include <CLI/CLI.hpp>

namespace app::inline commands {

struct TContext;

// The environment variable naming the code page of job tickets not in UTF-8.
inline constexpr const char* JobCodePageVariable = "NESTIO_JOB_CODEPAGE";

// The code page job tickets that are not UTF-8 are decoded in: AFlag
// (--code-page) when given, else AEnvironment ($NESTIO_JOB_CODEPAGE) when
// not empty, else ALocaleCodeset (the codeset of the user's locale) unless
// that is UTF-8 or plain ASCII (the "C" locale, which names no code page),
// else CP1252.
std::string ChooseJobCodePage(const std::string& AFlag, const char* AEnvironment, const std::string& ALocaleCodeset);

// The codeset of the locale the environment selects (the first of LC_ALL,
// LC_CTYPE, LANG that is set): the part after '.' of a name that spells it
// ("zh_CN.GBK"), else the codeset of that locale as installed, read without
// changing the process locale; empty for the "C" and "POSIX" locales and a
// locale this system does not have.
std::string EnvironmentCodeset();

// Declares --code-page NAME on ACommand, a command that opens documents.
void AddCodePageOption(CLI::App& ACommand, TContext& AContext);

// Sets the host settings from AContext's flags and the environment, and
// offers the services:
//   JobCodePage    --code-page, else $NESTIO_JOB_CODEPAGE, else the locale's (ChooseJobCodePage)
//   SigningKey     convert --key, else $NESTIO_SIGNING_KEY, else the development key of
//                  the build tree the program runs from (empty if none)
//   TemplateDir    every --template-dir, then $NESTIO_TEMPLATE_DIR; each document opened
//                  adds its own folder and that folder's templates/ (TemplateFoldersFor)
//   PackTimestamp  $SOURCE_DATE_EPOCH (unset: package entries carry 1980-01-01)
//   Threads        --threads, or 1 for a reproducible run (unset: the host's default)
// Raises CLI::ValidationError for a code page iconv does not know.
void ApplyHostSettings(const TContext& AContext);

}  // namespace app::commands
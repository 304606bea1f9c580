#pragma once
// A process locale whose decimal separator is a comma, for tests of text
// that must not follow the locale (or must).

#include <clocale>
#include <cstdlib>
#include <string>

namespace tests {

// Switches LC_NUMERIC to a decimal-comma locale: an installed one, or one
// built with localedef into ADir when the system has none. False when
// neither can be had. The caller restores LC_NUMERIC.
inline bool UseCommaLocale(const std::string& ADir) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) return true;
  const std::string dir = ADir + "/locales";
  const std::string build = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0 || std::system(build.c_str()) != 0) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

}  // namespace tests

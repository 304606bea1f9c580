// nestio: the host application. Loads the plug-in and runs one subcommand.
// Exit codes: 0 success, 1 refused (or a warning under --strict), 2 usage, 3 verify: not signed.

#include <exception>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/commands/Run.h"

int main(int argc, char** argv) { return app::Run(argc, argv); }

#pragma once

namespace app::inline commands {

// Parses the command line and runs the chosen subcommand; returns the exit code.
int Run(int argc, char** argv);

}  // namespace app::commands
// nestio keygen: make a new signing key pair. The private key file has mode
// 0600 from its creation; both files appear whole or not at all, never over
// an existing file unless --force; the key's content is not shown.

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "host/core/Exceptions.h"
#include "host/package/CertProvider.h"

namespace app::inline commands {

void AddKeygenCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("keygen", "Write a new 1024-bit RSA signing key pair");
  auto privateFile = std::make_shared<std::string>("nestio-signing-key.pem");
  auto publicFile = std::make_shared<std::string>("nestio-verify-public.pem");
  auto force = std::make_shared<bool>(false);
  cmd->add_option("--private", *privateFile, "Private key file to create (mode 0600)")->capture_default_str();
  cmd->add_option("--public", *publicFile, "Public key file for -DNESTIO_VERIFY_KEY")->capture_default_str();
  cmd->add_flag("--force", *force, "Replace key files that exist");
  cmd->callback([&AContext, privateFile, publicFile, force] {
    try {
      host::GenerateSigningKey(*privateFile, *publicFile, 1024, *force);
    } catch (const host::EParamError& e) {
      throw CLI::ValidationError("--public", e.what());
    }
    fmt::print("private key: {} (mode 0600; sign with --key or NESTIO_SIGNING_KEY)\n", *privateFile);
    fmt::print("public key:  {} (build with -DNESTIO_VERIFY_KEY={})\n", *publicFile, *publicFile);
    AContext.ExitCode = ExitOk;
  });
}

}  // namespace app::commands
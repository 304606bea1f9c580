// Nothing reported as done that was not: every command that opens a document
// refuses files that put no nest data into it or are no regular files, and
// writes nothing; output that cannot be written fails; signing, key making
// and batches never destroy a user's file.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/CliRunner.h"

namespace {

namespace fs = std::filesystem;
using tests::Quote;
using tests::RunCli;

std::string Example(const std::string& AName) { return std::string(NESTIO_SOURCE_DIR) + "/examples/" + AName; }

using tests::FileNames;

// Every command that opens a document, with each hostile file: exit 1, the
// reason on stderr, and nothing written.
TEST(Refusal, FilesThatHoldNoNestDataOrAreNoRegularFiles) {
  const std::string dir = tests::MakeTempDir("refusal");
  const auto put = [&dir](const std::string& AName, const std::string& AText) {
    tests::WriteFile(dir + "/" + AName, AText);
    return dir + "/" + AName;
  };
  const std::string ownJson = RunCli("info --json " + Quote(Example("session.nsd"))).Out;
  fs::create_directories(dir + "/folder.nsd");
  fs::create_symlink("/dev/zero", dir + "/zero.nsds");
  ASSERT_EQ(::mkfifo((dir + "/fifo.nsds").c_str(), 0600), 0);
  // sparse files past the limit of their kind: refused by their size, unread
  const auto sparse = [&put](const std::string& AName, std::uint64_t ASize) {
    const std::string file = put(AName, "");
    EXPECT_EQ(::truncate(file.c_str(), static_cast<off_t>(ASize)), 0);
    return file;
  };
  const std::uint64_t mib = std::uint64_t{1} << 20;
  // a package we wrote, damaged in its middle
  const std::string damaged = dir + "/damaged.nsds";
  EXPECT_EQ(RunCli("convert " + Quote(Example("session.nsd")) + " " + Quote(damaged)).ExitCode, 0);
  std::string bytes = tests::ReadFile(damaged);
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0xff);
  tests::WriteFile(damaged, bytes);
  const struct {
    std::string File;
    const char* Says;
  } files[] = {
      {put("empty.nsd", ""), "empty.nsd holds no nest data"},
      {put("empty.qxjob", ""), "empty.qxjob holds no nest data"},
      {put("session.qxjob", tests::ReadFile(Example("session.nsd"))), "session.qxjob holds no nest data"},
      {put("x.qxjob", "<x/>"), "x.qxjob holds no nest data"},
      {put("own.json", ownJson), "own.json holds no nest data"},
      {dir + "/folder.nsd", "it is a folder, not a regular file"},
      {dir + "/zero.nsds", "it is a device, not a regular file"},
      {dir + "/fifo.nsds", "it is a FIFO, not a regular file"},
      // an error of the reader names the file first
      {damaged, "damaged.nsds: Not a valid package"},
      {put("entity.nsd", "<a>&undefined;</a>"), "entity.nsd: undefined entity"},
      {sparse("big.nsd", 300 * mib), "big.nsd\" is larger than the limit of 256 MiB"},
      {sparse("big.qxjob", 65 * mib), "big.qxjob\" is larger than the limit of 64 MiB"},
      {sparse("big.nsds", 600 * mib), "big.nsds\" is larger than the limit of 512 MiB"},
      {sparse("zeros.nsd", 200 * mib), "Nest session is not well-formed XML: it does not start with an element"},
  };
  const std::string out = dir + "/out";
  const std::vector<std::string> commands = {"info", "info --json", "render -o " + Quote(out),
                                             "report -o " + Quote(out + ".html"), "convert"};
  for (const auto& f : files)
    for (const std::string& command : commands) {
      if (command == "convert" && fs::is_directory(f.File)) continue;  // a folder is what batches convert
      std::string args = command + " " + Quote(f.File);
      if (command == "convert") args.append(" ").append(Quote(out + ".nsds"));
      const auto r = RunCli(args, "timeout 20");
      EXPECT_EQ(r.ExitCode, 1) << args << "\n" << r.Out << r.Err;
      EXPECT_NE(r.Err.find(f.Says), std::string::npos) << args << "\n" << r.Err;
      EXPECT_FALSE(fs::exists(out)) << args;
      EXPECT_FALSE(fs::exists(out + ".html")) << args;
      EXPECT_FALSE(fs::exists(out + ".nsds")) << args;
    }
  // the one way to see an empty document
  EXPECT_EQ(RunCli("info --empty").ExitCode, 0);
}

// The exit code of `nestio ARGS REDIRECTIONS` with the built plug-in; what
// it wrote to stderr goes to AErr unless the redirections send it elsewhere.
int RunRedirected(const std::string& AArgs, const std::string& ARedirections, const std::string& AErr) {
  const std::string cmd = Quote(NESTIO_CLI_PATH) + " --plugin " + Quote(NESTIO_MODULE_PATH) + " " + AArgs + " 2>" +
                          Quote(AErr) + " " + ARedirections + " </dev/null";
  const int status = std::system(cmd.c_str());
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(Refusal, OutputThatCannotBeWrittenFailsAndErrorsGoToStderr) {
  const std::string err = tests::MakeTempDir("refusal-output") + "/err";
  const struct {
    std::string Args, Redirections;
    const char* Err;
  } cases[] = {
      {"info /no/such/bad.nsds", "2>/dev/full", nullptr},
      {"formats", ">/dev/full", "cannot write the output"},
      {"info --json " + Quote(Example("session.nsd")), ">/dev/full", "cannot write the output"},
  };
  for (const auto& c : cases) {
    tests::WriteFile(err, "");
    EXPECT_EQ(RunRedirected(c.Args, c.Redirections, err), 1) << c.Args << " " << c.Redirections;
    if (c.Err) {
      EXPECT_NE(tests::ReadFile(err).find(c.Err), std::string::npos) << c.Args << "\n" << tests::ReadFile(err);
    }
  }
  const auto version = RunCli("--plugin /no/such/plugin.so --version", "", false);
  EXPECT_EQ(version.ExitCode, 1);
  EXPECT_NE(version.Err.find("plug-in: "), std::string::npos) << version.Err;
  EXPECT_EQ(version.Out.find("plug-in"), std::string::npos) << version.Out;
}

// A save whose key cannot sign, or signs with a key the module does not
// verify with, fails naming the cause and leaves the old file as it was.
TEST(Refusal, SigningFailuresNameTheirCauseAndKeepTheTarget) {
  const std::string dir = tests::MakeTempDir("refusal-keys");
  const std::string foreign = dir + "/foreign.pem", foreignPublic = dir + "/foreign.pub.pem";
  ASSERT_EQ(RunCli("keygen --private " + Quote(foreign) + " --public " + Quote(foreignPublic)).ExitCode, 0);
  const std::string wide = dir + "/wide.pem";
  fs::copy_file(foreign, wide);
  ASSERT_EQ(::chmod(wide.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(foreignPublic.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir + "/fifo.pem").c_str(), 0600), 0);
  const struct {
    std::string Key;
    const char* Cause;
  } cases[] = {
      {dir + "/missing.pem", "the signing key file cannot be opened"},
      {dir + "/fifo.pem", "the signing key file is not a regular file"},
      {foreignPublic, "holds no unencrypted RSA private key"},
      {wide, "has mode 0644"},
      {foreign, "the signing key does not match the plug-in's verification key"},
  };
  const std::string target = dir + "/kept.nsds";
  for (const auto& c : cases) {
    tests::WriteFile(target, "the old file");
    const auto r =
        RunCli("convert " + Quote(Example("session.nsd")) + " " + Quote(target) + " --key " + Quote(c.Key), "timeout 20");
    EXPECT_EQ(r.ExitCode, 1) << c.Key << "\n" << r.Err;
    EXPECT_NE(r.Err.find(c.Cause), std::string::npos) << c.Key << "\n" << r.Err;
    EXPECT_EQ(tests::ReadFile(target), "the old file") << c.Key;
    EXPECT_EQ(FileNames(dir).count("kept.nsds"), 1U);
  }
}

// keygen creates both files whole and exclusively; one path for both, or an
// existing file without --force, is refused and nothing is left behind.
TEST(Refusal, KeygenNeverOverwritesOrLosesAKey) {
  const std::string dir = tests::MakeTempDir("refusal-keygen");
  const std::string priv = dir + "/k.pem", pub = dir + "/k.pub.pem", precious = dir + "/precious.pem";
  tests::WriteFile(precious, "precious");
  const struct {
    std::string Args;
    int ExitCode;
    std::set<std::string> Files;  // in the folder afterwards
  } cases[] = {
      {"--private " + Quote(priv) + " --public " + Quote(priv), 2, {"precious.pem"}},
      {"--private " + Quote(precious) + " --public " + Quote(pub), 1, {"precious.pem"}},
      {"--private " + Quote(priv) + " --public " + Quote(precious), 1, {"precious.pem"}},
      {"--private " + Quote(priv) + " --public " + Quote(pub), 0, {"precious.pem", "k.pem", "k.pub.pem"}},
      {"--private " + Quote(priv) + " --public " + Quote(pub), 1, {"precious.pem", "k.pem", "k.pub.pem"}},
      {"--force --private " + Quote(priv) + " --public " + Quote(pub), 0, {"precious.pem", "k.pem", "k.pub.pem"}},
  };
  for (const auto& c : cases) {
    const std::string before = tests::ReadFile(priv);
    const auto r = RunCli("keygen " + c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args << "\n" << r.Err;
    EXPECT_EQ(FileNames(dir), c.Files) << c.Args;
    EXPECT_EQ(tests::ReadFile(precious), "precious") << c.Args;
    if (c.ExitCode == 1) {
      EXPECT_EQ(tests::ReadFile(priv), before) << c.Args;
    }
  }
  struct stat st {};
  ASSERT_EQ(::stat(priv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
}

// A save never replaces what is not a regular file: a FIFO, a link to one
// or a folder where the output goes is refused by name before anything is
// written, and stays what it was.
TEST(Refusal, ASaveNeverReplacesWhatIsNotARegularFile) {
  const std::string dir = tests::MakeTempDir("refusal-irregular");
  const std::string session = Quote(Example("session.nsd"));
  const struct {
    std::string Args, Target;  // Target: where the save would write
  } saves[] = {
      {"convert " + session + " " + Quote(dir + "/out.nsds"), dir + "/out.nsds"},
      {"report " + session + " -o " + Quote(dir + "/out.html"), dir + "/out.html"},
      {"render " + session + " -o " + Quote(dir), dir + "/session-sheet-1.svg"},
      {"export " + session + " -o " + Quote(dir), dir + "/session-sheet-1.dxf"},
      {"keygen --force --private " + Quote(dir + "/k.pem") + " --public " + Quote(dir + "/k.pub.pem"), dir + "/k.pem"},
  };
  for (const char* kind : {"fifo", "link", "folder"})
    for (const auto& c : saves) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      const std::string said = c.Target;
      if (std::string(kind) == "folder") {
        fs::create_directories(c.Target);
      } else if (std::string(kind) == "fifo") {
        ASSERT_EQ(::mkfifo(c.Target.c_str(), 0600), 0);
      } else {
        ASSERT_EQ(::mkfifo((dir + "/a-fifo").c_str(), 0600), 0);
        fs::create_symlink("a-fifo", c.Target);
      }
      const auto r = RunCli(c.Args, "timeout 20");
      EXPECT_EQ(r.ExitCode, 1) << kind << ": " << c.Args << "\n" << r.Err;
      EXPECT_NE(r.Err.find("Will not replace \"" + said + "\": it is a"), std::string::npos) << kind << "\n" << r.Err;
      const fs::path real = std::string(kind) == "link" ? fs::path(dir + "/a-fifo") : fs::path(c.Target);
      EXPECT_EQ(fs::status(real).type(), std::string(kind) == "folder" ? fs::file_type::directory : fs::file_type::fifo)
          << kind << ": " << c.Args;
      EXPECT_EQ(FileNames(dir).size(), std::string(kind) == "link" ? 2U : 1U) << kind << ": " << c.Args;
    }
}

// A batch whose inputs map onto one output is refused before anything
// starts; a refused conversion removes none of the user's files.
TEST(Refusal, BatchesNeverRaceOrRemoveAUsersFile) {
  const std::string in = tests::MakeTempDir("refusal-batch-in"), out = tests::MakeTempDir("refusal-batch-out");
  for (const char* name : {"a.nsd", "a.nsds", "a.nsds.nsds"}) fs::copy_file(Example("session.nsd"), in + "/" + name);
  const auto clash = RunCli("convert --to .nsds " + Quote(in) + " " + Quote(out));
  EXPECT_EQ(clash.ExitCode, 1) << clash.Err;
  EXPECT_NE(clash.Err.find("would both be written to " + out + "/a.nsds.nsds"), std::string::npos) << clash.Err;
  EXPECT_TRUE(FileNames(out).empty());

  fs::remove_all(in);
  fs::create_directories(in);
  tests::WriteFile(in + "/bad.nsd", "<broken");
  for (const char* name : {"bad.nsds.backup", "bad.nsds.v2copy"}) tests::WriteFile(out + "/" + name, name);
  const auto refused = RunCli("convert --to .nsds " + Quote(in) + " " + Quote(out));
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(FileNames(out), (std::set<std::string>{"bad.nsds.backup", "bad.nsds.v2copy"}));
}

}  // namespace

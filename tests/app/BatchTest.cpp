// Converting a folder: every file in its own child process, so one that is
// refused, crashes or hangs never stops the others or touches their outputs;
// the `convert --to` command on a folder with a good, a damaged and an
// unknown file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/batch/Batch.h"
#include "app/batch/BatchConsole.h"
#include "host/core/AtomicFile.h"
#include "tests/app/CliRunner.h"

namespace {

namespace fs = std::filesystem;

using tests::FileNames;

TEST(Batch, ItemsAreTheFolder_sFilesWithOutputNamesThatNeverCollide) {
  const std::string in = tests::MakeTempDir("batch-items");
  for (const char* name : {"b.nsd", "a.nsd", "a.qxjob", "c"}) std::ofstream(in + "/" + name) << "x";
  fs::create_directory(in + "/sub.nsd");  // folders are not documents
  const std::vector<app::TBatchItem> items = app::BatchItems(in, "/out", ".nsds");
  std::vector<std::string> got;
  for (const app::TBatchItem& i : items) got.push_back(fs::path(i.Input).filename().string() + " " + i.Output);
  EXPECT_EQ(got, (std::vector<std::string>{"a.nsd /out/a.nsd.nsds", "a.qxjob /out/a.qxjob.nsds", "b.nsd /out/b.nsds",
                                           "c /out/c.nsds"}));
  EXPECT_THROW(app::BatchItems(in + "/missing", "/out", ".nsds"), fs::filesystem_error);
}

TEST(Batch, AListNamesTheDocumentsAndACompleteOutputIsOneNotOlderThanItsInput) {
  const std::string dir = tests::MakeTempDir("batch-list");
  std::ofstream(dir + "/list") << "a/x.nsd\r\n\nb/y.qxjob\n";
  EXPECT_EQ(app::ReadFileList(dir + "/list"), (std::vector<std::string>{"a/x.nsd", "b/y.qxjob"}));
  EXPECT_THROW(app::ReadFileList(dir + "/missing"), std::runtime_error);
  // one stem in two folders would give one output
  EXPECT_THROW(app::ListItems({"a/x.nsd", "b/x.nsd"}, "/out", ".nsds"), std::runtime_error);

  const std::string input = dir + "/in.nsd";
  std::ofstream(input) << "x";
  const auto then = fs::last_write_time(input);
  const struct {
    const char* Name;
    const char* Bytes;  // nullptr: no file
    int SecondsAfterInput;
    bool Complete;
  } cases[] = {{"missing", nullptr, 0, false},
               {"empty", "", 10, false},
               {"older", "PK", -10, false},
               {"same-time", "PK", 0, true},
               {"newer", "PK", 10, true}};
  for (const auto& c : cases) {
    const std::string out = dir + "/" + c.Name + ".nsds";
    if (c.Bytes) {
      std::ofstream(out) << c.Bytes;
      fs::last_write_time(out, then + std::chrono::seconds(c.SecondsAfterInput));
    }
    EXPECT_EQ(app::OutputComplete({input, out}), c.Complete) << c.Name;
  }
  fs::create_directory(dir + "/folder.nsds");
  EXPECT_FALSE(app::OutputComplete({input, dir + "/folder.nsds"}));
  EXPECT_EQ(app::ChildThreadShare(16, 15), 1);
  EXPECT_EQ(app::ChildThreadShare(16, 4), 4);
  EXPECT_EQ(app::ChildThreadShare(64, 2), 8);  // never above the default's bound
}

TEST(Batch, AChildThatFailsCrashesOrHangsNeverStopsTheOthers) {
  const std::string dir = tests::MakeTempDir("batch-run");
  // the input names what the conversion does
  const std::vector<std::string> kinds = {"ok", "throws", "killed", "hangs", "exits", "dies-mid-save", "ok-too",
                                           "leaves-its-pipe-open"};
  std::vector<app::TBatchItem> items;
  for (const std::string& k : kinds) items.push_back({k, dir + "/" + k + ".out"});
  const app::TConvertItem convert = [](const app::TBatchItem& AItem) -> std::string {
    if (AItem.Input == "throws") throw std::runtime_error("damaged: bad magic");
    if (AItem.Input == "killed") std::raise(SIGKILL);
    if (AItem.Input == "hangs") std::this_thread::sleep_for(std::chrono::minutes(10));
    if (AItem.Input == "exits") ::_exit(7);
    if (AItem.Input == "dies-mid-save")  // the process ends between writing the temporary file and the rename
      host::WriteFileAtomically(AItem.Output, {'h', 'a', 'l', 'f'}, [](const std::string&) { std::abort(); });
    if (AItem.Input == "leaves-its-pipe-open" && ::fork() == 0) {
      // a process the conversion started outlives it, holding the message
      // pipe open: the batch must still see the conversion end
      ::sleep(3);
      ::_exit(0);
    }
    std::ofstream(AItem.Output) << AItem.Input;
    return "written " + AItem.Input;
  };
  // a user's file named like a temporary one, which only its owner may remove
  std::ofstream(dir + "/dies-mid-save.out.backup") << "precious";
  std::vector<std::size_t> reported;
  app::TBatchOptions options;
  options.Jobs = 3;
  options.TimeoutSeconds = 1;
  const std::vector<app::TBatchOutcome> outcomes = app::RunBatch(
      items, options, convert, [&](std::size_t AIndex, const app::TBatchOutcome&) { reported.push_back(AIndex); });

  ASSERT_EQ(outcomes.size(), kinds.size());
  const struct {
    bool Converted;
    const char* Message;
  } expected[] = {
      {true, "written ok"},
      {false, "damaged: bad magic"},
      {false, "the conversion crashed (signal 9"},
      {false, "stopped after 1 s without finishing"},
      {false, "the conversion ended with exit code 7"},
      {false, "the conversion crashed (signal 6"},
      {true, "written ok-too"},
      {true, "written leaves-its-pipe-open"},
  };
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(outcomes[i].Converted, expected[i].Converted) << kinds[i];
    EXPECT_EQ(outcomes[i].Message.rfind(expected[i].Message, 0), 0u) << kinds[i] << ": " << outcomes[i].Message;
  }
  EXPECT_EQ(std::set<std::size_t>(reported.begin(), reported.end()).size(), kinds.size());
  EXPECT_EQ(reported.size(), kinds.size());
  // the outputs of the good conversions and the user's file; no temporary file is left
  EXPECT_EQ(FileNames(dir), (std::set<std::string>{"ok.out", "ok-too.out", "leaves-its-pipe-open.out",
                                                  "dies-mid-save.out.backup"}));
}

// What the console printed for AItems ending with AOutcomes, on a terminal or not.
std::string ConsoleText(bool ATerminal, const std::vector<app::TBatchItem>& AItems,
                        const std::vector<app::TBatchOutcome>& AOutcomes) {
  std::FILE* out = std::tmpfile();
  app::TBatchConsole console(out, ATerminal, AItems);
  for (std::size_t i = 0; i < AItems.size(); ++i) console.Done(i, AOutcomes[i]);
  console.Summary("out", AOutcomes);
  std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  return text;
}

TEST(BatchConsole, BarOnATerminalLinesElsewhereAndNoEscapeFromAName) {
  const std::vector<app::TBatchItem> items = {{"in/good.nsd", "out/good.nsds"},
                                              {"in/evil\x1b[2J.nsd", "out/evil.nsds"}};
  const std::vector<app::TBatchOutcome> outcomes = {{true, "written", {"1 sheet layout is not stored in .nsds"}},
                                                    {false, "bad\nthing \x1b]0;title\x07", {}}};
  const std::string summary =
      "converted 1 of 2 files into out (1 with warnings)\nrefused 1:\n  evil\\x1b[2J.nsd: bad\\x0athing "
      "\\x1b]0;title\\x07\n";

  const std::string plain = ConsoleText(false, items, outcomes);
  EXPECT_EQ(plain,
            "[1/2] converted good.nsd -> out/good.nsds (written)\n"
            "  warning: 1 sheet layout is not stored in .nsds\n"
            "[2/2] refused evil\\x1b[2J.nsd: bad\\x0athing \\x1b]0;title\\x07\n" +
                summary);

  // the bar is redrawn in place; a refused file gets a line of its own above it
  const std::string bar = ConsoleText(true, items, outcomes);
  EXPECT_EQ(bar.rfind("\r\x1b[K[" + std::string(30, '.') + "] 0/2 ", 0), 0u) << bar;
  EXPECT_NE(bar.find("\r\x1b[K[" + std::string(15, '#') + std::string(15, '.') + "] 1/2 good.nsd"), std::string::npos);
  EXPECT_NE(bar.find("\r\x1b[Krefused evil\\x1b[2J.nsd: bad\\x0athing"), std::string::npos) << bar;
  EXPECT_NE(bar.find("\r\x1b[Kwarning good.nsd: 1 sheet layout is not stored in .nsds\n"), std::string::npos) << bar;
  EXPECT_NE(bar.find("] 2/2 evil"), std::string::npos);
  EXPECT_EQ(bar.substr(bar.size() - summary.size() - 4), "\r\x1b[K" + summary);
  // no escape sequence but the console's own
  std::size_t escapes = 0;
  for (std::size_t at = bar.find('\x1b'); at != std::string::npos; at = bar.find('\x1b', at + 1))
    if (bar.compare(at, 3, "\x1b[K") != 0) ++escapes;
  EXPECT_EQ(escapes, 0u);
}

// The bar never wraps: each redraw fits the terminal's width, however long
// the names (the terminal here is a file, so $COLUMNS gives the width).
TEST(BatchConsole, BarFitsTheTerminalWidth) {
  const std::vector<app::TBatchItem> items = {{"in/" + std::string(120, 'x') + ".nsd", "out/x.nsds"},
                                              {"in/\xc3\xa9" + std::string(60, 'y') + ".nsd", "out/y.nsds"}};
  const std::vector<app::TBatchOutcome> outcomes = {{true, "written", {}}, {true, "written", {}}};
  for (const char* columns : {"40", "80", "12"}) {
    ::setenv("COLUMNS", columns, 1);
    const std::string bar = ConsoleText(true, items, outcomes);
    const std::size_t width = static_cast<std::size_t>(std::atoi(columns)) - 1;
    for (std::size_t at = bar.find("\r\x1b[K["); at != std::string::npos; at = bar.find("\r\x1b[K[", at + 1)) {
      const std::size_t end = std::min(bar.find('\r', at + 1), bar.find('\n', at + 1));
      const std::string line = bar.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
      const auto chars = static_cast<std::size_t>(std::count_if(
          line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
      EXPECT_LE(chars, width) << columns << ": " << line;
    }
    if (width >= 30) {
      EXPECT_NE(bar.find("] 1/2 xxx"), std::string::npos) << bar;
    }
  }
  ::unsetenv("COLUMNS");
}

TEST(BatchCommand, ConvertsWhatOpensAndListsWhatWasRefused) {
  const std::string in = tests::MakeTempDir("batch-cli-in");
  const std::string out = tests::MakeTempDir("batch-cli-out") + "/converted";
  const std::string session = std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd";
  fs::copy_file(session, in + "/good.nsd");
  std::ifstream whole(session, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  std::ofstream(in + "/damaged.nsd", std::ios::binary) << text.substr(0, text.size() / 2);
  std::ofstream(in + "/notes.txt") << "not a document";

  const auto r = tests::RunCli("convert --to .nsds " + tests::Quote(in) + " " + tests::Quote(out) + " --jobs 2");
  EXPECT_EQ(r.ExitCode, 1) << r.Err << r.Err;
  // not a terminal: a plain line per file, then the summary
  EXPECT_EQ(r.Err.find('\r'), std::string::npos);
  EXPECT_NE(r.Err.find("converted good.nsd -> " + out + "/good.nsds"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("converted 1 of 3 files into " + out), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("\nrefused 2:\n"), std::string::npos) << r.Err;
  EXPECT_TRUE(r.Out.empty()) << r.Out;  // progress and summary are for people: stderr
  EXPECT_NE(r.Err.find("  damaged.nsd: Nest session is not well-formed XML"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("  notes.txt: No reader is registered for \".txt\" files"), std::string::npos) << r.Err;
  EXPECT_EQ(FileNames(out), (std::set<std::string>{"good.nsds"}));
  const auto verify = tests::RunCli("verify " + tests::Quote(out + "/good.nsds"));
  EXPECT_EQ(verify.ExitCode, 0) << verify.Out << verify.Err;

  fs::remove(in + "/damaged.nsd");
  fs::remove(in + "/notes.txt");
  const auto clean = tests::RunCli("convert --to .nsds " + tests::Quote(in) + " " + tests::Quote(out));
  EXPECT_EQ(clean.ExitCode, 0) << clean.Err;
  EXPECT_NE(clean.Err.find("converted 1 of 1 file into "), std::string::npos) << clean.Err;
}

TEST(BatchCommand, UsageErrors) {
  const std::string in = tests::MakeTempDir("batch-usage");
  const std::string file = std::string(NESTIO_SOURCE_DIR) + "/examples/session.nsd";
  const struct {
    std::string Args;
    const char* Err;
  } cases[] = {
      {"convert " + tests::Quote(in) + " out", "give --to EXT"},
      {"convert --to .nsds " + tests::Quote(file) + " out", "is for a folder IN"},
      {"convert --to nsds " + tests::Quote(in) + " out", "an extension such as .nsds"},
      {"convert --to .xyz " + tests::Quote(in) + " out", "no writer is registered for \".xyz\""},
      {"convert --to .nsds --jobs -1 " + tests::Quote(in) + " out", "--jobs"},
      {"convert --files-from list out", "needs --to EXT"},
      {"convert --files-from list --to .nsds in out", "give the output folder alone"},
      {"convert --skip-existing " + tests::Quote(file) + " out.nsds", "is for a folder IN or --files-from"},
      {"convert " + tests::Quote(file), "OUT is required"},
      {"nest --files-from list --to .nsds " + tests::Quote(file) + " -o out", "in --files-from LIST alone"},
      {"nest --to .nsds " + tests::Quote(file) + " -o out.nsds", "is for --files-from"},
      {"nest --skip-existing " + tests::Quote(file) + " -o out.nsds", "is for --files-from"},
  };
  for (const auto& c : cases) {
    const auto r = tests::RunCli(c.Args);
    EXPECT_EQ(r.ExitCode, 2) << c.Args;
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << c.Args << ": " << r.Err;
  }
}

}  // namespace

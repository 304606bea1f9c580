// Packages beside raw libzip in one run. A nest document is imported from a
// generated session, its drawing filled with copies of every part's shapes,
// and saved as a signed ".nsds" package through the registered writer; then:
//
//   open+verify <n>x     the registered ".nsds" reader (digests, signature,
//                        document) beside libzip reading every entry plus the
//                        MD5 of every entry
//   save <n>x            the registered writer beside libzip writing the same
//                        entries at the same deflate level
//   open+verify threads  the 16x open with the default threads beside one
//                        thread ("Threads" = 1)
//   signature share 4MB  the whole open+verify of a 4 MB package beside its
//                        signature step ("check": MD5 of "Shapes2D" and RSA)
//                        and the RSA step alone ("rsa"): each ratio is that
//                        step's share of the open
//   round trip scaling   save+open of the 16x package beside sixteen of the 1x
//                        one (1.00 is linear)
//
// The key named by NESTIO_SIGNING_KEY signs, else the development key of the
// build tree; nothing is printed of it.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zip.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "host/core/Parallel.h"
#include "host/core/App.h"
#include "host/core/IO.h"
#include "host/core/Streams.h"
#include "host/model/Document.h"
#include "host/package/CertProvider.h"
#include "host/package/Md5.h"
#include "host/package/PackContainer.h"
#include "plugin/legacy/Registration.h"
#include "plugin/packages/DbCertPackage.h"
#include "plugin/packages/NrpSignature.h"
#include "plugin/packages/Registration.h"
#include "tools/gen-session/SessionGenerator.h"

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
constexpr std::uint64_t Seed = 2026;
constexpr int DrawingCopies = 8;
// The goals: an open+verify at most this multiple of the raw inflate and
// digests, a save of the raw deflate.
constexpr double OpenGoal = 1.5;
constexpr double SaveGoal = 1.2;

struct TEntry {
  std::string Name;
  std::vector<std::uint8_t> Data;
};

// Every entry of the archive ABytes, in archive order, read whole through libzip.
std::vector<TEntry> ReadEntries(const std::vector<std::uint8_t>& ABytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(ABytes.data(), ABytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    throw std::runtime_error("libzip cannot open the package");
  }
  std::vector<TEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_file_t* file = zip_stat_index(archive, index, 0, &stat) == 0 ? zip_fopen_index(archive, index, 0) : nullptr;
    if (!file) throw std::runtime_error("libzip cannot read an entry");
    TEntry entry{stat.name, std::vector<std::uint8_t>(stat.size)};
    const zip_int64_t read = zip_fread(file, entry.Data.data(), entry.Data.size());
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(entry.Data.size())) throw std::runtime_error("short entry");
    entries.push_back(std::move(entry));
  }
  zip_close(archive);
  zip_error_fini(&error);
  return entries;
}

// The archive of AEntries deflated at ALevel, through libzip into memory.
std::vector<std::uint8_t> WriteEntries(const std::vector<TEntry>& AEntries, std::uint32_t ALevel) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  for (const TEntry& e : AEntries) {
    zip_source_t* data = zip_source_buffer(archive, e.Data.data(), e.Data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, e.Name.c_str(), data, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, ALevel);
  }
  zip_close(archive);
  std::vector<std::uint8_t> out;
  zip_source_open(target);
  std::uint8_t buffer[64 * 1024];
  for (zip_int64_t n; (n = zip_source_read(target, buffer, sizeof buffer)) > 0;) out.insert(out.end(), buffer, buffer + n);
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&error);
  return out;
}

// The plug-in's readers and writers registered once, and the development key set.
void StartUp() {
  static const bool started = [] {
    plugin::packages::Initialize();
    plugin::legacy::Initialize();
    host::OfferFileCertProvider();
    // the key that matches the module's verification key: the one configured, else the build's own
    const char* configured = std::getenv("NESTIO_SIGNING_KEY");
    host::AppSys().SetSetting(host::settings::SigningKey, configured ? configured : NESTIO_DEV_SIGNING_KEY);
    return true;
  }();
  (void)started;
}

// A signed package of a document imported from a generated session of ASizeMb
// (scale 1x is a 1 MB session, whose package is about 0.5 MB).
struct TPackage {
  std::vector<std::uint8_t> Bytes;
  std::vector<TEntry> Entries;
  std::unique_ptr<host::TCADNestDocument> Doc = std::make_unique<host::TCADNestDocument>();
};

const TPackage& Package(int ASizeMb) {
  static std::map<int, TPackage> packages;
  TPackage& p = packages[ASizeMb];
  if (!p.Bytes.empty()) return p;
  StartUp();
  std::string text;
  gensession::GenerateSession(static_cast<std::size_t>(ASizeMb) * MiB, Seed, text);
  host::TMemoryStream session(text.data(), text.size());
  host::CADReaders().FindClass(".nsd")->Create(p.Doc.get())->LoadFromStream(session, ".nsd");
  // the drawing shows every part a few times, so that "Shapes2D" carries the
  // bulk of the package and a session of n MB gives a package of about n MB
  for (int copy = 0; copy < DrawingCopies; ++copy)
    for (int i = 0; i < p.Doc->NestParts().GetCount(); ++i)
      p.Doc->NestParts().GetPart(i)->GetShapes().CopyShapesAndNodesTo(p.Doc->MainPortion().GetShapes(), false);
  host::TMemoryStream out;
  host::CADWriters().FindClass(".nsds")->Create(p.Doc.get())->SaveToStream(out, ".nsds");
  p.Bytes = out.Data();
  p.Entries = ReadEntries(p.Bytes);
  return p;
}

void SetBytes(benchmark::State& AState, std::size_t ABytes) {
  AState.counters["Bytes"] = static_cast<double>(ABytes);
}

std::size_t OpenOnce(host::TMemoryStream& AStream) {
  host::TCADNestDocument doc;
  AStream.SetPosition(0);
  host::CADReaders().FindClass(".nsds")->Create(&doc)->LoadFromStream(AStream, ".nsds");
  return static_cast<std::size_t>(doc.NestParts().GetCount());
}

std::size_t SaveOnce(const host::TCADNestDocument& ADoc) {
  host::TMemoryStream out;
  host::CADWriters()
      .FindClass(".nsds")
      ->Create(const_cast<host::TCADNestDocument*>(&ADoc))
      ->SaveToStream(out, ".nsds");
  return out.Data().size();
}

void OurOpen(benchmark::State& AState, int ASizeMb, double AGoal) {
  const TPackage& p = Package(ASizeMb);
  host::TMemoryStream stream(p.Bytes.data(), p.Bytes.size());
  for (auto _ : AState) benchmark::DoNotOptimize(OpenOnce(stream));
  SetBytes(AState, p.Bytes.size());
  bench::CountWallTime(AState);
  if (AGoal > 0) bench::SetGoal(AState, AGoal);
}

// An open+verify on AThreads threads (0 for the default), the default
// restored after.
void OpenWithThreads(benchmark::State& AState, int ASizeMb, int AThreads) {
  host::SetWorkerThreads(AThreads);
  OurOpen(AState, ASizeMb, 0);
  host::SetWorkerThreads(0);
}

void ZipOpen(benchmark::State& AState, int ASizeMb) {
  const TPackage& p = Package(ASizeMb);
  bench::CountWallTime(AState);
  for (auto _ : AState) {
    const std::vector<TEntry> entries = ReadEntries(p.Bytes);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (const TEntry& e : entries) {
      EVP_Digest(e.Data.data(), e.Data.size(), digest, &length, EVP_md5(), nullptr);
      benchmark::DoNotOptimize(digest);
    }
  }
  SetBytes(AState, p.Bytes.size());
}

void OurSave(benchmark::State& AState, int ASizeMb) {
  const TPackage& p = Package(ASizeMb);
  for (auto _ : AState) benchmark::DoNotOptimize(SaveOnce(*p.Doc));
  SetBytes(AState, p.Bytes.size());
  bench::CountWallTime(AState);
  bench::SetGoal(AState, SaveGoal);
}

void ZipSave(benchmark::State& AState, int ASizeMb) {
  const TPackage& p = Package(ASizeMb);
  bench::CountWallTime(AState);
  for (auto _ : AState) benchmark::DoNotOptimize(WriteEntries(p.Entries, host::PackDeflateLevel).size());
  SetBytes(AState, p.Bytes.size());
}

void SignatureCheck(benchmark::State& AState, int ASizeMb) {
  const TPackage& p = Package(ASizeMb);
  plugin::packages::TDbCertPackage package;
  package.LoadFromBytes(p.Bytes);
  for (auto _ : AState) benchmark::DoNotOptimize(package.CheckSignature());
}

// The RSA step alone: the signature over the digest of "Shapes2D".
void RsaCheck(benchmark::State& AState, int ASizeMb) {
  const TPackage& p = Package(ASizeMb);
  plugin::packages::TDbCertPackage package;
  package.LoadFromBytes(p.Bytes);
  host::TStream& shapes = *package.FindPart(plugin::packages::ShapesPartName)->GetStream();
  shapes.SetPosition(0);
  const host::TMd5Digest digest = host::Md5OfStream(shapes);
  const std::vector<std::uint8_t>& signature = package.SignatureData().Data();
  for (auto _ : AState)
    benchmark::DoNotOptimize(plugin::packages::VerifyNrpSignature(digest.data(), static_cast<std::int32_t>(digest.size()),
                                                           signature.data(),
                                                           static_cast<std::int32_t>(signature.size())));
}

void RoundTrip(benchmark::State& AState, int ASizeMb, int ACopies) {
  const TPackage& p = Package(ASizeMb);
  host::TMemoryStream stream(p.Bytes.data(), p.Bytes.size());
  for (auto _ : AState)
    for (int i = 0; i < ACopies; ++i) {
      benchmark::DoNotOptimize(SaveOnce(*p.Doc));
      benchmark::DoNotOptimize(OpenOnce(stream));
    }
  SetBytes(AState, p.Bytes.size() * static_cast<std::size_t>(ACopies));
}

void RegisterAll() {
  const auto ms = benchmark::kMillisecond;
  for (const int mb : {1, 4, 16}) {
    const std::string size = std::to_string(mb) + "x";
    bench::Register("open+verify " + size + "/ours", [mb](benchmark::State& s) { OurOpen(s, mb, OpenGoal); })->Unit(ms);
    bench::Register("open+verify " + size + "/libzip+md5", [mb](benchmark::State& s) { ZipOpen(s, mb); })->Unit(ms);
    bench::Register("save " + size + "/ours", [mb](benchmark::State& s) { OurSave(s, mb); })->Unit(ms);
    bench::Register("save " + size + "/libzip", [mb](benchmark::State& s) { ZipSave(s, mb); })->Unit(ms);
  }
  bench::Register("open+verify threads 16x/ours", [](benchmark::State& s) { OpenWithThreads(s, 16, 0); })->Unit(ms);
  bench::Register("open+verify threads 16x/one thread", [](benchmark::State& s) { OpenWithThreads(s, 16, 1); })
      ->Unit(ms);
  // a session of 8 MB gives a package of about 4 MB
  bench::Register("signature share 4MB/ours", [](benchmark::State& s) { OurOpen(s, 8, 0); })->Unit(ms);
  bench::Register("signature share 4MB/check", [](benchmark::State& s) { SignatureCheck(s, 8); })->Unit(ms);
  bench::Register("signature share 4MB/rsa", [](benchmark::State& s) { RsaCheck(s, 8); })->Unit(ms);
  bench::Register("round trip scaling 16x/ours", [](benchmark::State& s) { RoundTrip(s, 16, 1); })->Unit(ms);
  bench::Register("round trip scaling 16x/16x1MB", [](benchmark::State& s) { RoundTrip(s, 1, 16); })->Unit(ms);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, RegisterAll); }

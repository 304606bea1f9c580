#include "host/package/PackDeflate.h"

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

#include <zlib.h>

#include "host/core/Exceptions.h"
#include "host/package/PackContainer.h"

namespace host::inline package {

namespace {

constexpr std::uint8_t PieceFieldVersion = 1;
// The window and memory level libzip deflates with, so that an entry of one
// piece is stored as libzip would store it.
constexpr int RawWindowBits = -15;
constexpr int DeflateMemLevel = 9;
// A piece field's size limit (an extra field is at most 65535 bytes), and
// the smallest piece it may state.
constexpr std::size_t MaxPieces = (0xffff - 5) / 8 + 1;
constexpr std::uint64_t MinPieceSize = 4096;

void PutLe(std::vector<std::uint8_t>& AOut, std::uint64_t AValue, int ABytes) {
  for (int i = 0; i < ABytes; ++i) AOut.push_back(static_cast<std::uint8_t>(AValue >> (8 * i)));
}

std::uint64_t GetLe(const std::uint8_t* AAt, int ABytes) {
  std::uint64_t v = 0;
  for (int i = ABytes - 1; i >= 0; --i) v = (v << 8) | AAt[i];
  return v;
}

std::uint32_t Crc32(const std::uint8_t* AData, std::size_t ASize) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib counts in uInt; a piece is far smaller, but feed in slices all the same
  for (std::size_t done = 0; done < ASize;) {
    const uInt n = static_cast<uInt>(std::min<std::size_t>(ASize - done, UINT_MAX));
    crc = crc32(crc, AData + done, n);
    done += n;
  }
  return static_cast<std::uint32_t>(crc);
}

// Deflates ASize bytes at AData as one piece: ended by a full flush, or as
// the final block when ALast.
std::vector<std::uint8_t> DeflatePiece(const std::uint8_t* AData, std::size_t ASize, bool ALast) {
  z_stream stream{};
  if (deflateInit2(&stream, static_cast<int>(PackDeflateLevel), Z_DEFLATED, RawWindowBits, DeflateMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  // deflateBound covers Z_FINISH; a full flush adds its empty stored block
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(ASize)) + 16);
  stream.next_in = const_cast<Bytef*>(AData);
  stream.avail_in = static_cast<uInt>(ASize);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, ALast ? Z_FINISH : Z_FULL_FLUSH);
  const bool done = ALast ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (!done) throw ENrpPackage("Cannot compress a package entry");
  return out;
}

}  // namespace

std::uint64_t TDeflatedEntry::CompressedSize() const {
  std::uint64_t size = 0;
  for (const auto& piece : Pieces) size += piece.size();
  return size;
}

std::uint32_t TDeflatedEntry::Crc() const {
  std::uint32_t crc = 0;
  std::uint64_t done = 0;
  for (std::size_t i = 0; i < PieceCrcs.size(); ++i) {
    const std::uint64_t size = std::min<std::uint64_t>(DeflatePieceSize, Size - done);
    crc = i == 0 ? PieceCrcs[0] : CombineCrc(crc, PieceCrcs[i], size);
    done += size;
  }
  return crc;
}

std::vector<std::uint8_t> TDeflatedEntry::PieceField() const {
  std::vector<std::uint8_t> field;
  if (Pieces.size() <= 1) return field;
  field.push_back(PieceFieldVersion);
  PutLe(field, DeflatePieceSize, 4);
  std::uint64_t start = 0;
  for (std::size_t i = 0; i + 1 < Pieces.size(); ++i) PutLe(field, start += Pieces[i].size(), 8);
  return field;
}

void AddDeflateWork(const std::uint8_t* AData, std::size_t ASize, TDeflatedEntry& AOut,
                    std::vector<std::function<void()>>& AWork) {
  const std::size_t pieces = std::max<std::size_t>(1, (ASize + DeflatePieceSize - 1) / DeflatePieceSize);
  if (pieces > MaxPieces) throw ENrpPackage("Cannot compress a package entry of " + std::to_string(ASize) + " bytes");
  AOut.Size = ASize;
  AOut.Pieces.assign(pieces, {});
  AOut.PieceCrcs.assign(pieces, 0);
  for (std::size_t i = 0; i < pieces; ++i)
    AWork.emplace_back([AData, ASize, pieces, i, &AOut] {
      const std::size_t begin = i * DeflatePieceSize;
      const std::size_t size = std::min(DeflatePieceSize, ASize - begin);
      AOut.Pieces[i] = DeflatePiece(AData + begin, size, i + 1 == pieces);
      AOut.PieceCrcs[i] = Crc32(AData + begin, size);
    });
}

std::optional<TPieceLayout> ReadPieceField(const std::uint8_t* AField, std::size_t AFieldSize, std::uint64_t ASize,
                                           std::uint64_t ACompressedSize) {
  if (!AField || AFieldSize < 5 || (AFieldSize - 5) % 8 != 0 || AField[0] != PieceFieldVersion) return std::nullopt;
  TPieceLayout layout;
  layout.PieceSize = GetLe(AField + 1, 4);
  if (layout.PieceSize < MinPieceSize) return std::nullopt;
  const std::uint64_t pieces = (ASize + layout.PieceSize - 1) / layout.PieceSize;
  if (pieces < 2 || pieces != (AFieldSize - 5) / 8 + 1) return std::nullopt;
  layout.Starts.push_back(0);
  for (std::size_t at = 5; at < AFieldSize; at += 8) {
    const std::uint64_t start = GetLe(AField + at, 8);
    if (start <= layout.Starts.back() || start >= ACompressedSize) return std::nullopt;
    layout.Starts.push_back(start);
  }
  return layout;
}

bool InflatePiece(const std::uint8_t* AIn, std::size_t AInSize, std::uint8_t* AOut, std::size_t AOutSize, bool ALast,
                  std::uint32_t& ACrc) {
  if (AInSize > UINT_MAX || AOutSize > UINT_MAX) return false;
  z_stream stream{};
  if (inflateInit2(&stream, RawWindowBits) != Z_OK) throw std::bad_alloc();
  stream.next_in = const_cast<Bytef*>(AIn);
  stream.avail_in = static_cast<uInt>(AInSize);
  stream.next_out = AOut;
  stream.avail_out = static_cast<uInt>(AOutSize);
  int result = Z_OK;
  // Z_BLOCK stops at every block boundary; go on while there is progress
  // (the last piece until the end of its final block is reported)
  for (;;) {
    const uInt in = stream.avail_in, out = stream.avail_out;
    result = inflate(&stream, Z_BLOCK);
    if (result != Z_OK || (!ALast && stream.avail_in == 0)) break;
    if (stream.avail_in == in && stream.avail_out == out) break;
  }
  // data_type: the bits left unused in the last byte, +64 in the final
  // block, +128 just after a block ended
  const int state = stream.data_type;
  inflateEnd(&stream);
  if (stream.avail_in != 0 || stream.avail_out != 0) return false;
  if (ALast ? result != Z_STREAM_END : result != Z_OK || state != 128) return false;
  ACrc = Crc32(AOut, AOutSize);
  return true;
}

std::uint32_t CombineCrc(std::uint32_t ACrc, std::uint32_t ANextCrc, std::uint64_t ANextSize) {
  return static_cast<std::uint32_t>(crc32_combine(ACrc, ANextCrc, static_cast<z_off_t>(ANextSize)));
}

}  // namespace host::package

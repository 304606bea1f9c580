#pragma once
// One container entry deflated in pieces, and inflated the same way. An
// entry larger than DeflatePieceSize is deflated as independent pieces of
// that many bytes: each piece is a raw deflate stream of its own, all but
// the last ending with a full flush, so that the pieces joined are one
// deflate stream that any inflater reads, while each piece can be
// compressed, and inflated again, without the others. Where the later pieces
// start is recorded in an extra field of the entry (PieceFieldId), which
// other readers skip as they skip every extra field they do not know.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace host::inline package {

// The uncompressed size of one piece. A piece starts with an empty window,
// which costs about 0.3 % of the compressed size at this size.
inline constexpr std::size_t DeflatePieceSize = std::size_t{1} << 20;

// The extra field that lists where an entry's pieces start ("PN").
inline constexpr std::uint16_t PieceFieldId = 0x4e50;

// An entry's data deflated: its compressed pieces, in order, and what the
// container records of it.
struct TDeflatedEntry {
  std::vector<std::vector<std::uint8_t>> Pieces;
  std::vector<std::uint32_t> PieceCrcs;  // CRC-32 of each piece's uncompressed bytes
  std::uint64_t Size = 0;                // uncompressed

  std::uint64_t CompressedSize() const;
  // The CRC-32 of the whole uncompressed data.
  std::uint32_t Crc() const;
  // The piece field's data: a version byte (1), the piece size (4 bytes)
  // and the compressed offset of every piece after the first (8 bytes
  // each), little-endian; empty for an entry of one piece.
  std::vector<std::uint8_t> PieceField() const;
};

// Appends to AWork the independent pieces of work that deflate the ASize
// bytes at AData (at PackDeflateLevel) into AOut, the largest first; AOut is
// complete once every piece has run. AData must stay alive until then.
void AddDeflateWork(const std::uint8_t* AData, std::size_t ASize, TDeflatedEntry& AOut,
                    std::vector<std::function<void()>>& AWork);

// Where the pieces of an entry start, as its piece field states them.
struct TPieceLayout {
  std::uint64_t PieceSize = 0;
  std::vector<std::uint64_t> Starts;  // compressed offset of every piece, the first at 0
};

// The layout a piece field of AFieldSize bytes states for an entry of ASize
// bytes deflated into ACompressedSize, or nothing when the field is not one
// this reader knows or does not fit the entry (its offsets not rising, or
// not inside the compressed data, or their number not that of the pieces).
std::optional<TPieceLayout> ReadPieceField(const std::uint8_t* AField, std::size_t AFieldSize, std::uint64_t ASize,
                                           std::uint64_t ACompressedSize);

// Inflates one piece: the AInSize compressed bytes at AIn must inflate to
// exactly AOutSize bytes at AOut, referring to nothing before their start,
// and use all their input, ending at a byte boundary after a full flush
// (ALast: at the end of the final block). Sets ACrc to the CRC-32 of the
// output. False when the bytes are not such a piece.
bool InflatePiece(const std::uint8_t* AIn, std::size_t AInSize, std::uint8_t* AOut, std::size_t AOutSize, bool ALast,
                  std::uint32_t& ACrc);

// The CRC-32 of pieces joined: ACrc of the first part, ANextCrc of the
// ANextSize bytes that follow.
std::uint32_t CombineCrc(std::uint32_t ACrc, std::uint32_t ANextCrc, std::uint64_t ANextSize);

}  // namespace host::package

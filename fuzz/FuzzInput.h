#pragma once
// A bounded cursor over a fuzz input: takes bytes from the front and gives
// zeros once the input is used up, so a harness never reads past its end.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nestio_fuzz {

class TFuzzInput {
 public:
  TFuzzInput(const std::uint8_t* AData, std::size_t ASize) : FData(AData), FSize(ASize) {}

  std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }

  // Copies ACount bytes to AOut, zero-filling what the input no longer holds.
  void Bytes(std::uint8_t* AOut, std::size_t ACount) {
    const std::size_t take = ACount < Left() ? ACount : Left();
    if (take > 0) std::memcpy(AOut, FData + FPos, take);
    if (take < ACount) std::memset(AOut + take, 0, ACount - take);
    FPos += take;
  }

  // The rest of the input.
  const std::uint8_t* Rest() const { return FData + FPos; }
  std::size_t Left() const { return FSize - FPos; }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

}  // namespace nestio_fuzz

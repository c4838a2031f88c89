// Arbitrary terminal input in arbitrary reads and pauses: the decoder never crashes, never waits
// past a quiet time, and gives only codes that a key can have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/key_decoder.h"

namespace {
void CheckOutput(KeyDecoder& decoder) {
  while (const std::optional<DecodedInput> in = decoder.Take()) {
    if (in->Break) {
      if (in->K != Key{}) std::abort();
    } else if (in->K.Code == 0) {
      if (!KeyDecoder::IsKnownScan(in->K.Scan)) std::abort();
    } else if (in->K.Scan != 0) {
      std::abort();
    }
  }
}
}  // namespace

// Layout: each step takes one control byte (the read's length and the pause after it), then that
// many input bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x1F, size - at);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length));
    at += length;
    // Pauses below, at and above the Esc wait.
    const std::chrono::milliseconds pause((control >> 5) * 20);
    decoder.Idle(pause);
    if (pause >= KeyDecoder::EscWait && decoder.Undecided()) std::abort();
    CheckOutput(decoder);
  }
  decoder.Idle(KeyDecoder::EscWait);
  if (decoder.Undecided()) std::abort();
  CheckOutput(decoder);
  return 0;
}

// libFuzzer's entry points: each input is one whole game (GameDriver.h).
#include <cstddef>
#include <cstdint>

#include "GameDriver.h"

// libFuzzer calls them by name and declares them in no header.
extern "C" int LLVMFuzzerInitialize(int *, char ***);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gamedriver::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  gamedriver::play(data, size);
  return 0;
}

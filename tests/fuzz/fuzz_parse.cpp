// The front end alone: scanning, parsing and the conversion of the parse tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "front/parse.h"
#include "fuzz_outcome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The front end is linear in its input; beyond this size an input only costs time.
  constexpr size_t kMaxInput = 64 * 1024;
  if (size > kMaxInput) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  lumbra::fuzz::runJudged([&] {
    for (const lumbra::ParsedProgram& parsed : lumbra::parseStringPP(text))
      (void)lumbra::convertParsed(parsed);
  });
  return 0;
}

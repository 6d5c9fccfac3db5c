#pragma once
// A source position: character offset from the start (0 first), line and column (1 first).
#include <cstdint>

#include "ast/node.h"

namespace lumbra {

struct AlexPosn {
  int64_t offset = 0;
  int64_t line = 1;
  int64_t column = 1;
  LUMBRA_NODE_NAMED(AlexPosn, "AlexPn", offset, line, column)
};

}  // namespace lumbra

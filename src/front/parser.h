#pragma once
// The parser: the tokens of one whole file become the file's programs, each a first-stage
// tree with source positions.
#include <vector>

#include "front/lexer.h"
#include "front/tree0.h"

namespace lumbra {

// The programs of a file, the one written last first. A syntax error or a failed
// fixed-name check throws UserError; nothing is returned for a file with an error.
std::vector<DProgramSpec0> lumbraparser(const std::vector<Lexeme>& tokens);

}  // namespace lumbra

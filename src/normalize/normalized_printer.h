#pragma once
// The normalized program written back as program text: the merged record, one computation
// per phase, a combined step function ft moving between phases and an initialisation f0,
// all under the single loop "lumbra f0 ft Fix g".
#include <string>
#include <utility>

#include "ast/printer.h"
#include "normalize/normalized.h"

namespace lumbra {

// (program name + "__N10.lmb", the text, one newline after every line).
std::pair<std::string, std::string> printNStrP(const DNormalized& normalized);

// The program name; the normalized program must have exactly one initial phase.
std::string getFName(const DNormalized& normalized);

// The lines of the program text.
Lines ppN(const DNormalized& normalized);

}  // namespace lumbra

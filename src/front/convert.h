#pragma once
// Conversion of one first-stage program into the syntax tree: every local definition of the
// program is classified (vertex computation, vertex initialisation, graph variable, graph
// function or simple definition), and graph expressions are kept to the places of the graph
// language. Source positions stay as the annotations.
#include "ast/tree.h"
#include "front/tree0.h"

namespace lumbra {

// Throws UserError for an ill-formed main definition, a vertex computation that is not a
// local definition of the main function, a graph combinator in a value position, and a
// program whose result is no graph expression.
DProgramSpec convert0(const DProgramSpec0& programSpec);

}  // namespace lumbra

#pragma once
// Moves a graph variable defined by a zip into its single user when that user is a map or
// another zip, so that a map over zipped graphs becomes one phase instead of two.
#include "ast/tree.h"

namespace lumbra {

// The program with such zip definitions removed and their zips put in place of the uses, in
// the program's graph variables and in the graph variables of each graph function.
DProgramSpec moveGZipsToGMaps(const DProgramSpec& program);

}  // namespace lumbra

#pragma once
#include "ast/tree.h"

namespace lumbra {

// Closes the open vertex and edge types of the input graph: a type the program never fixes
// becomes "Null" wherever its type variable occurs in the annotations.
DProgramSpec fixInputGraphType(const DProgramSpec& program);

// Unifies the input graph's type with Graph vt et and applies the result to every annotation.
DProgramSpec fixInputGraphTypeP(const DTypeTerm& vertexType, const DTypeTerm& edgeType,
                                const DProgramSpec& program);

}  // namespace lumbra

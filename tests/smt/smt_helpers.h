#pragma once
// Programs for the solver-check tests: parsed from source and type-checked, as the driver
// hands them to the checks.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/typecheck.h"
#include "front/parse.h"
#include "smt/step_functions.h"

namespace lumbra::testing {

// The first program of the source, type-checked.
inline DProgramSpec typedProgram(const std::string& source) {
  return typing0(parseString(source).front()).first;
}

// The program's step function of that name.
inline StepFunction stepNamed(const DProgramSpec& program, const std::string& name) {
  for (const StepFunction& s : collectVCStepfns(program))
    if (s.name == name) return s;
  ADD_FAILURE() << "no step function " << name;
  throw std::runtime_error("no step function " + name);
}

inline std::string readSource(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lumbra::testing

/*
 * Turns solver runs into a proved or not proved verdict for each step function. applySMTOpt passes
 * the steps that qualify to invokeSMT, which generates the script, asks the generator whether
 * unsat would mean anything, and only then lets runSolverOn start the solver. Reasons for failure
 * travel back in a problem string and end as one warning. solverResults joins two phases by
 * position without comparing names, so both must come from the same steps in the same order.
 */
#include "smt/solver_checks.h"

#include <iostream>

#include "smt/comm_elim_script.h"
#include "smt/solver_process.h"
#include "smt/soundness.h"
#include "smt/unsupported.h"
#include "smt/vote_halt_script.h"

namespace lumbra {

namespace {

// The first line of the solver's output, kept short enough for one warning line.
std::string firstLine(const std::string& output) {
  // Without a newline, find gives npos and substr takes the whole text. A line of 250 characters
  // becomes its first 200 and three dots.
  constexpr size_t limit = 200;
  std::string line = output.substr(0, output.find('\n'));
  if (line.size() > limit) line = line.substr(0, limit) + "...";
  return line;
}

std::string describeOutput(const std::string& output) {
  if (output.empty()) return "no output";
  return "the first output line \"" + firstLine(output) + "\"";
}

// Runs the solver; true when it proved the check. `problem` says why not when the answer
// was neither "sat" nor a time-out.
bool runSolverOn(const Option& options, const std::string& script, std::string& problem) {
  const int64_t limit = smtTimeout(options);
  // The progress text has no newline yet, so without the flush it could stay buffered while the
  // solver runs.
  std::cout.flush();
  const SolverRun run =
      runSolver(options.smtPath, splitSolverOptions(options.smtOption), script, limit);
  switch (run.end) {
    case SolverRun::End::NotStarted:
    case SolverRun::End::TimedOut:
      return false;
    case SolverRun::End::Signalled:
      problem = "the solver was ended by signal " + std::to_string(run.signal) + ", with " +
                describeOutput(run.output);
      return false;
    case SolverRun::End::Exited:
      break;
  }
  if (run.exitCode != 0) {
    problem = "the solver exited with status " + std::to_string(run.exitCode) + ", with " +
              describeOutput(run.output);
    return false;
  }
  // The whole output must match, so unsat followed by more text proves nothing and is reported. A
  // plain sat is an ordinary answer and leaves the problem empty.
  if (run.output == "unsat\n") return true;
  if (run.output != "sat\n") problem = "the solver gave no answer but " + describeOutput(run.output);
  return false;
}

}  // namespace

const ScriptGenerator& commElimGenerator() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const ScriptGenerator g{genCommElimSpec, unsoundCommElim};
  return g;
}

const ScriptGenerator& voteHaltGenerator() {
  static const ScriptGenerator g{genInactivateSpec, unsoundVoteHalt};
  return g;
}

bool invokeSMT(const std::string& label, const Option& options, const ScriptGenerator& generator,
               const List<DGroundDef>& defs, const StepFunction& step) {
  std::optional<std::string> script;
  std::string problem;
  try {
    script = generator.script(defs, step);
  } catch (const ScriptUnsupported& e) {
    problem = e.what();
  }
  if (script && options.printSmt) std::cout << *script << '\n';
  std::cout << "Checking " << label << " for " << step.name << " ... ";
  bool proved = false;
  if (script) {
    // Asked before the run, so no solver time is spent on an answer that could not count.
    if (std::optional<std::string> reason = generator.unsound(defs, step))
      problem = "the solver's answer would prove nothing: " + *reason;
    else
      proved = runSolverOn(options, *script, problem);
  }
  // Any outcome short of a proof is printed as sat, a time-out or a script that could not be
  // generated included.
  std::cout << "done. result is " << (proved ? "unsat" : "sat") << '\n';
  if (!problem.empty()) {
    // Flushed first so that the progress line precedes the warning when both streams share a
    // terminal.
    std::cout.flush();
    std::cerr << "lumbra: warning: " << label << " for " << step.name << " is not proved: "
              << problem << '\n';
  }
  return proved;
}

PhaseResult applySMTOpt(const std::string& label, const Option& options,
                        const StepPredicate& applies, const ScriptGenerator& generator,
                        const std::vector<StepFunction>& steps, const DProgramSpec& program) {
  PhaseResult out;
  out.reserve(steps.size());
  for (const StepFunction& step : steps) {
    // The && keeps the solver from running on a step that does not qualify, but the step still
    // gets its entry, which keeps positions aligned between phases.
    const bool proved =
        applies(step) && invokeSMT(label, options, generator, program.prog.defs, step);
    out.emplace_back(step, proved);
  }
  return out;
}

PhaseResult notProved(const std::vector<StepFunction>& steps) {
  PhaseResult out;
  for (const StepFunction& step : steps) out.emplace_back(step, false);
  return out;
}

std::vector<SolverResult> solverResults(const PhaseResult& commElim, const PhaseResult& voteHalt) {
  std::vector<SolverResult> out;
  // The second flag needs both proofs: false for communication elimination and true for vote to
  // halt give false, false.
  for (size_t i = 0; i < commElim.size() && i < voteHalt.size(); ++i)
    out.push_back({commElim[i].first.name, commElim[i].second,
                   commElim[i].second && voteHalt[i].second});
  return out;
}

}  // namespace lumbra

// Every example and every golden input that normalizes translates into an IR program that
// keeps the invariants code generation relies on, under every combination of the flags the
// translation decides by itself, or ends with a user error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ast/error.h"
#include "ir/gen_ir.h"
#include "ir/names.h"
#include "ir_source.h"

namespace lumbra {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpus() {
  std::vector<fs::path> files;
  const fs::path root = LUMBRA_SOURCE_DIR;
  for (const auto& e : fs::directory_iterator(root / "examples"))
    if (e.path().extension() == ".lmb") files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(root / "tests" / "golden"))
    if (fs::exists(e.path() / "input.lmb")) files.push_back(e.path() / "input.lmb");
  std::sort(files.begin(), files.end());
  return files;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The programs of the file that normalize; the others are not the translation's concern.
std::vector<DNormalized> normalizable(const std::string& text) {
  std::vector<DNormalized> out;
  std::vector<DProgramSpec> programs;
  try {
    programs = parseString(text);
  } catch (const std::exception&) {
    return out;
  }
  for (const DProgramSpec& program : programs) {
    try {
      out.push_back(normalizationAllP(typing0(program).first, defaultOpt()));
    } catch (const std::exception&) {
    }
  }
  return out;
}

void expectInvariants(const IRProg& p, const std::string& where) {
  std::set<IRState> states;
  for (const IRPhaseComputeProcess& s : p.compute.processes)
    EXPECT_TRUE(states.insert(s.state).second) << where << ": state twice " << show(s.state);
  for (const IRPhaseComputeProcess& s : p.compute.processes) {
    EXPECT_GE(s.state.second, 0) << where;
    EXPECT_LT(s.state.second, 10) << where;
    ASSERT_FALSE(s.transitions.empty()) << where;
    EXPECT_EQ(std::get<0>(s.transitions.back()), alwaysTrue()) << where;
    for (const IRTransition& t : s.transitions) {
      const IRState target = std::get<1>(t);
      EXPECT_TRUE(target == IRState(-1, 0) || states.count(target))
          << where << ": state " << show(s.state) << " leads to " << show(target);
    }
  }
  EXPECT_TRUE(states.count(p.start)) << where;
}

TEST(GenIRCorpus, EveryNormalizedProgramTranslates) {
  size_t translated = 0;
  for (const fs::path& file : corpus()) {
    for (const DNormalized& prog : normalizable(readFile(file))) {
      for (const GenIRFlags flags : {GenIRFlags{false, false, false}, GenIRFlags{true, false, true},
                                     GenIRFlags{true, true, false}, GenIRFlags{false, true, false}}) {
        const std::string where = file.string() + " " + prog.progName + " ec=" +
                                  std::to_string(flags.elimComm) + " vh=" +
                                  std::to_string(flags.voteHalt);
        try {
          expectInvariants(genIR(flags, {}, prog), where);
          ++translated;
        } catch (const UserError& e) {
          // A clear rejection of a construct the vertex program cannot express.
          EXPECT_NE(std::string(e.what()).find("program " + prog.progName + ": "), std::string::npos)
              << where << ": " << e.what();
        } catch (const std::exception& e) {
          ADD_FAILURE() << where << ": " << e.what();
        }
      }
    }
  }
  EXPECT_GT(translated, 40u);
}

}  // namespace
}  // namespace lumbra

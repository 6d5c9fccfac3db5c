// ggIRProg on the IR of real programs, translated from source by the whole pipeline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "codegen/assembly.h"
#include "codegen_test_util.h"
#include "ir/ir_source.h"

namespace lumbra {
namespace {

std::string readExample(const std::string& name) {
  std::ifstream in(std::string(LUMBRA_SOURCE_DIR) + "/examples/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> exampleNames() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(LUMBRA_SOURCE_DIR) + "/examples"))
    if (e.path().extension() == ".lmb") out.push_back(e.path().filename().string());
  // directory_iterator gives its entries in no fixed order; sorting makes each run visit the
  // examples alike.
  std::sort(out.begin(), out.end());
  return out;
}

// Every brace closes at the depth where it opened, and nothing inside a block stands left
// of its opening brace.
std::string braceFault(const CodeLines& lines) {
  std::vector<int> open;
  for (size_t i = 0; i < lines.size(); ++i) {
    const CodeLine& l = lines[i];
    const bool closes = l.text == "}" || l.text == "};" || l.text.starts_with("} while");
    if (closes) {
      if (open.empty() || open.back() != l.depth) return "line " + std::to_string(i) + " closes wrongly";
      open.pop_back();
      continue;
    }
    // Equal depth is allowed, so a label may stand level with the line that opens its block.
    if (!open.empty() && l.depth < open.back()) return "line " + std::to_string(i) + " left of its block";
    if (l.text.ends_with("{")) open.push_back(l.depth);
  }
  return open.empty() ? "" : "unclosed braces";
}

TEST(AssemblyPipeline, EveryExampleOnBothTargets) {
  const testing::MarkedGiraph giraph;
  const testing::MarkedPregel pregel;
  const GenIRFlags flagSets[] = {{}, {true, true, false}};
  for (const std::string& name : exampleNames()) {
    for (const GenIRFlags& flags : flagSets) {
      const IRProg prog = irtest::translate(readExample(name), flags);
      // The casts give the braced list one element type; pointers to two different classes would
      // not deduce an initializer_list.
      for (const PregelGenerator* gen : {static_cast<const PregelGenerator*>(&giraph),
                                         static_cast<const PregelGenerator*>(&pregel)}) {
        const CodeLines lines = ggIRProg(*gen, 0, defaultOpt(), prog);
        EXPECT_EQ(braceFault(lines), "") << name;
        std::string text = testing::dump(lines);
        // The state (2, 3) must appear as ` case 23:`. The blank in front is the one dump puts
        // after the depth, so the label has to start its line, and the colon keeps state 2 from
        // matching case 23.
        for (const IRPhaseComputeProcess& p : prog.compute.processes)
          EXPECT_NE(text.find(" case " + std::to_string(10 * p.state.first + p.state.second) + ":\n"),
                    std::string::npos)
              << name;
      }
    }
  }
}

TEST(AssemblyPipeline, SsspFoldsAndSends) {
  const IRProg prog = irtest::translate(readExample("sssp.lmb"));
  // The field's name is taken from the translation, so the checks below do not depend on how it is
  // chosen; the assertion guards the access to element 0.
  ASSERT_EQ(prog.msgStruct.fieldList.size(), 1u);
  const std::string m = prog.msgStruct.fieldList[0].first;
  const std::string pregel = testing::dump(ggIRProg(testing::MarkedPregel(), 0, defaultOpt(), prog));
  const std::string giraph = testing::dump(ggIRProg(testing::MarkedGiraph(), 0, defaultOpt(), prog));
  // The minimum over the in-neighbours folds the one message field; one send per edge carries
  // it, with no tag since the block sends once.
  EXPECT_NE(pregel.find(m + " = 99999999 /* UNIT_MIN */;\n"), std::string::npos);
  // Both targets make the same fold: the C++ text reads the field straight from the received
  // message, while the Java text unwraps it with get().
  EXPECT_NE(pregel.find(m + " = min(" + m + ", messages[i]." + m + ");\n"), std::string::npos);
  EXPECT_NE(giraph.find(m + " = Math.min(" + m + ", (msg." + m + ").get());\n"), std::string::npos);
  EXPECT_NE(pregel.find("vector<EdgeData>& nbs = _v.edges;\n"), std::string::npos);
  EXPECT_NE(pregel.find("send_message(nbs[i].nb, msg);\n"), std::string::npos);
  EXPECT_NE(giraph.find("sendMessage(edge.getTargetVertexId(), msg);\n"), std::string::npos);
  EXPECT_EQ(pregel.find("msg.tag"), std::string::npos);
  // The source vertex test reads the vertex id.
  EXPECT_NE(pregel.find("((id == 0)? 0: 99999999)"), std::string::npos);
  EXPECT_NE(giraph.find("(((vertex.getId()).get() == 0)? 0: 99999999)"), std::string::npos);
}

}  // namespace
}  // namespace lumbra

#pragma once
// Small IR values and a readable form of code lines for the code generation tests.
#include <string>

#include "codegen/code_lines.h"
#include "codegen/generator.h"
#include "ir/ir.h"

namespace lumbra::testing {

inline IRTypedName tn(const std::string& n, IRType t = irIntType()) { return {n, std::move(t)}; }
inline IRExpr intC(int64_t n) { return IRCExp{irIntType(), IRCInt{n}}; }
inline IRExpr boolC(bool b) { return IRCExp{irBoolType(), IRCBool{b}}; }
inline IRExpr local(const std::string& n, IRType t = irIntType()) {
  return IRVExp{IRVarLocal{{n, std::move(t)}}};
}
inline IRExpr mval(const std::string& n) { return IRMVal{{n, irIntType()}}; }

// One line per code line: its depth, a blank, its text.
inline std::string dump(const CodeLines& lines) {
  std::string out;
  for (const CodeLine& l : lines) out += std::to_string(l.depth) + " " + l.text + "\n";
  return out;
}

// A context with the control fields of program "prog" and nothing else.
inline GenContext smallContext() {
  GenContext ctx{{},
                 IRVertexStruct{"NData_prog", "phase_prog", "subphase_prog", {}, {}},
                 IREdgeStruct{"EdgeData_prog", {tn("e")}},
                 IRMsgStruct{"MsgData", {}},
                 IRAggStruct{"AggData", {}},
                 false,
                 {}};
  return ctx;
}

}  // namespace lumbra::testing

#include "codegen/giraph_generator.h"
#include "codegen/pregelplus_generator.h"

namespace lumbra::testing {

// The targets with their large blocks (built elsewhere) replaced by one marker line each,
// so that the shared printers are tested on their own.
struct MarkedGiraph : GiraphGenerator {
  CodeLines ggStructMethods(int d, const std::string& name,
                            const std::vector<IRTypedName>&) const override {
    return {{d, "<methods " + name + ">"}};
  }
  CodeLines ggMasterMethods(int d, const GenContext&) const override {
    return {{d, "<master methods>"}};
  }
  std::string sVertCompClassHeader(const std::string&, const GenContext&) const override {
    return "<vertex class>";
  }
  CodeLines ggGeneratePrologue(const std::string& name, const GenContext&, const std::string&,
                               const std::string& agg, const Option&) const override {
    return {{0, "<prologue " + name + " agg=" + agg + "> {"}};  // opens the outer class
  }
  CodeLines ggGenerateIO(const std::string&, const GenContext&,
                         const IRState& start) const override {
    return {{1, "<io " + std::to_string(start.first) + "," + std::to_string(start.second) + ">"}};
  }
};

struct MarkedPregel : PregelPlusGenerator {
  CodeLines ggOperators(int d, const std::vector<OOperator>& ops, const std::string& name,
                        const std::vector<IRTypedName>&) const override {
    return {{d, "<" + std::to_string(ops.size()) + " operators " + name + ">"}};
  }
  CodeLines ggToLine(int d, const GenContext&) const override { return {{d, "<toline>"}}; }
  CodeLines ggAggClass(int d, const std::string& agg, const std::string& vert,
                       const GenContext&) const override {
    return {{d, "<aggregator class " + agg + " " + vert + ">"}};
  }
  CodeLines ggMsgCombiner(int d, const std::string& name, const IRMsgStruct&,
                          const IRPhaseCompute&) const override {
    return {{d, "<combiner " + name + ">"}};
  }
  CodeLines ggGenerateEpilogue(const std::string& name, const GenContext&, const std::string&,
                               const std::string& agg, const Option&) const override {
    return {{0, "<epilogue " + name + " agg=" + agg + ">"}};
  }
};

}  // namespace lumbra::testing

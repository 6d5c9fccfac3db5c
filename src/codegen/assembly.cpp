/*
 * Builds the target program as one list of code lines. The program is checked first, then a
 * context is made from it once and passed to the section builders, which append to the list in the
 * order the sections take in the output. The generator's flags decide which optional sections
 * appear, so a new target changes its answers and not the sequence here.
 */
#include "codegen/assembly.h"

#include <tuple>

#include "codegen/checks.h"
#include "codegen/compute.h"
#include "codegen/exprs.h"
#include "codegen/lines.h"
#include "codegen/lookups.h"
#include "codegen/statements.h"
#include "codegen/types.h"
#include "codegen/vertex_record.h"

namespace lumbra {

namespace {

// The compute method gets an empty block as its body: the header and the braces are printed, but
// no statement of the program goes in.
void addMasterClass(CodeLines& out, const PregelGenerator& gen, int d, const std::string& name,
                    const GenContext& ctx) {
  out.push_back(putDepth(d, gen.sMasterClassHeader(name)));
  out.push_back(putDepth(d, "{"));
  appendLines(out, gen.ggMasterMethods(d + 1, ctx));
  out.push_back(putDepth(d + 1, gen.sMasterCompHead()));
  addIRBlock(out, gen, d + 1, ctx, IRBlock{});
  out.push_back(putDepth(d, "};"));
}

void addVertexClass(CodeLines& out, const PregelGenerator& gen, int d, const std::string& name,
                    const GenContext& ctx, const IRProg& prog) {
  out.push_back(putDepth(d, gen.sVertCompClassHeader(name, ctx)));
  out.push_back(putDepth(d, "{"));
  out.push_back(putDepth(d + 1, gen.sVertCompHead()));
  // The second flag of the program goes in as lastPhaseVoteToHalt, one of the two conditions for
  // the loop that reruns the switch.
  appendLines(out, ggVertCompBody(gen, d + 1, ctx, std::get<1>(prog.flags),
                                  prog.compute.processes, prog.start));
  if (gen.fToLine()) appendLines(out, gen.ggToLine(d + 1, ctx));
  out.push_back(putDepth(d, "};"));
}

}  // namespace

CodeLines ggIRProg(const PregelGenerator& gen, int d, const Option& options, const IRProg& prog) {
  checkGenerable(gen, prog);
  const GenContext ctx = makeGenContext(prog);
  const std::string& name = prog.name;
  const std::string vertClass = gen.sVertCompClassName(name);
  const bool aggClass = needAggClass(gen, prog.aggStruct);
  // The name stays empty when no class is needed, and the prologue and epilogue receive it either
  // way. A program named sssp gives Aggr_sssp.
  const std::string aggClassName = aggClass ? "Aggr_" + name : "";

  CodeLines out;
  if (gen.fGeneratePrologue())
    appendLines(out, gen.ggGeneratePrologue(name, ctx, vertClass, aggClassName, options));
  if (gen.fEdgeClass()) appendLines(out, ggIREdgeStruct(gen, d, ctx));
  if (useAgg(prog.aggStruct)) appendLines(out, ggIRAggStruct(gen, d, ctx));
  appendLines(out, ggIRMsgStruct(gen, d, ctx));
  if (!gen.fEmbedStruct())
    for (const IRTypeDecl& decl : prog.typeDecls) appendLines(out, ggIRTypeDecl(gen, d, decl));
  // Comes after the record declarations because vertex fields may have those record types.
  appendLines(out, ggIRVertexStruct(gen, d, ctx));
  for (const IRConstant& c : prog.constants) out.push_back(gIRConstant(gen, d, ctx, c));
  if (gen.fMasterClass() == MasterClassDef::MCOuter) addMasterClass(out, gen, d, name, ctx);
  addVertexClass(out, gen, d, name, ctx, prog);
  if (aggClass) appendLines(out, gen.ggAggClass(d, aggClassName, vertClass, ctx));
  // A combiner needs both a target that has one and the option that turns it on.
  if (gen.fMsgCombiner() && options.useMsgCombOpt)
    appendLines(out, gen.ggMsgCombiner(d, name, prog.msgStruct, prog.compute));
  if (gen.fGenerateIO()) appendLines(out, gen.ggGenerateIO(name, ctx, prog.start));
  if (gen.fGenerateEpilogue())
    appendLines(out, gen.ggGenerateEpilogue(name, ctx, vertClass, aggClassName, options));
  return out;
}

}  // namespace lumbra

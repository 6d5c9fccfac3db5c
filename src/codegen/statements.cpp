/*
 * Turns IR blocks and statements into target source by walking the tree and appending to one list,
 * so the order of appends is the order of the generated code. addIRBlock prints the locals and
 * hands each statement to addStatement, which picks a printer by kind and comes back to addIRBlock
 * for a nested if. Wording that differs between targets is asked of the PregelGenerator, while
 * tags, types and aggregate numbers come from GenContext. The gg functions start an empty list and
 * call the matching add function.
 */
#include "codegen/statements.h"

#include "ast/error.h"
#include "codegen/exprs.h"
#include "codegen/lines.h"
#include "codegen/lookups.h"
#include "codegen/receive.h"
#include "codegen/types.h"
#include "codegen/vertex_record.h"

namespace lumbra {

namespace {

void addStatement(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
                  const IRStatement& s);

// The value stored into a vertex or edge member: wrapped where the target wraps stored values.
std::string wrappedValue(const PregelGenerator& gen, const GenContext& ctx, const IRVar& target,
                         const IRExpr& e) {
  const std::string text = sIRExpr(gen, ctx, e);
  // The wrapper follows the target's type, not the expression's, because it has to fit the member
  // being stored into.
  return gen.fUseWritable() ? gen.sMakeWritable(text, varType(target)) : text;
}

// Gives null for anything but a bare read of a vertex field, such as a sum or a constant. The
// pointer refers into e, so e must outlive it.
const IRVarVertex* plainVertexRead(const IRExpr& e) {
  const auto* x = e.tryAs<IRVExp>();
  return x == nullptr ? nullptr : x->var.tryAs<IRVarVertex>();
}

// A vertex field with its path folded into the member name: data_1 [f, g] is data_1_f_g.
IRTypedName flattenPath(const IRVarVertex& v) {
  IRTypedName out = v.var;
  // The type moves along with the name, so the result has the type of the last step, which
  // inlineStruct then expands. An empty path returns the variable unchanged.
  for (const IRTypedName& f : v.path) out = {out.first + "_" + f.first, f.second};
  return out;
}

// One line per leaf member when a vertex field is copied from another vertex field.
void addFieldCopy(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
                  const IRVarVertex& target, const IRVarVertex& source) {
  const std::vector<IRTypedName> ts = inlineStruct(true, ctx.typeDecls, flattenPath(target));
  const std::vector<IRTypedName> ss = inlineStruct(true, ctx.typeDecls, flattenPath(source));
  // Leaves are paired by position, so both fields must flatten in the same order. Each side keeps
  // its own copy marker, and going back through addIRStatementLocal gives every leaf the usual
  // wrapping.
  for (size_t i = 0; i < ts.size() && i < ss.size(); ++i)
    addIRStatementLocal(out, gen, depth, ctx, IRVarVertex{ts[i], target.copy, {}},
                        IRVExp{IRVarVertex{ss[i], source.copy, {}}});
}

// "if (g)" per guard, all at one depth, then the braced body.
void addGuardChain(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
                   const std::vector<IRExpr>& guards, const CodeLines& body) {
  // The ifs are stacked without braces, so they act as a logical and that stops at the first false
  // guard. With no guards a plain block is left. The body must already stand at its final depth.
  for (const IRExpr& g : guards)
    out.push_back(putDepth(depth, "if " + sPutParen(sIRExpr(gen, ctx, g))));
  out.push_back(putDepth(depth, "{"));
  appendLines(out, body);
  out.push_back(putDepth(depth, "}"));
}

void addStatementMsg(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
                     const IRVar& target, const IRAggOp& op, const IRExpr& e) {
  // The outer braces give the fold its own scope. A random choice declares a counter n there, and
  // a second fold in the same block would otherwise declare it again.
  out.push_back(putDepth(depth, "{"));
  appendLines(out, gen.fStatementMsgDecl(op) ? gen.ggStatementMsgDecl(depth + 1, target, op)
                                             : ggStatementMsgStandardDecl(gen, depth + 1, target, op));
  out.push_back(putDepth(depth + 1, gen.sMsgRecvIter()));
  out.push_back(putDepth(depth + 1, "{"));
  const auto* m = e.tryAs<IRMVal>();
  // Only a direct read of a message field is looked up; any other expression takes 0 and is folded
  // without a tag test.
  const int64_t tag = m == nullptr ? 0 : lookupTagNo(m->var.first, ctx.msgTagNumbers);
  // Sends that share a transition block share the message record: fold only this send's.
  const int foldDepth = tag > 0 ? depth + 3 : depth + 2;
  const CodeLines fold = gen.fStatementMsgLoop(op)
                             ? gen.ggStatementMsgLoop(foldDepth, ctx, target, op, e)
                             : ggStatementMsgStandardLoop(gen, foldDepth, ctx, target, op, e);
  if (tag > 0) {
    // The test is built as IR rather than as text, so that sIRExpr prints the member read in the
    // target's own form.
    const IRExpr test = IRFunAp{IRBinOp{"=="}, {IRMVal{{sTagInMsg, irIntType()}},
                                                IRCExp{irIntType(), IRCInt{tag}}}};
    out.push_back(putDepth(depth + 2, "if " + sPutParen(sIRExpr(gen, ctx, test))));
    out.push_back(putDepth(depth + 2, "{"));
    appendLines(out, fold);
    out.push_back(putDepth(depth + 2, "}"));
  } else {
    appendLines(out, fold);
  }
  out.push_back(putDepth(depth + 1, "}"));
  out.push_back(putDepth(depth, "}"));
}

// The name in var serves twice: it is the message member that gets written and the key of the tag
// lookup.
void addSend(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
             bool forward, const IRTypedName& var, const IRExpr& e,
             const std::vector<IRExpr>& guards) {
  const int loop = depth + 1;  // the wrapped block's contents
  // These lines are built at depth 0 and shifted at the end, because the direction test below may
  // push them one level deeper. For depth 2 they end at 5, or at 6 with that test.
  CodeLines msg{putDS(0, sIRNameAndType(gen, {sMsg, simpleUserType(gen.sMsgStructName())}))};
  // In Java the declaration makes only a reference, so an object has to be created; in C++ the
  // declaration already makes one.
  if (gen.targetLanguage() == TargetLanguage::Java)
    msg.push_back(putDS(0, sMsg + " = " + sNew(gen.sMsgStructName(), {})));
  // The tag is written under the same condition, above 0, under which addStatementMsg tests it. If
  // the two differed, receivers would test a tag that was not set or mix messages of different
  // sends.
  if (const int64_t tag = lookupTagNo(var.first, ctx.msgTagNumbers); tag > 0)
    msg.push_back(putDS(0, sMsg + "." + sTagInMsg + " = " +
                               gen.sMakeWritable(std::to_string(tag), irIntType())));
  msg.push_back(
      putDS(0, sMsg + "." + var.first + " = " + gen.sMakeWritable(sIRExpr(gen, ctx, e), var.second)));
  msg.push_back(putDS(0, gen.sSendMsg(forward)));

  // The block limits the scope of what sMsgSendVardecl declares, so several sends can follow one
  // another without a name clash.
  out.push_back(putDepth(depth, "{"));
  out.push_back(putDepth(loop, gen.sMsgSendVardecl(forward ? sEdgesInVertex : sREdgesInVertex)));
  // No brace follows the loop header: the ifs and the block after them form its single statement.
  // A line put in between would become the loop body by itself.
  out.push_back(putDepth(loop, gen.sMsgSendIter()));
  int chain = loop + 1;
  // Without separate edge lists every edge is visited; the sign of its id tells the direction.
  if (ctx.usesReverseEdges && !gen.fVertexHasEdges()) {
    out.push_back(putDepth(
        chain, "if " + sPutParen(forward ? gen.sIsForwardEdge() : gen.sIsReverseEdge())));
    ++chain;
  }
  addGuardChain(out, gen, chain, ctx, guards, shiftDSs(chain + 1, std::move(msg)));
  out.push_back(putDepth(depth, "}"));
}

void addAggr(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
             const IRTypedName& var, const IRExpr& e, const std::vector<IRExpr>& guards) {
  out.push_back(putDS(depth, sIRNameAndType(gen, var)));
  CodeLines body;
  if (gen.fVertexHasAggr()) {
    // Aggregate numbers start at 1, and number n owns bit n - 1: number 3 gives pow2(2) = 4. The
    // bit is or-ed in so that those set earlier survive, and it sits inside the guards, so a
    // vertex that fails them is not flagged.
    const int64_t bit = pow2(std::stoll(getNeedAgg(var.first, ctx.aggStruct.fieldList)) - 1);
    body.push_back(gUpdateWithOrStmt(depth + 1, sClassMember(sVertex, sNeedAgg),
                                     std::to_string(bit)));
  }
  // The assignment must precede the sAggregate text, which may read this local by name.
  body.push_back(gAssignStmt(depth + 1, var.first, sIRExpr(gen, ctx, e)));
  body.push_back(putDS(depth + 1, gen.sAggregate(var)));
  addGuardChain(out, gen, depth, ctx, guards, body);
}

void addStatement(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
                  const IRStatement& s) {
  if (const auto* x = s.tryAs<IRStatementLocal>())
    return addIRStatementLocal(out, gen, depth, ctx, x->target, x->value);
  if (const auto* x = s.tryAs<IRStatementMsg>())
    return addStatementMsg(out, gen, depth, ctx, x->target, x->op, x->folded);
  if (const auto* x = s.tryAs<IRStatementReturn>()) {
    out.push_back(gReturnStmt(depth, sIRExpr(gen, ctx, x->value)));
    return;
  }
  if (s.is<IRStatementVTH>()) {
    out.push_back(putDS(depth, gen.sVoteToHalt()));
    out.push_back(putDS(depth, sBreak()));
    return;
  }
  if (const auto* x = s.tryAs<IRStatementAggr>())
    return addAggr(out, gen, depth, ctx, x->var, x->value, x->guards);
  if (const auto* x = s.tryAs<IRStatementSendN>())
    return addSend(out, gen, depth, ctx, true, x->var, x->value, x->guards);
  if (const auto* x = s.tryAs<IRStatementSendR>())
    return addSend(out, gen, depth, ctx, false, x->var, x->value, x->guards);
  // The other kinds have returned by now, so the rest is taken to be an if. A new statement kind
  // needs its own test above this line.
  const auto& x = s.as<IRStatementIfThen>();
  out.push_back(putDepth(depth, "if " + sPutParen(sIRExpr(gen, ctx, x.cond))));
  addIRBlock(out, gen, depth, ctx, x.block);
}

}  // namespace

// Locals are printed first because the statements may name them. The braces appear even for an
// empty block, so the result can stand directly under an if.
void addIRBlock(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
                const IRBlock& block) {
  out.push_back(putDepth(depth, "{"));
  for (const IRTypedName& l : block.locals) out.push_back(putDS(depth + 1, sIRNameAndType(gen, l)));
  for (const IRStatement& s : block.statements) addStatement(out, gen, depth + 1, ctx, s);
  out.push_back(putDepth(depth, "}"));
}

void addIRStatementLocal(CodeLines& out, const PregelGenerator& gen, int depth,
                         const GenContext& ctx, const IRVar& target, const IRExpr& e) {
  const std::string t = sIRVar(gen, target);
  // Locals and aggregate variables take the expression as it stands; wrapping is kept for the
  // stored members handled below.
  if (target.is<IRVarLocal>() || target.is<IRVarAggr>()) {
    out.push_back(gAssignStmt(depth, t, sIRExpr(gen, ctx, e)));
    return;
  }
  const auto* tv = target.tryAs<IRVarVertex>();
  const IRVarVertex* sv = plainVertexRead(e);
  if (tv != nullptr && sv != nullptr) {
    // Two whole fields of simple type need one assignment, which is also where the recursion from
    // addFieldCopy ends. Where records are embedded there is no single member to assign, so a
    // field with leaves f and g becomes two assignments.
    const bool simple = tv->path.empty() && sv->path.empty() &&
                        tv->var.second.is<IRSimpleType>() && sv->var.second.is<IRSimpleType>();
    if (!simple && gen.fEmbedStruct()) return addFieldCopy(out, gen, depth, ctx, *tv, *sv);
  }
  out.push_back(gAssignStmt(depth, t, wrappedValue(gen, ctx, target, e)));
}

CodeLines ggIRBlock(const PregelGenerator& gen, int depth, const GenContext& ctx,
                    const IRBlock& block) {
  CodeLines out;
  addIRBlock(out, gen, depth, ctx, block);
  return out;
}

CodeLines ggStatement(const PregelGenerator& gen, int depth, const GenContext& ctx,
                      const IRStatement& s) {
  CodeLines out;
  addStatement(out, gen, depth, ctx, s);
  return out;
}

// Copying an embedded record yields one line per leaf, so callers must not count on a single line.
CodeLines ggIRStatementLocal(const PregelGenerator& gen, int depth, const GenContext& ctx,
                             const IRVar& target, const IRExpr& e) {
  CodeLines out;
  addIRStatementLocal(out, gen, depth, ctx, target, e);
  return out;
}

CodeLines ggIRStatementMsg(const PregelGenerator& gen, int depth, const GenContext& ctx,
                           const IRVar& target, const IRAggOp& op, const IRExpr& e) {
  CodeLines out;
  addStatementMsg(out, gen, depth, ctx, target, op, e);
  return out;
}

CodeLines ggIRStatementSend(const PregelGenerator& gen, int depth, const GenContext& ctx,
                            bool forward, const IRTypedName& var, const IRExpr& e,
                            const std::vector<IRExpr>& guards) {
  CodeLines out;
  addSend(out, gen, depth, ctx, forward, var, e, guards);
  return out;
}

CodeLines ggIRStatementAggr(const PregelGenerator& gen, int depth, const GenContext& ctx,
                            const IRTypedName& var, const IRExpr& e,
                            const std::vector<IRExpr>& guards) {
  CodeLines out;
  addAggr(out, gen, depth, ctx, var, e, guards);
  return out;
}

int64_t pow2(int64_t m) {
  int64_t out = 1;
  // The result fits int64_t up to m = 62; one more doubling would overflow. For addAggr this means
  // aggregate numbers up to 63.
  for (int64_t i = 0; i < m; ++i) out *= 2;
  return out;
}

}  // namespace lumbra

/*
 * Turns the definition groups of each phase into compute states. makePhaseBody walks the phases,
 * makePhaseBodyP numbers and links the groups of a phase's parts, and makeStep2 builds one state
 * from a group. Control runs from the init part to the judge part and then alternates between step
 * and judge until the judge's condition holds; a map/zip phase has just its init part. A group's
 * transition carries the sends that its successor's definitions ask for, so a value is sent one
 * state before it is folded. Constants and vertex fields are looked up in env.index, which must be
 * filled beforehand.
 */
#include "ir/statements.h"

#include "ast/access.h"
#include "ast/error.h"
#include "ir/expressions.h"
#include "ir/groups.h"
#include "ir/ir_types.h"
#include "ir/names.h"

namespace lumbra {

namespace {

using Statements = std::vector<IRStatement>;

void append(Statements& to, Statements from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

IRBlock block(Statements statements) { return IRBlock{{}, List<IRStatement>(std::move(statements))}; }

// The record field f of the phase's value, in the copy the phase writes.
IRVar dataFieldOf(const MakePhaseBodyEnv& env, const std::string& constructor,
                  const IRPrevCurr& pc, const IRTypedName& field) {
  // The path is the phase's data field, then the record field inside it; pc picks the copy, which
  // is the current one for a phase with doubled values and none for a map/zip phase.
  return IRVarVertex{{dataName(env._phlabel), IRUserType{constructor, {}}}, pc, {field}};
}

bool isConstant(const MakePhaseBodyEnv& env, const DVar& v) {
  return env.index->constantKeys.count(typedNameKey(convVar(v))) != 0;
}

// The record fields the part's body gives directly: constants, table reads and global
// constants. A local variable's field is written right after its definition.
Statements fieldSettings(const MakePhaseBodyEnv& env, const ResultRecord& result,
                         const IRPrevCurr& pc) {
  Statements out;
  for (const ResultField& f : result.fields) {
    const DExpr& a = *f.arg;
    const DVExp* var = a.tryAs<DVExp>();
    // Skipped because the local has no value yet at this point; copiesOf writes the field once the
    // variable is defined.
    if (var && !isConstant(env, var->var)) continue;
    if (!var && !a.is<DCExp>() && !a.is<DFieldAcc>())
      throw InternalError("a result field of phase " + env._phlabel +
                          " given by an unsupported expression");
    out.push_back(IRStatementLocal{dataFieldOf(env, result.constructor, pc, f.field),
                                   convExpr(&env, std::nullopt, a)});
  }
  return out;
}

// The writes that follow the definition of v.
void copiesOf(const MakePhaseBodyEnv& env, const std::string& v, const IRPrevCurr& pc,
              const ResultRecord* result, Statements& out) {
  // One variable may give several fields: for a result Pair(x, x) the definition of x is followed
  // by two writes, one per component. A judge group passes no result and skips this part.
  if (result)
    for (const ResultField& f : result->fields) {
      const DVExp* var = f.arg->tryAs<DVExp>();
      if (var && var->var.name == v)
        out.push_back(IRStatementLocal{dataFieldOf(env, result->constructor, pc, f.field),
                                       IRVExp{IRVarLocal{{v, f.field.second}}}});
    }
  // Independent of the result record: a definition whose name is also a single vertex field is
  // stored there, so that a later group can load it back.
  const auto it = env.index->singleFieldsByName.find(v);
  if (it == env.index->singleFieldsByName.end()) return;
  for (const IRTypedName& field : it->second)
    out.push_back(IRStatementLocal{IRVarVertex{field, IRNone{}, {}}, IRVExp{IRVarLocal{field}}});
}

// The phase's doubled value field, found through the index rather than a search of the
// vertex record, which has a field per phase.
const IRTypedName& doubledFieldOf(const MakePhaseBodyEnv& env, const std::string& phase) {
  const std::string name = dataName(phase);
  const auto it = env.index->doubledFieldByName.find(name);
  if (it == env.index->doubledFieldByName.end())
    throw InternalError("the vertex record has no doubled field " + name);
  return it->second;
}

// Nested local definitions must be gone by now, since a state has one flat list of locals. The
// returned reference points into d.
const DDefVar& plainDef(const MakePhaseBodyEnv& env, const DSmplDef& d) {
  const DDefVar* v = d.tryAs<DDefVar>();
  if (!v || !v->defs.empty())
    throw InternalError("a definition of phase " + env._phlabel + " that is no plain variable");
  return *v;
}

}  // namespace

// The fields hold pointers into the arguments of body, so body must outlive the record.
ResultRecord resultRecordOf(const MakePhaseBodyEnv& env, const DExpr& body) {
  const DConsAp* cons = body.tryAs<DConsAp>();
  if (!cons)
    throw InternalError("the result of a computation of phase " + env._phlabel +
                        " is no constructor application");
  const std::string& c = cons->cons.name;
  // The fields of Pair depend on its component types, so its declaration is derived from the
  // constructor's own type; other records are found by name among the program's declarations.
  const IRTypeDecl decl =
      c == "Pair" ? convPairTypeDecl(getType(cons->ann))
                  : myFind([&](const IRTypeDecl& d) { return d.name == c; }, env._typedecl.vec(),
                           "record declaration");
  ResultRecord result{c, {}};
  // Fields and arguments are matched by position, up to the end of the shorter list.
  for (size_t i = 0; i < decl.fieldList.size() && i < cons->args.size(); ++i)
    result.fields.push_back(ResultField{decl.fieldList[i], &cons->args[i]});
  return result;
}

std::vector<IRStatement> convStatements(const Group& defs, const MakePhaseBodyEnv& env,
                                        const IRPrevCurr& pc, bool vth,
                                        const ResultRecord* result) {
  Statements out;
  // Run twice over the same group, once for aggregations and once for the rest, so a plain
  // definition can use an aggregate that stands after it in the group. Within a pass the order of
  // the group is kept.
  const auto emit = [&](bool aggregations) {
    for (const DSmplDef& d : defs) {
      const DDefVar* dv = d.tryAs<DDefVar>();
      const DAggr* a = dv ? dv->body.tryAs<DAggr>() : nullptr;
      // A definition that is no variable counts as a non-aggregation, so it reaches plainDef in
      // the second pass and is refused there.
      if ((a != nullptr) != aggregations) continue;
      const DDefVar& v = plainDef(env, d);
      const IRTypedName nt = convVar(v.name);
      if (!a) {
        out.push_back(IRStatementLocal{IRVarLocal{nt}, convExpr(&env, nt, v.body)});
      } else if (a->gen.is<DGenI>() || a->gen.is<DGenO>()) {
        out.push_back(IRStatementMsg{IRVarLocal{nt}, convAggOp(a->agg), IRMVal{nt}});
      } else if (a->gen.is<DGenTermG>() && vth) {
        // Under vote-to-halt the vertex's own unchanged flag stands for the termination test.
        out.push_back(IRStatementLocal{IRVarAggr{nt}, IRVExp{irNotChg()}});
      } else {
        // Other generators land here, and the termination test too when vote-to-halt is off: the
        // value is read from the aggregator that bears the definition's name.
        out.push_back(IRStatementLocal{IRVarAggr{nt}, IRAggr{nt}});
      }
      copiesOf(env, nt.first, pc, result, out);
    }
  };
  emit(true);
  emit(false);
  return out;
}

IRPhaseComputeProcess makeStep2(const MakePhaseBodyEnv& env, const DExpr& body,
                                const NDPhase& phase, bool canEc, bool vth,
                                ConvStatementsLabel label, const GroupDescriptor& group) {
  using L = ConvStatementsLabel;
  const int64_t p = phase.id;
  const std::string& prog = env._progname;
  const IRPrevCurr pc = isMapZipPhase(phase) ? IRPrevCurr(IRNone{}) : IRPrevCurr(IRCurr{});
  const Group& defs = *group.defs;
  const bool isJudge = label == L::CSL_JUDGE;

  // The result record is consulted only by initialisation and step groups.
  std::optional<ResultRecord> result;
  // A judge's body is a condition that guards a transition, not a constructor application, so
  // resultRecordOf would throw on it.
  if (!isJudge) result = resultRecordOf(env, body);

  // Built only where a transition carries them: a map/zip phase's last group has no
  // successor.
  const auto sends = [&]() {
    if (!group.successor) throw InternalError("a group of phase " + phase.name + " without successor");
    Statements out;
    // The definitions of the next group decide what is sent now, because the messages and
    // aggregates they read must be on their way before that group runs.
    for (const DSmplDef& d : *group.successor->second)
      append(out, extractsSendsP(env, canEc, vth, label, d));
    return out;
  };
  const auto successorState = [&]() {
    if (!group.successor) throw InternalError("a group of phase " + phase.name + " without successor");
    return IRState{p, group.successor->first};
  };

  std::vector<IRTypedName> locals;
  Statements bodyStatements;
  // A part's first group handles the step counter and the directly given result fields once per
  // pass through the part. Later groups instead reload what earlier groups computed, since locals
  // do not survive from one state to the next.
  if (group.isFirst) {
    if (label == L::CSL_INIT && phase.kind == PhaseKind::Lumbra)
      bodyStatements.push_back(initializeStepVar(prog));
    if (label == L::CSL_INIT && phase.kind == PhaseKind::Iter)
      bodyStatements.push_back(initializeStepVar(phase.name));
    if (label == L::CSL_STEP && phase.kind == PhaseKind::Lumbra)
      bodyStatements.push_back(incrementStepVar(prog));
    if (!isJudge) append(bodyStatements, fieldSettings(env, *result, pc));
  } else {
    // The last judge group evaluates the condition, which may read earlier groups' values.
    const DExpr* cond = isJudge && group.isLast ? &body : nullptr;
    // The loads go in front of the group's own definitions, which may use the recovered locals.
    auto [vars, loads] = getRecoverDefs(defs, env.index->constantKeys, cond);
    locals = std::move(vars);
    append(bodyStatements, std::move(loads));
  }
  for (IRTypedName& x : extractLocalVars(defs)) locals.push_back(std::move(x));
  append(bodyStatements, convStatements(defs, env, pc, vth, result ? &*result : nullptr));

  std::vector<IRTransition> transitions;
  const auto always = [&](IRState target, Statements action) {
    transitions.emplace_back(alwaysTrue(), target, block(std::move(action)));
  };
  if (!group.isLast) {
    always(successorState(), sends());
  } else if (label == L::CSL_INIT && phase.kind == PhaseKind::MapZip) {
    always(nextState_out(env, p), {});
  } else if (label == L::CSL_INIT) {
    Statements action;
    // There is no earlier value to compare with after initialisation, so the flag starts as
    // changed. The judge's guarded sends below then go out in the first round.
    if (phase.kind == PhaseKind::Lumbra && canEc)
      action.push_back(IRStatementLocal{irNotChg(), alwaysFalse()});
    append(action, sends());
    always(successorState(), std::move(action));
  } else if (label == L::CSL_STEP) {
    Statements action;
    // The comparison has to happen here, before the judge's transition copies the current value
    // over the previous one; after that copy the two would be equal and the vertex would look
    // unchanged.
    if (canEc)
      action.push_back(
          IRStatementLocal{irNotChg(), makePrevEqEqCurrExp(doubledFieldOf(env, phase.name))});
    append(action, sends());
    always(successorState(), std::move(action));
  } else {
    // Both ways out of the last judge group need this bookkeeping, so it is built once for each
    // transition: the current value becomes the previous one and an iteration's counter advances.
    const auto copy = [&]() {
      Statements out{makeCurr2PrevStatement(doubledFieldOf(env, phase.name))};
      if (phase.kind == PhaseKind::Iter) out.push_back(incrementStepVar(phase.name));
      return out;
    };
    const IRState out = nextState_out(env, p);
    const IRState in = nextState_in(env, p);
    Statements b1 = copy();
    // If the exit state is still in this phase, a group of the phase runs next and needs its
    // input. Otherwise nothing is sent, and under vote-to-halt the vertex records this phase and
    // the group that follows the judge: with phase 2 and a step part starting at group 4 it stores
    // 2 and 4.
    if (out.first == p) {
      append(b1, sends());
    } else if (vth) {
      b1.push_back(IRStatementLocal{IRVarVertex{{phaseName(prog), irIntType()}, IRNone{}, {}},
                                    IRCExp{irIntType(), IRCInt{p}}});
      b1.push_back(IRStatementLocal{IRVarVertex{{subphName(prog), irIntType()}, IRNone{}, {}},
                                    IRCExp{irIntType(), IRCInt{successorState().second}}});
    }
    Statements b2 = copy();
    if (in.first == p) {
      // An unchanged vertex skips its sends here. Under vote-to-halt the sends are added without
      // this guard; extractsSendsP is given both choices and builds them accordingly.
      if (canEc && !vth) {
        const IRExpr changed = IRFunAp{IRBinOp{"=="}, {IRVExp{irNotChg()}, alwaysFalse()}};
        b2.push_back(IRStatementIfThen{changed, block(sends())});
      } else {
        append(b2, sends());
      }
    }
    // The order matters: the conditional exit must come before the unconditional transition, which
    // would otherwise be taken first and keep the phase from ending.
    transitions.emplace_back(convExpr(&env, std::nullopt, body), out, block(std::move(b1)));
    always(in, std::move(b2));
  }
  return IRPhaseComputeProcess{{p, group.id}, vth, std::move(locals), block(std::move(bodyStatements)),
                               std::move(transitions)};
}

void makePhaseBodyP(const MakePhaseBodyEnv& programEnv, bool vth, const NDPhase& phase,
                    bool canEc, std::vector<IRPhaseComputeProcess>& out) {
  using L = ConvStatementsLabel;
  // Works on a copy, so the phase's id and label do not leak into the environment the caller uses
  // for the other phases.
  MakePhaseBodyEnv env = programEnv;
  env._phid = phase.id;
  env._phlabel = phase.name;

  // The pair points into the part, so the phase must stay alive while its states are built. An
  // empty part gives no successor.
  const auto first = [](const Part& part, int64_t id) {
    std::optional<std::pair<int64_t, const Group*>> s;
    if (!part.groups.empty()) s.emplace(id, &part.groups.front());
    return s;
  };
  // Groups are numbered consecutively from firstId and linked to their neighbour; just the last
  // one takes the successor given by the caller. Three groups from 3 on become 3, 4 and 5, where 3
  // leads to 4, 4 to 5, and 5 to after.
  const auto build = [&](const Part& part, int64_t firstId, L label, bool partVth,
                         std::optional<std::pair<int64_t, const Group*>> after) {
    const size_t n = part.groups.size();
    for (size_t i = 0; i < n; ++i) {
      GroupDescriptor g;
      g.isFirst = i == 0;
      g.isLast = i + 1 == n;
      g.id = firstId + static_cast<int64_t>(i);
      g.defs = &part.groups[i];
      if (!g.isLast)
        g.successor.emplace(g.id + 1, &part.groups[i + 1]);
      else
        g.successor = after;
      out.push_back(makeStep2(env, part.body, phase, canEc, partVth, label, g));
    }
  };
  if (phase.kind == PhaseKind::MapZip) {
    build(phase.init, getID_Init(phase), L::CSL_INIT, false, std::nullopt);
    return;
  }
  // An iteration phase is built without vote-to-halt even when it is the last phase.
  const bool partVth = phase.kind == PhaseKind::Lumbra && vth;
  const Part& judge = getJudge(phase);
  const Part& step = getStep(phase);
  const auto firstJudge = first(judge, getID_Judge(phase));
  // These three calls close the loop: init and step both hand over to the first judge group, and
  // the judge hands over to the first step group.
  build(phase.init, getID_Init(phase), L::CSL_INIT, partVth, firstJudge);
  build(judge, getID_Judge(phase), L::CSL_JUDGE, partVth, first(step, getID_Step(phase)));
  build(step, getID_Step(phase), L::CSL_STEP, partVth, firstJudge);
}

std::pair<bool, std::vector<IRPhaseComputeProcess>> makePhaseBody(
    const MakePhaseBodyEnv& env, const std::vector<NDPhase>& phases,
    const std::vector<PhaseChoices>& choices) {
  if (phases.empty()) throw InternalError("a program without phases");
  if (choices.size() != phases.size()) throw InternalError("a phase without its choices");
  // The last phase alone decides; earlier phases are built with the flag off, because their
  // vertices still have to enter the next phase.
  const bool vthLast = choices.back().canVH;
  std::vector<IRPhaseComputeProcess> out;
  for (size_t i = 0; i < phases.size(); ++i)
    makePhaseBodyP(env, i + 1 == phases.size() && vthLast, phases[i], choices[i].canEc, out);
  return {vthLast, std::move(out)};
}

}  // namespace lumbra

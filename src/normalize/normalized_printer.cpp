/*
 * Prints a normalized program as source text, line by line. The record declarations come first,
 * then one let with the global definitions, an ft_ function per phase, the superstep function ft
 * and the start function f0. In each superstep ft runs the computation of the phase the vertex was
 * in, copies the data of the other phases, and then works out whether the phase has ended, the
 * next phase and the counters. The merged record is built by position, so the order used here must
 * match the field order set when that record was made.
 */
#include "normalize/normalized_printer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "ast/access.h"
#include "ast/builders.h"
#include "ast/error.h"
#include "normalize/merged_record.h"
#include "normalize/pipeline.h"

namespace lumbra {

namespace {

int64_t initialPhase(const DNormalized& n);
const DRecordSpec& findRecord(const std::vector<DRecordSpec>& records, const std::string& name);
Lines addSemicolon(std::vector<Lines> items);
Lines genFtX(const std::string& p, const std::vector<int64_t>& iters, const NPhase& phase);
Lines genFt(const std::string& p, const std::vector<NPhase>& phases,
            const std::vector<int64_t>& iters, const std::vector<NTransition>& transitions,
            const DRecordSpec& merged);
Lines genF0(const std::string& p, int64_t initial, const std::vector<DRecordSpec>& records,
            const DRecordSpec& merged);

}  // namespace

std::pair<std::string, std::string> printNStrP(const DNormalized& normalized) {
  const std::string name =
      getFName(normalized) + "__N" + std::to_string(numNormStages - 1) + ".lmb";
  std::string text;
  for (const std::string& line : ppN(normalized)) text += line + "\n";
  return {name, text};
}

std::string getFName(const DNormalized& normalized) {
  // Called only for its check: a program without exactly one initial phase throws here, before a
  // name is given out.
  initialPhase(normalized);
  return normalized.progName;
}

Lines ppN(const DNormalized& normalized) {
  const std::string& p = normalized.progName;
  const int64_t initial = initialPhase(normalized);
  std::vector<DRecordSpec> records{normalized.mergedRecord.first};
  records.insert(records.end(), normalized.records.begin(), normalized.records.end());
  // The reference points into the local vector, so records must not grow after this line. The
  // merged record is at the front and is therefore the first match.
  const DRecordSpec& merged = findRecord(records, newDataTypeName(p));

  Lines out;
  for (const DRecordSpec& r : records) {
    const Lines line = ppRecordSpec(r);
    out.insert(out.end(), line.begin(), line.end());
  }
  out.push_back(p + " g = ");
  std::vector<Lines> items;
  for (const DSmplDef& d : normalized.globalDefs) items.push_back(ppSmplDef(d));
  for (const NPhase& phase : normalized.phases)
    items.push_back(genFtX(p, normalized.iterPhaseIds, phase));
  items.push_back(
      genFt(p, normalized.phases, normalized.iterPhaseIds, normalized.transitions, merged));
  items.push_back(genF0(p, initial, records, merged));
  Lines body = indentWith("let ", addSemicolon(std::move(items)));
  body.push_back("in lumbra f0 ft Fix g");
  const Lines indented = indent(body);
  out.insert(out.end(), indented.begin(), indented.end());
  return out;
}

namespace {

int64_t initialPhase(const DNormalized& n) {
  if (n.initPhases.size() != 1)
    throw InternalError("a normalized program needs exactly one initial phase");
  return n.initPhases.front();
}

// The first record of the name wins. The result may refer into records, so it lives no longer than
// that vector.
const DRecordSpec& findRecord(const std::vector<DRecordSpec>& records, const std::string& name) {
  for (const DRecordSpec& r : records)
    if (r.name.name == name) return r;
  // The vertex type of a graph without values is declared nowhere; a phase can map to it.
  if (name == nullRecordSpec().name.name) return nullRecordSpec();
  throw InternalError("no declaration of the record " + name);
}

// Every item but the last ends with ";"; the items are then concatenated.
Lines addSemicolon(std::vector<Lines> items) {
  if (items.empty()) throw InternalError("no definitions to separate");
  Lines out;
  for (size_t i = 0; i < items.size(); ++i) {
    Lines& item = items[i];
    // The last item gets no separator and may be empty. Because of this a joined group can itself
    // be an item of a larger list: the three definitions of genPhase get their final ";" from the
    // call in genFt.
    if (i + 1 < items.size()) {
      if (item.empty()) throw InternalError("an empty definition before the last");
      item.back() += ";";
    }
    out.insert(out.end(), std::make_move_iterator(item.begin()),
               std::make_move_iterator(item.end()));
  }
  return out;
}

const std::string& phaseName(const NPhase& phase) { return std::get<1>(phase); }
int64_t phaseId(const NPhase& phase) { return std::get<0>(phase); }

const std::string& lookupLabel(int64_t id, const std::vector<NPhase>& phases) {
  for (const NPhase& phase : phases)
    if (phaseId(phase) == id) return phaseName(phase);
  throw InternalError("no phase with the id " + std::to_string(id));
}

// The id one above every phase: where a vertex goes when the last phase has ended.
int64_t maxpid(const std::vector<NPhase>& phases) {
  if (phases.empty()) throw InternalError("a normalized program without phases");
  int64_t top = phaseId(phases.front());
  for (const NPhase& phase : phases) top = std::max(top, phaseId(phase));
  return top + 1;
}

bool contains(const std::vector<int64_t>& ids, int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// prev v.^phase_p, the phase the vertex was in.
DExpr prevPhase(const std::string& p) { return expFieldAcc("prev", "v", {fieldPhase(p)}); }

DDefVertComp withoutAnnotations(const DDefVertComp& c) {
  return mapData([](const Ann&) { return emptyAnn(); }, c);
}

std::vector<DSmplDef> concatDefs(std::vector<DSmplDef> a, const std::vector<DSmplDef>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ft_n: the phase's init in its first superstep, its step afterwards, paired with its judge.
Lines genFtX(const std::string& p, const std::vector<int64_t>& iters, const NPhase& phase) {
  const auto& [id, n, init0, step0, judge0] = phase;
  const DDefVertComp init = withoutAnnotations(init0);
  const DDefVertComp step = withoutAnnotations(step0);
  const DDefVertComp judge = withoutAnnotations(judge0);
  // An iteration phase tests its own counter because step_p restarts at 0 whenever the phase
  // changes. Its own counter keeps its value while the vertex is in other phases, so coming back
  // to the phase runs step and not init.
  const std::string steps = contains(iters, id) ? mkStep(n) : fieldStep(p);
  // The definitions of init and step share one let, and only "d" chooses between the two bodies.
  // Names bound in init, step and judge therefore live in the same scope.
  std::vector<DSmplDef> defs = concatDefs(init.defs, step.defs);
  defs.push_back(defVar(
      "d", {}, expIf(expEq(expFieldAcc("prev", "v", {steps}), expInt(0)), init.body, step.body)));
  defs = concatDefs(std::move(defs), judge.defs);
  defs.push_back(defVar("end", {}, judge.body));
  return ppDefVertComp(defVertComp("ft_" + n, std::move(defs),
                                   expConstructor("Pair", {expVar("end"), expVar("d")})));
}

// Only the phase the vertex was in calls its ft_ function. For the others d_n is the previous
// data_n, which is how a finished phase's result stays readable in later phases.
Lines genFt0(const std::string& p, const NPhase& phase) {
  const std::string& n = phaseName(phase);
  return ppSmplDef(defVar("d_" + n, {},
                          expIf(expEq(prevPhase(p), expInt(phaseId(phase))),
                                expFun("ft_" + n, {expVar("v"), expVar("prev"), expVar("curr")}),
                                expFieldAcc("prev", "v", {mkField(n)}))));
}

// Selects by the phase in prev but reads the flag from curr, so the judgement made in this
// superstep counts. Wrapping from the last phase backwards puts the test of the first phase
// outermost, and a vertex in no phase gets False.
Lines genEnd(const std::string& p, const std::vector<NPhase>& phases) {
  DExpr ended = expBool(false);
  for (auto it = phases.rbegin(); it != phases.rend(); ++it)
    ended = expIf(expEq(prevPhase(p), expInt(phaseId(*it))),
                  expFieldAcc("curr", "v", {mkField(phaseName(*it)), "_fst"}), ended);
  return ppSmplDef(defVar("p_end", {}, ended));
}

Lines genStep(const std::string& p, const std::vector<NPhase>& phases) {
  // The count goes up only while the phase stays the same: step 4 becomes 5, and a change of phase
  // gives 0. The end id is excluded, since there prev and curr agree forever and the counter would
  // keep growing.
  const DExpr samePhase = expAnd(expFun("not", {expEq(prevPhase(p), expInt(maxpid(phases)))}),
                                 expEq(prevPhase(p), expFieldAcc("curr", "v", {fieldPhase(p)})));
  return ppSmplDef(
      defVar("step'", {},
             expIf(samePhase, expBin("+", expFieldAcc("prev", "v", {fieldStep(p)}), expInt(1)),
                   expInt(0))));
}

// The k-th target of every phase (0: stay, 1: next), the end id where a phase has none.
DExpr targetChain(const std::vector<NTransition>& transitions, size_t k, int64_t end) {
  DExpr chain = expInt(end);
  for (auto it = transitions.rbegin(); it != transitions.rend(); ++it) {
    const auto& [id, targets] = *it;
    const int64_t target = targets.size() > k ? targets[k].second : end;
    chain = expIf(expEq(expVar("pid"), expInt(id)), expInt(target), chain);
  }
  return chain;
}

// Defines next and stay as functions of a phase id, then phase', which applies one of them to the
// previous phase depending on p_end. The transitions are read by position, so the stay target must
// be at 0.
Lines genPhase(const std::string& p, const std::vector<NPhase>& phases,
               const std::vector<NTransition>& transitions) {
  const int64_t end = maxpid(phases);
  return addSemicolon({
      ppSmplDef(defFun("next", {"pid"}, {}, targetChain(transitions, 1, end))),
      ppSmplDef(defFun("stay", {"pid"}, {}, targetChain(transitions, 0, end))),
      ppSmplDef(defVar(
          "phase'", {},
          expIf(expVar("p_end"), expFun("next", {prevPhase(p)}), expFun("stay", {prevPhase(p)})))),
  });
}

// In its own phase a counter of 3 becomes 4 while the phase goes on and 0 once it has ended, so
// that a later entry starts again with init. In other phases the counter is copied unchanged.
Lines genStepX(const std::string& p, const std::vector<NPhase>& phases, int64_t iter) {
  const std::string& label = lookupLabel(iter, phases);
  const DExpr counter = expFieldAcc("prev", "v", {mkStep(label)});
  return ppSmplDef(defVar(
      "s_" + label, {},
      expIf(expEq(prevPhase(p), expInt(iter)),
            expIf(expFun("not", {expVar("p_end")}), expBin("+", counter, expInt(1)), expInt(0)),
            counter)));
}

// Checks the number of fields only. Its callers write the phase and the step as the first two
// arguments without looking at the field names.
void requireTwoFields(const DRecordSpec& merged) {
  if (merged.fieldTypes.size() < 2)
    throw InternalError("the merged vertex record lacks its first two fields");
}

// The arguments follow the field order of the merged record: phase, step, one data value per phase
// in id order, then one counter per iteration. Phases a and b with iteration b give "phase' step'
// d_a d_b s_b" after the constructor.
std::string genFtBody(const std::string& p, const std::vector<NPhase>& phases,
                      const std::vector<int64_t>& iters, const DRecordSpec& merged) {
  requireTwoFields(merged);
  std::string text = newDataTypeName(p) + " phase' step'";
  for (const NPhase& phase : phases) text += " d_" + phaseName(phase);
  for (int64_t i : iters) text += " s_" + lookupLabel(i, phases);
  return text;
}

Lines genFt(const std::string& p, const std::vector<NPhase>& phases,
            const std::vector<int64_t>& iters, const std::vector<NTransition>& transitions,
            const DRecordSpec& merged) {
  std::vector<Lines> items;
  for (const NPhase& phase : phases) items.push_back(genFt0(p, phase));
  items.push_back(genEnd(p, phases));
  items.push_back(genStep(p, phases));
  // This one item holds three definitions: next, stay and phase'.
  items.push_back(genPhase(p, phases, transitions));
  for (int64_t i : iters) items.push_back(genStepX(p, phases, i));
  Lines out{"ft v prev curr = "};
  out = append(std::move(out), indentWith("  let ", addSemicolon(std::move(items))));
  out.push_back("  in " + genFtBody(p, phases, iters, merged));
  return out;
}

// The value a field starts with: zero, False, the empty string, or a record of those.
std::string defaultText(const DType& t, const std::vector<DRecordSpec>& records) {
  if (t.is<DTInt>()) return "0";
  if (t.is<DTBool>()) return "False";
  if (t.is<DTString>()) return "\"\"";
  if (t.is<DTDouble>()) return "0.0";
  if (const auto* x = t.tryAs<DTTuple>()) {
    std::vector<std::string> parts;
    for (const DType& item : x->items) parts.push_back(defaultText(item, records));
    return "(" + ppList(", ", parts) + ")";
  }
  const DTRecord& r = t.as<DTRecord>();
  // A two-parameter Pair is built from the parameters of the type itself, with no need for a
  // declaration. Other records take their field types from the declaration found by name, and a
  // missing one throws.
  if (r.name.name == "Pair" && r.params.size() == 2)
    return "(Pair " + defaultText(r.params[0], records) + " " + defaultText(r.params[1], records) +
           ")";
  std::string text = "(" + r.name.name;
  for (const auto& field : findRecord(records, r.name.name).fieldTypes)
    text += " " + defaultText(field.second, records);
  return text + ")";
}

// The vertex starts in the initial phase with step 0, and the loop begins at 2 because those two
// fields are already written. Iteration counters are Int fields and so start at 0 too, which makes
// the first superstep of a phase choose init.
Lines genF0(const std::string& p, int64_t initial, const std::vector<DRecordSpec>& records,
            const DRecordSpec& merged) {
  requireTwoFields(merged);
  std::string line = "f0 v = " + newDataTypeName(p) + " " + std::to_string(initial) + " 0";
  for (size_t i = 2; i < merged.fieldTypes.size(); ++i)
    line += " " + defaultText(merged.fieldTypes[i].second, records);
  return {line};
}

}  // namespace

}  // namespace lumbra

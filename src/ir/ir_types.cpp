/*
 * Translates types, literals and aggregation operators by recursion on their structure, then
 * builds the declared records out of the results. The record builders take each field's type from
 * its annotation through convVar or convField, so a type without an IR form stops them with an
 * InternalError at whatever depth it sits. The vertex record needs the classified phases as well,
 * because the kind of a phase decides whether its value field is doubled. Nothing is kept between
 * calls, and the output lists follow the order of their inputs.
 */
#include "ir/ir_types.h"

#include <unordered_map>

#include "ast/access.h"
#include "ast/error.h"
#include "ir/names.h"

namespace lumbra {

// Base names are matched before the parameters are looked at; a name not listed here becomes a
// user type with its parameters converted in order. For example, "(,)" applied to Int and Bool
// gives the user type "Tuple" with the int and bool IR types, while "Pair" keeps its name.
IRType convType2(const DTypeTerm& t) {
  if (t.is<DTypeVar>()) throw InternalError("an open type reaches the translation: " + prettyShow(t));
  const DTypeCon& c = t.as<DTypeCon>();
  if (c.name == "Int") return irIntType();
  if (c.name == "Bool") return irBoolType();
  if (c.name == "Double") return irDoubleType();
  if (c.name == "String") return irStringType();
  // These types must be gone before translation. The recursion passes through this test, so a Pair
  // of Int and Vertex fails just as a bare Vertex does.
  if (c.name == "Graph" || c.name == "Null" || c.name == "Vertex")
    throw InternalError("Not considered type: " + c.name);
  std::vector<IRType> args;
  args.reserve(c.params.size());
  for (const DTypeTerm& p : c.params) args.push_back(convType2(p));
  return IRUserType{c.name == "(,)" ? "Tuple" : c.name, std::move(args)};
}

IRType convType(const Ann& ann) { return convType2(getType(ann)); }

IRTypedName convVar(const DVar& v) { return {v.name, convType(v.ann)}; }
IRTypedName convField(const DField& f) { return {f.name, convType(f.ann)}; }

IRTypeDecl convPairTypeDecl(const DTypeTerm& pairType) {
  // A type variable gives null here and is rejected by the same check as a wrong name or arity, so
  // both parameters exist when they are indexed below. The tuple type "(,)" is rejected too.
  const DTypeCon* c = pairType.tryAs<DTypeCon>();
  if (!c || c->name != "Pair" || c->params.size() != 2)
    throw InternalError("not a pair type: " + prettyShow(pairType));
  return IRTypeDecl{"Pair", {{"_fst", convType2(c->params[0])}, {"_snd", convType2(c->params[1])}}};
}

IRTypeDecl convTypeDecl(const DRecordSpec& record) {
  std::vector<IRTypedName> fields;
  fields.reserve(record.fieldTypes.size());
  // The annotation alone decides the type, so a record-typed entry is not unpacked here as it is
  // in convVertexStruct.
  for (const auto& [field, written] : record.fieldTypes) fields.push_back(convField(field));
  return IRTypeDecl{record.name.name, std::move(fields)};
}

IRMsgStruct convMsgStruct(const std::vector<DSmplDef>& messageDefs) {
  std::vector<IRTypedName> fields;
  fields.reserve(messageDefs.size());
  // Definitions with equal names are not merged: each one yields its own field, at the position it
  // has in the input.
  for (const DSmplDef& d : messageDefs) {
    const DDefVar* v = d.tryAs<DDefVar>();
    if (!v) throw InternalError("a message definition that defines no variable");
    fields.push_back(convVar(v->name));
  }
  return IRMsgStruct{"MsgData", std::move(fields)};
}

IRAggStruct convAggStruct(const std::vector<DSmplDef>& aggDefs) {
  std::vector<std::pair<IRTypedName, IRAggOp>> fields;
  fields.reserve(aggDefs.size());
  for (const DSmplDef& d : aggDefs) {
    const DDefVar* v = d.tryAs<DDefVar>();
    // A definition that is no variable and a variable whose body is no aggregation both leave a
    // null, so the one check below covers both, and v is non-null after it.
    const DAggr* a = v ? v->body.tryAs<DAggr>() : nullptr;
    if (!a) throw InternalError("an aggregator definition that is no aggregation");
    fields.emplace_back(convVar(v->name), convAggOp(a->agg));
  }
  return IRAggStruct{"AggData", std::move(fields)};
}

// The name prefix of a field decides its place, and a field with neither prefix is dropped. With
// data_p of an iteration phase, step_p, and data_q of a map/zip phase, the doubled list is data_p
// and the single list is step_p, data_q, followed by the extras.
IRVertexStruct convVertexStruct(const std::string& progName, const std::vector<NDPhase>& phases,
                                const std::pair<DRecordSpec, std::vector<int64_t>>& record,
                                const std::vector<IRTypedName>& extras) {
  std::unordered_map<std::string, const NDPhase*> phaseByName;
  // The map points into the caller's vector, which outlives it. If two phases share a name,
  // emplace keeps the first.
  for (const NDPhase& p : phases) phaseByName.emplace(p.name, &p);

  std::vector<IROwnedField> doubled;
  std::vector<IROwnedField> single;
  const auto& fields = record.first.fieldTypes;
  const std::vector<int64_t>& owners = record.second;
  // Fields and owners are parallel lists, matched by index; the double bound keeps both accesses
  // in range.
  for (size_t i = 0; i < fields.size() && i < owners.size(); ++i) {
    // Named references, not a structured binding: clang 14 does not let a lambda capture one.
    const auto& field = fields[i].first;
    const auto& written = fields[i].second;
    // Called only in the two branches that keep a field, so a field dropped for its name is never
    // converted and cannot throw.
    const auto entryType = [&]() -> IRType {
      if (!written.is<DTRecord>()) return convType(field.ann);
      // A phase's value field: the recorded Pair of the ended flag and the vertex value,
      // of which only the value is kept.
      const DTypeCon* pair = getType(written).tryAs<DTypeCon>();
      if (!pair || pair->name != "Pair" || pair->params.size() != 2)
        throw InternalError("the record-typed vertex field " + field.name + " is no Pair");
      return convType2(pair->params[1]);
    };
    if (isdataName(field.name)) {
      const auto it = phaseByName.find(retrievePhaseName(field.name));
      if (it == phaseByName.end()) throw InternalError("no phase for the field " + field.name);
      IROwnedField entry{{field.name, entryType()}, owners[i]};
      (isMapZipPhase(*it->second) ? single : doubled).push_back(std::move(entry));
    } else if (isstepName(field.name)) {
      // Counters go to the single list because the statements that reset and increment them name
      // no previous or current copy.
      single.push_back(IROwnedField{{field.name, entryType()}, owners[i]});
    }
  }
  for (const IRTypedName& e : extras) single.push_back(IROwnedField{e, -1});
  return IRVertexStruct{record.first.name.name, phaseName(progName), subphName(progName),
                        std::move(doubled), std::move(single)};
}

// The final line takes whatever is left as a double, so a new kind of literal needs its own test
// before it.
IRConst convConst(const DConst& c) {
  if (const auto* i = c.tryAs<DCInt>()) return IRCInt{i->value};
  if (const auto* b = c.tryAs<DCBool>()) return IRCBool{b->value};
  if (const auto* s = c.tryAs<DCString>()) return IRCString{s->value};
  return IRCDouble{c.as<DCDouble>().value};
}

// A tupled operator is converted element by element in order, so the tuple of min and sum becomes
// an IRTupledAgg holding IRAggMin and then IRAggSum. Tuples may nest.
IRAggOp convAggOp(const DAgg& a) {
  if (a.is<DAggMin>()) return IRAggMin{};
  if (a.is<DAggMax>()) return IRAggMax{};
  if (a.is<DAggSum>()) return IRAggSum{};
  if (a.is<DAggProd>()) return IRAggProd{};
  if (a.is<DAggAnd>()) return IRAggAnd{};
  if (a.is<DAggOr>()) return IRAggOr{};
  if (const auto* c = a.tryAs<DAggChoice>()) {
    // The IR operator stores a constant rather than an expression, so the default has to be a
    // literal already; nothing is evaluated here.
    const DCExp* lit = c->defaultValue->tryAs<DCExp>();
    if (!lit) throw InternalError("a random choice whose default is no literal");
    return IRAggChoice{convConst(lit->c)};
  }
  std::vector<IRAggOp> ops;
  for (const DAgg& x : a.as<DTupledAgg>().aggs) ops.push_back(convAggOp(x));
  return IRTupledAgg{std::move(ops)};
}

}  // namespace lumbra

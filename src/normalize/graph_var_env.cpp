#include "normalize/graph_var_env.h"

#include <algorithm>

#include "ast/error.h"

namespace lumbra {

void newVarChain(DEnvGV& env) { env.vars.insert(env.vars.begin(), Chain{}); }

Chain popVarChain(DEnvGV& env) {
  if (env.vars.empty()) throw InternalError("popVarChain on an empty stack of chains");
  Chain top = std::move(env.vars.front());
  env.vars.erase(env.vars.begin());
  return top;
}

void saveChain(DEnvGV& env, const std::string& graphFun, Chain chain) {
  env.loops.insert(env.loops.begin(), {graphFun, std::move(chain)});
}

void removeChain(DEnvGV& env, const std::string& graphFun) {
  std::erase_if(env.loops, [&](const auto& saved) { return saved.first == graphFun; });
}

std::optional<Chain> findChain(DEnvGV& env, const std::string& graphFun) {
  std::optional<Chain> found;
  for (const auto& [name, chain] : env.loops)
    if (name == graphFun) {
      found = chain;
      break;
    }
  removeChain(env, graphFun);
  return found;
}

std::optional<Chain> popChain(DEnvGV& env, const std::string& graphFun) {
  return findChain(env, graphFun);
}

void addIter(DEnvGV& env, const std::string& var) { env.iters.insert(env.iters.begin(), var); }

void addTypeInfo(DEnvGV& env, const std::string& name, const DTypeTerm& type) {
  env.typeInfoOf.insert(env.typeInfoOf.begin(), {name, type});
}

}  // namespace lumbra

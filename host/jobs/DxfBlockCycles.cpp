#include "host/jobs/DxfBlockCycles.h"

#include <algorithm>
#include <map>
#include <vector>

namespace host::inline jobs {

std::set<std::string> BlocksInCycles(const TDxfFile& AFile) {
  // the blocks as numbers, each with the defined blocks it inserts
  std::map<std::string, std::size_t> index;
  for (const auto& [name, block] : AFile.Blocks) index.emplace(name, index.size());
  std::vector<std::string> names(index.size());
  std::vector<std::vector<std::size_t>> inserts(index.size());
  for (const auto& [name, block] : AFile.Blocks) {
    const std::size_t from = index.at(name);
    names[from] = name;
    for (const TDxfEntity& e : block.Entities)
      if (e.Type == "INSERT")
        if (const auto to = index.find(e.Text(2)); to != index.end()) inserts[from].push_back(to->second);
  }

  // strongly connected components (Tarjan), with a stack of its own so a
  // long chain of blocks cannot exhaust the call stack
  constexpr std::size_t Unseen = static_cast<std::size_t>(-1);
  const std::size_t n = names.size();
  std::vector<std::size_t> order(n, Unseen), low(n, 0);
  std::vector<bool> onStack(n, false);
  std::vector<std::size_t> stack;
  std::vector<std::pair<std::size_t, std::size_t>> calls;  // block, next insert to follow
  std::set<std::string> cyclic;
  std::size_t counter = 0;
  for (std::size_t root = 0; root < n; ++root) {
    if (order[root] != Unseen) continue;
    calls.push_back({root, 0});
    order[root] = low[root] = counter++;
    stack.push_back(root);
    onStack[root] = true;
    while (!calls.empty()) {
      auto& [v, next] = calls.back();
      if (next < inserts[v].size()) {
        const std::size_t w = inserts[v][next++];
        if (order[w] == Unseen) {
          order[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          calls.push_back({w, 0});
        } else if (onStack[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      const std::size_t done = v;
      calls.pop_back();
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[done]);
      if (low[done] != order[done]) continue;
      // done is the root of a component: a cycle when it has several blocks or inserts itself
      std::vector<std::size_t> component;
      std::size_t w = Unseen;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        component.push_back(w);
      } while (w != done);
      const bool self = std::find(inserts[done].begin(), inserts[done].end(), done) != inserts[done].end();
      if (component.size() > 1 || self)
        for (const std::size_t b : component) cyclic.insert(names[b]);
    }
  }
  return cyclic;
}

}  // namespace host::jobs

/*
** The step table of a compiled RezizuZ library: the steps from every set of
** pins reachable, and for libraries without twins the scan table of the
** matches that start at one letter and the flat steps of the run that reads
** each text once. Why the tables exist and what holds them to the walk of
** the check tree: vqi_rezizuz_table.h.
**
** Tested by rezizuz_table_test.cc and fuzz/fuzz_rezizuz.cc.
*/
#include <assert.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vqi_rc.h"
#include "vqi_rezizuz.h"
#include "vqi_rezizuz_table.h"

/* See vqi_rezizuz.h. */
void vqi_phx_table_free(vq_phx_table* table) { delete table; }

/* See vqi_rezizuz.h. */
int vqi_phx_table_scans(const vq_phx_table* table) { return table && table->depth ? 1 : 0; }

/* See vqi_rezizuz.h. */
uint32_t vqi_phx_table_runs(const vq_phx_table* table) {
  if (!table) return 0;
  uint32_t runs = (table->steps.empty() ? 0 : VQ_PHX_RUN_STEPS) |
                  (table->depth ? VQ_PHX_RUN_SCAN : 0) | (table->flat.empty() ? 0 : VQ_PHX_RUN_ONCE);
  return runs & table->allowed;
}

/* See vqi_rezizuz.h. */
uint32_t vqi_phx_table_runs_limit(vq_phx_table* table, uint32_t mask) {
  if (!table) return 0;
  uint32_t before = table->allowed;
  table->allowed = mask;
  return before;
}

/* Collects the letters the checks at and below node name. */
static void named_letters(const vq_phx_check* node, std::vector<uint32_t>* out) {
  for (uint32_t i = 0; i < node->child_count; i++) {
    const vq_phx_check* c = &node->children[i];
    if (c->type == VQ_PHX_CHECK_CHAR) out->push_back(c->letter);
    if (c->type == VQ_PHX_CHECK_CLASS || c->type == VQ_PHX_CHECK_NOTCLASS)
      for (int32_t k = 0; k < c->cls.count; k++) out->push_back(c->cls.members[k]);
    named_letters(c, out);
  }
}

/* Appends to out the grabs of one step that the choice among grabs can
** tell apart from the whole group: the strongest (as find_priority_grab
** chooses within the group) and every twin, in their order. All grabs of a
** step end at the same letter, so the choice, which only ever narrows to
** the grabs up to the end of a step, chooses the same rule, and the search
** for a twin of the chosen rule sees every twin. */
static void group_keep(const std::vector<const vq_phx_raw_rule*>& group,
                       std::vector<const vq_phx_raw_rule*>* out) {
  if (group.empty()) return;
  size_t b = 0;
  for (size_t i = 1; i < group.size(); i++)
    if (group[i]->order < group[b]->order ||
        (group[i]->order == group[b]->order && group[i]->derived))
      b = i;
  for (size_t i = 0; i < group.size(); i++)
    if (i == b || group[i]->derived) out->push_back(group[i]);
}

/* A hash of a list of pins, for the states of a table being built. */
struct pins_hash {
  size_t operator()(const std::vector<const vq_phx_check*>& pins) const {
    size_t hash = pins.size();
    for (const vq_phx_check* p : pins) hash = hash * 1000003u ^ (size_t)(uintptr_t)p;
    return hash;
  }
};

/* Collects the nodes below node, in tree order. */
static void tree_nodes(const vq_phx_check* node, std::vector<const vq_phx_check*>* out) {
  for (uint32_t i = 0; i < node->child_count; i++) {
    out->push_back(&node->children[i]);
    tree_nodes(&node->children[i], out);
  }
}

/* The children of node that each symbol passes, in their order, for the
** nodes that go on. */
typedef struct phx_passing {
  std::unordered_map<const vq_phx_check*, uint32_t> slot_of;
  std::vector<uint32_t> pass_at;  /* slot * symbols + symbol: first of its children */
  std::vector<const vq_phx_check*> passing;
} phx_passing;

/* Makes the scan table of a library whose holder has no twin: from one
** start, the set of nodes a match stands at (sorted) and, per symbol, the
** set the passing children that go on make and the strongest rule among
** the passing children. Without twins every rule has an order of its own,
** so that rule is the only grab of the step the choice can take. Leaves
** the scan table empty when the holder has twins or the table grows past
** the limits of the step table. May throw std::bad_alloc. */
static void scan_make(vq_phx_table* t, const vq_phx_check* root, const vq_phx_raw_holder* holder,
                      const phx_passing& pass) {
  uint32_t depth = 1;
  for (uint32_t i = 0; i < holder->count; i++) {
    const vq_phx_raw_rule* r = holder->rules[i];
    if (r->derived || r->order != (int32_t)i) return;
    if (r->check_count > (int32_t)depth) depth = (uint32_t)r->check_count;
  }
  if (holder->count >= PHX_SCAN_NO_RULE) return;
  std::vector<std::vector<const vq_phx_check*>> states(2);
  states[1].push_back(root);
  std::unordered_map<std::vector<const vq_phx_check*>, uint32_t, pins_hash> ids;
  ids[states[0]] = 0;
  ids[states[1]] = 1;
  std::vector<phx_scan_step> scan((size_t)2 * t->symbols, phx_scan_step{0, PHX_SCAN_NO_RULE});
  std::vector<const vq_phx_check*> made;
  for (uint32_t state = 1; state < states.size(); state++) {
    if (states.size() > PHX_TABLE_MAX_STATES ||
        (uint64_t)states.size() * t->symbols > PHX_TABLE_MAX_STEPS)
      return;
    scan.resize((size_t)(state + 1) * t->symbols);
    for (uint32_t symbol = 0; symbol < t->symbols; symbol++) {
      made.clear();
      uint32_t rule = PHX_NO_RULE;
      for (const vq_phx_check* node : states[state]) {
        size_t at = (size_t)pass.slot_of.at(node) * t->symbols + symbol;
        for (uint32_t k = pass.pass_at[at]; k < pass.pass_at[at + 1]; k++) {
          const vq_phx_check* child = pass.passing[k];
          if (child->rule) rule = std::min(rule, (uint32_t)child->rule->order);
          if (child->child_count) made.push_back(child);
        }
      }
      std::sort(made.begin(), made.end());
      auto found = ids.find(made);
      if (found == ids.end()) {
        found = ids.emplace(made, (uint32_t)states.size()).first;
        states.push_back(made);
      }
      uint16_t grab = (uint16_t)(rule == PHX_NO_RULE ? PHX_SCAN_NO_RULE : rule);
      scan[(size_t)state * t->symbols + symbol] = phx_scan_step{(uint16_t)found->second, grab};
    }
  }
  t->scan = std::move(scan);
  for (uint32_t i = 0; i < holder->count; i++) {
    const vq_phx_raw_rule* r = holder->rules[i];
    t->by_order.push_back(phx_scan_rule{r->check_count, r->split, r->flags,
                                        (uint32_t)t->emits.size(), r->emit_count});
    t->emits.insert(t->emits.end(), r->emit, r->emit + r->emit_count);
  }
  /* Room to read four letters from any emit list. */
  t->emits.insert(t->emits.end(), 4, 0);
  t->depth = depth;
}

/* Builds the table of a compiled tree: its steps, and its scan table when
** the holder has no twins. None when memory runs out, or when the steps
** would pass the limits above and no scan table is made; with a scan table
** the steps may be left empty, since runs then read the scan table. */
vq_phx_table* vqi_phx_table_make(const vq_phx_check* root, const vq_phx_raw_holder* holder) {
  vq_phx_table* t = new (std::nothrow) vq_phx_table();
  if (!t) return NULL;
  try {
    /* The symbols and the letter each stands for: the named letters that
    ** pass the same checks share one, and the other letters share the one
    ** of PHX_OTHER_LETTER. */
    std::vector<uint32_t> named;
    named_letters(root, &named);
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    std::vector<const vq_phx_check*> nodes;
    tree_nodes(root, &nodes);
    std::map<std::vector<bool>, uint32_t> by_checks;
    std::vector<uint32_t> stand_for;
    auto symbol_of = [&](uint32_t letter) {
      std::vector<bool> passes(nodes.size());
      for (size_t i = 0; i < nodes.size(); i++) passes[i] = phx_check_passes(letter, nodes[i]) != 0;
      auto found = by_checks.emplace(std::move(passes), (uint32_t)stand_for.size());
      if (found.second) stand_for.push_back(letter);
      return found.first->second;
    };
    t->symbol_other = symbol_of(PHX_OTHER_LETTER);
    t->symbol_bow = symbol_of(VQ_PHX_BOW);
    t->symbol_eow = symbol_of(VQ_PHX_EOW);
    t->symbol_any = symbol_of(VQ_PHX_ANY_LETTER);
    for (uint32_t l = 0; l < 256; l++) t->low[l] = t->symbol_other;
    for (uint32_t l : named) {
      if (l == VQ_PHX_BOW || l == VQ_PHX_EOW || l == VQ_PHX_ANY_LETTER) continue;
      uint32_t symbol = symbol_of(l);
      if (l < 256) {
        t->low[l] = symbol;
      } else {
        t->letters.push_back(l);
        t->letter_symbols.push_back(symbol);
      }
    }
    t->symbols = (uint32_t)stand_for.size();
    /* Per node that goes on (the root and every node of children) and per
    ** symbol, the children the symbol passes, in their order. */
    phx_passing pass;
    std::unordered_map<const vq_phx_check*, uint32_t>& slot_of = pass.slot_of;
    std::vector<uint32_t>& pass_at = pass.pass_at;
    std::vector<const vq_phx_check*>& passing = pass.passing;
    nodes.insert(nodes.begin(), root);
    for (const vq_phx_check* node : nodes) {
      if (!node->child_count && node != root) continue;
      slot_of[node] = (uint32_t)(pass_at.size() / t->symbols);
      for (uint32_t symbol = 0; symbol < t->symbols; symbol++) {
        pass_at.push_back((uint32_t)passing.size());
        for (uint32_t k = 0; k < node->child_count; k++)
          if (phx_check_passes(stand_for[symbol], &node->children[k]))
            passing.push_back(&node->children[k]);
      }
    }
    pass_at.push_back((uint32_t)passing.size());
    /* The states, from none, each step walked as a run walks it. */
    std::vector<std::vector<const vq_phx_check*>> states(1);
    std::unordered_map<std::vector<const vq_phx_check*>, uint32_t, pins_hash> ids;
    ids[states[0]] = 0;
    std::vector<const vq_phx_check*> made;
    std::vector<const vq_phx_raw_rule*> group;
    uint64_t checks = 0;
    bool stepped = true;
    for (uint32_t state = 0; stepped && state < states.size(); state++) {
      if (states.size() > PHX_TABLE_MAX_STATES ||
          (uint64_t)states.size() * t->symbols > PHX_TABLE_MAX_STEPS ||
          checks > PHX_TABLE_MAX_CHECKS) {
        stepped = false;
        break;
      }
      for (uint32_t symbol = 0; symbol < t->symbols; symbol++) {
        made.clear();
        group.clear();
        for (size_t v = 0; v <= states[state].size(); v++) {
          const vq_phx_check* node = v == 0 ? root : states[state][v - 1];
          size_t at = (size_t)slot_of[node] * t->symbols + symbol;
          for (uint32_t k = pass_at[at]; k < pass_at[at + 1]; k++) {
            const vq_phx_check* child = passing[k];
            checks++;
            if (child->rule) group.push_back(child->rule);
            if (child->child_count) made.push_back(child);
          }
        }
        phx_step step = {0, (uint32_t)t->grabs.size(), 0};
        group_keep(group, &t->grabs);
        step.grab_count = (uint32_t)(t->grabs.size() - step.grab_at);
        /* The newest pin comes first. */
        std::reverse(made.begin(), made.end());
        auto found = ids.find(made);
        if (found == ids.end()) {
          found = ids.emplace(made, (uint32_t)states.size()).first;
          states.push_back(made);
        }
        step.next = found->second;
        t->steps.push_back(step);
      }
    }
    /* The scan table stands at the pins of one start only, so it can be
    ** made where the step table grows too large; a table without either
    ** is none. */
    if (!stepped) {
      t->steps.clear();
      t->grabs.clear();
    }
    scan_make(t, root, holder, pass);
    /* Without twins a step keeps at most its strongest grab. */
    if (stepped && t->depth && states.size() < PHX_SCAN_NO_RULE) {
      t->flat.resize(t->steps.size());
      t->flat_rows = t->steps.size() < PHX_FLAT_UNREAD;
      for (size_t i = 0; i < t->steps.size(); i++) {
        const phx_step& step = t->steps[i];
        assert(step.grab_count <= 1);
        uint16_t rule = step.grab_count ? (uint16_t)t->grabs[step.grab_at]->order : PHX_SCAN_NO_RULE;
        uint32_t next = t->flat_rows ? step.next * t->symbols : step.next;
        t->flat[i] = phx_scan_step{(uint16_t)next, rule};
      }
    }
    if (!stepped && !t->depth) {
      delete t;
      return NULL;
    }
  } catch (const std::bad_alloc&) {
    delete t;
    return NULL;
  }
  return t;
}

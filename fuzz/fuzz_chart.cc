// Fuzzes the chart parser against a plain chart kept beside it: the input
// makes a small grammar (word and syntactic categories, rules of up to four
// right-hand categories, among them empty ones and cycles), a word list with
// category entries, a root, a range, the resource limit and the levels to
// score. The engine's run must give the same result and the same solutions
// (trees, ranges and scores, in order) as the plain chart, which follows the
// chart's steps as written: rule flags made again from the position's
// edges at every prediction, the next position searched for an equal
// lexical edge, every edge of the start position tried by the completer.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_category.h"
#include "vqi_chop.h"
#include "vqi_grammar.h"
#include "vqi_library.h"
#include "vqi_parse.h"
#include "vqi_parser.h"

namespace {

// One session serves every input. LLVMFuzzerInitialize opens it and it is never closed.
vq_session* handle = nullptr;
uint32_t grammar_index = VQ_LIB_NO_INDEX;

const char* const kWordCats[] = {"W0", "W1", "W2", "W3"};
const char* const kRuleCats[] = {"S0", "S1", "S2", "S3"};
// Most of these are small, so that a few edges at one position are enough to abandon a parse. The
// table is indexed with next(8), so its length and that bound must change together.
const uint32_t kLimits[] = {1, 2, 3, 5, 8, 13, 40, 2800};

// Reads the input a byte at a time; zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size, at = 0;
  // The bound must not be zero. Each call uses one byte while any are left, even for a bound of 1,
  // so adding or dropping a call changes what all later bytes mean.
  uint32_t next(uint32_t bound) { return at < size ? data[at++] % bound : 0; }
};

// The plain chart.
struct Edge {
  // Number of right-hand categories already matched, and so the index of the next one wanted.
  uint32_t dot = 0;
  bool complete = false;
  // Null for a lexical edge, which has entry set instead.
  const vq_grammar_rule* rule = nullptr;
  const vq_grammar_category* category = nullptr;
  uint32_t start = 0, end = 0;
  const vq_cat_likelihood* entry = nullptr;
  // Indexes into Plain::edges, not pointers, because that vector moves its elements as it grows.
  std::vector<size_t> children;
};

// Edges are only ever appended. positions[p] lists the edges that end at p in the order they were
// made, and serves both as the work list of plain_run and as the list the completer searches.
struct Plain {
  std::vector<Edge> edges;
  std::vector<std::vector<size_t>> positions;
  const vq_word_list* words;
  uint32_t n, limit;

  // Null both for a lexical edge and for an edge with nothing left to match. The predictor and the
  // scanner use the result unchecked, so they may only be called for an edge that still wants a
  // category.
  const vq_grammar_category* next(const Edge& e) const {
    if (!e.rule || e.dot >= vqi_grammar_rule_length(e.rule)) return nullptr;
    return vqi_grammar_rule_item_get(e.rule, (int32_t)e.dot);
  }
  // May move all edges and the position's list, so a reference into either must not be used after
  // this call.
  size_t add(Edge e, uint32_t p) {
    edges.push_back(std::move(e));
    positions[p].push_back(edges.size() - 1);
    return edges.size() - 1;
  }
  // Adds a dot-0 edge for each rule of the wanted category that is not yet at this position. The
  // flags keep a left-recursive rule such as S0 -> S0 W0 from being predicted again without end.
  int predictor(size_t x) {
    const vq_grammar_category* c = next(edges[x]);
    uint32_t p = edges[x].end;
    std::vector<const vq_grammar_rule*> flagged;
    for (size_t i : positions[p]) {
      const Edge& e = edges[i];
      if (e.dot == 0 && e.category == c && e.start == p && e.rule) flagged.push_back(e.rule);
    }
    for (uint32_t i = 0; i < vqi_grammar_category_rule_count(c); i++) {
      const vq_grammar_rule* r =
          static_cast<const vq_grammar_rule*>(vqi_ptrarray_get(c->rules, (int32_t)i));
      bool seen = false;
      for (const vq_grammar_rule* f : flagged) seen = seen || f == r;
      // Every right-hand category is counted as one word, even one that could match nothing. With
      // n = 3 and p = 2, a rule of length 1 stays and one of length 2 is skipped. The bound is the
      // whole word list, not the end of the range.
      if (seen || vqi_grammar_rule_length(r) + p > n) continue;
      Edge e;
      e.category = c;
      e.rule = r;
      e.start = e.end = p;
      // An empty rule has nothing to wait for, so plain_run hands its edge straight to the
      // completer at this same position.
      e.complete = vqi_grammar_rule_length(r) == 0;
      add(std::move(e), p);
      flagged.push_back(r);
    }
    // Checked once after the whole batch, and exactly limit edges are still allowed. The completer
    // checks after each edge instead, so the two stop at different points.
    return positions[p].size() > limit ? VQ_W_PARSE_ABANDONED : 0;
  }
  void scanner(size_t x) {
    const vq_grammar_category* c = next(edges[x]);
    uint32_t p = edges[x].end;
    if (p >= n || c->category.id == VQ_CATEGORY_NO_ID) return;
    const vq_ptrarray* items = static_cast<const vq_ptrarray*>(vqi_ptrarray_get(&words->list, (int32_t)p));
    const vq_cat_likelihood* entry = nullptr;
    // The first matching entry wins; further entries of the same category at this word are
    // ignored.
    for (int32_t i = 0; items && i < vqi_ptrarray_count(items) && !entry; i++) {
      const vq_cat_likelihood* item = static_cast<const vq_cat_likelihood*>(vqi_ptrarray_get(items, i));
      if (item && item->category && item->category->id == c->category.id) entry = item;
    }
    if (!entry) return;
    // Several edges at p may want the same word category. One lexical edge is enough, as the
    // completer advances all of them with it; a second would double the solutions.
    for (size_t i : positions[p + 1]) {
      const Edge& e = edges[i];
      if (!e.rule && e.category == c && e.start == p) return;
    }
    Edge e;
    e.category = c;
    e.start = p;
    e.end = p + 1;
    e.complete = true;
    e.entry = entry;
    add(std::move(e), p + 1);
  }
  int completer(size_t y) {
    uint32_t s = edges[y].start, end = edges[y].end;
    // The count is fixed before the loop. When y covers no words, s equals end and the new edges
    // land in the list being walked; this call does not try those.
    size_t count = positions[s].size();
    for (size_t i = 0; i < count; i++) {
      size_t w = positions[s][i];
      // Categories are compared by address, so all edges must come from the same loaded grammar.
      if (edges[w].complete || next(edges[w]) != edges[y].category) continue;
      Edge e;
      e.category = edges[w].category;
      e.rule = edges[w].rule;
      e.start = edges[w].start;
      e.end = end;
      e.dot = edges[w].dot + 1;
      e.complete = e.dot >= vqi_grammar_rule_length(e.rule);
      // Copied rather than moved, since edge w stays in the chart and other completed edges may
      // extend it in other ways.
      e.children = edges[w].children;
      e.children.push_back(y);
      add(std::move(e), end);
      if (positions[end].size() > limit) return VQ_W_PARSE_ABANDONED;
    }
    return 0;
  }
  // Gives for example S0(W0:30 S1()), where S1 matched an empty rule. A child is always older than
  // its parent, so the recursion ends even for cyclic rules.
  std::string tree(size_t i) const {
    const Edge& e = edges[i];
    if (e.entry)
      return std::string(e.category->category.abbreviation) + ":" + std::to_string(e.entry->likelihood);
    std::string text = std::string(e.category->category.abbreviation) + "(";
    for (size_t k = 0; k < e.children.size(); k++) text += (k ? " " : "") + tree(e.children[k]);
    return text + ")";
  }
  // Visits a parent before its children, left to right, with the root at depth 0. The sums are
  // left to the engine's own functions, so the comparison tests which nodes are scored, and at
  // what depth.
  void score(size_t i, uint32_t depth, uint32_t levels, vq_solution* s) const {
    const Edge& e = edges[i];
    vqi_solution_node_add(s, depth, levels, e.entry, e.rule ? e.rule->priority : 0);
    for (size_t c : e.children) score(c, depth + 1, levels, s);
  }
};

// The run of the plain chart: its result and its solutions as text.
int plain_run(const vq_word_list* words, vq_grammar_category* root, uint32_t first, uint32_t last,
              uint32_t limit, uint32_t levels, std::vector<std::string>* out) {
  Plain chart;
  chart.words = words;
  chart.n = (uint32_t)vqi_ptrarray_count(&words->list);
  chart.limit = limit;
  chart.positions.resize(chart.n + 1);
  // Widened first because last may be 0xFFFFFFFF, and adding 1 in 32 bits would give 0.
  uint64_t end64 = (uint64_t)last + 1;
  uint32_t end = end64 < chart.n ? (uint32_t)end64 : chart.n;
  // Equal values pass as a range of no words: first = 2 with last = 1 gives end = 2, while first =
  // 3 with last = 1 is refused.
  if (first > end) return VQ_E_ARG;
  vq_grammar_rule start_rule;
  if (vqi_grammar_rule_init(nullptr, &start_rule, 90) != 0 ||
      vqi_grammar_rule_item_append(&start_rule, root) != 0)
    abort();
  Edge start;
  start.rule = &start_rule;
  start.start = start.end = first;
  // Pushed directly instead of through add, so the start edge is in no position list: it does not
  // count towards the limit, is never completed, and its rule's priority enters no score.
  chart.edges.push_back(start);
  // For a root that is not syntactic nothing is predicted, so the chart stays empty and the run
  // succeeds without solutions.
  int rc = vqi_grammar_category_is_syntactic(root) ? chart.predictor(0) : 0;
  // The end position is included because its edges still have to be completed. If words follow the
  // range, the scanner may add edges at end + 1, which are never visited.
  for (uint32_t p = first; rc == 0 && p <= end; p++) {
    // The list grows while it is walked, so its size must be read again at each step.
    for (size_t i = 0; rc == 0 && i < chart.positions[p].size(); i++) {
      size_t e = chart.positions[p][i];
      const vq_grammar_category* next = chart.next(chart.edges[e]);
      if (chart.edges[e].complete) rc = chart.completer(e);
      else if (next && vqi_grammar_category_is_syntactic(next)) rc = chart.predictor(e);
      else if (next) chart.scanner(e);
    }
  }
  if (rc == 0) {
    for (size_t e : chart.positions[end]) {
      const Edge& edge = chart.edges[e];
      if (!edge.complete || edge.start != first || edge.category != root) continue;
      vq_solution s;
      memset(&s, 0, sizeof s);
      chart.score(e, 0, levels, &s);
      vqi_solution_score_add(&s, levels);
      // For an empty range the second number is one below the first, as in 3..2; with no words at
      // all it wraps to 4294967295.
      out->push_back(chart.tree(e) + " " + std::to_string(first) + ".." + std::to_string(end - 1) +
                     "=" + std::to_string(s.score));
    }
  }
  // The start edge points at this local rule, so it is freed only after the chart's last use.
  vqi_grammar_rule_free(&start_rule);
  return rc;
}

// A chart solution's tree as the plain chart writes it.
std::string engine_tree(const vq_chart_node* node) {
  const vq_chart_edge* e = node->edge;
  if (e->word_entry)
    return std::string(e->category->category.abbreviation) + ":" + std::to_string(e->word_entry->likelihood);
  std::string text = std::string(e->category->category.abbreviation) + "(";
  for (uint32_t k = 0; k < node->child_count; k++) text += (k ? " " : "") + engine_tree(node->children[k]);
  return text + ")";
}

// An analysed word list with category records of its own.
struct WordList {
  vq_word_list list;
  std::vector<vq_cat_likelihood*> entries;
  WordList() {
    memset(&list, 0, sizeof list);
    vqi_ptrarray_init(&list.list, 0);
    // The lists own nothing they hold; the destructor frees the word arrays, records and
    // categories itself.
    vqi_ptrarray_free_fn_set(&list.list, vqi_noop_free);
  }
  ~WordList() {
    for (vq_cat_likelihood* e : entries) {
      free(e->category);
      free(e);
    }
    for (int32_t i = 0; i < list.list.count; i++) {
      vq_ptrarray* items = static_cast<vq_ptrarray*>(list.list.items[i]);
      vqi_ptrarray_destroy(items);
      free(items);
    }
    vqi_ptrarray_destroy(&list.list);
  }
  vq_ptrarray* word() {
    vq_ptrarray* items = static_cast<vq_ptrarray*>(calloc(1, sizeof(vq_ptrarray)));
    vqi_ptrarray_init(items, 0);
    vqi_ptrarray_free_fn_set(items, vqi_noop_free);
    vqi_ptrarray_append(&list.list, items);
    return items;
  }
  void entry(vq_ptrarray* word, const char* abbr, uint32_t likelihood) {
    vq_cat_likelihood* e = static_cast<vq_cat_likelihood*>(calloc(1, sizeof *e));
    e->likelihood = likelihood;
    e->category = static_cast<vq_category*>(calloc(1, sizeof(vq_category)));
    if (vqi_category_init(handle, e->category, abbr, "") != 0) abort();
    entries.push_back(e);
    vqi_ptrarray_append(word, e);
  }
};

// Fills the fuzz grammar: NUM, the word and rule categories, then the rules
// the input gives (those the grammar refuses, such as equal ones, are left
// out). The stub.
vq_library_stub* grammar_fill(Input& in) {
  vq_library_stub* stub = nullptr;
  if (vqi_grammar_request(handle, grammar_index, &stub) != 0) abort();
  if (vqi_grammar_data_init(handle, stub) != 0) abort();
  std::vector<const char*> all = {"NUM"};
  for (const char* c : kWordCats) all.push_back(c);
  for (const char* c : kRuleCats) all.push_back(c);
  for (const char* abbr : all) {
    vq_grammar_category record;
    if (vqi_grammar_category_init(handle, &record, abbr, abbr) != 0) abort();
    if (vqi_grammar_category_add(handle, stub, &record, nullptr) != 0) abort();
    vqi_grammar_category_free(&record);
  }
  uint32_t rules = in.next(14);
  for (uint32_t r = 0; r < rules; r++) {
    const char* lhs = kRuleCats[in.next(4)];
    vq_grammar_rule rule;
    if (vqi_grammar_rule_init(nullptr, &rule, 10 + 10 * in.next(9)) != 0) abort();
    uint32_t length = in.next(5);
    for (uint32_t k = 0; k < length; k++) {
      // 0 to 3 pick a word category, 4 to 7 a rule category and 8 NUM, so 6 gives S2.
      uint32_t pick = in.next(9);
      const char* item = pick < 4 ? kWordCats[pick] : pick < 8 ? kRuleCats[pick - 4] : "NUM";
      vqi_grammar_rule_item_append(&rule, vqi_grammar_category_find(stub, item));
    }
    (void)vqi_grammar_rule_add(handle, stub, lhs, &rule, nullptr);
    vqi_grammar_rule_free(&rule);
  }
  return stub;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  handle = vqfuzz::open_handle();
  vq_library_loader loader;
  memset(&loader, 0, sizeof loader);
  loader.unload = vqi_grammar_unloader;
  if (vqi_library_create(handle, VQ_LIB_GRAMMAR, "fuzz_chart", 0, &loader, &grammar_index) != 0)
    abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(handle);
  Input in{data, size};
  vq_library_stub* stub = grammar_fill(in);
  const char* root_abbr = in.next(5) == 0 ? kWordCats[in.next(4)] : kRuleCats[in.next(4)];
  vq_grammar_category* root = vqi_grammar_category_find(stub, root_abbr);
  uint32_t root_index = (uint32_t)vqi_grammar_category_index_get(stub, root_abbr);
  // The plain chart still follows root after this release, so the grammar must stay loaded and
  // unchanged until plain_run returns.
  if (vqi_grammar_release(handle, stub) != 0) abort();

  WordList words;
  uint32_t n = in.next(7);
  for (uint32_t w = 0; w < n; w++) {
    vq_ptrarray* word = words.word();
    uint32_t entries = in.next(4);
    for (uint32_t k = 0; k < entries; k++) {
      uint32_t pick = in.next(6);
      words.entry(word, pick < 4 ? kWordCats[pick] : pick == 4 ? kRuleCats[in.next(4)] : "NUM",
                  10 + 20 * in.next(5));
    }
  }
  // Reaches n + 1, which lies beyond any possible end, so the refusal of a bad range is tested
  // too.
  uint32_t first = in.next(n + 2);
  uint32_t last = in.next(4) == 0 ? 0xFFFFFFFFu : in.next(n + 1);
  vq_parse_opt_params params;
  vqi_parse_opt_params_init(&params);
  params.override_on = 1;
  params.levels_to_score = 5 + in.next(6);
  params.resource_limit = kLimits[in.next(8)];
  params.input_length = 0;

  vq_parser* parser = nullptr;
  if (vqi_parser_factory_get(handle, VQ_PARSER_CHART, grammar_index, root_index, &params, &parser) != 0)
    abort();
  vq_solution_list list;
  memset(&list, 0, sizeof list);
  int rc = vqi_parser_run(handle, parser, &words.list, first, last, &list);
  std::vector<std::string> got;
  for (int32_t i = 0; i < vqi_ptrarray_count(&list); i++) {
    const vq_solution* s = static_cast<const vq_solution*>(vqi_ptrarray_get(&list, i));
    got.push_back(engine_tree(s->chart_root) + " " + std::to_string(s->first_word) + ".." +
                  std::to_string(s->last_word) + "=" + std::to_string(s->score));
  }
  std::vector<std::string> want;
  int want_rc = plain_run(&words.list, root, first, last, params.resource_limit,
                          params.levels_to_score, &want);
  // The result codes must be equal, warnings included. A run that the plain chart refuses or
  // abandons has no solutions there, so the engine must then return an empty list as well.
  if (rc != want_rc || got != want) abort();
  vqi_solution_list_destroy(&list);
  vqi_parser_release(handle, parser);
  return 0;
}

// A small fixture for the parser tests: a run-time handle whose knowledge
// base holds grammars built in memory, and analysed word lists built
// directly from (category, likelihood) pairs, so that the engines run
// without files, vocabularies or a morphological analyzer.
#ifndef PFACT_FIXTURE_H
#define PFACT_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_category.h"
#include "vqi_chop.h"
#include "vqi_grammar.h"
#include "vqi_library.h"
#include "vqi_parse.h"
#include "vqi_parser.h"

namespace ptest {

// One analysed word: its (abbreviation, likelihood) entries in order.
using Word = std::vector<std::pair<std::string, uint32_t>>;

// An analysed word list on the heap with its own category records.
class Words {
 public:
  Words(vq_session* h, const std::vector<Word>& words) {
    memset(&list_, 0, sizeof list_);
    vqi_ptrarray_init(&list_.list, 0);
    vqi_ptrarray_free_fn_set(&list_.list, vqi_noop_free);
    for (const Word& w : words) {
      vq_ptrarray* items = static_cast<vq_ptrarray*>(calloc(1, sizeof(vq_ptrarray)));
      vqi_ptrarray_init(items, 0);
      vqi_ptrarray_free_fn_set(items, vqi_noop_free);
      for (const auto& [abbr, likelihood] : w) {
        vq_cat_likelihood* entry = static_cast<vq_cat_likelihood*>(calloc(1, sizeof *entry));
        entry->likelihood = likelihood;
        entry->category = static_cast<vq_category*>(calloc(1, sizeof(vq_category)));
        EXPECT_EQ(0, vqi_category_init(h, entry->category, abbr.c_str(), ""));
        vqi_ptrarray_append(items, entry);
      }
      vqi_ptrarray_append(&list_.list, items);
    }
  }
  ~Words() {
    for (int32_t i = 0; i < list_.list.count; i++) {
      vq_ptrarray* items = static_cast<vq_ptrarray*>(list_.list.items[i]);
      for (int32_t k = 0; k < items->count; k++) {
        vq_cat_likelihood* entry = static_cast<vq_cat_likelihood*>(items->items[k]);
        free(entry->category);
        free(entry);
      }
      vqi_ptrarray_destroy(items);
      free(items);
    }
    vqi_ptrarray_destroy(&list_.list);
  }
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;
  const vq_word_list* get() const { return &list_; }

 private:
  vq_word_list list_;
};

// n words that each carry the same entries.
inline std::vector<Word> repeat(const Word& w, size_t n) { return std::vector<Word>(n, w); }

// A solution list that is released when the object goes.
struct Solutions {
  vq_solution_list list;
  Solutions() { memset(&list, 0, sizeof list); }
  ~Solutions() { vqi_solution_list_destroy(&list); }
  int32_t count() const { return vqi_ptrarray_count(&list); }
  vq_solution* at(int32_t i) const {
    return static_cast<vq_solution*>(vqi_ptrarray_get(&list, i));
  }
};

// A rule: category, right-hand side, priority.
struct Rule {
  std::string lhs;
  std::vector<std::string> rhs;
  uint32_t priority;
};

class ParserKb : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = vqtest::make_home(dir_);
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), nullptr));
  }

  // Makes an in-memory grammar: the categories (word categories unless a
  // rule names them on its left), "NUM" first unless without_number, then
  // the rules. Returns the grammar index.
  uint32_t grammar(const std::string& name, std::initializer_list<std::string> categories,
                   std::initializer_list<Rule> rules, bool without_number = false) {
    vq_library_loader loader;
    memset(&loader, 0, sizeof loader);
    loader.unload = vqi_grammar_unloader;
    uint32_t index = VQ_LIB_NO_INDEX;
    EXPECT_EQ(0, vqi_library_create(h_, VQ_LIB_GRAMMAR, name.c_str(), 0, &loader, &index));
    vq_library_stub* stub = nullptr;
    EXPECT_EQ(0, vqi_grammar_request(h_, index, &stub));
    EXPECT_EQ(0, vqi_grammar_data_init(h_, stub));
    std::vector<std::string> all;
    if (!without_number) all.push_back("NUM");
    all.insert(all.end(), categories.begin(), categories.end());
    for (const std::string& abbr : all) {
      vq_grammar_category record;
      EXPECT_EQ(0, vqi_grammar_category_init(h_, &record, abbr.c_str(), abbr.c_str()));
      EXPECT_EQ(0, vqi_grammar_category_add(h_, stub, &record, nullptr)) << abbr;
      vqi_grammar_category_free(&record);
    }
    for (const Rule& r : rules) {
      vq_grammar_rule rule;
      EXPECT_EQ(0, vqi_grammar_rule_init(nullptr, &rule, r.priority));
      for (const std::string& item : r.rhs)
        EXPECT_EQ(0, vqi_grammar_rule_item_append(&rule, vqi_grammar_category_find(stub, item.c_str())))
            << item;
      EXPECT_EQ(0, vqi_grammar_rule_add(h_, stub, r.lhs.c_str(), &rule, nullptr)) << r.lhs;
      vqi_grammar_rule_free(&rule);
    }
    EXPECT_EQ(0, vqi_grammar_release(h_, stub));
    return index;
  }

  uint32_t category_index(uint32_t g, const std::string& abbr) {
    vq_library_stub* stub = nullptr;
    EXPECT_EQ(0, vqi_grammar_get(h_, g, &stub));
    return (uint32_t)vqi_grammar_category_index_get(stub, abbr.c_str());
  }

  // The optimisation record with the override on and these values.
  static vq_parse_opt_params values(uint32_t levels, uint32_t limit, uint32_t input) {
    vq_parse_opt_params p;
    vqi_parse_opt_params_init(&p);
    p.override_on = 1;
    p.levels_to_score = levels;
    p.resource_limit = limit;
    p.input_length = input;
    return p;
  }

  // An engine parser of kind for the root, with values.
  vq_parser* engine(uint32_t kind, uint32_t g, const std::string& root,
                    const vq_parse_opt_params* params = nullptr) {
    vq_parser* p = nullptr;
    EXPECT_EQ(0, vqi_parser_factory_get(h_, kind, g, category_index(g, root), params, &p));
    held_.push_back(p);
    return p;
  }

  void TearDown() override {
    for (vq_parser* p : held_) vqi_parser_release(h_, p);
  }

  // The tree of a solution as text: "CAT(child child)" with word
  // categories as "cat:likelihood".
  static std::string tree(const vq_solution_rule* rule) {
    const char* parent = nullptr;
    EXPECT_EQ(0, vqi_solution_rule_parent_abbr(rule, &parent));
    uint32_t terminal = 0, children = 0;
    EXPECT_EQ(0, vqi_solution_rule_terminal(rule, &terminal));
    EXPECT_EQ(0, vqi_solution_rule_child_count(rule, &children));
    uint32_t likelihood = 0;
    if (vqi_solution_rule_likelihood(rule, &likelihood) == 0 && children == 0)
      return std::string(parent) + ":" + std::to_string(likelihood);
    std::string text = std::string(parent) + "(";
    for (uint32_t i = 0; i < children; i++) {
      vq_solution_rule child = {rule->solution, nullptr};
      EXPECT_EQ(0, vqi_solution_rule_child(rule, i, &child.node));
      text += (i ? " " : "") + tree(&child);
    }
    return text + ")";
  }
  static std::string tree(vq_solution* s) {
    vq_solution_rule* rule = nullptr;
    EXPECT_EQ(0, vqi_solution_rule_create(nullptr, s, &rule));
    std::string text = tree(rule);
    free(rule);
    return text;
  }
  // Every solution's tree and score, in list order.
  static std::vector<std::string> trees(const Solutions& s) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < s.count(); i++)
      out.push_back(tree(s.at(i)) + "=" + std::to_string(s.at(i)->score));
    return out;
  }

  vqtest::TempDir dir_;
  std::string home_;
  vqtest::Session h_;
  std::vector<vq_parser*> held_;
};

}  // namespace ptest

#endif  // PFACT_FIXTURE_H

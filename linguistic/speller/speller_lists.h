// Word lists and creation records for the speller's tests, fuzz targets and
// benchmarks: a list object over a vector of entries (what the engine hands
// over is the same kind of object over its schemes), the seven-list fixture
// read from plain files (one entry a line, a tab before the second field),
// and the default phase of a creation record.
#ifndef PM_SPELLER_LISTS_H
#define PM_SPELLER_LISTS_H

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "vqpm_speller.h"

namespace speller_lists {

using entries = std::vector<std::pair<std::string, std::string>>;

// A word list over a vector of entries; resets counts the passes.
struct vector_list {
  vqpm_speller_list head;
  entries items;
  size_t cursor = 0;
  int resets = 0;
  explicit vector_list(entries e = {}) : items(std::move(e)) {
    head.next = [](vqpm_speller_list* l, const char** a, const char** b) {
      auto* self = reinterpret_cast<vector_list*>(l);
      if (self->cursor >= self->items.size()) return -1;
      *a = self->items[self->cursor].first.c_str();
      *b = self->items[self->cursor].second.c_str();
      self->cursor++;
      return 0;
    };
    head.reset = [](vqpm_speller_list* l) {
      auto* self = reinterpret_cast<vector_list*>(l);
      self->cursor = 0;
      self->resets++;
    };
  }
  vector_list(const vector_list&) = delete;
  vector_list& operator=(const vector_list&) = delete;
  vqpm_speller_list* list() { return &head; }
};

// The entries of a file: a line each, the second field after the first tab.
inline entries read_entries(const std::string& path) {
  entries e;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) e.push_back({line, ""});
    else e.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return e;
}

// The files of the seven-list fixture, in the order of the creation record.
inline const char* const fixture_files[VQPM_SPELLER_LIST_COUNT] = {
    "checking.txt",    "mapping.txt",          "candidates.txt",          "compounds.txt",
    "frequencies.txt", "compound_frequencies.txt", "variations.txt"};

// The default phase of a creation record: the engine's switches and Medium
// threshold, with the costs and budget that spell English word lists best.
// Against the engine's preset costs: a matched letter earns 0.1 instead of
// 0.05 and a missing letter or swapped pair costs 0.15 and 0.05 instead of
// 0.2 and 0.1, so that longer corrections of the typed word are not beaten
// by short words one replacement away; a capital first letter that was typed
// in lower case costs 0.2, so that "Brontosaurus" neither ties with nor
// spends the search on behalf of "brontosaurus"; and the search may make
// 20000 states, since a word with two errors is rarely reached in 5000.
inline vqpm_speller_phase default_phase() {
  vqpm_speller_phase p{};
  p.mandatory = 1;
  p.insert_cost = 0.15;
  p.delete_cost = 0.15;
  p.identity_cost = -0.1;
  p.identity_spell_cost = 0.05;
  p.identity_phon_cost = 0.1;
  p.whitespace_cost = 0.3;
  p.whitespace_compound_cost = 0.2;
  p.transpose_cost = 0.05;
  p.replace_cost = 0.2;
  p.first_letter_to_upper_weight = 0.2;
  p.do_insertion = 1;
  p.do_deletion = 1;
  p.do_identity = 1;
  p.do_whitespaceinsertion_compound = 1;
  p.do_transposition = 1;
  p.do_replacement = 1;
  p.threshold = 0.4;
  p.maxstates = 20000;
  return p;
}

// A creation record over seven lists and its phases, with the engine's
// limits (3 suggestions, minimum length 1, score scale 3).
struct creation {
  vector_list lists[VQPM_SPELLER_LIST_COUNT];
  std::vector<vqpm_speller_phase> phases{default_phase()};
  vqpm_speller_params params{};
  creation() {
    params.max_suggestions = 3;
    params.min_word_length = 1;
    params.score_scale = 3.0;
    params.extra_switch = 1;
  }
  // The fixture of directory dir.
  void read_fixture(const std::string& dir) {
    for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) lists[i].items = read_entries(dir + "/" + fixture_files[i]);
  }
  const vqpm_speller_params* get() {
    for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) params.lists[i] = lists[i].list();
    params.phase_count = (uint32_t)phases.size();
    params.phases = phases.empty() ? nullptr : phases.data();
    return &params;
  }
};

}  // namespace speller_lists

#endif  // PM_SPELLER_LISTS_H

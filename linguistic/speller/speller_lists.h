// Word lists and creation records for the speller's tests, fuzz targets and
// benchmarks: a list object over a vector of entries (what the engine hands
// over is the same kind of object over its schemes), the seven-list fixture
// read from plain files (one entry a line, a tab before the second field),
// the default phase of a creation record, and the speller presets of a
// match definition file (the sample knowledge base's English costs).
#ifndef PM_SPELLER_LISTS_H
#define PM_SPELLER_LISTS_H

#include <stdlib.h>

#include <fstream>
#include <iterator>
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

// The default phase of a creation record: the phase defaults of the
// engine's Medium preset (its switches, costs, threshold and search states).
// The costs that spell English word lists best are the sample knowledge
// base's (the Name match definition's family-name speller,
// samples/kb-src/locale/enusa.mat.Name.loc.xml), which the speller
// benchmarks read.
inline vqpm_speller_phase default_phase() {
  vqpm_speller_phase p{};
  p.mandatory = 1;
  p.insert_cost = 0.2;
  p.delete_cost = 0.15;
  p.identity_cost = -0.05;
  p.identity_spell_cost = 0.05;
  p.identity_phon_cost = 0.1;
  p.whitespace_cost = 0.3;
  p.whitespace_compound_cost = 0.2;
  p.transpose_cost = 0.1;
  p.replace_cost = 0.2;
  p.do_insertion = 1;
  p.do_deletion = 1;
  p.do_identity = 1;
  p.do_whitespaceinsertion_compound = 1;
  p.do_transposition = 1;
  p.do_replacement = 1;
  p.threshold = 0.4;
  p.maxstates = 5000;
  return p;
}

// A speller preset of a match definition file, as the engine reads it: the
// phase of its first record over the default phase (each column found sets
// its field; a switch is on exactly when its field is 1), and its two
// suggestion limits.
struct preset {
  vqpm_speller_phase phase = default_phase();
  uint32_t per_word = 0, total = 0;
};

// The text of element or property `name` ("<field column=\"name\">text<")
// after position at of a file's text, before position end; empty when none.
inline std::string preset_field(const std::string& text, const char* kind, const char* name, size_t at,
                                size_t end) {
  const std::string open = std::string("<") + kind + " " + (kind[0] == 'f' ? "column" : "name") + "=\"" + name + "\">";
  size_t from = text.find(open, at);
  if (from == std::string::npos || from >= end) return "";
  from += open.size();
  return text.substr(from, text.find('<', from) - from);
}

// The preset named level ("Medium") of the first speller of a match
// definition file (the sample knowledge base's plain source); false when
// the file has no such preset.
inline bool read_preset(const std::string& path, const char* level, preset* out) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string named = std::string("<property name=\"Name\">") + level + "</property>";
  for (size_t at = text.find("type=\"Preset\""); at != std::string::npos; at = text.find("type=\"Preset\"", at + 1)) {
    const size_t end = text.find("</file>", at);
    if (text.compare(text.find("<property", at), named.size(), named) != 0) continue;
    const size_t record = text.find("<record", at);
    if (record == std::string::npos || record > end) return false;
    preset p;
    p.per_word = (uint32_t)atoi(preset_field(text, "property", "Max Suggestions Per Word", at, end).c_str());
    p.total = (uint32_t)atoi(preset_field(text, "property", "Max Suggestions Total", at, end).c_str());
    /* Each column: its cost field, or its count field (a switch: 1 or 0). */
    using P = vqpm_speller_phase;
    const struct {
      const char* name;
      double P::*cost;
      uint32_t P::*count;
      bool is_switch;
    } columns[] = {
        {"Insertion Cost", &P::insert_cost, nullptr, false}, {"Deletion Cost", &P::delete_cost, nullptr, false},
        {"Identity Cost", &P::identity_cost, nullptr, false}, {"Identity Spell Cost", &P::identity_spell_cost, nullptr, false},
        {"Identity Phon Cost", &P::identity_phon_cost, nullptr, false}, {"Whitespace Cost", &P::whitespace_cost, nullptr, false},
        {"Compound Whitespace Cost", &P::whitespace_compound_cost, nullptr, false},
        {"Transpose Cost", &P::transpose_cost, nullptr, false}, {"Replace Cost", &P::replace_cost, nullptr, false},
        {"First Letter To Upper Cost", &P::first_letter_to_upper_weight, nullptr, false},
        {"Upper To Lower Cost", &P::upper_to_lower_cost, nullptr, false}, {"Threshold", &P::threshold, nullptr, false},
        {"Do Insertion", nullptr, &P::do_insertion, true}, {"Do Deletion", nullptr, &P::do_deletion, true},
        {"Do Whitespace Insertion", nullptr, &P::do_whitespaceinsertion, true},
        {"Do Compound WS Insertion", nullptr, &P::do_whitespaceinsertion_compound, true},
        {"Do Transposition", nullptr, &P::do_transposition, true}, {"Do Replacement", nullptr, &P::do_replacement, true},
        {"Do Speller Phonetics", nullptr, &P::do_phonetics, true}, {"Max States", nullptr, &P::maxstates, false}};
    const size_t record_end = text.find("</record>", record);
    for (const auto& c : columns) {
      std::string v = preset_field(text, "field", c.name, record, record_end);
      if (v.empty()) continue;
      if (c.cost != nullptr)
        p.phase.*c.cost = atof(v.c_str());
      else
        p.phase.*c.count = c.is_switch ? (v == "1" ? 1u : 0u) : (uint32_t)atoi(v.c_str());
    }
    *out = p;
    return true;
  }
  return false;
}

// The sample knowledge base's plain source of the Name match definition,
// whose family-name speller holds the costs that spell English word lists
// best; VQ_SAMPLE_KB_SRC names the sample sources' folder.
#ifdef VQ_SAMPLE_KB_SRC
inline const char kSampleNameMatch[] = VQ_SAMPLE_KB_SRC "/locale/enusa.mat.Name.loc.xml";
#endif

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

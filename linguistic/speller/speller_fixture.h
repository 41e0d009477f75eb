// Test helper: SPELLERs made the way the speller build makes them. A
// checking dictionary and a correction dictionary come from word lists
// through _mkdic and _trst, the character mapping from aligned pairs
// through _extrac and _generalize, and "speller.ini", "core.init" and the
// cost files "pass_<i>" are written here before init_speller_from_ini
// reads them. The ranked speller's tests build on the same set-up.
#ifndef PM_SPELLER_FIXTURE_H
#define PM_SPELLER_FIXTURE_H

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fsa_fixture.h"
#include "speller.h"
#include "speller_kit.h"
#include "tools_fixture.h"

// The costs and switches of one phase, as the cost file names them.
struct phase_costs {
  std::map<std::string, float> values;
  // The engine's defaults: the costs and switches of a match definition's
  // phase, with its Medium threshold.
  static phase_costs defaults() {
    phase_costs p;
    p.values = {{"mandatory", 1},
                {"insert_cost", 0.2f},
                {"delete_cost", 0.15f},
                {"identity_cost", -0.05f},
                {"identity_spell_cost", 0.05f},
                {"identity_phon_cost", 0.1f},
                {"whitespace_cost", 0.3f},
                {"whitespace_compound_cost", 0.2f},
                {"transpose_cost", 0.1f},
                {"replace_cost", 0.2f},
                {"first_letter_to_upper_weight", 0},
                {"upper_to_lower_cost", 0},
                {"do_insertion", 1},
                {"do_deletion", 1},
                {"do_identity", 1},
                {"do_whitespaceinsertion", 0},
                {"do_whitespaceinsertion_compound", 1},
                {"do_transposition", 1},
                {"do_replacement", 1},
                {"do_phonetics", 0},
                {"threshold", 0.4f},
                {"maxstates", 5000}};
    return p;
  }
  phase_costs& set(const std::string& key, float v) {
    values[key] = v;
    return *this;
  }
  std::string text() const {
    std::ostringstream s;
    for (auto& [k, v] : values) s << v << "\t0\t" << k << "\n";
    return s.str();
  }
};

class SpellerBuild : public Tools {
 protected:
  static std::string read_fixture(const std::string& name) {
    std::ifstream in(std::string(VQ_SPELLER_TESTDATA) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The mapping files "map.bin" and "map.zip" from aligned pairs, through
  // both passes of _extrac, the first line per word, -gmap and -fszip.
  static void make_mapping(const std::string& pairs) {
    put("map.corrected", pairs);
    ASSERT_EQ(run(_extrac, {"_extrac", "-2"}, "map.corrected", "foo").rc, 0);
    ASSERT_EQ(run(_extrac, {"_extrac", "-3"}, "foo", "mapspell").rc, 0);
    std::istringstream lines(get("mapspell"));
    std::string line, last, kept;
    while (std::getline(lines, line)) {
      std::string w = line.substr(0, line.find(' '));
      if (w != last) kept += line + "\n";
      last = w;
    }
    put("mapspell.func", kept);
    result r = run(_generalize, {"_generalize", "-gmap"}, "mapspell.func", "map.bin");
    ASSERT_EQ(r.rc, 0) << r.err;
    r = run(_generalize, {"_generalize", "-fszip"}, "map.bin", "map.zip");
    ASSERT_EQ(r.rc, 0) << r.err;
  }

  // The correction dictionary "corr.fso" from the words and "map.zip".
  static void make_correction(const std::string& words) {
    int rc = -1;
    ASSERT_EQ(protect([&] { rc = speller_kit::make_correction(words); }), 0);
    ASSERT_EQ(rc, 0);
  }

  // Every file of a SPELLER over words with the given phases; the init
  // file is "speller.ini". extra_ini lines go at its end.
  static void write_speller_files(const std::string& words, const std::vector<phase_costs>& phases,
                                  const std::string& pairs = "a a\n", const std::string& extra_ini = "") {
    make_mapping(pairs);
    make_correction(words);
    make_dir("check.dir", words);
    put("core.init", "zip\tcorr.fso\nmap\tmap.zip\nfcheck\tcheck.dir\nchecking_complete\t1\n");
    std::string ini = "core_init\tcore.init\n";
    for (size_t i = 0; i < phases.size(); i++) {
      std::string name = "pass_" + std::to_string(i);
      put(name.c_str(), phases[i].text());
      ini += "passe\t" + std::to_string(i) + "\t" + name + "\n";
    }
    put("speller.ini", ini + extra_ini);
  }

  // init_speller_from_ini on "speller.ini", under a protected call.
  static SPELLER* load_speller(const char* ini = "speller.ini") {
    SPELLER* s = nullptr;
    int rc = protect([&] {
      vstream* vs = p_fopen(ini, "r");
      s = init_speller_from_ini(vs);
      p_fclose(vs);
    });
    EXPECT_EQ(rc, 0) << get("err");
    return s;
  }

  static SPELLER* build_speller(const std::string& words, const std::vector<phase_costs>& phases,
                                const std::string& pairs = "a a\n") {
    write_speller_files(words, phases, pairs);
    return load_speller();
  }

  // The bytes a writer puts into a file, and what a reader makes of bytes.
  template <typename W>
  static std::string bytes_of(W write) {
    vstream* vs = p_fopen("bytes", "w");
    write(vs);
    p_fclose(vs);
    return get("bytes");
  }
  template <typename R>
  static auto read_back(const std::string& bytes, R read) {
    put("bytes", bytes);
    vstream* vs = p_fopen("bytes", "r");
    auto x = read(vs);
    p_fclose(vs);
    return x;
  }

  // The suggestions of suggest_word_sp, one per entry.
  static std::vector<std::string> suggest(SPELLER* s, const char* word) {
    dstr* out = init_dstr(100);
    std::vector<uint32_t> offsets(100000);
    uint32_t n = suggest_word_sp(out, offsets.data(), '\n', word, s);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < n; i++) {
      uint32_t end = offsets[i + 1] - (i + 1 < n ? 1 : 0);
      got.emplace_back(out->text + offsets[i], end - offsets[i]);
    }
    rm_dstr(out);
    return got;
  }
};

#endif  // PM_SPELLER_FIXTURE_H

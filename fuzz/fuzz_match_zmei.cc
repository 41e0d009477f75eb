// Fuzzes match definitions between two knowledge bases: the input is read
// as a plain document and loaded as a match definition of L1 of a source
// knowledge base; its prerequisites are listed, it is compared with itself
// and copied into a second knowledge base under a new name, with items
// that rename a few library names, and the copy gets list edits whose
// names and indexes come from the input. The copy and the source
// definition are removed again, which must give back every library
// reference either side took.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../engine/match/matchrun_kb.h"
#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

static vq_session* source = nullptr;
static vq_session* target = nullptr;
static vq_zmei_item renames[3];
static vq_zmei_item* items[3] = {&renames[0], &renames[1], &renames[2]};

// A fresh root with L1 and empty library files of the names given, and an
// edit handle on it with L1 loaded.
static vq_session* kb(const char* dir, std::initializer_list<const char*> files) {
  namespace fs = std::filesystem;
  vq_session* plain = vqfuzz::open_handle();
  fs::path root = vqfuzz::make_kb_root(dir);
  vqfuzz::install_scrambled(plain, vqmatchrun::kLocaleL1, strlen(vqmatchrun::kLocaleL1),
                            (root / "locale" / "l1.loc.mrl").string());
  vq_close(plain);
  for (const char* f : files) std::ofstream(root / f).put('\n');
  vq_session* h = nullptr;
  if (vq_init_edit_mode(&h, root.string().c_str()) != 0) abort();
  if (vq_mrl_locale_load(h, 800000, 0xFFFFFFFFu) < 0) abort();
  return h;
}

static void rename_item(vq_zmei_item* it, const char* name, uint32_t kind, const char* to) {
  snprintf(it->name, sizeof it->name, "%s", name);
  snprintf(it->new_name, sizeof it->new_name, "%s", to);
  it->kind = kind;
  it->flags = VQ_ZMEI_FLAG_LIBRARY;
  it->locale_code = 800000;
  it->new_locale_code = VQ_ZMEI_SAME_LOCALE;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  // An edit handle finds the engine in VQEXEC_HOME's "bin" folder.
  fs::path exec = fs::temp_directory_path() / "vqfuzz-zmei-exec";
  fs::create_directories(exec / "bin");
  std::ofstream(exec / "bin" / "libtamsl98.so").put('\n');
  setenv("VQEXEC_HOME", exec.string().c_str(), 1);
  source = kb("vqfuzz-zmei-src", {"vocab/noise_words.tmv", "regexlib/rx_a.mrl",
                                  "rezizuz/rz_a.mrl", "scheme/sc_a.mrl"});
  target = kb("vqfuzz-zmei-dst", {"vocab/noise_x.tmv", "regexlib/rx_x.mrl", "rezizuz/rz_a.mrl",
                                  "scheme/sc_a.mrl"});
  rename_item(&renames[0], "noise_words", VQ_LIB_VOCAB, "noise_x");
  rename_item(&renames[1], "rx_a", VQ_LIB_REGEX, "rx_x");
  rename_item(&renames[2], "sc_a", VQ_LIB_SCHEME, "sc_a");
  return 0;
}

// List edits of the copy at index d: the input's last bytes pick a token,
// an entry and a name.
static void edits(uint32_t d, const uint8_t* data, size_t size) {
  static const char* const names[] = {"noise_x", "rx_x", "rz_a", "sc_a", "", "missing"};
  uint32_t t = size > 0 ? data[size - 1] % 3 : 0;
  uint32_t at = size > 1 ? data[size - 2] % 4 : 0;
  const char* name = names[(size > 2 ? data[size - 3] : 0) % 6];
  uint32_t like = size > 3 ? data[size - 4] : 50;
  char text[VQ_EXPORT_PATH_BUFFER];
  char abbrev[VQ_EXPORT_SHORT_BUFFER];
  uint32_t a = 0, b = 0, c = 0;
  (void)vq_match_defn_token_noise_vocab_add(target, d, t, name, 100, 0);
  (void)vq_match_defn_token_noise_vocab_info_set(target, d, t, at, name, like, 0);
  (void)vq_match_defn_token_noise_vocab_info_get(target, d, t, at, text, &a, &b);
  (void)vq_match_defn_token_trans_regexlib_add(target, d, t, name, like, 0);
  (void)vq_match_defn_token_trans_regexlib_info_set(target, d, t, at, name, 0xFFFFFFFFu, 0xFFFFFFFFu);
  (void)vq_match_defn_token_vocabulary_add(target, d, t, name, 1, like & 1, like);
  (void)vq_match_defn_token_vocabulary_info_set(target, d, t, at, name, 0, 1, like);
  (void)vq_match_defn_token_fuzzy_vocab_lookup_params_cat_add(target, d, t, at, name);
  (void)vq_match_defn_token_fuzzy_vocab_lookup_params_cat_get(target, d, t, at, 0, text);
  (void)vq_match_defn_token_vocabulary_delete(target, d, t, at);
  (void)vq_match_defn_token_cat_regexlib_add(target, d, t, "CAT", like, name, 0);
  (void)vq_match_defn_token_cat_regexlib_info_set(target, d, t, at, "NEW", like, name, 1);
  (void)vq_match_defn_token_cat_regexlib_info_get(target, d, t, at, text, abbrev, &a, &b);
  (void)vq_match_defn_token_cat_norm_regexlib_info_set(target, d, t, at, name);
  (void)vq_match_defn_token_stdz_scheme_info_set(target, d, t, at, name, like, 0xFFFFFFFFu,
                                                 0xFFFFFFFFu, 0xFFFFFFFFu);
  (void)vq_match_defn_token_stdz_scheme_info_get(target, d, t, at, text, &a, &b, &c, &c);
  (void)vq_match_defn_scheme_info_set(target, d, at, name, like);
  (void)vq_match_defn_preprocessing_regexlib_name_set_by_index(target, d, at, name);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vq_xml* doc = nullptr;
  vqi_xml_read_buffer(source, "fuzz", data, size, 0, &doc);
  if (!doc) return 0;
  std::vector<std::vector<uint32_t>> source_before = vqfuzz::library_refs(source);
  std::vector<std::vector<uint32_t>> target_before = vqfuzz::library_refs(target);
  uint32_t count = vqfuzz::match_defn_count(source);
  int note = 0;
  (void)vqi_defn_props_load(source, VQ_DEFN_MATCH, doc, 800000, VQ_DEFN_NONE, &note);
  vqx_xml_free(source, doc);
  if (vqfuzz::match_defn_count(source) > count) {
    uint32_t s = vqfuzz::match_defn_count(source) - 1;
    vq_zmei_item** listed = nullptr;
    uint32_t n = 0;
    if (vq_match_defn_zmei_prereqs_get(source, s, &listed, &n) == 0)
      (void)vq_match_defn_zmei_prereqs_free(source, listed, n);
    uint32_t level = 0;
    (void)vq_match_defn_zmei_compare(source, source, s, s, items, 3, &level);
    uint32_t d = VQ_DEFN_NONE;
    uint32_t before = vqfuzz::match_defn_count(target);
    (void)vq_match_defn_zmei_copy(target, source, s, "l1.loc", "Fuzz Copy", items, 3, &d);
    if (vqfuzz::match_defn_count(target) > before) {
      if (d != before) abort();
      edits(d, data, size);
      (void)vq_match_defn_zmei_compare(target, source, d, s, items, 3, &level);
      vqi_defn_remove_last(target, VQ_DEFN_MATCH);
    }
    vqi_defn_remove_last(source, VQ_DEFN_MATCH);
  }
  vqfuzz::library_refs_check(source, source_before);
  vqfuzz::library_refs_check(target, target_before);
  return 0;
}

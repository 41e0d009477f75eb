// Fuzzes the editing calls of identification and extraction definitions on
// an edit handle: the input is a program of calls (a byte picks the call,
// the following bytes give its indexes, numbers and texts; a text is raw
// bytes of the input or one of the names the small knowledge base knows).
// Each run adds a fresh definition of each type, runs the program on them,
// runs both once, writes them into a locale document and unloads them.
// After every call the write lock must be given back; after the run every
// library must have the references it had before.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "ident_kb.h"
#include "tamsel.h"
#include "vqi_encoding.h"
#include "vqi_extract.h"
#include "vqi_ident.h"
#include "vqi_session.h"

static vq_session* edit = nullptr;

// Names a text argument may take instead of raw bytes.
static const char* const kNames[] = {
    "id_names", "id_known", "id_tidy", "id_words", "ex_titles", "ex_chop", "GIVEN", "FAMILY",
    "PERSONNAME", "ORGSUFFIX", "WORD", "BLOB", "INDIVIDUAL", "UNKNOWN", "", " ", "no_such"};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string kb = vqfuzz::ident_kb_install("vqfuzz-ident-edit-kb", "vqfuzz-ident-edit-exec");
  int rc = vq_init_edit_mode(&edit, kb.c_str());
  if (rc == 0) rc = vq_session_encoding_set(edit, 13);
  if (rc == 0 && vq_mrl_locale_load(edit, 800000, 0xFFFFFFFFu) < 0) rc = -1;
  if (rc != 0) {
    fprintf(stderr, "fuzz_ident_edit: the knowledge base does not open (%d)\n", rc);
    abort();
  }
  return 0;
}

namespace {

// The call program: bytes, numbers and texts taken from the front.
struct Program {
  const uint8_t* data;
  size_t size;
  uint8_t byte() {
    if (!size) return 0;
    size--;
    return *data++;
  }
  uint32_t number() {
    uint8_t b = byte();
    if (b < 0xF0) return b % 16;
    if (b == 0xFF) return 0xFFFFFFFFu;
    return (uint32_t)byte() * 37u + byte();
  }
  // A name (length byte 0xC0 and more) or raw bytes of the input; an
  // over-long text is made of one byte repeated.
  std::string text() {
    uint8_t n = byte();
    if (n >= 0xC0) return kNames[(n - 0xC0) % (sizeof kNames / sizeof kNames[0])];
    if (n == 0xBF) return std::string(1100, (char)byte());
    std::string out;
    for (uint8_t i = 0; i < n % 48 && size; i++) out.push_back((char)byte());
    return out;
  }
};

// One call of the program on the definitions ident and extract.
void step(Program& p, uint32_t ident, uint32_t extract) {
  uint8_t op = p.byte();
  // An index past every definition, or one of the two; the emptied slots
  // of earlier runs are left alone (the store lets them be edited).
  uint32_t index = (op & 0x80) ? 100000 + p.number() : ((op & 0x40) ? extract : ident);
  uint32_t a = p.number(), b = p.number(), c = p.number();
  std::string s = p.text(), t = p.text(), u = p.text();
  char out1[VQ_EXPORT_NAME_BUFFER], out2[VQ_EXPORT_NAME_BUFFER], out3[VQ_EXPORT_NAME_BUFFER];
  uint32_t x = 0, y = 0, z = 0;
  int32_t level = 0;
  switch (op % 40) {
    case 0: (void)vq_identification_defn_value_add(edit, index, s.c_str(), t.c_str(), a & 1); break;
    case 1: (void)vq_identification_defn_known_identity_add(edit, index, s.c_str(), a, t.c_str()); break;
    case 2: (void)vq_identification_defn_known_identity_info_set(edit, index, a, s.c_str(), b, t.c_str()); break;
    case 3: (void)vq_identification_defn_pattern_add(edit, index, s.c_str(), t.c_str(), u.c_str(), a, "INDIVIDUAL", b, c & 1); break;
    case 4: (void)vq_identification_defn_pattern_info_set(edit, index, a, s.c_str(), t.c_str(), u.c_str(), b, "UNKNOWN", c, 0); break;
    case 5: (void)vq_identification_defn_grammar_name_set(edit, index, a, s.c_str()); break;
    case 6: (void)vq_identification_defn_opt_params_resource_limit_set(edit, index, a, b); break;
    case 7: (void)vq_identification_defn_opt_params_override_set(edit, index, a, b); break;
    case 8: (void)vq_identification_defn_cat_regexlib_add(edit, index, s.c_str(), a * 7, t.c_str(), b & 1); break;
    case 9: (void)vq_identification_defn_cat_regexlib_info_set(edit, index, a, s.c_str(), b * 7, t.c_str(), 0); break;
    case 10: (void)vq_identification_defn_cat_identification_delete(edit, index, a); break;
    case 11: (void)vq_identification_defn_preprocessing_regexlib_name_set_by_index(edit, index, a, s.c_str()); break;
    case 12: (void)vq_identification_defn_normalization_regexlib_name_set(edit, index, s.c_str()); break;
    case 13: (void)vq_identification_defn_touch(edit, index); break;
    case 14: (void)vq_identification_defn_pattern_info_get(edit, index, a, out1, out2, &x, out3, &y, &z); break;
    case 15: (void)vq_identification_defn_known_identity_info_get(edit, index, a, out1, &x, out2); break;
    case 16: (void)vq_identification_defn_version_get(edit, index, &level); break;
    case 17: (void)vq_identification_defn_values_delete_all(edit, index); break;
    case 18: (void)vq_identification_defn_patterns_delete_all(edit, index); break;
    case 19: (void)vq_identification_defn_vocabulary_add(edit, index, s.c_str(), a & 1); break;
    case 20: (void)vq_extraction_defn_pattern_add(edit, index, s.c_str(), t.c_str(), a, b, c, &x); break;
    case 21: (void)vq_extraction_defn_pattern_info_set(edit, index, a, s.c_str(), t.c_str(), b, c, a); break;
    case 22: (void)vq_extraction_defn_pattern_sought_cat_add(edit, index, a, s.c_str(), b); break;
    case 23: (void)vq_extraction_defn_grammar_name_set(edit, index, a, s.c_str()); break;
    case 24: (void)vq_extraction_defn_scheme_add(edit, index, a, s.c_str(), b); break;
    case 25: (void)vq_extraction_defn_scheme_info_set(edit, index, a, b, s.c_str(), c); break;
    case 26: (void)vq_extraction_defn_token_delete(edit, index, a); break;
    case 27: (void)vq_extraction_defn_default_token_set(edit, index, a); break;
    case 28: (void)vq_extraction_defn_separator_set(edit, index, s.c_str()); break;
    case 29: (void)vq_extraction_defn_parser_enabled_set(edit, index, a & 1); break;
    case 30: (void)vq_extraction_defn_cat_regexlib_add(edit, index, s.c_str(), a * 7, t.c_str(), 0); break;
    case 31: (void)vq_extraction_defn_cat_regexlib_info_set(edit, index, a, s.c_str(), b * 7, t.c_str(), 0); break;
    case 32: (void)vq_extraction_defn_cat_regexlib_delete(edit, index, a); break;
    case 33: (void)vq_extraction_defn_opt_params_input_length_set(edit, index, a, b); break;
    case 34: (void)vq_extraction_defn_pattern_sought_cats_clear(edit, index, a); break;
    case 35: (void)vq_extraction_defn_schemes_delete_all(edit, index); break;
    case 36: (void)vq_extraction_defn_patterns_delete_all(edit, index); break;
    case 37: (void)vq_extraction_defn_chopper_name_set(edit, index, s.c_str()); break;
    case 38: (void)vq_extraction_defn_pattern_info_get(edit, index, a, out1, &x, &y, &z); break;
    default: (void)vq_extraction_defn_scheme_info_get(edit, index, a, &x, out1, &y); break;
  }
  if (edit->write_depth != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned serial = 0;
  std::vector<std::vector<uint32_t>> before = vqfuzz::library_refs(edit);
  std::string name = "Fuzzed " + std::to_string(serial++);
  uint32_t ident = 0, extract = 0;
  if (vq_identification_defn_add(edit, name.c_str(), &ident) != 0) abort();
  if (vq_extraction_defn_add(edit, name.c_str(), 1, &extract) != 0) abort();
  Program program{data, size};
  for (int calls = 0; program.size && calls < 64; calls++) step(program, ident, extract);
  (void)vq_identification_defn_valid_set(edit, ident, 1);
  (void)vq_extraction_defn_valid_set(edit, extract, 1);
  char result[1028];
  (void)vq_identify_by_index(edit, ident, "John Smith united harbour services", result);
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0;
  (void)vq_extract_by_index(edit, extract, "Dr John Smith", tokens, &count);
  if (count > VQ_PARSE_RESULT_TOKENS) abort();
  vq_xml* doc = nullptr;
  if (vq_xml_create(edit, "Locale Settings", "7.0", &doc) != 0) abort();
  (void)vq_identification_defn_write(edit, doc, ident);
  (void)vq_extraction_defn_write(edit, doc, extract);
  vqx_xml_free(edit, doc);
  // Unloading frees the record with its library references.
  if (vq_extraction_defn_unload(edit, extract) != 0) abort();
  if (vq_identification_defn_unload(edit, ident) != 0) abort();
  vqfuzz::library_refs_check(edit, before);
  return 0;
}

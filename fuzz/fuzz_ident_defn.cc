// Fuzzes the reading of identification, gender and extraction definition
// documents: the input is read as a plain document and loaded as a
// definition of the type its element names (gender for "Vazevovizi",
// extraction for "Razaduvevevaz", else identification) in the root locale of
// a small knowledge base (two data types, vocabularies, grammars, schemes,
// regex libraries and a chopper), run once over fixed inputs, with and
// without an info (a gender definition also over parsed tokens), written
// back into a locale document and unloaded again, which must give back
// every library reference its read took.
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
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_extract.h"
#include "vqi_gender.h"
#include "vqi_ident.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_session.h"
#include "vqi_xml.h"

static vq_session* handle = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string kb = vqfuzz::ident_kb_install("vqfuzz-ident-kb", "vqfuzz-ident-exec");
  std::filesystem::path home = std::filesystem::temp_directory_path() / "vqfuzz-home";
  std::string lib = (home / "libtamsl98.so").string();
  if (vq_init2(&handle, lib.c_str(), kb.c_str()) != 0) abort();
  if (vq_mrl_locale_load(handle, 800000, 0xFFFFFFFFu) < 0) abort();
  return 0;
}

static vq_defn* last_own(uint32_t type, uint32_t* count) {
  vq_mrl_locale* entry = nullptr;
  vq_defn* own = nullptr;
  *count = 0;
  if (vqi_locale_entry_find(handle, 800000, &entry) != 0) abort();
  vqi_defn_own_list_get(handle, type, entry, &own, count);
  return *count ? &own[*count - 1] : nullptr;
}

// A gender definition over fixed inputs, with and without an info: the
// result never holds more than 4 bytes and the terminator.
static void gender_run(vq_defn* defn) {
  vq_gender_context* ctx = static_cast<vq_gender_context*>(handle->gender_context);
  char result[16];
  memset(result, 'x', sizeof result);
  (void)vqi_gender_string_run(handle, defn, ctx, "  Mary Smith  ", result, nullptr);
  if (memchr(result, 0, 5) == nullptr) abort();
  vq_gender_info* info = nullptr;
  if (vq_gender_info_init(handle, &info) != 0) abort();
  (void)vqi_gender_string_run(handle, defn, ctx, "J.o.h.n Paula Robin", result, info);
  vq_parsed_token tokens[3] = {{0, "Paula"}, {1, "John"}, {77, "Mary"}};
  (void)vqi_gender_run(handle, defn, ctx, tokens, 3, 0, result, info);
  if (memchr(result, 0, 5) == nullptr) abort();
  vq_gender_info_free(handle, info);
}

// An extraction definition over fixed inputs, with and without an info:
// never more tokens than the records hold.
static void extract_run(vq_defn* defn) {
  vq_extract_context* ctx = static_cast<vq_extract_context*>(handle->extract_context);
  vq_parsed_token tokens[VQ_EXTRACT_MAX_TOKENS];
  uint32_t written = 0;
  (void)vqi_extract_run(handle, defn, ctx, "Dr John Smith  New York ext 5", VQ_STR_CONVERT, tokens,
                        &written, nullptr);
  if (written > VQ_EXTRACT_MAX_TOKENS) abort();
  vq_extract_info* info = nullptr;
  if (vq_extract_info_init(handle, &info) != 0) abort();
  (void)vqi_extract_run(handle, defn, ctx, "dr Mary Jones John Smith Dr new york Zo\xc3\xab",
                        VQ_STR_CONVERT, tokens, &written, info);
  vq_extract_info_free(handle, info);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(handle);
  vq_xml* doc = nullptr;
  vqi_xml_read_buffer(handle, "fuzz", data, size, 0, &doc);
  if (!doc) return 0;
  std::vector<std::vector<uint32_t>> before = vqfuzz::library_refs(handle);
  const uint32_t type = vqi_gender_defn_algorithm_check(doc->file_type)       ? VQ_DEFN_GENDER
                        : vqi_extraction_defn_algorithm_check(doc->file_type) ? VQ_DEFN_EXTRACTION
                                                                              : VQ_DEFN_IDENTIFICATION;
  uint32_t count = 0, now = 0;
  (void)last_own(type, &count);
  int note = 0;
  (void)vqi_defn_props_load(handle, type, doc, 800000, VQ_DEFN_NONE, &note);
  vq_defn* defn = last_own(type, &now);
  if (now > count && defn && type == VQ_DEFN_GENDER) {
    gender_run(defn);
  } else if (now > count && defn && type == VQ_DEFN_EXTRACTION) {
    extract_run(defn);
  } else if (now > count && defn) {
    char result[1028];
    vq_ident_context* ctx = static_cast<vq_ident_context*>(handle->ident_context);
    (void)vqi_identify_prepare(handle, defn, ctx, "  John Smith of Acme Corp ", result, nullptr);
    vq_ident_info* info = nullptr;
    if (vq_ident_info_init(handle, &info) != 0) abort();
    (void)vqi_identify_prepare(handle, defn, ctx, "Mary-John united harbour services Inc", result,
                               info);
    vq_ident_info_free(handle, info);
  }
  if (now > count && defn) {
    vq_xml* parent = nullptr;
    if (vqi_xml_create(handle, "Locale Settings", "7.0", &parent) != 0) abort();
    (void)vqi_defn_document_write(handle, defn, parent);
    vqx_xml_free(handle, parent);
    vqi_defn_remove_last(handle, type);
  }
  vqx_xml_free(handle, doc);
  // The stubs there were keep their counts; those registered on the way
  // stay with a count of 0.
  vqfuzz::library_refs_check(handle, before);
  return 0;
}

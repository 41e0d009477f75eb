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

static const char kLocale[] =
    "<tmxml><file type=\"Locale Settings\" version=\"7.0\">"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<property name=\"Encoding\">ISO-8859-1 (Latin 1)</property>"
    "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
    "<property name=\"Name\">Name</property><data length=\"1\">"
    "<record><value>NAME</value></record></data></file></include>"
    "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
    "<property name=\"Name\">Contact</property><data length=\"5\">"
    "<record><value>Title</value></record><record><value>Given Name</value></record>"
    "<record><value>Family Name</value></record><record><value>City</value></record>"
    "<record><value>Other</value></record></data></file></include>"
    "<data length=\"0\"></data></file></tmxml>";

// The identification, gender and extraction test documents that the seeds
// of this target use (folder under testdata, document, place in the
// knowledge base).
static const char* const kLibraries[][3] = {
    {"ident", "id_words.xml", "vocab/id_words.mrl"},
    {"ident", "id_names.xml", "grammar/id_names.mrl"},
    {"ident", "id_known.sch.xml", "scheme/id_known.sch.mrl"},
    {"ident", "id_tidy.xml", "regexlib/id_tidy.mrl"},
    {"gender", "gdr_given.xml", "vocab/gdr_given.mrl"},
    {"gender", "gdr_a.xml", "regexlib/gdr_a.mrl"},
    {"gender", "gdr_tidy.xml", "regexlib/gdr_tidy.mrl"},
    {"extract", "ex_words.xml", "vocab/ex_words.mrl"},
    {"extract", "ex_names.xml", "grammar/ex_names.mrl"},
    {"extract", "ex_titles.sch.xml", "scheme/ex_titles.sch.mrl"},
    {"extract", "ex_cities.sch.xml", "scheme/ex_cities.sch.mrl"},
    {"extract", "ex_chop.xml", "chopinfo/ex_chop.mrl"},
};
// The vocabularies compiled for the morphological analysis.
static const char* const kVocabularies[] = {"id_words", "gdr_given", "ex_words"};

// Writes the document in text as a scrambled document to path.
static void install(vq_session* h, const std::string& text, const std::string& path) {
  vqfuzz::install_scrambled(h, text.data(), text.size(), path);
}

static std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  // The library documents sit in testdata beside the source tree.
  fs::path source = fs::path(__FILE__).parent_path().parent_path() / "testdata";
  std::string kb = vqfuzz::make_kb_root("vqfuzz-ident-kb");
  fs::path root(kb);
  fs::path home = fs::temp_directory_path() / "vqfuzz-home";
  vq_session* plain = vqfuzz::open_handle();
  install(plain, kLocale, (root / "locale" / "l1.loc.mrl").string());
  for (const auto& lib : kLibraries)
    install(plain, read_all(source / lib[0] / lib[1]), (root / lib[2]).string());
  vq_close(plain);
  {
    // An edit handle finds the engine in VQEXEC_HOME's "bin" folder.
    fs::path exec = fs::temp_directory_path() / "vqfuzz-ident-exec";
    fs::create_directories(exec / "bin");
    std::ofstream(exec / "bin" / "libtamsl98.so").put('\n');
    vq_session* edit = nullptr;
    setenv("VQEXEC_HOME", exec.string().c_str(), 1);
    int rc = vq_init_edit_mode(&edit, kb.c_str());
    for (const char* vocab : kVocabularies) {
      std::string compiled = (root / "vocab" / (std::string(vocab) + ".mrv")).string();
      if (rc == 0) rc = vq_vocab_file_convert(edit, 0, vocab, compiled.c_str());
    }
    if (rc != 0) {
      fprintf(stderr, "fuzz_ident_defn: the vocabulary could not be compiled (%d)\n", rc);
      abort();
    }
    vq_close(edit);
  }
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

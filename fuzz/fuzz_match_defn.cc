// Fuzzes the reading of match definition documents: the input is read as
// a plain document and loaded as a match definition of the root locale of
// a small knowledge base (a data type, a known-words scheme, empty library
// files for a few names), then written back into a locale document. Every
// definition is unloaded again, which must give back every library
// reference its read took.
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
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"

static vq_session* handle = nullptr;

static const char kScheme[] =
    "<tmxml><file type=\"scheme\" version=\"7.0\">"
    "<property name=\"Vault Object Name\">family_names</property>"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<property name=\"std_type\">element</property>"
    "<data length=\"2\"><record key=\"SMITH\"><value>SMITH</value></record>"
    "<record key=\"JONES\"><value>JONES</value></record></data></file></tmxml>";

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  vq_session* plain = vqfuzz::open_handle();
  fs::path root = vqfuzz::make_kb_root("vqfuzz-match-kb");
  vqfuzz::install_scrambled(plain, vqmatchrun::kLocaleL1, (root / "locale" / "l1.loc.mrl").string());
  vqfuzz::install_scrambled(plain, kScheme, (root / "scheme" / "family_names.sch.mrl").string());
  for (const char* f : {"vocab/noise_words.tmv", "regexlib/rx_a.mrl", "rezizuz/rz_a.mrl",
                        "scheme/sc_a.mrl"})
    std::ofstream(root / f).put('\n');
  std::string home = (fs::temp_directory_path() / "vqfuzz-home" / "libtamsl98.so").string();
  vq_close(plain);
  if (vq_init2(&handle, home.c_str(), root.string().c_str()) != 0) abort();
  if (vq_mrl_locale_load(handle, 800000, 0xFFFFFFFFu) < 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(handle);
  vq_xml* doc = nullptr;
  vqi_xml_read_buffer(handle, "fuzz", data, size, 0, &doc);
  if (!doc) return 0;
  std::vector<std::vector<uint32_t>> before = vqfuzz::library_refs(handle);
  uint32_t count = vqfuzz::match_defn_count(handle);
  int note = 0;
  (void)vqi_defn_props_load(handle, VQ_DEFN_MATCH, doc, 800000, VQ_DEFN_NONE, &note);
  if (vqfuzz::match_defn_count(handle) > count) {
    vq_mrl_locale* entry = nullptr;
    vq_defn* own = nullptr;
    uint32_t n = 0;
    vqi_locale_entry_find(handle, 800000, &entry);
    vqi_defn_own_list_get(handle, VQ_DEFN_MATCH, entry, &own, &n);
    vq_xml* parent = nullptr;
    if (vqi_xml_create(handle, "Locale Settings", "7.0", &parent) != 0) abort();
    (void)vqi_defn_document_write(handle, &own[n - 1], parent);
    vqx_xml_free(handle, parent);
    vqi_defn_remove_last(handle, VQ_DEFN_MATCH);
  }
  vqx_xml_free(handle, doc);
  // The stubs there were keep their counts; those registered on the way
  // stay with a count of 0.
  vqfuzz::library_refs_check(handle, before);
  return 0;
}

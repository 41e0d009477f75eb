// A knowledge base for match-code runs outside the unit tests (fuzz
// targets, benchmarks): the locale L1 with the data type Name, the
// libraries of testdata/matchrun and the speller's known words of
// testdata/match written into a fresh root, a run-time
// handle on it with L1 loaded, and the definitions of testdata/matchrun
// read into L1 and configured.
#ifndef MATCHRUN_KB_H
#define MATCHRUN_KB_H

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tamsel.h"
#include "vqi_defn.h"
#include "vqi_locale.h"
#include "vqi_match_run.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"

namespace vqmatchrun {

inline constexpr int32_t kL1 = 800000;

// The root locale L1 (ISO-8859-1) with the data type Name and no
// definitions.
inline constexpr char kLocaleL1[] =
    "<tmxml><file type=\"Locale Settings\" version=\"7.0\">"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<property name=\"Encoding\">ISO-8859-1 (Latin 1)</property>"
    "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
    "<property name=\"Name\">Name</property><data length=\"3\">"
    "<record><value>GIVEN NAME</value></record><record><value>MIDDLE NAME</value></record>"
    "<record><value>FAMILY NAME</value></record></data></file></include>"
    "<data length=\"0\"></data></file></tmxml>";

// testdata/matchrun of the source tree: VQ_SOURCE_DIR's where the build
// names it (the benchmarks, whose __FILE__ a compiler launcher may make
// relative), else found from this file's place.
inline std::filesystem::path testdata() {
#ifdef VQ_SOURCE_DIR
  return std::filesystem::path(VQ_SOURCE_DIR) / "testdata" / "matchrun";
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "testdata" /
         "matchrun";
#endif
}

inline vq_xml* read_doc(vq_session* h, const std::string& path) {
  vq_xml* doc = nullptr;
  if (vqi_xml_read(h, path.c_str(), VQ_XML_NAME_COMPLETE, &doc) != 0 || !doc) abort();
  return doc;
}

inline void write_scrambled(vq_session* h, vq_xml* doc, const std::string& path) {
  if (vqi_xml_write(h, 0, path.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc) != 0) abort();
  vqx_xml_free(h, doc);
}

// A handle on a fresh root under the temporary directory dir_name; home
// is a handle-home file. Aborts when anything fails.
inline vq_session* open(const char* dir_name, const std::string& home) {
  namespace fs = std::filesystem;
  vq_session* plain = nullptr;
  if (vq_init2(&plain, home.c_str(), nullptr) != 0) abort();
  fs::path root = fs::temp_directory_path() / dir_name;
  fs::remove_all(root);
  for (const char* d : {"casetab", "chopinfo", "grammar", "locale", "rezizuz", "regexlib",
                        "scheme", "vocab"})
    fs::create_directories(root / d);
  std::ofstream(root / "vqx.meta") << "name=Match\ndescription=Contact Information - CI - 2013A\n"
                                      "version=2\nrevision=1\nbuild=1\ndate=2013\nexpires=2099\n";
  vq_xml* l1 = nullptr;
  if (vqi_xml_read_buffer(plain, "l1", kLocaleL1, strlen(kLocaleL1), 0, &l1) != 0) abort();
  write_scrambled(plain, l1, (root / "locale" / "l1.loc.mrl").string());
  const char* libs[][2] = {{"mr_norm.rgx", "regexlib/mr_norm"},
                           {"mr_trans.rgx", "regexlib/mr_trans"},
                           {"mr_nicknames.sch", "scheme/mr_nicknames.sch"},
                           {"mr_sounds.rez", "rezizuz/mr_sounds"}};
  for (const auto& l : libs)
    write_scrambled(plain, read_doc(plain, (testdata() / (std::string(l[0]) + ".xml")).string()),
                    (root / (std::string(l[1]) + ".mrl")).string());
  // The known words of NAME_MC's speller.
  write_scrambled(plain, read_doc(plain, (testdata() / ".." / "match" / "family_names.sch.xml").string()),
                  (root / "scheme" / "family_names.sch.mrl").string());
  for (const char* v : {"mr_titles", "mr_cats"}) {
    vq_xml* doc = read_doc(plain, (testdata() / (std::string(v) + ".voc.xml")).string());
    if (vqi_vocab_bake(plain, doc, VQ_VOCAB_BAKED_ENCODE, (root / "vocab" / v).c_str()) != 0)
      abort();
    vqx_xml_free(plain, doc);
  }
  vq_close(plain);
  vq_session* h = nullptr;
  if (vq_init2(&h, home.c_str(), root.string().c_str()) != 0) abort();
  if (vq_mrl_locale_load(h, kL1, 0xFFFFFFFFu) < 0) abort();
  return h;
}

// The definition testdata/matchrun/<name>.mat.xml read into L1 and, with
// configure, configured; valid until the next definition is read.
inline vq_defn* definition(vq_session* h, const char* name, bool configure = true) {
  vq_xml* doc = read_doc(h, (testdata() / (std::string(name) + ".mat.xml")).string());
  int note = 0;
  if (vqi_defn_props_load(h, VQ_DEFN_MATCH, doc, kL1, VQ_DEFN_NONE, &note) < 0) abort();
  vqx_xml_free(h, doc);
  vq_mrl_locale* entry = nullptr;
  vq_defn* own = nullptr;
  uint32_t n = 0;
  if (vqi_locale_entry_find(h, kL1, &entry) != 0) abort();
  vqi_defn_own_list_get(h, VQ_DEFN_MATCH, entry, &own, &n);
  if (n == 0 || (configure && vqi_match_defn_configure(h, &own[n - 1]) != 0)) abort();
  return &own[n - 1];
}

}  // namespace vqmatchrun

#endif  // MATCHRUN_KB_H

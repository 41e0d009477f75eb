// Fuzzes the casing run: arbitrary bytes cased through a case definition
// with a known-word scheme, one with every library (chopper, pre- and
// post-processing, known patterns that lengthen words) and without one, by the three run times and the
// casing call without a definition, under a current locale and none, into
// buffers of many sizes, filling an info record.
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
#include "vqi_session.h"
#include "vqi_xml.h"
#include "vqi_error.h"

static vq_session* handle = nullptr;

static const char kLocale[] =
    "<tmxml><file type=\"Locale Settings\" version=\"7.0\">"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<property name=\"Encoding\">ISO-8859-1 (Latin 1)</property>"
    "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
    "<property name=\"Name\">Name</property><data length=\"3\">"
    "<record><value>GIVEN NAME</value></record><record><value>MIDDLE NAME</value></record>"
    "<record><value>FAMILY NAME</value></record></data></file></include>"
    "<include name=\"Rirevivozo\"><file type=\"Rirevivozo\" version=\"7.0\">"
    "<property name=\"Name\">Names</property><property name=\"Datatype\">Name</property>"
    "<property name=\"Case\">Proper</property><property name=\"Unicode Casing\">No</property>"
    "<property name=\"Known Word Scheme\">family_names</property>"
    "<property name=\"Case Insensitive\">Yes</property></file></include>"
    "<include name=\"Rirevivozo\"><file type=\"Rirevivozo\" version=\"7.0\">"
    "<property name=\"Name\">Every</property><property name=\"Datatype\">Name</property>"
    "<property name=\"Chop Table\">apostrophe</property>"
    "<property name=\"Preprocessing Regexlib\">squeeze</property>"
    "<property name=\"Postprocessing Regexlib\">trim</property>"
    "<property name=\"Case\">Proper</property><property name=\"Unicode Casing\">No</property>"
    "<property name=\"Known Pattern Regexlib\">grow</property>"
    "<property name=\"Known Word Scheme\">family_names</property>"
    "<property name=\"Case Insensitive\">Yes</property></file></include>"
    "<data length=\"0\"></data></file></tmxml>";

// A regex library of one rule, applied everywhere.
static std::string regexlib(const char* name, const char* regex, const char* substitution) {
  return std::string("<tmxml><file type=\"Regexlib\" version=\"7.0\">"
                     "<property name=\"Vault Object Name\">") + name +
         "</property><property name=\"Locale ISO Code\">L1</property>"
         "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
         "<property name=\"Locale Code\">800000</property><data length=\"1\">"
         "<layout width=\"3\"><column type=\"string\">Regex</column>"
         "<column type=\"string\">Substitution V7</column><column type=\"int\">Options</column>"
         "</layout><record><field column=\"Regex\">" + regex +
         "</field><field column=\"Substitution V7\">" + substitution +
         "</field><field column=\"Options\">1</field></record></data></file></tmxml>";
}

// A chopper that drops the apostrophe and keeps '-' as a separator.
static const char kChopper[] =
    "<tmxml><file type=\"Chopping Table\" version=\"7.0\">"
    "<property name=\"Locale ISO Code\">GB</property>"
    "<property name=\"Locale Description\">Global</property>"
    "<property name=\"Locale Code\">800010</property><property name=\"Encoding\">UTF-8</property>"
    "<property name=\"Use Table\">Yes</property><property name=\"Use Rules\">No</property>"
    "<property name=\"Vault Object Name\">apostrophe</property><data length=\"2\">"
    "<layout width=\"4\"><column type=\"string\">Char Description</column>"
    "<column type=\"int\">Char Value</column><column type=\"string\">Char Classification</column>"
    "<column type=\"string\">Char Operation</column></layout>"
    "<record key=\"\"><field column=\"Char Description\">APOSTROPHE</field>"
    "<field column=\"Char Value\">39</field><field column=\"Char Classification\">LETTER/SYMBOL</field>"
    "<field column=\"Char Operation\">SUPPRESS</field></record>"
    "<record key=\"\"><field column=\"Char Description\">HYPHEN-MINUS</field>"
    "<field column=\"Char Value\">45</field><field column=\"Char Classification\">FULL SEPARATOR</field>"
    "<field column=\"Char Operation\">USE</field></record></data></file></tmxml>";

static const char kScheme[] =
    "<tmxml><file type=\"scheme\" version=\"7.0\">"
    "<property name=\"Vault Object Name\">family_names</property>"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<property name=\"std_type\">element</property>"
    "<data length=\"2\"><record key=\"MUNCHEN\"><value>M\xC3\xBCnchen</value></record>"
    "<record key=\"VAN DER\"><value>van der</value></record></data></file></tmxml>";

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  vq_session* plain = vqfuzz::open_handle();
  fs::path root = vqfuzz::make_kb_root("vqfuzz-case-kb");
  vqfuzz::install_scrambled(plain, kLocale, (root / "locale" / "l1.loc.mrl").string());
  vqfuzz::install_scrambled(plain, kScheme, (root / "scheme" / "family_names.sch.mrl").string());
  vqfuzz::install_scrambled(plain, kChopper, (root / "chopinfo" / "apostrophe.mrl").string());
  // Pre-processing squeezes blanks, known patterns lengthen every letter
  // fourfold (words outgrow their buffers) and post-processing empties a
  // text of x's.
  const std::pair<std::string, std::string> libraries[] = {
      {"squeeze", regexlib("squeeze", "[ _]+", " ")},
      {"grow", regexlib("grow", "(\\w)", "\\U\\1\\1\\1\\1")},
      {"trim", regexlib("trim", "^x+$", "")}};
  for (const auto& l : libraries)
    vqfuzz::install_scrambled(plain, l.second.data(), l.second.size(),
                              (root / "regexlib" / (l.first + ".mrl")).string());
  for (const char* f : {"vocab/noise_words.tmv", "regexlib/rx_a.mrl", "rezizuz/rz_a.mrl",
                        "scheme/sc_a.mrl"})
    std::ofstream(root / f).put('\n');
  std::string home = (fs::temp_directory_path() / "vqfuzz-home" / "libtamsl98.so").string();
  vq_close(plain);
  if (vq_init2(&handle, home.c_str(), root.string().c_str()) != 0) abort();
  if (vq_mrl_locale_load(handle, 800000, 0xFFFFFFFFu) < 0) abort();
  // Every library must have loaded, or the runs would only fail early.
  char out[1100];
  if (vq_propercase_nonsurfaced(handle, "Every", "o'brien  van der x", out, sizeof out) != 0 ||
      strcmp(out, "OOOOBBBBRRRRIIIIEEEENNNN VVVVAAAANNNN DDDDEEEERRRR XXXX") != 0) {
    fprintf(stderr, "fuzz_case: the definition with every library gave \"%s\"\n", out);
    abort();
  }
  return 0;
}

// Cases the input with the definition and without it, into buffers of a
// size the first byte picks, with and without an info record; the second
// byte picks the current locale (Turkish rules or none).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  vqi_session_error_reset(handle);
  uint32_t max = 1 + data[0] * 8u;
  handle->current_locale = data[1] & 1 ? 123792 : -1;  // Turkish (Turkey) or none
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<char> out(max + 4);
  vq_case_info* info = nullptr;
  if (vq_case_info_init(handle, &info) != 0) abort();
  for (const char* defn : {"Names", "Every", (const char*)nullptr}) {
    (void)vq_uppercase_nonsurfaced(handle, defn, text.c_str(), out.data(), max);
    (void)vq_lowercase_nonsurfaced(handle, defn, text.c_str(), out.data(), max);
    (void)vq_propercase_with_info_nonsurfaced(handle, defn, text.c_str(), out.data(), max, info);
  }
  (void)vq_case_no_defn(handle, data[1] >> 1, text.c_str(), out.data(), max);
  uint32_t words = 0;
  (void)vq_case_info_word_count_get(handle, info, &words);
  char value[1028];
  for (uint32_t i = 0; i < words; i++) (void)vq_case_info_final_word_get(handle, info, i, value);
  vq_case_info_free(handle, info);
  return 0;
}

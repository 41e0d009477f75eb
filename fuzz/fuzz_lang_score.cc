// Fuzzes the language-guess scorer: the input is scored, as a caller's text
// and as an internal text of raw bytes, against a trained definition of a
// small knowledge base (a training scheme of trigrams, a known-pattern and
// a preprocessing regex library, bookends on), with and without an info
// object whose getters are then walked.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_defn.h"
#include "vqi_lang.h"
#include "vqi_xml.h"

// Setup writes a small knowledge base once and leaves one handle open on it, which every input
// shares together with the index of the definition. An input is scored by name, then by index with
// an info object, and last through the internal run, which gets the definition and the scoring
// context taken from the handle. A refused text is fine; what aborts is a score above 1000 where
// it is checked, or the failure of a step that does not depend on the text.
static vq_session* handle = nullptr;
static uint32_t defn_index = 0;

// The names tie the three documents together: Training Schemes lists tri, the object name in
// kScheme, and rx_fuzz, the object name in kRegexlib, is listed both for preprocessing and as a
// known pattern. Renaming one here needs the same change there and in the paths setup writes.
static const char kLocale[] =
    "<tmxml><file type=\"Locale Settings\" version=\"7.0\">"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<property name=\"Encoding\">ISO-8859-1 (Latin 1)</property>"
    "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
    "<property name=\"Name\">Text</property><data length=\"1\">"
    "<record><value>TEXT</value></record></data></file></include>"
    "<include name=\"Daraduzazo\"><file type=\"Daraduzazo\" version=\"7.0\">"
    "<property name=\"Name\">Fuzz</property><property name=\"Datatype\">Text</property>"
    "<property name=\"Window Size\">3</property><property name=\"Scoring Bias\">Equal</property>"
    "<property name=\"Use Bookends\">Yes</property>"
    "<include name=\"Preprocessing Regexlibs\"><file type=\"Preprocessing Regexlibs\" "
    "version=\"7.0\"><data length=\"1\"><record key=\"\"><value>rx_fuzz</value></record>"
    "</data></file></include>"
    "<include name=\"Training Schemes\"><file type=\"Training Schemes\" version=\"7.0\">"
    "<data length=\"1\"><layout width=\"1\"><column type=\"string\">Scheme</column></layout>"
    "<record key=\"\"><field column=\"Scheme\">tri</field></record></data></file></include>"
    "<include name=\"Known Pattern Regexlibs\"><file type=\"Known Pattern Regexlibs\" "
    "version=\"7.0\"><data length=\"1\"><layout width=\"2\"><column type=\"string\">Regexlib"
    "</column><column type=\"string\">Likelihood</column></layout><record key=\"\">"
    "<field column=\"Regexlib\">rx_fuzz</field><field column=\"Likelihood\">Never</field>"
    "</record></data></file></include></file></include>"
    "<data length=\"0\"></data></file></tmxml>";

// The keys are three characters long, like the window size of 3 in kLocale. The last is five bytes
// but still three characters, since C3 89 is one letter in UTF-8.
static const char kScheme[] =
    "<tmxml><file type=\"scheme\" version=\"7.0\">"
    "<property name=\"Vault Object Name\">tri</property>"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<property name=\"std_type\">phrase</property>"
    "<data length=\"4\"><record key=\"THE\"><value>9</value></record>"
    "<record key=\"HE \"><value>4</value></record><record key=\"ABC\"><value>2</value></record>"
    "<record key=\"\xC3\x89T\xC3\x89\"><value>1</value></record></data></file></tmxml>";

static const char kRegexlib[] =
    "<tmxml><file type=\"Regexlib\" version=\"7.0\">"
    "<property name=\"Vault Object Name\">rx_fuzz</property>"
    "<property name=\"Locale ISO Code\">L1</property>"
    "<property name=\"Locale Description\">ISO-8859-1 (Latin-1)</property>"
    "<property name=\"Locale Code\">800000</property>"
    "<data length=\"1\"><layout width=\"4\"><column type=\"string\">Regex</column>"
    "<column type=\"string\">Substitution V7</column><column type=\"string\">Notes</column>"
    "<column type=\"int\">Options</column></layout><record>"
    "<field column=\"Regex\">[0-9]+</field><field column=\"Substitution V7\">#</field>"
    "<field column=\"Notes\">digits</field><field column=\"Options\">1</field>"
    "</record></data></file></tmxml>";

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  // This handle only writes the documents; scoring uses a second one, opened once all three files
  // are in place.
  vq_session* plain = vqfuzz::open_handle();
  std::string root = vqfuzz::make_kb_root("vqfuzz-lang-kb");
  vqfuzz::install_scrambled(plain, kLocale, root + "/locale/l1.loc.mrl");
  vqfuzz::install_scrambled(plain, kScheme, root + "/scheme/tri.sch.mrl");
  vqfuzz::install_scrambled(plain, kRegexlib, root + "/regexlib/rx_fuzz.mrl");
  vq_close(plain);
  handle = vqfuzz::open_kb_handle(root);
  // Only a negative result is a failure here, while the calls below fail on anything but 0.
  if (vq_mrl_locale_load(handle, 800000, 0xFFFFFFFFu) < 0) abort();
  if (vq_locale_set(handle, 800000) != 0) abort();
  if (vq_nonsurfaced_lang_defn_index_get_by_name(handle, "Fuzz", &defn_index) != 0) abort();
  uint32_t score = 0;
  // Scoring a key of the scheme once makes an unusable knowledge base stop at startup. Later it
  // would go unnoticed, because the scoring calls for an input may fail without an abort.
  if (vq_language_guess_score_by_index(handle, defn_index, "THE", &score) != 0) abort();
  return 0;
}

// Reads every getter of a filled info object.
static void walk(vq_language_guess_info* info) {
  // The getters are not told the size of this buffer, so it must hold the longest text any of them
  // writes.
  char text[1028];
  uint32_t count = 0, a = 0, b = 0, c = 0;
  double d = 0;
  vq_language_guess_info_preproc_regexlibs_count_get(handle, info, &count);
  // The loops run to count inclusive, so each also asks for one index past the end; with a count
  // of 0, index 0 is still asked for. The results are ignored because that last call may be
  // refused.
  for (uint32_t i = 0; i <= count; i++) vq_language_guess_info_preproc_info_get(handle, info, i, text, &a);
  vq_language_guess_info_cased_string_get(handle, info, text);
  vq_language_guess_info_ngram_count_get(handle, info, &count);
  for (uint32_t i = 0; i <= count; i++) {
    vq_language_guess_info_input_ngram_info_get(handle, info, i, text, &a, &b, &c);
    vq_language_guess_info_input_ngram_info_get_by_lib(handle, info, i, 0, text, &a, &b, &c);
  }
  vq_language_guess_info_known_regexlib_count_get(handle, info, &count);
  for (uint32_t i = 0; i <= count; i++)
    vq_language_guess_info_known_regexlib_info_get(handle, info, i, text, &a, &b, &d);
  vq_language_guess_info_regex_final_score_get(handle, info, &d);
  if (d < 0 || d > 1000) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) size = 8192;
  std::string text(reinterpret_cast<const char*>(data), size);
  uint32_t score = 0;
  // The score is judged only after a success. The text ends at its first NUL, so the bytes THE,
  // NUL, ABC are scored as THE.
  if (vq_language_guess_score(handle, "Fuzz", text.c_str(), &score) == 0 && score > 1000) abort();
  vq_language_guess_info* info = nullptr;
  if (vq_language_guess_info_init(handle, &info) != 0) abort();
  if (vq_language_guess_score_by_index_with_info(handle, defn_index, text.c_str(), &score, info) == 0)
    walk(info);
  // Raw bytes straight into the run, at most the run's 1024 bytes.
  char raw[VQ_NGRAM_TEXT_BUFFER];
  // The length stops at the first NUL or at the limit, whichever comes first, which leaves room
  // for the terminator as long as the buffer is larger than the limit.
  size_t n = strnlen(text.c_str(), VQ_NGRAM_TEXT_LIMIT);
  memcpy(raw, text.c_str(), n);
  raw[n] = '\0';
  vq_defn* defn = nullptr;
  if (vqi_defn_get(handle, VQ_DEFN_LANG_GUESS, defn_index, &defn) != 0) abort();
  auto* area = static_cast<vq_language_guess_context*>(handle->language_guess_context);
  if (vqi_language_guess_run(handle, defn, area, raw, &score, nullptr) == 0 && score > 1000) abort();
  // The info object was already handed to the scoring by index, so this run also tests filling one
  // that is in use. It is freed only after the last walk.
  if (vqi_language_guess_run(handle, defn, area, raw, &score, info) == 0) walk(info);
  vq_language_guess_info_free(handle, info);
  return 0;
}

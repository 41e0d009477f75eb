/*
** Linguistic parameters and language names. The environment is read once,
** when the record is made; a language-independent variable wins over the
** per-language one, and a -set_* option wins over both.
*/
#include "lingp_params.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "p_error.h"
#include "p_track.h"
#include "syscore.h"

namespace {

// One text field: where its flag and string live, and its names.
struct field_row {
  size_t flag;            // offset of the flag
  size_t text;            // offset of the dstr pointer
  const char* lang_env;   // "LINGP_%s_..." suffix
  const char* env;        // language-independent variable
  const char* option;     // -set_* option
  const char* missing;    // ERROR when the option has no argument
};

// Yields the first two initialisers of a row, flag offset then text offset, so it depends on the
// member order of field_row and on the record naming each pair f_set and f. LP_FIELD(mdic) gives
// the offsets of mdic_set and mdic.
#define LP_FIELD(f) offsetof(lingp_params, f##_set), offsetof(lingp_params, f)

// The language has no row, because the per-language variable names are built from it and it must
// be settled first. The last two rows use environment names without the LINGP_ prefix. A new field
// needs a row here, a setter below and an entry in the release list of rm_lingp_params.
const field_row rows[] = {
    {LP_FIELD(mdic), "MDIC", "LINGP_MDIC", "-set_mdic", "-set_mdic takes an extra argument."},
    {LP_FIELD(wdic), "WDIC", "LINGP_WDIC", "-set_wdic", "-set_wdic takes an extra argument."},
    {LP_FIELD(stem), "STEM", "LINGP_STEM", "-set_stem", "-set_stem takes an extra argument."},
    {LP_FIELD(lex_syntax), "LEX_SYNTAX", "LINGP_LEX_SYNTAX", "-set_lex_syntax",
     "-set_lex_syntax takes an extra argument."},
    {LP_FIELD(tkize_type), "TKIZE_TYPE", "LINGP_TKIZE_TYPE", "-set_tkize_type",
     "-set_tkize_type takes an extra argument."},
    {LP_FIELD(macro_dir), "MACRO_DIR", "LINGP_MACRO_DIR", "-set_macro_dir", "-set_macro_dir takes an extra argument."},
    {LP_FIELD(otagger), "OTAGGER", "LINGP_OTAGGER", "-set_otagger", "-set_otagger takes an extra argument."},
    {LP_FIELD(case_semantic), "CASE_SEMANTIC", "CASE_SEMANTIC", "-set_case_semantic",
     "-set_case_semantic takes an extra argument."},
    {LP_FIELD(wtagger), "WTAGGER", "WTAGGER", "-set_wtagger", "-set_wtagger takes an extra argument."},
};

// Stores value into the field at (flag, text); none leaves it unchanged.
void set_field(lingp_params* p, size_t flag, size_t text, const char* value) {
  // A null value means that a source had nothing to give; an empty string is a value and sets the
  // flag.
  if (p == nullptr || value == nullptr) return;
  char* base = (char*)p;
  dstr** slot = (dstr**)(base + text);
  // The buffer is made on first use, so a field without a value keeps a null pointer beside a flag
  // of 0.
  if (*slot == nullptr) *slot = init_dstr(100);
  size_t n = strlen(value);
  // The terminator needs one byte more than the length: a value of 300 characters asks for 301.
  if ((*slot)->capacity < n + 1) resize_dstr(*slot, n + 1);
  set_dstr(*slot, value);
  *(uint32_t*)(base + flag) = 1;
}

// The field of r set from the variable name when the variable exists.
void set_from_env(lingp_params* p, const field_row& r, const char* name) {
  // A lookup that does not return 0 stores nothing, so the value of an earlier, weaker source
  // survives.
  char value[4096];
  if (np_env_get(name, value, sizeof value) == 0) set_field(p, r.flag, r.text, value);
}

}  // namespace

// Each exported setter is set_field with the offsets filled in at compile time: LP_SETTER(stem)
// defines set_lingp_stem, which writes stem and stem_set.
#define LP_SETTER(f)                                                       \
  extern "C" void set_lingp_##f(lingp_params* p, const char* value) {      \
    set_field(p, offsetof(lingp_params, f##_set), offsetof(lingp_params, f), value); \
  }
LP_SETTER(language)
LP_SETTER(mdic)
LP_SETTER(wdic)
LP_SETTER(stem)
LP_SETTER(lex_syntax)
LP_SETTER(tkize_type)
LP_SETTER(macro_dir)
LP_SETTER(otagger)
LP_SETTER(case_semantic)
LP_SETTER(wtagger)

extern "C" void read_lingp_lang_env(lingp_params* p) {
  // Without a stored language there is no variable name to build, and the fields stay as they are.
  if (p == nullptr || !p->language_set || p->language == nullptr) return;
  // The fixed parts of a name need at most 21 bytes: 6 for LINGP_, 1 for the underscore, 13 for
  // CASE_SEMANTIC and 1 for the terminator. FRENCH gives a buffer of 106 bytes.
  size_t size = p->language->length + 100;
  char* name = (char*)p_alloc((uint32_t)size);
  for (const field_row& r : rows) {
    snprintf(name, size, "LINGP_%s_%s", p->language->text, r.lang_env);
    set_from_env(p, r, name);
  }
  p_free(name);
}

extern "C" void read_lingp_env(lingp_params* p) {
  if (p == nullptr) return;
  // Overwrites what read_lingp_lang_env stored, so it has to run after it for the documented
  // precedence to hold.
  for (const field_row& r : rows) set_from_env(p, r, r.env);
}

extern "C" lingp_params* init_lingp_params(uint32_t argc, char** argv) {
  lingp_params* p = (lingp_params*)p_calloc(sizeof(lingp_params));
  char value[4096];
  if (np_env_get("LINGP_LANGUAGE", value, sizeof value) == 0) set_lingp_language(p, value);
  // The language options get a pass of their own before any other field is read, since
  // -set_language decides which LINGP_<language>_* variables are looked up. The last occurrence
  // wins.
  for (uint32_t i = 1; i < argc; i++) {
    if (strcmp(argv[i], "-set_language") != 0) continue;
    if (i + 1 < argc) set_lingp_language(p, argv[i + 1]);
    else p_report(P_ERROR, "-set_language takes an extra argument.");
  }
  // Sources are applied from weakest to strongest, each overwriting the one before. With
  // LINGP_FRENCH_MDIC=a, LINGP_MDIC=b and -set_mdic c under FRENCH, mdic becomes a, then b, then
  // c.
  read_lingp_lang_env(p);
  read_lingp_env(p);
  for (uint32_t i = 1; i < argc; i++) {
    for (const field_row& r : rows) {
      if (strcmp(argv[i], r.option) != 0) continue;
      if (i + 1 < argc) set_field(p, r.flag, r.text, argv[i + 1]);
      else p_report(P_ERROR, r.missing);
    }
  }
  return p;
}

extern "C" void rm_lingp_params(lingp_params* p) {
  if (p == nullptr) return;
  // Counts of 0 and 1 both mean a last holder, so a fresh record is freed by its first release. At
  // 2 or more, a nonzero keep leaves the count alone and the record stays.
  if (p->ref_count >= 2) {
    if (p->keep == 0) p->ref_count--;
    return;
  }
  // Must name every dstr member of the record; one left out would leak.
  dstr* fields[] = {p->language, p->mdic,    p->wdic,          p->stem,   p->lex_syntax,
                    p->tkize_type, p->macro_dir, p->otagger, p->case_semantic, p->wtagger};
  for (dstr* d : fields)
    if (d != nullptr) rm_dstr(d);
  p_free(p);
}

namespace {

// The languages in id order from 2: name, then code.
const char* const languages[][2] = {
    {"ENGLISH", "en"}, {"FRENCH", "fr"}, {"SPANISH", "es"}, {"GERMAN", "de"}, {"PORTUGUESE", "pt"},
    {"DANISH", "da"}, {"DUTCH", "nl"}, {"SWEDISH", "sv"}, {"FINNISH", "fi"}, {"NORWEGIAN", "no"},
    {"ITALIAN", "it"}, {"HUNGARIAN", "hu"}, {"POLISH", "pl"}, {"RUSSIAN", "ru"}, {"CHINESE", "zh"},
    {"JAPANESE", "ja"}, {"KOREAN", "ko"}, {"CZECH", "cs"}, {"ESTONIAN", "et"}, {"GREEK", "el"},
    {"HEBREW", "he"}, {"ICELANDIC", "is"}, {"LITHUANIAN", "lt"}, {"LATVIAN", "lv"}, {"ROMANIAN", "ro"},
    {"ARMENIAN", "hy"}, {"ARABIC", "ar"}, {"ALBANIAN", "sq"}, {"ASSAMESE", "as"}, {"AYMARA", "ay"},
    {"AZERBAIJANI", "az"}, {"BASHKIR", "ba"}, {"BASQUE", "eu"}, {"BENGALI", "bn"}, {"BHUTANI", "dz"},
    {"BIHARI", "bh"}, {"BISLAMA", "bi"}, {"BRETON", "br"}, {"BULGARIAN", "bg"}, {"BURMESE", "my"},
    {"BYELORUSSIAN", "be"}, {"CAMBODIAN", "km"}, {"CATALAN", "ca"}, {"CHEWA", "ny"}, {"CORSICAN", "co"},
    {"CROATIAN", "hr"}, {"ESPERANTO", "eo"}, {"FAROESE", "fo"}, {"FARSI", "fa"}, {"FIJIAN", "fj"},
    {"FLEMISH", "vls"}, {"FRISIAN", "fy"}, {"GALICIAN", "gl"}, {"GALLA", "???"}, {"GEORGIAN", "ka"},
    {"GREENLANDIC", "kl"}, {"GUARANI", "gn"}, {"GUJARATI", "gu"}, {"HAUSA", "ha"}, {"HINDI", "hi"},
    {"INDONESIAN", "id"}, {"INTERLINGUA", "ia"}, {"INTERLINGUE", "ie"}, {"INUKTITUT", "iu"}, {"INUPIAQ", "ik"},
    {"IRISH", "ga"}, {"JAVANESE", "jv"}, {"KANNADA", "kn"}, {"KASHMIRI", "ks"}, {"KAZAKH", "kk"},
    {"KINYARWANDA", "rw"}, {"KIRGHIZ", "ky"}, {"KIRUNDI", "rn"}, {"KURDISH", "ku"}, {"LAOTHIAN", "lo"},
    {"LAPPISH", "smi"}, {"LATIN", "la"}, {"LINGALA", "ln"}, {"MACEDONIAN", "mk"}, {"MALAGASY", "mg"},
    {"MALAY", "ms"}, {"MALAYALAM", "ml"}, {"MALTESE", "mt"}, {"MANXGAELIC", "???"}, {"MAORI", "mi"},
    {"MARATHI", "mr"}, {"MOLDAVIAN", "mo"}, {"MONGOLIAN", "mn"}, {"NAURU", "na"}, {"NEPALI", "ne"},
    {"OCCITAN", "oc"}, {"ORIYA", "or"}, {"OROMO", "om"}, {"PASHTO", "ps"}, {"PUNJABI", "pa"},
    {"QUECHUA", "qu"}, {"RHAETO_ROMANCE", "???"}, {"RUANDA", "rw"}, {"RUNDI", "rn"}, {"SAMOAN", "sm"},
    {"SANGO", "sg"}, {"SANSKRIT", "sa"}, {"SCOTS_GAELIC", "gd"}, {"SERBIAN", "sr"}, {"SERBO_CROATIAN", "hbs"},
    {"SESOTHO", "st"}, {"SETSWANA", "tn"}, {"SHONA", "sn"}, {"SINDHI", "sd"}, {"SINHALESE", "si"},
    {"SISWATI", "ss"}, {"SLOVAK", "sk"}, {"SLOVENIAN", "sl"}, {"SOMALI", "so"}, {"SUNDANESE", "su"},
    {"SWAHILI", "sw"}, {"TAGALOG", "tl"}, {"TAJIK", "tg"}, {"TAMIL", "ta"}, {"TATAR", "tt"},
    {"TELUGU", "te"}, {"THAI", "th"}, {"TIBETAN", "bo"}, {"TIGRINYA", "ti"}, {"TONGA", "to"},
    {"TSONGA", "ts"}, {"TURKISH", "tr"}, {"TURKMEN", "tk"}, {"TWI", "tw"}, {"UIGHUR", "ug"},
    {"UKRAINIAN", "uk"}, {"URDU", "ur"}, {"UZBEK", "uz"}, {"VIETNAMESE", "vi"}, {"VOLAPUK", "vo"},
    {"WELSH", "cy"}, {"WOLOF", "wo"}, {"XHOSA", "xh"}, {"YIDDISH", "yi"}, {"YORUBA", "yo"},
    {"ZULU", "zu"},
};
// An id is the table position plus 2, so inserting or reordering entries renumbers the languages
// after them.
const uint32_t language_count = sizeof languages / sizeof languages[0];
// Plain ids run from 2 to 142 for the 141 entries, so adding 142 puts the UTF-8 forms at 144 to
// 284, clear of the plain range. A longer table needs a larger offset.
const uint32_t utf8_offset = 142;

// name equals "UTF8_" + lang or lang + "-UTF8", in any case.
int utf8_form_of(const char* name, const char* lang) {
  size_t n = strlen(name), l = strlen(lang);
  // Both affixes are 5 characters long, so ENGLISH-UTF8 passes with 12 = 7 + 5 and ENGLISH-UTF-8
  // fails with 13. The check also keeps name + 5 and name + l inside the string.
  if (n != l + 5) return 0;
  if (strncasecmp(name, "UTF8_", 5) == 0 && strcasecmp(name + 5, lang) == 0) return 1;
  return strncasecmp(name, lang, l) == 0 && strcasecmp(name + l, "-UTF8") == 0;
}

}  // namespace

extern "C" uint32_t language_id_from_name(const char* name) {
  if (name == nullptr) return 0;
  // The first match wins where codes repeat: "rw" gives KINYARWANDA, 72, and not RUANDA, 99, which
  // is reached by its full name.
  for (uint32_t k = 0; k < language_count; k++) {
    uint32_t id = k + 2;
    if (strcasecmp(name, languages[k][0]) == 0 || strcasecmp(name, languages[k][1]) == 0) return id;
    // The UTF-8 forms are tried with the full name alone, so "utf8_german" is known and "utf8_de"
    // gives 0.
    if (utf8_form_of(name, languages[k][0])) return id + utf8_offset;
  }
  // The spelling with one trailing blank maps to the same id as CHINESE, table position 14 plus 2.
  if (strcasecmp(name, "CHINESE ") == 0) return 16;
  return 0;
}

// The compressed automaton of a term list: the distinct terms numbered by a
// byte transducer, the dictionary alphabet over it, the term automaton over
// that alphabet, compressed on tape 0.
#include <string.h>

#include <string>

#include "alp_dic_d143.h"
#include "at_l44_dic.h"
#include "mul_dir_4.h"
#include "p_error.h"
#include "tr_l143.h"
#include "word_lists.h"

namespace {

const char kTemp[] = "tmp.dicnc";

// Each term of the line's entry part, one per line of out.
void write_terms(const char* line, char term_sep, char info_sep, vstream* out) {
  const char* end = strchr(line, info_sep);
  size_t len = end != nullptr ? (size_t)(end - line) : strlen(line);
  size_t start = 0;
  while (start < len) {
    const char* sep = (const char*)memchr(line + start, term_sep, len - start);
    size_t stop = sep != nullptr ? (size_t)(sep - line) : len;
    std::string term(line + start, stop - start);
    p_fprintf(out, "%s\n", term.c_str());
    start = stop + 1;
  }
}

}  // namespace

extern "C" FSOBJECT* mk_nc_complete_fso(const char* name, uint32_t, char term_sep, char info_sep, uint32_t numbers) {
  vstream* in = p_fopen(name, "r");
  if (in == nullptr) {
    p_reportf(P_ERROR, "%s: cannot open file\n", name);
    return nullptr;
  }
  vstream* tmp = p_fopen(kTemp, "w");
  if (tmp == nullptr) {
    p_fclose(in);
    p_reportf(P_ERROR, "%s: cannot create temp file\n", kTemp);
    return nullptr;
  }
  dstr* line = init_dstr(1000);
  while (read_line_dstr(line, in)) write_terms(line->text, term_sep, info_sep, tmp);
  rm_dstr(line);
  p_fclose(in);
  p_fclose(tmp);

  tmp = p_fopen(kTemp, "r");
  if (tmp == nullptr) {
    p_reportf(P_ERROR, "%s: cannot re-open temp file\n", kTemp);
    return nullptr;
  }
  AT_L13* terms = mk_dicnum_atl13(tmp, ',', 2);
  p_fclose(tmp);
  if (terms == nullptr) return nullptr;
  FSO_FLAG(terms->props, 7) = 1;  // a word list has no cycle
  TR_L143* numbering = init_tr_l143(0);
  atl13_to_tr_l143(numbering, terms);
  free_atl13(terms);
  FSOBJECT* labels = tr_l143_to_fso(numbering);
  alph_o* alph = nullptr;
  alph_o* tape0 = labels->getAlph(labels, 0);
  if (tape0 != nullptr && tape0->type_id == ALP_ASCII) {
    alph = init_alph_o_from_dic_d143(init_alp_dic_d143_fso(labels));  // holds the only reference
    hold_ref(&alph->ref_count, alph->owner);
  } else {
    labels->release(labels, 0);
  }

  in = p_fopen(name, "r");
  if (in == nullptr) {
    if (alph != nullptr) alph->ops.release(alph, 0);
    p_reportf(P_ERROR, "%s: cannot open file\n", name);
    return nullptr;
  }
  AT_L44* dic = lst_nc_at_l44(in, term_sep, info_sep, numbers, alph);
  p_fclose(in);
  if (alph != nullptr) alph->ops.release(alph, 0);  // the automaton holds it now
  if (dic == nullptr) return nullptr;
  FSOBJECT* f = at_l44_to_fso(dic);
  MUL_DIR_4* m = fso_to_mul_dir_4(f, 0);
  f->release(f, 0);
  return m != nullptr ? mul_dir_4_to_fso(m) : nullptr;
}

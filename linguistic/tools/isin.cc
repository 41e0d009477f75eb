/*
** _isin: answers, line by line, whether each input line is a word of a
** stored automaton (or a path of a transducer, or a symbol of an alphabet)
** and with which value. The speller build checks its word list against the
** compressed checking dictionary with it. -emacs_1 marks the words of free
** text that a byte automaton holds (or, with -in, does not hold).
*/
#include <string.h>

#include "alp_dic_d143.h"
#include "alph_o.h"
#include "at_dir_13.h"
#include "at_l13.h"
#include "at_tab_l13.h"
#include "fs_frame.h"
#include "fsobject_isin.h"
#include "mul_hf.h"
#include "mul_l4.h"
#include "p_error.h"
#include "tool_args.h"
#include "tool_options.h"
#include "tr_l143.h"

namespace {

// Loads one stored structure, then answers standard input against it line by line. _isin parses
// the options, opens the file and picks alphabet or lookup mode; each mode skips the first 32-bit
// word of the file and chooses the reader by the second. Byte automata go through answer_lines
// with a lookup function for their class, and the other structures through the generic object. The
// file is closed before the first input line is read. The two routes mark a missing word
// differently: 0 for the byte automata, FSO_NONE for the generic object.
const char* const usage_lines[] = {
    "_isin -aut AUT [-p_string]<IN >OUT",
    "_isin -trans TRANS -sep_trans sep1 sep2 [-p_string] [-undet]<IN >OUT",
    "_isin -alph ALPH<IN >OUT",
    "_isin -emacs_1 -aut AUT [-in [-w -first_longest]|-out]",
    "_isin -emacs_1 -trans TRANS [-undet] [-in [-w -first_longest]|-out]",
};

enum isin_mode { MODE_LOOKUP, MODE_ALPHABET, MODE_MARK };

// The defaults give plain lookup with ':' and '/' as separators and values printed without the
// input line. In marking mode, report_in = 0 reports the words that are found.
struct isin_args {
  const char* file = nullptr;
  const char* file_mode = "rb";
  isin_mode mode = MODE_LOOKUP;
  char sep1 = ':';
  char sep2 = '/';
  int p_string = 0;
  int undet = 0;
  int report_in = 0;  // -in: report the words not in the automaton
};

const uint32_t kLineBytes = 1024;  // a lookup line holds at most 1023 bytes

[[noreturn]] void usage_and_throw() {
  for (const char* line : usage_lines) p_fprintf(p_stdout(), "%s\n", line);
  p_throw();
}

// 1 when an option lacks its value (its message written).
int parse_isin(int argc, char** argv, isin_args* a) {
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    if (strcmp(w, "-aut") == 0 || strcmp(w, "-a") == 0 || strcmp(w, "-trans") == 0 || strcmp(w, "-alph") == 0) {
      const char* v = tool_value(argc, argv, i, nullptr);
      if (v == nullptr) return 1;
      a->file = v;
      // The third character tells the two "a" options apart: "-a" and "-aut" open in binary mode,
      // while "-alph", with its 'l', and "-trans" open with "r".
      a->file_mode = w[1] == 'a' && w[2] != 'l' ? "rb" : "r";
      if (strcmp(w, "-alph") == 0) a->mode = MODE_ALPHABET;
    } else if (strcmp(w, "-sep") == 0) {
      const char* c1 = tool_value(argc, argv, i, nullptr);
      const char* c2 = c1 ? tool_value(argc, argv, i + 1, "Missing argument after -sep.\n") : nullptr;
      if (c2 == nullptr) return 1;
      // Only the first byte of each separator argument counts.
      a->sep1 = c1[0];
      a->sep2 = c2[0];
    } else if (strcmp(w, "-p_string") == 0) a->p_string = 1;
    else if (strcmp(w, "-undet") == 0) a->undet = 1;
    else if (strcmp(w, "-emacs_1") == 0) a->mode = MODE_MARK;
    else if (strcmp(w, "-in") == 0) a->report_in = 1;
    else if (strcmp(w, "-out") == 0) a->report_in = 0;
    else if (strcmp(w, "-h") == 0) usage_and_throw();
  }
  return 0;
}

// The next lookup line into buf, its newline removed; 0 at the end of the
// input, and also for a last piece without a newline.
int next_line(char* buf, vstream* in) {
  if (p_fgets(buf, (int)kLineBytes, in) == nullptr) return 0;
  size_t n = strlen(buf);
  if (n > 0 && buf[n - 1] == '\n') {
    buf[n - 1] = 0;
    return 1;
  }
  return n + 1 < kLineBytes ? 0 : 1;  // a piece cut at the line limit is answered
}

// The four output forms are "abc,5" and "xyz,OUT" with -p_string, "5" and "OUT" without it. value
// is ignored when found is false.
void answer(const isin_args& a, const char* line, uint32_t value, bool found) {
  vstream* out = p_stdout();
  if (a.p_string) {
    if (found) p_fprintf(out, "%s,%d\n", line, (int)value);
    else p_fprintf(out, "%s,OUT\n", line);
  } else if (found) {
    p_fprintf(out, "%d\n", (int)value);
  } else {
    p_fputs("OUT\n", out);
  }
}

// The terminal type of the word in a compressed byte automaton, 0 when absent.
uint32_t lookup_dir(const AT_DIR_13* d, const char* word, size_t n) {
  // b is the base of the current state, starting at 0. The entry for byte c lies at b + c and
  // belongs to this state only if checks holds c there; its target is the next base. For "ab" the
  // first entry looked at is 97, and the second is that entry's target + 98.
  uint32_t b = 0;
  for (size_t k = 0; k < n; k++) {
    uint32_t c = (unsigned char)word[k];
    // Summed in 64 bits so that a large base cannot wrap around and pass the table_size test.
    uint64_t i = (uint64_t)b + c;
    // The two marks label empty and final entries, so a text byte of the same value must be
    // refused before it can match one of them.
    if (c == d->empty_mark || c == d->final_mark || i >= d->table_size || d->checks[i] != c) return 0;
    b = at_dir_13_target(d, (uint32_t)i);
  }
  // A word is accepted only if its last state also has a final entry, whose target is the terminal
  // type. A mere prefix of a stored word has none and gives 0.
  uint64_t f = (uint64_t)b + d->final_mark;
  return f < d->table_size && d->checks[f] == d->final_mark ? at_dir_13_target(d, (uint32_t)f) : 0;
}

// The terminal type of the word in a byte automaton, 0 when absent.
uint32_t lookup_tab(const AT_TAB_L13* t, const char* word, size_t) {
  uint32_t v = isin_at_tab_l13(word, (AT_TAB_L13*)t);
  // FSO_NONE becomes 0, the value all three byte lookups use for "absent".
  return v == FSO_NONE ? 0 : v;
}

// Walks from state 0 along transition lists that must be sorted by rising label, because the
// search stops at the first label not below c. The type of the state reached is returned, so "ab"
// gives 0 if only "abc" is stored.
uint32_t lookup_atl13(const AT_L13* a, const char* word, size_t n) {
  if (a->nb_states == 0) return 0;
  uint32_t s = 0;
  for (size_t k = 0; k < n; k++) {
    uint32_t c = (unsigned char)word[k];
    const atl13_trans* t = a->states[s]->first;
    while (t != nullptr && ATL13_LABEL(t) < c) t = t->next;
    if (t == nullptr || ATL13_LABEL(t) != c) return 0;
    s = ATL13_TARGET(t);
  }
  return a->states[s]->type;
}

// Every lookup line answered with the terminal type that lookup finds in
// aut (0: not found).
template <typename A>
void answer_lines(const isin_args& a, const A* aut, uint32_t (*lookup)(const A*, const char*, size_t)) {
  char buf[kLineBytes];
  while (next_line(buf, p_stdin())) {
    uint32_t v = lookup(aut, buf, strlen(buf));
    answer(a, buf, v, v != 0 && v != FSO_NONE);
  }
}

// A dictionary alphabet is first turned into an alph_o, so one lookup serves both classes. If no
// alphabet could be loaded, each line gets OUT. Lines are read into a growing string here, so the
// 1023-byte limit of next_line does not apply, and a.p_string has no effect.
void alphabet_mode(const isin_args& a, vstream* f) {
  read_u32_fs(f);
  uint32_t type = read_u32_fs(f);
  alph_o* alph = nullptr;
  if (type == 8533) {
    alph = read_alph_o(f);
  } else if (type == 9977) {
    alp_dic_d143* d = read_alp_dic_d143(f);
    if (d != nullptr) alph = init_alph_o_from_dic_d143(d);
  } else {
    p_fputs("Unknown input file type.\n", p_stderr());
    p_fclose(f);
    p_throw();
  }
  p_fclose(f);
  (void)a;
  dstr* line = init_dstr(1024);
  while (read_line_dstr(line, p_stdin())) {
    uint32_t label = alph ? alph->ops.findNum(alph, line->text, nullptr) : FSO_NONE;
    if (label == FSO_NONE) p_fputs("OUT\n", p_stdout());
    else p_fprintf(p_stdout(), "%d\n", (int)label);
  }
  rm_dstr(line);
  if (alph) alph->ops.release(alph, 0);
}

bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// -emacs_1 on a byte automaton.
void mark_words(const isin_args& a, const AT_L13* aut) {
  vstream* out = p_stdout();
  p_fputs("*** _isin -emacs_1 v 0.091 ***\n", out);
  dstr* line = init_dstr(1024);
  dstr* word = init_dstr(100);
  while (read_line_dstr(line, p_stdin())) {
    const char* t = line->text;
    size_t n = line->length, k = 0;
    while (k < n) {
      while (k < n && !is_letter((unsigned char)t[k])) k++;
      if (k == n) break;
      size_t start = k;
      while (k < n && is_letter((unsigned char)t[k])) k++;
      bool known = lookup_atl13(aut, t + start, k - start) != 0;
      // Prints known words when report_in is 0 and unknown words when it is 1.
      if (known != (a.report_in != 0)) {
        setn_dstr(word, t + start, (uint32_t)(k - start));
        p_fprintf(out, "* %d %d \"%s\":\n", (int)start, (int)k, word->text);
      }
    }
    p_fputs("\n", out);
  }
  rm_dstr(word);
  rm_dstr(line);
}

// Lookups through the generic object.
void lookup_fso(const isin_args& a, FSOBJECT* fso) {
  char buf[kLineBytes];
  uint32_t labels[kLineBytes + 1];
  while (next_line(buf, p_stdin())) {
    uint32_t v;
    if (a.undet) {
      v = isin_undet_fso(buf, fso, a.sep1, a.sep2, labels, nullptr);
    } else {
      if (log_calls)
        p_fprintf(p_stderr(), "** isin_fso(\"%s\",FSO(dim:%d,states:%d),%c,%c,%s) **\n", buf,
                  (int)fso->spaceDim(fso), (int)fso->nb_states, a.sep1, a.sep2, "BUFF");
      fso_props* p = fso->props ? fso->props(fso) : nullptr;
      v = p != nullptr && FSO_FLAG(p, 1) ? isin_det_fso(buf, fso, a.sep1, a.sep2, labels)
                                         : isin_undet_fso(buf, fso, a.sep1, a.sep2, labels, nullptr);
    }
    answer(a, buf, v, v != FSO_NONE);
  }
}

// The generic view is made and freed again for each line, while m itself lives until the end of
// the input. The pair set for -undet is made once and has room for at least one state.
void lookup_mul_l4(const isin_args& a, MUL_L4* m) {
  lset2* pairs = a.undet ? init_lset2(m->nb_states ? m->nb_states : 1) : nullptr;
  char buf[kLineBytes];
  uint32_t labels[kLineBytes + 1];
  while (next_line(buf, p_stdin())) {
    FSOBJECT* fso = mul_l4_to_fso(m);
    uint32_t v = a.undet ? isin_undet_fso(buf, fso, a.sep1, a.sep2, labels, pairs)
                         : isin_fso(buf, fso, a.sep1, a.sep2, labels);
    free_fso(&fso);
    answer(a, buf, v, v != FSO_NONE);
  }
  if (pairs) rm_lset2(pairs);
  free_mul_l4(m, 0);
}

void lookup_mode(const isin_args& a, vstream* f) {
  read_u32_fs(f);
  uint32_t type = read_u32_fs(f);
  if (type == T_AT_DIR_13) {
    AT_DIR_13* d = read_at_dir_13(f);
    p_fclose(f);
    if (d == nullptr) return;
    answer_lines(a, d, lookup_dir);
    free_at_dir_13(d);
  } else if (type == T_AT_L13) {
    AT_L13* aut = read_atl13(f);
    p_fclose(f);
    // Marking works on this class only; with the others, -emacs_1 leaves ordinary lookup in place.
    if (a.mode == MODE_MARK) mark_words(a, aut);
    else answer_lines(a, aut, lookup_atl13);
    tool_release_atl13(aut);
  } else if (type == T_MUL_L4) {
    MUL_L4* m = read_mul_l4(f);
    p_fclose(f);
    lookup_mul_l4(a, m);
  } else if (type == T_AT_TAB_L13) {
    AT_TAB_L13* t = read_at_tab_l13(f);
    p_fclose(f);
    if (t == nullptr) return;
    answer_lines(a, t, lookup_tab);
    free_at_tab_l13(t, 0);
  } else if (type == FSO_GENERIC || type == T_TR_L143 || type == T_MUL_HF) {
    // Only the chosen reader runs. The generic class has one more 32-bit word before its body,
    // read here and passed on to read_fsobject.
    FSOBJECT* fso = type == T_TR_L143 ? tr_l143_to_fso(read_tr_l143(f))
                    : type == T_MUL_HF ? mul_hf_to_fso(read_mul_hf(f))
                                       : read_fsobject(f, read_u32_fs(f));
    p_fclose(f);
    if (fso == nullptr) return;
    lookup_fso(a, fso);
    if (fso->release) fso->release(fso, 0);
  } else {
    p_fclose(f);
    p_fputs("I cannot handle this structure\n", p_stderr());
    p_throw();
  }
}

}  // namespace

extern "C" int _isin(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  if (argc == 1) usage_and_throw();
  isin_args a;
  if (parse_isin(argc, argv, &a) != 0) return 1;
  // A missing file option and a file that cannot be opened end in the same message.
  vstream* f = a.file ? p_fopen(a.file, a.file_mode) : nullptr;
  if (f == nullptr) {
    p_fputs("No automata specified.\n", p_stderr());
    p_throw();
  }
  if (a.mode == MODE_ALPHABET) alphabet_mode(a, f);
  else lookup_mode(a, f);
  return 0;
}

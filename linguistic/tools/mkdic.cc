/*
** _mkdic: turns text lists into dictionaries, transducers and code lists.
** The speller build runs it for its checking dictionary (-dicnum_aut) and
** its two correction transducers (-t ,). The options are read in one pass;
** a later option overrides an earlier one and an option's value is looked
** at as an option too.
*/
#include <stdlib.h>
#include <string.h>

#include "at_l13.h"
#include "fs_frame.h"
#include "p_error.h"
#include "tool_args.h"
#include "tool_options.h"
#include "word_lists.h"

namespace {

enum mkdic_mode {
  MODE_NONE,
  MODE_CAN_DIFF,
  MODE_FACT,
  MODE_BUILD_CODE_TRANS,
  MODE_APP_TRANS,
  MODE_DICNUM_AUT,
  MODE_TRANS,
  MODE_CREATE_DIC_CODE,
  MODE_NC,
  MODE_NC_COMPLETE,
  MODE_INCMIN,
};

const char* const usage_lines[] = {
    "_mkdic -dicnum_aut -f KEY_NUM [-no_num] [-unicode] [-o DICO]",
    "_mkdic -incmin -f filename  [-to_at_l13]<KEY_NUM >DICO",
    "_mkdic -nc '/' -sep_entry_info ',' -f KEY_NUM -alph ALPH [-no_num] [-o DICO]",
    "_mkdic -nc_complete '/' -sep_entry_info ',' -f KEY_NUM [-no_num] [-o DICO]",
    "_mkdic -trans SEPBAND -seplab / -f dic3 -aligned [-o dic3.tmp]",
    "_mkdic -trans SEPBAND -f dic3 [-o dic3.tmp]",
    "\tfor a dictionary that looks like:",
    "\t\ta:-/a:h/h:s/s:0",
    "\t-epsi 0 specifies the epsilon character (0 by default)",
    "--INTERNALS--",
    "_mkdic -unfact_sorted_dic FILE.in DICO",
    "_mkdic -can_diff [-sep1 c1] [sep2 c2] [-o OUT] < IN",
    "_mkdic -fact [-sep1 c1] [sep2 c2] [-o FACT]< IN",
    "_mkdic -build_code_trans [-sep1 c1] [sep2 c2] [-o code.OUT]< IN",
    "_mkdic -app_trans code.out [-o KEY_NUM] <FACT",
    "_mkdic -create_dico_code [-o DICO.COD]<CODE.trans",
    "_mkdic -dicnum_aut [-o DICO]<KEY_NUM",
    "_mkdic -trans SEPBAND [-seplab sep2] -f in [-dim ND] [-alph TPA1 .. TPAn] [-alph_aut DIC1.fso DIC2.fso]  "
    "[-alph_aut DIC1.fso DIC2.fso] [-epsi 0] [-o FSO.OUT]",
    "NOTE THE CHANGE OF OPTION IN -trans: USE -aligned to retain the old configuration.",
};

// What the command line asks for.
struct mkdic_args {
  mkdic_mode mode = MODE_NONE;
  const char* code_trans = nullptr;  // -app_trans FILE
  char sepband = ':';
  char label_sep = '/';
  char entry_sep = ',';
  char sep1 = ',';
  char sep2 = '.';
  char epsilon = '0';
  const char* input = nullptr;
  const char* output = nullptr;
  uint32_t dim = 2;
  int alph_at = -1;  // index of the first alphabet word
  int alph_aut = 0;
  int aligned = 0;
  int no_num = 0;
  int unicode = 0;
  int to_at_l13 = 0;
  int help = 0;
};

// One value option: where its value goes.
enum value_kind { VALUE_TEXT, VALUE_BYTE, VALUE_NUMBER };
struct value_option {
  const char* name;
  value_kind kind;
  size_t field;
  mkdic_mode mode;  // set with the value, or MODE_NONE
};

#define MK_FIELD(f) offsetof(mkdic_args, f)
const value_option value_options[] = {
    {"-app_trans", VALUE_TEXT, MK_FIELD(code_trans), MODE_APP_TRANS},
    {"-trans", VALUE_BYTE, MK_FIELD(sepband), MODE_TRANS},
    {"-t", VALUE_BYTE, MK_FIELD(sepband), MODE_TRANS},
    {"-f", VALUE_TEXT, MK_FIELD(input), MODE_NONE},
    {"-o", VALUE_TEXT, MK_FIELD(output), MODE_NONE},
    {"-sep1", VALUE_BYTE, MK_FIELD(sep1), MODE_NONE},
    {"-sep2", VALUE_BYTE, MK_FIELD(sep2), MODE_NONE},
    {"-seplab", VALUE_BYTE, MK_FIELD(label_sep), MODE_NONE},
    {"-dim", VALUE_NUMBER, MK_FIELD(dim), MODE_NONE},
    {"-epsi", VALUE_BYTE, MK_FIELD(epsilon), MODE_NONE},
};

struct flag_option {
  const char* name;
  mkdic_mode mode;  // the mode it selects, or MODE_NONE
  size_t flag;      // the flag it sets, when mode is MODE_NONE
};
const flag_option flag_options[] = {
    {"-can_diff", MODE_CAN_DIFF, 0},
    {"-fact", MODE_FACT, 0},
    {"-build_code_trans", MODE_BUILD_CODE_TRANS, 0},
    {"-dicnum_aut", MODE_DICNUM_AUT, 0},
    {"-create_dic_code", MODE_CREATE_DIC_CODE, 0},
    {"-incmin", MODE_INCMIN, 0},
    {"-alph_aut", MODE_NONE, MK_FIELD(alph_aut)},
    {"-aligned", MODE_NONE, MK_FIELD(aligned)},
    {"-no_num", MODE_NONE, MK_FIELD(no_num)},
    {"-unicode", MODE_NONE, MK_FIELD(unicode)},
    {"-to_at_l13", MODE_NONE, MK_FIELD(to_at_l13)},
    {"-h", MODE_NONE, MK_FIELD(help)},
};

// Reads the options into a; 1 when an option lacks its value.
int parse_mkdic(int argc, char** argv, mkdic_args* a) {
  char* base = (char*)a;
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    bool done = false;
    for (const value_option& o : value_options) {
      if (strcmp(w, o.name) != 0) continue;
      const char* v = tool_value(argc, argv, i, nullptr);
      if (v == nullptr) return 1;
      if (o.kind == VALUE_TEXT) *(const char**)(base + o.field) = v;
      else if (o.kind == VALUE_BYTE) *(char*)(base + o.field) = v[0];
      else *(uint32_t*)(base + o.field) = (uint32_t)strtoul(v, nullptr, 10);
      if (o.mode != MODE_NONE) a->mode = o.mode;
      done = true;
      break;
    }
    if (done) continue;
    for (const flag_option& o : flag_options) {
      if (strcmp(w, o.name) != 0) continue;
      if (o.mode != MODE_NONE) a->mode = o.mode;
      else *(int*)(base + o.flag) = 1;
      done = true;
      break;
    }
    if (done) continue;
    if (strcmp(w, "-nc") == 0 || strcmp(w, "-nc_complete") == 0) {
      a->mode = w[3] == 0 ? MODE_NC : MODE_NC_COMPLETE;
      if (tool_has_next(argc, i) && argv[i + 1][0] != '-') a->label_sep = argv[i + 1][0];
    } else if (strcmp(w, "-sep_entry_info") == 0) {
      const char* v = tool_value(argc, argv, i, "Missing argument after -sep_entry_info in _mkdic.\n");
      if (v == nullptr) return 1;
      a->entry_sep = v[0];
    } else if (strcmp(w, "-alph") == 0) {
      a->alph_at = i + 1;
    }
    // -save_ram and every other word: no effect.
  }
  return 0;
}

void print_usage() {
  for (const char* line : usage_lines) p_fprintf(p_stdout(), "%s\n", line);
}

bool text_mode(mkdic_mode m) {
  return m == MODE_CAN_DIFF || m == MODE_FACT || m == MODE_APP_TRANS || m == MODE_CREATE_DIC_CODE;
}

// The -o file, or standard output (switched to binary for the binary
// modes); NULL after "Can't open file: %s\n".
vstream* open_output(const mkdic_args& a) {
  bool text = text_mode(a.mode);
  if (a.output == nullptr) {
    if (!text) p_setbinary(p_stdout());
    return p_stdout();
  }
  vstream* vs = p_fopen(a.output, text ? "w" : "wb");
  if (vs == nullptr) p_fprintf(p_stderr(), "Can't open file: %s\n", a.output);
  return vs;
}

void close_output(vstream* out) {
  end_cookie_fs(out);
  if (out != p_stdout()) p_fclose(out);
}

// The checking-dictionary road: one word (or KEY,NUMBER) per line.
int run_dicnum_aut(const mkdic_args& a) {
  vstream* out = open_output(a);
  if (out == nullptr) return 1;
  if (a.unicode) {
    close_output(out);
    return tool_unavailable("_mkdic", "AT_L44");
  }
  vstream* in = p_stdin();
  if (a.input != nullptr) {
    in = p_fopen(a.input, "r");
    if (in == nullptr) {
      p_fprintf(p_stderr(), "%s: cannot open file\n", a.input);
      close_output(out);
      return 1;
    }
  }
  AT_L13* dic = mk_dicnum_atl13(in, a.sep1, a.no_num ? 2 : 0);
  write_head_fs(out, FS_FAMILY, T_AT_L13);
  write_atl13(out, dic);
  tool_release_atl13(dic);
  if (a.input != nullptr) {
    end_cookie_fs(in);
    p_fclose(in);
  }
  close_output(out);
  return 0;
}

// Transducers and multi-tape automata from tape-separated lines.
int run_trans(const mkdic_args& a, int argc, char** argv) {
  if (a.dim == 0) p_report(P_ERROR, "The dimension has to be strictly positive");
  if (a.input == nullptr) p_report(P_ERROR, "An input file should be specified");
  if (a.input == nullptr) return 0;
  vstream* in = p_fopen(a.input, "r");
  if (in == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s\n", a.input);
    return 1;
  }
  vstream* out = open_output(a);
  if (out == nullptr) {
    p_fclose(in);
    return 1;
  }
  bool two_tape = a.dim == 2 && (a.alph_at < 0 || (a.alph_at < argc && strcmp(argv[a.alph_at], "CHAR") == 0));
  if (!two_tape && !a.alph_aut && a.alph_at >= 0 && a.alph_at + (int)a.dim > argc)
    p_report(P_ERROR, "Not enough alphabet type have been given");
  p_fclose(in);
  close_output(out);
  return tool_unavailable("_mkdic", two_tape ? "TR_L143" : "the MUL_L4 list builder");
}

int run_text_list(const mkdic_args& a) {
  vstream* out = open_output(a);
  if (out == nullptr) return 1;
  if (a.mode == MODE_CAN_DIFF) mk_can_diff_list(out, p_stdin(), a.sep1, a.sep2);
  else mk_fact_list(out, p_stdin());
  close_output(out);
  return 0;
}

}  // namespace

extern "C" int _mkdic(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  if (argc == 1) {
    print_usage();
    return 0;
  }
  mkdic_args a;
  for (int i = 1; i < argc; i++)
    if (strcmp(argv[i], "-h") == 0) {
      print_usage();
      return 0;
    }
  if (parse_mkdic(argc, argv, &a) != 0) return 1;
  switch (a.mode) {
    case MODE_NONE:
      return 0;
    case MODE_CAN_DIFF:
    case MODE_FACT:
      return run_text_list(a);
    case MODE_DICNUM_AUT:
      return run_dicnum_aut(a);
    case MODE_TRANS:
      return run_trans(a, argc, argv);
    case MODE_BUILD_CODE_TRANS:
    case MODE_APP_TRANS:
    case MODE_CREATE_DIC_CODE:
      return tool_unavailable("_mkdic", "TR_L143");
    case MODE_NC:
      return tool_unavailable("_mkdic", "AT_L44");
    case MODE_NC_COMPLETE:
      return tool_unavailable("_mkdic", "MUL_DIR_4");
    case MODE_INCMIN:
      return tool_unavailable("_mkdic", "AT_L44");
  }
  return 0;
}

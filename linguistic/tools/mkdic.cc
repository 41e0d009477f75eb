/*
** _mkdic: turns text lists into dictionaries, transducers and code lists.
** The speller build runs it for its checking dictionary (-dicnum_aut) and
** its two correction transducers (-t ,). The options are read in one pass;
** a later option overrides an earlier one and an option's value is looked
** at as an option too.
*/
#include <stdlib.h>
#include <string.h>

#include "alp_dic_d143.h"
#include "at_l13.h"
#include "at_l44.h"
#include "at_l44_dic.h"
#include "fs_frame.h"
#include "fsobject_prune.h"
#include "mul_l4_trst.h"
#include "p_error.h"
#include "tool_args.h"
#include "tool_options.h"
#include "tr_l143.h"
#include "word_lists.h"

namespace {

// Exactly one mode is in force per run. Each option that selects a mode overwrites the previous
// one, so "-fact -incmin" runs as MODE_INCMIN, and MODE_NONE ends the run with 0 and no output.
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

// Entries carry no newline because print_usage adds it. The long -trans synopsis is two adjacent
// literals without a comma between them, so it is one entry and prints as one line.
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
  // Set by -seplab, and also by the optional value of -nc and -nc_complete; whichever comes last
  // on the command line wins.
  char label_sep = '/';
  char entry_sep = ',';
  char sep1 = ',';
  char sep2 = '.';
  char epsilon = '0';
  // What a missing -f means depends on the mode: -dicnum_aut falls back to standard input, -trans
  // reports an error, and the code-transducer and text-list modes read standard input without
  // looking at this field.
  const char* input = nullptr;
  const char* output = nullptr;
  uint32_t dim = 2;
  // -1 means that -alph was not given. It can equal argc when -alph is the last word, so it has to
  // be compared with argc before argv is indexed with it.
  int alph_at = -1;  // index of the first alphabet word
  // This and the flags below must stay int, since parse_mkdic sets them through an int pointer
  // computed from their offset.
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
  // Has to agree with the type of the target field: VALUE_TEXT writes a const char*, VALUE_BYTE a
  // char and VALUE_NUMBER a uint32_t. The compiler cannot check this, because the field is reached
  // by offset only.
  value_kind kind;
  size_t field;
  mkdic_mode mode;  // set with the value, or MODE_NONE
};

// Byte offset of a field inside mkdic_args, which lets the constant tables name a destination
// before any mkdic_args exists.
#define MK_FIELD(f) offsetof(mkdic_args, f)
// Names are compared whole, so "-t" and "-trans" do not clash and the order of the rows does not
// matter. A new option that stores one value needs only a row here.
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
  // Rows that select a mode put 0 here, and the parser does not read it for them. A row with
  // MODE_NONE must give the offset of an int field.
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
      // The pointer into argv is stored as it is, so argv must outlive the mkdic_args. The byte
      // case keeps just the first character of the value, and the number case turns text without
      // leading digits into 0, which run_trans refuses for -dim.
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
      // Index 3 is the terminator in "-nc" and '_' in "-nc_complete", so this single character
      // tells the two apart.
      a->mode = w[3] == 0 ? MODE_NC : MODE_NC_COMPLETE;
      // The separator is optional here. In "-nc -f list" the next word starts with '-', so
      // label_sep keeps its value; in "-nc / -f list" it becomes '/', and the loop then passes
      // over the word "/" as unknown.
      if (tool_has_next(argc, i) && argv[i + 1][0] != '-') a->label_sep = argv[i + 1][0];
    } else if (strcmp(w, "-sep_entry_info") == 0) {
      const char* v = tool_value(argc, argv, i, "Missing argument after -sep_entry_info in _mkdic.\n");
      if (v == nullptr) return 1;
      a->entry_sep = v[0];
    } else if (strcmp(w, "-alph") == 0) {
      // Only the position is kept, because the number of alphabet words depends on -dim, which may
      // come later. For -nc the same position names an alphabet file instead.
      a->alph_at = i + 1;
    }
    // -save_ram and every other word: no effect.
  }
  return 0;
}

void print_usage() {
  for (const char* line : usage_lines) p_fprintf(p_stdout(), "%s\n", line);
}

// Decides both the fopen mode and whether standard output is switched to binary. A mode that
// writes a dictionary or transducer must not be listed, or newline translation on some platforms
// would alter its bytes.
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
  // Runs for standard output as well as for files, and before the close, while the stream is still
  // usable. Standard output itself stays open.
  end_cookie_fs(out);
  if (out != p_stdout()) p_fclose(out);
}

// The checking-dictionary road: one word (or KEY,NUMBER) per line.
int run_dicnum_aut(const mkdic_args& a) {
  vstream* out = open_output(a);
  if (out == nullptr) return 1;
  vstream* in = p_stdin();
  if (a.input != nullptr) {
    in = p_fopen(a.input, a.unicode ? "rb" : "r");
    if (in == nullptr) {
      p_fprintf(p_stderr(), "%s: cannot open file\n", a.input);
      close_output(out);
      return 1;
    }
  }
  if (a.unicode) {
    // The cast keeps a separator byte above 127 positive where char is signed. Note that -no_num
    // is passed differently to the two builders: 0 instead of 1 here, 2 instead of 0 below.
    AT_L44* dic = mk_dicnum_at_l44(in, (uint8_t)a.sep1, a.no_num ? 0 : 1);
    tool_write_generic(out, at_l44_to_fso(dic));
  } else {
    AT_L13* dic = mk_dicnum_atl13(in, a.sep1, a.no_num ? 2 : 0);
    // The family and type words must come before the body; read_code_trans expects the same layout
    // when it reads a transducer back.
    write_head_fs(out, FS_FAMILY, T_AT_L13);
    write_atl13(out, dic);
    tool_release_atl13(dic);
  }
  // Only a stream opened here is closed; standard input is left alone.
  if (a.input != nullptr) {
    end_cookie_fs(in);
    p_fclose(in);
  }
  close_output(out);
  return 0;
}

// Both tapes of a list-built transducer take the epsilon character.
void set_tape_epsilon(TR_L143* t, char epsilon) {
  // The second bound protects a transducer with fewer than two tapes. The character code is what
  // gets stored, so the default '0' becomes 48, not 0.
  for (uint32_t k = 0; k < 2 && k < t->props->tapes; k++) t->props->tape_value2[k] = (uint8_t)epsilon;
}

// A two-tape line list as a byte-to-u32 transducer.
int write_two_tape(const mkdic_args& a, int argc, char** argv, vstream* in, vstream* out) {
  TR_L143* t;
  if (a.aligned) {
    uint32_t kind = ALP_ASCII;
    alp_dic_d143* dic = nullptr;
    // run_trans has already made sure that the first alphabet word is CHAR, so only the second one
    // matters here. "-alph CHAR STR" gives string labels held in a new dictionary, "-alph CHAR
    // INT" gives numbers, and other words leave ALP_ASCII.
    if (a.alph_at >= 0 && a.alph_at + 1 < argc) {
      if (strcmp(argv[a.alph_at + 1], "STR") == 0) {
        kind = ALP_DIC_D143;
        dic = init_alp_dic_d143(10000);
      }
      if (strcmp(argv[a.alph_at + 1], "INT") == 0) kind = ALP_INT;
    }
    t = lst_tr_l143_aligned(in, 0, a.sepband, a.label_sep, kind, 0, dic);
    // Without a transducer to use it, the dictionary created above still has to be released here.
    if (t == nullptr && dic != nullptr) rm_alp_dic_d143(dic, 0);
  } else {
    // The unaligned reader takes neither label_sep nor the -alph words. It gets the epsilon
    // character directly, while the aligned transducer receives it only through set_tape_epsilon
    // below.
    t = lst_tr_l143(in, 0, a.sepband, a.epsilon);
  }
  if (t == nullptr) return 0;
  set_tape_epsilon(t, a.epsilon);
  write_head_fs(out, FS_FAMILY, T_TR_L143);
  write_tr_l143(out, t);
  free_tr_l143(t, 0);
  return 0;
}

// A multi-tape line list, one alphabet per tape from the -alph words.
int write_multi_tape(const mkdic_args& a, int argc, char** argv, vstream* in, vstream* out) {
  // The zeroed slots matter: a tape whose word is missing or is not CHAR, INT or STR keeps a null
  // alphabet.
  alph_o** alphabets = (alph_o**)calloc(a.dim, sizeof(alph_o*));
  int rc = 0;
  for (uint32_t k = 0; k < a.dim && rc == 0; k++) {
    if (a.alph_at < 0) {
      alphabets[k] = init_alph_o_from_type(ALP_ASCII);
      continue;
    }
    // With argc 8, -alph words at 6 and 7 and -dim 3, k = 2 gives 8 >= 8, so the loop stops before
    // reading past argv.
    if (a.alph_at + (int)k >= argc) break;  // reported before: no alphabet for the rest
    const char* w = argv[a.alph_at + k];
    if (strcmp(w, "CHAR") == 0) alphabets[k] = init_alph_o_from_type(ALP_ASCII);
    else if (strcmp(w, "INT") == 0) alphabets[k] = init_alph_o_from_type(ALP_INT);
    else if (strcmp(w, "STR") == 0) alphabets[k] = init_alph_o_from_dic_d143(init_alp_dic_d143(10000));
  }
  if (rc == 0) {
    MUL_L4* m = lst_mul_l4(in, 0, a.sepband, a.label_sep, a.dim, alphabets);
    if (m != nullptr) {
      write_head_fs(out, FS_FAMILY, T_MUL_L4);
      write_mul_l4(out, m);
      free_mul_l4(m, 0);
    }
  } else {
    for (uint32_t k = 0; k < a.dim; k++)
      if (alphabets[k] != nullptr) alphabets[k]->ops.release(alphabets[k], 0);
  }
  // Frees the array only; the alphabets in it were handed to lst_mul_l4.
  free(alphabets);
  return rc;
}

// Transducers and multi-tape automata from tape-separated lines.
int run_trans(const mkdic_args& a, int argc, char** argv) {
  if (a.dim == 0) p_report(P_ERROR, "The dimension has to be strictly positive");
  if (a.input == nullptr) p_report(P_ERROR, "An input file should be specified");
  // Checked after both reports and before any file is opened, so a refused command line leaves no
  // output file behind.
  if (a.dim == 0 || a.input == nullptr) return 0;
  vstream* in = p_fopen(a.input, "r");
  if (in == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s\n", a.input);
    return 1;
  }
  // Opened after the input, so a wrong -f name does not create or empty the -o file.
  vstream* out = open_output(a);
  if (out == nullptr) {
    p_fclose(in);
    return 1;
  }
  // The byte-to-u32 form needs exactly two tapes with characters on the first. "-dim 2 -alph CHAR
  // INT" qualifies, as does leaving out -alph; "-dim 2 -alph INT CHAR" and any other dimension go
  // to write_multi_tape.
  bool two_tape = a.dim == 2 && (a.alph_at < 0 || (a.alph_at < argc && strcmp(argv[a.alph_at], "CHAR") == 0));
  // With -alph words starting at 6, -dim 3 and argc 8, 6 + 3 > 8 is reported. The test counts the
  // words left on the command line, not their kind.
  if (!two_tape && !a.alph_aut && a.alph_at >= 0 && a.alph_at + (int)a.dim > argc)
    p_report(P_ERROR, "Not enough alphabet type have been given");
  int rc = two_tape ? write_two_tape(a, argc, argv, in, out) : write_multi_tape(a, argc, argv, in, out);
  p_fclose(in);
  close_output(out);
  return rc;
}

// -build_code_trans: KEY sep1 INFO lines into a transducer numbering the
// INFO strings.
int run_build_code_trans(const mkdic_args& a) {
  vstream* out = open_output(a);
  if (out == nullptr) return 1;
  AT_L13* dic = init_atl13(10000);
  build_code_atl13(dic, p_stdin(), a.sep1);
  // The size comes from the number of states, so the list must be fully read into dic first.
  TR_L143* t = init_tr_l143(dic->nb_states);
  atl13_to_tr_l143(t, dic);
  write_head_fs(out, FS_FAMILY, T_TR_L143);
  write_tr_l143(out, t);
  free_tr_l143(t, 0);
  tool_release_atl13(dic);
  close_output(out);
  return 0;
}

// Reads the two header words and a TR_L143 from in; NULL after message
// (written to standard error) when the type is not 154.
TR_L143* read_code_trans(vstream* in, const char* message) {
  // The family word is read only to move on to the type word; its value is not checked. The caller
  // keeps ownership of the stream in every case.
  read_u32_fs(in);
  if (read_u32_fs(in) != T_TR_L143) {
    p_fputs(message, p_stderr());
    return nullptr;
  }
  return read_tr_l143(in);
}

// -app_trans FILE: the code of every INFO of the KEY sep1 INFO lines.
int run_app_trans(const mkdic_args& a) {
  vstream* tf = p_fopen(a.code_trans, "rb");
  if (tf == nullptr) {
    p_fprintf(p_stderr(), "I can't open the file %s which should represent the mapping transducer.\n",
              a.code_trans);
    return 1;
  }
  TR_L143* t = read_code_trans(tf, "The transducer should be of type TR_L143.\n");
  p_fclose(tf);
  if (t == nullptr) return 1;
  // Both tests come before open_output, so an unsuitable transducer leaves the -o file untouched.
  // Only the first failing test is reported.
  const char* refused = nullptr;
  if (FSO_FLAG(t->props, 13) != 1) refused = "The transducer should map a string to a number.\n";
  else if (t->props->tape_flags[0] != 1) refused = "The transducer should be subsequential.\n";
  if (refused != nullptr) {
    p_fputs(refused, p_stderr());
    free_tr_l143(t, 0);
    return 1;
  }
  vstream* out = open_output(a);
  if (out != nullptr) {
    app_trans_tr_l143(out, p_stdin(), t, a.sep1);
    close_output(out);
  }
  free_tr_l143(t, 0);
  return out == nullptr ? 1 : 0;
}

// -create_dic_code: the words of a code transducer in number order.
int run_create_dic_code(const mkdic_args& a) {
  TR_L143* t = read_code_trans(p_stdin(), "error _mkdic 4: Unknown transducer file type.\n");
  if (t == nullptr) return 1;
  FSOBJECT* fso = tr_l143_to_fso(t);
  // The extra element keeps the allocation non-empty for a transducer without states, in which
  // case n is 0 and the output is just the two counts.
  uint32_t* counts = (uint32_t*)calloc((size_t)t->nb_states + 1, sizeof(uint32_t));
  count_paths_fso(counts, fso);
  // The number of paths from state 0 is the number of words, so the codes to look up run from 0 to
  // n - 1.
  uint32_t n = t->nb_states > 0 ? counts[0] : 0;
  free(counts);
  dstr* word = init_dstr(64);
  uint64_t sum = 0;
  int rc = 0;
  char** words = (char**)calloc(n + 1, sizeof(char*));
  for (uint32_t i = 0; i < n && rc == 0; i++) {
    const char* w = num_to_str_tr_l143(word, i, t);
    if (w == nullptr) {
      p_fprintf(p_stderr(), "No code for the number %d\n", (int)i);
      rc = 1;
      break;
    }
    // Copied because the same dstr is passed to the next lookup, which may overwrite the text.
    words[i] = strdup(w);
    sum += strlen(w) + 1;
  }
  // The output is opened only once every number has its word, so a gap in the numbering does not
  // leave a partial list.
  if (rc == 0) {
    vstream* out = open_output(a);
    if (out == nullptr) {
      rc = 1;
    } else {
      p_fprintf(out, "%d\n", (int)n);
      p_fprintf(out, "%d\n", (int)sum);
      for (uint32_t i = 0; i < n; i++) p_fprintf(out, "%s\n", words[i]);
      close_output(out);
    }
  }
  // After an early stop the remaining slots are still null from calloc, and free accepts null.
  for (uint32_t i = 0; i < n; i++) free(words[i]);
  free(words);
  rm_dstr(word);
  // Released last because t, from which fso was made, is still used by the lookups above.
  if (fso->release) fso->release(fso, 0);
  return rc;
}

// -nc: a four-byte-label dictionary of label-separated terms.
int run_nc(const mkdic_args& a, int argc, char** argv) {
  alph_o* alph = nullptr;
  if (a.alph_at >= 0 && a.alph_at < argc) {
    vstream* af = p_fopen(argv[a.alph_at], "rb");
    if (af == nullptr) {
      p_fprintf(p_stderr(), "I can't open %s.\n", argv[a.alph_at]);
      return 1;
    }
    read_u32_fs(af);
    if (read_u32_fs(af) != 8533) {
      p_fprintf(p_stderr(), "Unknown input file type in %s.\n", argv[a.alph_at]);
      p_fclose(af);
      return 1;
    }
    alph = read_alph_o(af);
    p_fclose(af);
    if (alph == nullptr) return 1;
  } else {
    alph = init_alph_o_from_dic_d143(init_alp_dic_d143(1000));
  }
  // Takes a reference for this function, so that the alphabet outlasts the dictionary, which is
  // freed first. The decrement before the final release gives it back.
  hold_ref(&alph->ref_count, alph->owner);
  int rc = 1;
  // A missing -f takes the same path as a file that cannot be opened, and the message then shows
  // an empty name.
  vstream* in = a.input != nullptr ? p_fopen(a.input, "r") : nullptr;
  if (in == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s.\n", a.input != nullptr ? a.input : "");
  } else {
    vstream* out = open_output(a);
    if (out != nullptr) {
      AT_L44* dic = lst_nc_at_l44(in, a.label_sep, a.entry_sep, a.no_num ? 0 : 1, alph);
      if (dic != nullptr) {
        write_head_fs(out, FS_FAMILY, T_AT_L44);
        write_at_l44(out, dic);
        free_at_l44(dic);
      }
      close_output(out);
      rc = 0;
    }
    p_fclose(in);
  }
  if (alph->ref_count > 0) alph->ref_count--;
  alph->ops.release(alph, 0);
  return rc;
}

// -nc_complete: the compressed automaton of a term list, in the generic form.
int run_nc_complete(const mkdic_args& a) {
  if (a.input == nullptr) return 0;
  // The builder gets the file name, not a stream. Going through uint8_t first avoids sign
  // extension: byte 0xE9 becomes 233 rather than 4294967273 where char is signed.
  FSOBJECT* fso = mk_nc_complete_fso(a.input, (uint32_t)(uint8_t)a.sep2, a.label_sep, a.entry_sep, a.no_num ? 0 : 1);
  if (fso == nullptr) return 0;
  vstream* out = open_output(a);
  if (out == nullptr) {
    // Nothing has been given to the writer yet, so the automaton has to be released on this path.
    fso->release(fso, 0);
    return 1;
  }
  tool_write_generic(out, fso);
  close_output(out);
  return 0;
}

// -incmin: a sorted list built by incremental minimization.
int run_incmin(const mkdic_args& a) {
  vstream* out = open_output(a);
  if (out == nullptr) return 1;
  // The list is passed by name, so it must come from -f; without it nothing is built and nothing
  // is written to the output.
  FSOBJECT* fso = a.input != nullptr ? mk_incmin_fso(a.input, a.to_at_l13 ? 1 : 0) : nullptr;
  if (fso != nullptr) tool_write_generic(out, fso);
  close_output(out);
  return 0;
}

// Serves the two modes that turn standard input into another text list. Only -can_diff uses the
// separators; -sep1 and -sep2 have no influence on -fact.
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
  // Gets the addresses of both argc and argv, so everything below must use the values it leaves.
  // The usage test comes after it for that reason.
  parse_global_options(&argc, &argv);
  if (argc == 1) {
    print_usage();
    return 0;
  }
  mkdic_args a;
  // A separate pass before parse_mkdic, so that -h anywhere on the line prints the usage and
  // returns 0, even when another option lacks its value.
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
      return run_build_code_trans(a);
    case MODE_APP_TRANS:
      return run_app_trans(a);
    case MODE_CREATE_DIC_CODE:
      return run_create_dic_code(a);
    case MODE_NC:
      return run_nc(a, argc, argv);
    case MODE_NC_COMPLETE:
      return run_nc_complete(a);
    case MODE_INCMIN:
      return run_incmin(a);
  }
  return 0;
}

/*
** _trst: reads one stored automaton or transducer and writes it in another
** storage class. The speller build runs it to compress its checking
** dictionary (-at_l13_at_dir_13) and to turn the united correction
** transducer into its compact form (-from_fso, -tr_l143_tr_lt114, -tf).
*/
#include <stdlib.h>
#include <string.h>

#include "at_dir_13.h"
#include "at_l13.h"
#include "at_l44.h"
#include "at_lt12.h"
#include "at_lt14.h"
#include "at_tab_l13.h"
#include "fs_frame.h"
#include "mul_l4.h"
#include "mul_dir_4.h"
#include "mul_hf.h"
#include "mul_l4_trst.h"
#include "p_error.h"
#include "tool_args.h"
#include "tool_options.h"
#include "tr_d143.h"
#include "tr_l143.h"
#include "tr_lt113.h"
#include "trst_rules.h"

namespace {

// The conversions, in the order in which the first one given applies.
enum trst_conv {
  // Values run from 0 without gaps because they index trst_args::given and convert scans them
  // upward. A new conversion goes before CONV_COUNT, at the place its precedence calls for. With
  // both -from_fso and -tf on the command line, CONV_TO_FSO (0) wins over CONV_FROM_FSO (1),
  // whatever the order of the words.
  CONV_TO_FSO,
  CONV_FROM_FSO,
  CONV_MUL_L4_TR_L143,
  CONV_TO_PDT_L44,
  CONV_AT_L13_AT_LT12,
  CONV_TR_L143_TR_LT113,
  CONV_TR_L143_TR_LT114,
  CONV_TR_L143_TR_D143,
  CONV_AT_L13_AT_TAB_L13,
  CONV_AT_L13_AT_DIR_13,
  CONV_AT_L13_AT_L44,
  CONV_FSO_TO_AT_LT14,
  CONV_FSO_TO_AT_LT44,
  CONV_FSO_TO_MUL_DIR_4,
  CONV_COUNT
};

// Two names may lead to one conversion, as -to_fso and -tf do. The order of the rows has no
// effect: precedence comes from the enum alone.
const struct {
  const char* name;
  trst_conv conv;
} conv_options[] = {
    {"-to_fso", CONV_TO_FSO},
    {"-tf", CONV_TO_FSO},
    {"-from_fso", CONV_FROM_FSO},
    {"-mul_l4_tr_l143", CONV_MUL_L4_TR_L143},
    {"-to_pdt_l44", CONV_TO_PDT_L44},
    {"-at_l13_at_lt12", CONV_AT_L13_AT_LT12},
    {"-tr_l143_tr_lt113", CONV_TR_L143_TR_LT113},
    {"-tr_l143_tr_lt114", CONV_TR_L143_TR_LT114},
    {"-tr_l143_tr_d143", CONV_TR_L143_TR_D143},
    {"-at_l13_at_tab_l13", CONV_AT_L13_AT_TAB_L13},
    {"-at_l13_at_dir_13", CONV_AT_L13_AT_DIR_13},
    {"-at_l13_at_l44", CONV_AT_L13_AT_L44},
    {"-fso_to_at_lt14", CONV_FSO_TO_AT_LT14},
    {"-fso_to_at_lt44", CONV_FSO_TO_AT_LT44},
    {"-fso_to_mul_dir_4", CONV_FSO_TO_MUL_DIR_4},
};

const char* const usage_lines[] = {
    "_trst -tr_l143_tr_lt113 [-o OUT]<IN",  "_trst -tr_l143_tr_lt114 [-o OUT]<IN",
    "_trst -tr_l143_tr_d143 <IN >OUT",      "_trst -at_l13_at_tab_l13 [-o OUT]<IN",
    "_trst -at_l13_at_dir_13 [-o OUT]<IN",  "_trst -at_l13_at_l44 <IN >OUT",
    "_trst -to_fso [-o OUT]<IN",            "_trst -from_fso [-o OUT]<IN",
    "_trst -mul_l4_tr_l143 [BAND1 BAND2] [-o OUT]<IN", "_trst -to_pdt_l44 [bottom] [-o OUT]<IN",
    "_trst -at_l12_at_lt12 [-o OUT]<IN",    "_trst -fso_to_at_lt14 [-o OUT]<IN",
    "_trst -fso_to_at_lt44 [-o OUT]<IN",    "_trst -fso_to_mul_dir_4 DIRECT_BAND [-o OUT]<IN",
};

// The strings point into argv or at literals, so nothing here is owned or freed.
struct trst_args {
  bool given[CONV_COUNT] = {};
  // Null for input or output selects the standard stream, and _trst later tests the same pointers
  // to decide what it has to close.
  const char* input = nullptr;
  const char* output = nullptr;
  // These bands apply when -mul_l4_tr_l143 comes without its pair of numbers.
  uint32_t band1 = 0, band2 = 1;
  const char* bottom = "#";
  uint32_t direct_band = 0;
};

// 1 when an option lacks its value (its message written).
int parse_trst(int argc, char** argv, trst_args* a) {
  // A word that matches no option is passed over without a message.
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    // Flags are only recorded here, so several conversions can be marked at once; convert settles
    // which one runs.
    for (const auto& o : conv_options)
      if (strcmp(w, o.name) == 0) a->given[o.conv] = true;
    if (strcmp(w, "-f") == 0 || strcmp(w, "-o") == 0) {
      const char* v = tool_value(argc, argv, i, nullptr);
      if (v == nullptr) return 1;
      (w[1] == 'f' ? a->input : a->output) = v;
    } else if (strcmp(w, "-mul_l4_tr_l143") == 0) {
      // The bands are taken as a pair or not at all: "-mul_l4_tr_l143 2 3" gives 2 and 3, while
      // "-mul_l4_tr_l143 2 -o x" keeps 0 and 1. The index is not advanced, which does no harm,
      // since a word without a leading dash matches no option when the loop reaches it.
      if (i + 2 < argc && argv[i + 1][0] != '-' && argv[i + 2][0] != '-') {
        a->band1 = (uint32_t)strtoul(argv[i + 1], nullptr, 10);
        a->band2 = (uint32_t)strtoul(argv[i + 2], nullptr, 10);
      }
    } else if (strcmp(w, "-to_pdt_l44") == 0) {
      // The bottom symbol is optional, so a following word that starts with a dash is left to be
      // read as the next option and "#" stays.
      if (tool_has_next(argc, i) && argv[i + 1][0] != '-') a->bottom = argv[i + 1];
    } else if (strcmp(w, "-fso_to_mul_dir_4") == 0) {
      // Unlike the bands and the bottom symbol, this value is required; without it the run ends
      // before a file is opened.
      const char* v = tool_value(argc, argv, i, "Missing argument in _trst.\n");
      if (v == nullptr) return 1;
      a->direct_band = (uint32_t)strtoul(v, nullptr, 10);
    }
  }
  return 0;
}

// -to_fso: any known class into the generic form.
int to_fso(vstream* in, vstream* out, uint32_t type) {
  FSOBJECT* fso = nullptr;
  // The caller has already consumed the two header words, so each reader starts right after them.
  // The type must pick both the reader and the matching wrapper, and a new class needs its own
  // case here.
  switch (type) {
    case T_AT_L13: fso = atl13_to_fso(read_atl13(in)); break;
    case T_AT_TAB_L13: fso = at_tab_l13_to_fso(read_at_tab_l13(in)); break;
    case T_TR_L143: fso = tr_l143_to_fso(read_tr_l143(in)); break;
    case T_TR_D143: fso = tr_d143_to_fso(read_tr_d143(in)); break;
    case T_TR_LT113: fso = tr_lt113_to_fso(read_tr_lt113(in)); break;
    case T_TR_LT114: fso = tr_lt114_to_fso(read_tr_lt114(in)); break;
    case T_MUL_L4: fso = mul_l4_to_fso(read_mul_l4(in)); break;
    case T_AT_L44: fso = at_l44_to_fso(read_at_l44(in)); break;
    case T_MUL_HF: fso = mul_hf_to_fso(read_mul_hf(in)); break;
    case T_AT_DIR_13: fso = at_dir_13_to_fso(read_at_dir_13(in)); break;
    case T_AT_LT12: fso = at_lt12_to_fso(read_at_lt12(in)); break;
    case T_AT_LT14: fso = at_lt14_to_fso(read_at_lt14(in)); break;
    case T_AT_LT44: fso = at_lt44_to_fso(read_at_lt44(in)); break;
    default:
      p_fprintf(p_stderr(), "I don't know how to handle this structure. (%d)\n", (int)type);
      return 1;
  }
  // A null object writes nothing and still counts as success.
  if (fso != nullptr) tool_write_generic(out, fso);
  return 0;
}

// -from_fso: the generic form back into its class's own form.
int from_fso(vstream* in, vstream* out, uint32_t type) {
  if (type != FSO_GENERIC) return 0;
  // The generic form carries one more word, the class of the stored object, which must be read
  // before the body because read_fsobject needs it.
  FSOBJECT* fso = read_fsobject(in, read_u32_fs(in));
  if (fso == nullptr) return 0;
  // type_id decides how the untyped storage pointer is cast, so the test, the header and the
  // writer in a branch must name the same class. An object of another class writes nothing but is
  // still released below.
  if (fso->type_id == T_AT_L13) {
    write_head_fs(out, FS_FAMILY, T_AT_L13);
    write_atl13(out, (AT_L13*)fso->storage);
  } else if (fso->type_id == T_MUL_L4) {
    write_head_fs(out, FS_FAMILY, T_MUL_L4);
    write_mul_l4(out, (MUL_L4*)fso->storage);
  } else if (fso->type_id == T_TR_L143) {
    write_head_fs(out, FS_FAMILY, T_TR_L143);
    write_tr_l143(out, (TR_L143*)fso->storage);
  } else if (fso->type_id == T_AT_L44) {
    write_head_fs(out, FS_FAMILY, T_AT_L44);
    write_at_l44(out, (AT_L44*)fso->storage);
  } else if (fso->type_id == T_MUL_HF) {
    write_head_fs(out, FS_FAMILY, T_MUL_HF);
    write_mul_hf(out, (mul_hf*)fso->storage);
  }
  if (fso->release) fso->release(fso, 0);
  return 0;
}

// -at_l13_at_dir_13: the compressed checking dictionary.
int at_l13_to_dir(vstream* in, vstream* out, uint32_t type) {
  if (type != T_AT_L13) {
    p_fputs("Unknown input file type.\n", p_stderr());
    return 1;
  }
  AT_L13* a = read_atl13(in);
  AT_DIR_13* d = atl13_to_at_dir_13(a, 0, 0);
  // A failed conversion leaves the output without a header, and the status is still 0.
  if (d != nullptr) {
    write_head_fs(out, FS_FAMILY, T_AT_DIR_13);
    write_at_dir_13(out, d);
    free_at_dir_13(d);
  }
  tool_release_atl13(a);
  return 0;
}

// -mul_l4_tr_l143: two bands of a multi-tape automaton as a transducer.
int mul_l4_to_tr(const trst_args& a, vstream* in, vstream* out, uint32_t type) {
  if (type != T_MUL_L4) {
    p_fputs("The input should be of type MUL_L4\n", p_stderr());
    return 1;
  }
  MUL_L4* m = read_mul_l4(in);
  // The band numbers go through unchecked by this function; a null result for them simply means
  // that nothing is written.
  TR_L143* t = m != nullptr ? mul_l4_tr_l143(m, a.band1, a.band2) : nullptr;
  if (t != nullptr) {
    write_head_fs(out, FS_FAMILY, T_TR_L143);
    write_tr_l143(out, t);
    free_tr_l143(t, 0);
  }
  if (m != nullptr) free_mul_l4(m, 0);
  return 0;
}

// -tr_l143_tr_d143: the transducer in its compressed form.
int tr_l143_to_d143(vstream* in, vstream* out, uint32_t type) {
  if (type != T_TR_L143) {
    p_fputs("I don't know this structure.\n", p_stderr());
    return 1;
  }
  TR_L143* t = read_tr_l143(in);
  // The null test on t lets a failed read fall through to the common cleanup instead of needing an
  // exit of its own.
  TR_D143* d = t != nullptr ? tr_l143_to_tr_d143(t, 0, 0) : nullptr;
  if (d != nullptr) {
    write_head_fs(out, FS_FAMILY, T_TR_D143);
    write_tr_d143(out, d);
    free_tr_d143(d);
  }
  if (t != nullptr) free_tr_l143(t, 0);
  return 0;
}

// -at_l13_at_l44: a byte automaton with four-byte labels; any other input
// writes nothing.
int at_l13_to_l44(vstream* in, vstream* out, uint32_t type) {
  // No message and status 0 here, whereas the table and dir_13 conversions refuse other types with
  // status 1.
  if (type != T_AT_L13) return 0;
  AT_L13* a = read_atl13(in);
  AT_L44* l = a != nullptr ? atl13_to_at_l44(a) : nullptr;
  if (l != nullptr) {
    write_head_fs(out, FS_FAMILY, T_AT_L44);
    write_at_l44(out, l);
    free_at_l44(l);
  }
  tool_release_atl13(a);
  return 0;
}

// -tr_l143_tr_lt113 and -tr_l143_tr_lt114: the compact transducers; the
// byte-string form gives way to the slot array when the transducer is too
// large for its offsets.
int tr_l143_to_compact(vstream* in, vstream* out, bool slots_only) {
  // There is no type test in this function: convert calls it only after seeing T_TR_L143, and any
  // new caller has to do the same.
  TR_L143* t = read_tr_l143(in);
  if (t == nullptr) return 0;
  // With -tr_l143_tr_lt114 the slot array is used whatever the size. With -tr_l143_tr_lt113 the
  // counts decide, so that option can produce a file of type T_TR_LT114.
  if (slots_only || trst_needs_lt114(t->nb_states, t->nb_transitions)) {
    TR_LT114* c = tr_l143_to_tr_lt114(t);
    if (c != nullptr) {
      write_head_fs(out, FS_FAMILY, T_TR_LT114);
      write_tr_lt114(out, c);
      free_tr_lt114(c, 0);
    }
  } else {
    TR_LT113* c = tr_l143_to_tr_lt113(t);
    if (c != nullptr) {
      // The header names the class really written, which is how a later reader can tell the two
      // forms apart.
      write_head_fs(out, FS_FAMILY, T_TR_LT113);
      write_tr_lt113(out, c);
      free_tr_lt113(c, 0);
    }
  }
  free_tr_l143(t, 0);
  return 0;
}

// -at_l13_at_tab_l13: the table automaton.
int at_l13_to_tab(vstream* in, vstream* out, uint32_t type) {
  // The test is needed although one path through convert has already checked the type, because the
  // plain -at_l13_at_tab_l13 path has not.
  if (type != T_AT_L13) {
    p_fputs("Unknown input file type.\n", p_stderr());
    return 1;
  }
  AT_L13* a = read_atl13(in);
  AT_TAB_L13* t = a != nullptr ? atl13_to_at_tab_l13(a) : nullptr;
  if (t != nullptr) {
    write_head_fs(out, FS_FAMILY, T_AT_TAB_L13);
    write_at_tab_l13(out, t);
    free_at_tab_l13(t, 0);
  }
  tool_release_atl13(a);
  return 0;
}

// -at_l13_at_lt12: the valued automaton.
int at_l13_to_lt12(vstream* in, vstream* out, uint32_t type) {
  if (type != T_AT_L13) {
    p_report(P_ERROR, "Input file should be of type AT_L13.\n");
    return 0;
  }
  AT_L13* a = read_atl13(in);
  AT_LT12* v = a != nullptr ? atl13_to_at_lt12(a) : nullptr;
  if (v != nullptr) {
    write_head_fs(out, FS_FAMILY, T_AT_LT12);
    write_at_lt12(out, v);
    free_at_lt12(v, 0);
  }
  tool_release_atl13(a);
  return 0;
}

// The generic form of what convert makes of fso; the
// object is released after the result is written, since a result may use
// the object's alphabets without references of its own.
template <typename Convert>
void write_converted(vstream* out, FSOBJECT* fso, Convert convert) {
  // A failed read ends here, so the convert callbacks never receive null.
  if (fso == nullptr) return;
  FSOBJECT* result = convert(fso);
  if (result != nullptr) tool_write_generic(out, result);
  if (fso->release) fso->release(fso, 0);
}

// -fso_to_at_lt14 and -fso_to_at_lt44: the row and pair-list automata.
int fso_to_rows(vstream* in, vstream* out, uint32_t type, bool pairs) {
  if (type != FSO_GENERIC) {
    p_fputs("Input file must be an FSOBJECT.\n", p_stderr());
    return 1;
  }
  // Capturing by reference is sound because write_converted calls the lambda before it returns and
  // does not keep it.
  write_converted(out, read_fso(in), [&](FSOBJECT* f) {
    // The new automaton is wrapped as an FSOBJECT again, so the output is in the generic form and
    // not under a header of its own class.
    return pairs ? at_lt44_to_fso(fso_to_at_lt44(f)) : at_lt14_to_fso(fso_to_at_lt14(f));
  });
  return 0;
}

// -fso_to_mul_dir_4: the multi-tape compressed form.
int fso_to_dir4(const trst_args& a, vstream* in, vstream* out, uint32_t type) {
  FSOBJECT* fso = nullptr;
  // A stored AT_L44 is wrapped on reading, after which both kinds of input follow the same path.
  if (type == FSO_GENERIC) fso = read_fso(in);
  else if (type == T_AT_L44) fso = at_l44_to_fso(read_at_l44(in));
  else {
    p_fputs("Unknown input file type.\n", p_stderr());
    return 1;
  }
  write_converted(out, fso, [&](FSOBJECT* f) { return mul_dir_4_to_fso(fso_to_mul_dir_4(f, a.direct_band)); });
  return 0;
}

// -to_pdt_l44: the pushdown form of a four-tape object; its writer begins
// with the same header of its own, so the file carries it twice.
int fso_to_pdt(const trst_args& a, vstream* in, vstream* out, uint32_t type) {
  // Input in any other form gives empty output and status 0, with no message.
  if (type != FSO_GENERIC) return 0;
  FSOBJECT* fso = read_fso(in);
  if (fso == nullptr) return 0;
  PDT_L44* p = fso_to_pdt_l44(fso, a.bottom);
  if (p != nullptr) {
    write_head_fs(out, FS_FAMILY, T_PDT_L44);
    write_pdt_l44(out, p);
    free_pdt_l44(p);
  }
  if (fso->release) fso->release(fso, 0);
  return 0;
}

// Runs the first conversion given, in enum order, and returns its status, which becomes that of
// the program. The streams must stand just past the two header words on input and at the start on
// output; opening and closing them is left to _trst.
int convert(const trst_args& a, vstream* in, vstream* out, uint32_t type) {
  // The scan stops at CONV_COUNT when no flag is set, and that value falls to the default case.
  int conv = 0;
  while (conv < CONV_COUNT && !a.given[conv]) conv++;
  switch (conv) {
    case CONV_TO_FSO:
      return to_fso(in, out, type);
    case CONV_FROM_FSO:
      return from_fso(in, out, type);
    case CONV_MUL_L4_TR_L143:
      return mul_l4_to_tr(a, in, out, type);
    case CONV_TO_PDT_L44:
      return fso_to_pdt(a, in, out, type);
    case CONV_AT_L13_AT_LT12:
      return at_l13_to_lt12(in, out, type);
    case CONV_TR_L143_TR_LT113:
    case CONV_TR_L143_TR_LT114:
      if (type == T_TR_L143) return tr_l143_to_compact(in, out, conv == CONV_TR_L143_TR_LT114);
      // The one place where a second flag matters. With -tr_l143_tr_lt113 and -at_l13_at_tab_l13
      // together, the scan stops at the former (5 before 8); a transducer is compacted, and a byte
      // automaton goes to the table form instead of being refused.
      if (type == T_AT_L13 && a.given[CONV_AT_L13_AT_TAB_L13]) return at_l13_to_tab(in, out, type);
      p_fputs(type == T_AT_L13 ? "I don't know how to transform this structure.\n" : "I don't know this structure.\n",
              p_stderr());
      return 1;
    case CONV_TR_L143_TR_D143:
      return tr_l143_to_d143(in, out, type);
    case CONV_AT_L13_AT_TAB_L13:
      return at_l13_to_tab(in, out, type);
    case CONV_AT_L13_AT_DIR_13:
      return at_l13_to_dir(in, out, type);
    case CONV_AT_L13_AT_L44:
      return at_l13_to_l44(in, out, type);
    case CONV_FSO_TO_AT_LT14:
    case CONV_FSO_TO_AT_LT44:
      return fso_to_rows(in, out, type, conv == CONV_FSO_TO_AT_LT44);
    case CONV_FSO_TO_MUL_DIR_4:
      return fso_to_dir4(a, in, out, type);
    default:
      return 0;  // no conversion: the header words were read, nothing is written
  }
}

}  // namespace

// Nonzero when states and transitions together reach the limit; a sum equal to it already calls
// for the slot array.
extern "C" uint32_t trst_needs_lt114(uint32_t nb_states, uint32_t nb_transitions) {
  // The sum is made in 64 bits: 0xFFFFFFFF states plus 1 transition would wrap to 0 in 32 bits and
  // pass for a small transducer.
  return (uint64_t)nb_states + nb_transitions >= TR_LT113_LIMIT;
}

// Entry point: options, then input and its header, then output, then one conversion, then the
// closing steps. It returns 0 or 1.
extern "C" int _trst(int argc, char** argv) {
  // This must come first, since it receives argc and argv by address and the tests below work on
  // what it leaves in them.
  parse_global_options(&argc, &argv);
  bool help = argc == 1;
  // A -h anywhere wins over the other options, so usage is printed with status 0 and no input is
  // read.
  for (int i = 1; i < argc; i++) help = help || strcmp(argv[i], "-h") == 0;
  if (help) {
    for (const char* line : usage_lines) p_fprintf(p_stdout(), "%s\n", line);
    return 0;
  }
  trst_args a;
  if (parse_trst(argc, argv, &a) != 0) return 1;
  vstream* in = a.input ? p_fopen(a.input, "rb") : p_stdin();
  if (in == nullptr) {
    p_fprintf(p_stderr(), "Can't open file: %s\n", a.input);
    return 1;
  }
  // The first header word is read only to step past it; the second holds the storage class on
  // which convert and its helpers depend.
  read_u32_fs(in);
  uint32_t type = read_u32_fs(in);
  // Opening with "wb" empties an existing file while the body of the input is still unread, so -f
  // and -o must not name the same file. The type has not been judged yet either, so a refused
  // input still leaves an output file behind.
  vstream* out = a.output ? p_fopen(a.output, "wb") : p_stdout();
  if (out == nullptr) {
    p_fprintf(p_stderr(), "Can't open file: %s\n", a.output);
    // Only a stream opened here is closed; standard input is left alone.
    if (a.input) p_fclose(in);
    return 1;
  }
  int rc = convert(a, in, out, type);
  // Both streams are ended whatever the status, each before its close, because the call still
  // needs the open stream.
  end_cookie_fs(in);
  if (a.input) p_fclose(in);
  end_cookie_fs(out);
  if (a.output) p_fclose(out);
  return rc;
}

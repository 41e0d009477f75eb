/*
** _tkize: tokenizes text with the specified tokenizer, splits it into
** sentences, and builds, changes and writes tokenizer files. The speller
** build runs -write_utf8_tkzo for its "utf8_tkzo.bin".
*/
#include <stdlib.h>
#include <string.h>

#include "at_dir_13.h"
#include "at_l13.h"
#include "aut_tokenizer.h"
#include "encoding.h"
#include "fs_frame.h"
#include "fsobject_recode.h"
#include "gram_tokenizer.h"
#include "lingp_params.h"
#include "p_error.h"
#include "tokenizer_o.h"
#include "tool_args.h"
#include "tool_options.h"

namespace {

// Turns the command line into one tkize_args record and carries out the single mode it ends with.
// The build modes read a configuration, rewrite the automaton's labels and form, and write the
// result; the change modes load a finished file, add to it and write it again. Listing, sentence
// splitting and -write_binary instead take the tokenizer that the lingp_params describe. Tokenizer
// files and listings go to standard output and error messages to standard error, so redirected
// output stays free of them.
const char* const usage_lines[] = {
    "_tkize [-set_tkize_type TK_TYPE-OPTIONS] [-output_type OUT_TYPE] [-buff_length N] [-files FILE_LIST] <IN",
    "TK_TYPE-OPTIONS: DEFAULT, CHARSET-[CHARLIST], FCHARSET-[filename]SEPSET-[SEPLIST],BINARY=[filename],"
    "LANGUAGE=[language]",
    "OUT_TYPE: ONE_PER_LINE, ONE_PER_LINE_WITH_POS, ONE_PER_LINE_WITH_TYPE, WITH_SLASH, WITH_SPACE",
    "_tkize -sentences <IN",
    "_tkize -write_binary [-set_tkize_type TKIZE_TYPE] >TOK.out",
    "_tkize -extract_case_semantic >CASE_SEMANTIC",
    "_tkize -set_glue_dashes <tkzo1.bin >tkzo2.bin",
    "_tkize -write_utf8_tkzo > utf8_tkzo.bin",
    "_tkize -build_aut_tkzo config.txt [-encoding ENCODING -chmap CHMAP] [-lookhead]>tkzo_aut.bin",
};

const char kMissing[] = "Insufficient number of arguments.\n";

// The last mode option on the command line wins: -write_utf8_tkzo followed by -sentences leaves
// MODE_SENTENCES. MODE_LIST stays when no option picks a mode.
enum tkize_mode {
  MODE_LIST,
  MODE_WRITE_BINARY,
  MODE_SENTENCES,
  MODE_CASE_SEMANTIC,
  MODE_GLUE_DASHES,
  MODE_UTF8,
  MODE_BUILD,
  MODE_BUILD_COMPOUND,
  MODE_CONTRACTIONS,
  MODE_KNOWN_TYPES,
  MODE_NORMALIZER,
};

// The defaults describe a run without options. The record owns no strings: first and second can
// point straight into argv, which must outlive it.
struct tkize_args {
  tkize_mode mode = MODE_LIST;
  // An index into output_names: 3 is WITH_SLASH, which also stays when -output_type names an
  // unknown form.
  uint32_t output_type = 3;
  // Kept apart from the length, so that "-buff_length 0" still counts as given.
  int buff_set = 0;
  uint32_t buff_length = 0;
  const char* files = nullptr;
  const char* first = nullptr;   // CONFIG or TKZO
  const char* second = nullptr;  // COMPOUNDS, FILE or AUT
  int utf8_gram = 0;
  // 0 means that no encoding was named; a character map alone then starts no recoding.
  uint32_t encoding = 0;
  const char* chmap = nullptr;
  int lookahead = 0;
};

// The position of a name is the value handed to the printing calls, so the order matters, and the
// 5 in parse_tkize must match the number of names.
const char* const output_names[] = {"ONE_PER_LINE", "ONE_PER_LINE_WITH_POS", "ONE_PER_LINE_WITH_TYPE", "WITH_SLASH",
                                    "WITH_SPACE"};

// Takes the two values of an option at argv[i]; 1 when one is missing.
int two_values(int argc, char** argv, int i, tkize_args* a) {
  // Both values must lie inside argv: with the option at 1, argc 4 passes (3 < 4) and argc 3
  // fails.
  if (i + 2 >= argc) {
    p_fputs(kMissing, p_stderr());
    return 1;
  }
  a->first = argv[i + 1];
  a->second = argv[i + 2];
  return 0;
}

// 1 when an option lacks its value (its message written).
int parse_tkize(int argc, char** argv, tkize_args* a) {
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    if (strcmp(w, "-h") == 0) {
      for (const char* line : usage_lines) p_fprintf(p_stdout(), "%s\n", line);
      // Leaves the parser at once, so only the usage is printed even after a mode option, whose
      // work would start after parsing.
      p_throw();
    } else if (strcmp(w, "-write_binary") == 0) {
      a->mode = MODE_WRITE_BINARY;
    } else if (strcmp(w, "-sentences") == 0) {
      a->mode = MODE_SENTENCES;
    } else if (strcmp(w, "-extract_case_semantic") == 0) {
      a->mode = MODE_CASE_SEMANTIC;
    } else if (strcmp(w, "-set_glue_dashes") == 0) {
      a->mode = MODE_GLUE_DASHES;
    } else if (strcmp(w, "-write_utf8_tkzo") == 0) {
      a->mode = MODE_UTF8;
    } else if (strcmp(w, "-build_aut_tkzo") == 0) {
      const char* v = tool_value(argc, argv, i, kMissing);
      if (v == nullptr) return 1;
      a->mode = MODE_BUILD;
      a->first = v;
    } else if (strcmp(w, "-build_compound_aut_tkzo") == 0) {
      if (two_values(argc, argv, i, a)) return 1;
      a->mode = MODE_BUILD_COMPOUND;
    } else if (strcmp(w, "-add_contractions") == 0 || strcmp(w, "-add_known_token_types") == 0 ||
               strcmp(w, "-add_normalizer_fso") == 0) {
      if (two_values(argc, argv, i, a)) return 1;
      // Index 5 is the first letter after "-add_", which tells the three options apart: c, k or n.
      a->mode = w[5] == 'c' ? MODE_CONTRACTIONS : w[5] == 'k' ? MODE_KNOWN_TYPES : MODE_NORMALIZER;
      // Steps over both values so that neither is taken for an option.
      i += 2;
    } else if (strcmp(w, "-output_type") == 0) {
      const char* v = tool_value(argc, argv, i, "-output_type takes an extra argument\n");
      if (v == nullptr) return 1;
      for (uint32_t k = 0; k < 5; k++)
        if (strcmp(v, output_names[k]) == 0) a->output_type = k;
    } else if (strcmp(w, "-buff_length") == 0) {
      const char* v = tool_value(argc, argv, i, kMissing);
      if (v == nullptr) return 1;
      a->buff_set = 1;
      // Text that does not start with a number gives 0, without a message.
      a->buff_length = (uint32_t)strtoul(v, nullptr, 10);
    } else if (strcmp(w, "-files") == 0) {
      const char* v = tool_value(argc, argv, i, kMissing);
      if (v == nullptr) return 1;
      a->files = v;
      // Stepping past the value keeps a list file named like an option, say "-write_utf8_tkzo",
      // from changing the mode.
      i++;
    } else if (strcmp(w, "-set_utf8_gram") == 0) {
      // Has an effect only together with -write_binary and a grammar tokenizer.
      a->utf8_gram = 1;
    } else if (strcmp(w, "-encoding") == 0) {
      const char* v = tool_value(argc, argv, i, kMissing);
      if (v == nullptr) return 1;
      a->encoding = get_encoding_code(v);
      if (a->encoding == 0) {
        p_fputs("Unknown encoding\n", p_stderr());
        return 1;
      }
    } else if (strcmp(w, "-chmap") == 0) {
      const char* v = tool_value(argc, argv, i, kMissing);
      if (v == nullptr) return 1;
      a->chmap = v;
    } else if (strcmp(w, "-lookahead") == 0) {
      a->lookahead = 1;
    }
  }
  // Words that match no branch pass without a message; -set_tkize_type is one of them, and
  // init_lingp_params gets the same argv.
  return 0;
}

// Binary mode is set before the first byte goes out, since newline translation would alter the raw
// words of the file. The tokenizer stays the caller's to release.
void write_tokenizer_out(tokenizer_o* t) {
  vstream* out = p_stdout();
  p_setbinary(out);
  write_tokenizer_file_o(out, t);
}

// Every token of every file that FILE_LIST names, each followed by "/".
int list_files(const char* list, tokenizer_o* t) {
  vstream* vs = p_fopen(list, "rb");
  if (vs == nullptr) {
    p_fprintf(p_stderr(), "%s: cannot open file\n", list);
    return 1;
  }
  dstr* line = init_dstr(200);
  dstr* text = init_dstr(1000);
  int rc = 0;
  while (read_line_dstr(line, vs)) {
    uint64_t n = line->length;
    while (n > 0 && (line->text[n - 1] == '\n' || line->text[n - 1] == '\r')) n--;
    // The first empty line ends the list, so names after it are not read. "in.txt\r\n" has length
    // 8 and is cut to 6 before this test.
    if (n == 0) break;
    // The name is used as a C string below, so it needs its terminator as well as the new length.
    setc_dstr(line, n, 0);
    line->length = n;
    if (!read_file_dstr(text, line->text)) {
      p_fprintf(p_stderr(), "%s: cannot open file\n", line->text);
      rc = 1;
      // Later files are skipped, but the tokens already printed stay, and the buffers and the list
      // are still released below.
      break;
    }
    // Each file gets a fresh state, freed after its last token, so no position carries over from
    // one text to the next.
    token_state* s = t->newTokenState(t);
    for (token_state* k = t->firstToken(t, s, text->text); k != nullptr; k = t->nextToken(t, s, text->text))
      p_fprintf(p_stdout(), "%s/", k->text->text);
    t->freeTokenState(t, s, 0);
  }
  rm_dstr(text);
  rm_dstr(line);
  p_fclose(vs);
  return rc;
}

// Rewrites the main automaton through the "#MAP:" lines and the character
// map, then stores it in its compressed form.
void finish_main(aut_tokenizer* a, sdic* map, const tkize_args& args) {
  encoding_tables* tables = args.chmap != nullptr ? read_chmap(args.chmap) : nullptr;
  // Either source is enough: "#MAP:" lines alone, or a character map together with an encoding
  // other than code 85. With -encoding but no -chmap the labels stay as the configuration has
  // them.
  bool recode = map->count > 0 || (tables != nullptr && args.encoding != 0 && args.encoding != 85);
  if (recode && a->main != nullptr) {
    FSOBJECT* f = recode_fso(a->main, map->count > 0 ? map : nullptr, args.encoding, tables);
    // Without a result the old automaton stays in place.
    if (f != nullptr) {
      // The new automaton gets its reference before it takes the old one's place; one with its
      // keep mark set is not counted.
      if (f->keep == 0) f->ref_count++;
      a->main->release(a->main, 0);
      a->main = f;
    }
  }
  // The type is tested after recoding because main may have been replaced above. An automaton of
  // another type keeps its form.
  if (a->main != nullptr && a->main->type_id == T_AT_L13) {
    AT_L13* l = (AT_L13*)a->main->storage;
    AT_DIR_13* d = atl13_to_at_dir_13(l, 0, 1);
    if (d != nullptr) {
      FSOBJECT* f = at_dir_13_to_fso(d);
      if (f->keep == 0) f->ref_count++;
      // The old automaton can go only now, as the conversion read from its storage.
      a->main->release(a->main, 0);
      a->main = f;
    }
  }
  if (tables != nullptr) rm_encoding_tables(tables);
}

// The configuration reader fills map, which finish_main then uses for the labels, so the map must
// live until that step is over.
int build(const tkize_args& args) {
  sdic* map = init_sdic(100, 1);
  aut_tokenizer* a = args.lookahead ? read_aut_config_lookahead(map, args.first) : read_aut_config(map, args.first);
  if (a == nullptr) {
    rm_sdic(map);
    return 1;
  }
  // From here a is released through t and not on its own. The later changes to a reach the file
  // because t writes the same object.
  tokenizer_o* t = aut_tokenizer_over(a);
  finish_main(a, map, args);
  // Compounds are added once main has its final labels and form.
  if (args.mode == MODE_BUILD_COMPOUND) add_compounds_aut_tokenizer(a, args.second);
  write_tokenizer_out(t);
  t->release(t, 0);
  rm_sdic(map);
  return 0;
}

// Loads the file named first, changes its tokenizer in memory by means of the second file and
// writes the result to standard output; this code does not write back to the input.
int change(const tkize_args& args) {
  tokenizer_o* t = load_tokenizer_o(args.first);
  if (t == nullptr) return 1;
  // The cast below holds only for this type, so any other tokenizer is released and refused before
  // its implementation is touched.
  if (t->type_id != TKZ_RULE_AUT) {
    p_fprintf(p_stderr(), "Unknown file type in %s.\n", args.first);
    t->release(t, 0);
    return 1;
  }
  aut_tokenizer* a = (aut_tokenizer*)t->implementation;
  if (args.mode == MODE_CONTRACTIONS) {
    add_contractions_aut_tokenizer(a, args.second);
  } else if (args.mode == MODE_KNOWN_TYPES) {
    add_known_types_aut_tokenizer(a, args.second);
  } else {
    FSOBJECT* f = load_fsobject(args.second);
    if (f != nullptr) set_normalizer_aut_tokenizer(a, f);
  }
  write_tokenizer_out(t);
  t->release(t, 0);
  return 0;
}

// The modes handled in the switch need no tokenizer from the parameters, so they return before one
// is asked for; the others share the single release at the end.
int run(const tkize_args& args, lingp_params* params) {
  switch (args.mode) {
    case MODE_CASE_SEMANTIC:
      return 0;
    case MODE_UTF8: {
      tokenizer_o* t = charset_tokenizer_over(init_utf8_charset());
      write_tokenizer_out(t);
      t->release(t, 0);
      return 0;
    }
    case MODE_BUILD:
    case MODE_BUILD_COMPOUND:
      return build(args);
    case MODE_CONTRACTIONS:
    case MODE_KNOWN_TYPES:
    case MODE_NORMALIZER:
      return change(args);
    default:
      break;
  }
  tokenizer_o* t = get_specified_tokenizer_o(params);
  if (t == nullptr) return 1;
  int rc = 0;
  // Stays null for other tokenizer types, whose implementation is no gram_tokenizer; the uses
  // below test it first.
  gram_tokenizer* g = t->type_id == TKZ_GRAMMAR ? (gram_tokenizer*)t->implementation : nullptr;
  if (args.mode == MODE_WRITE_BINARY) {
    // The bytes of UTF-8 sequences become word bytes of a grammar tokenizer.
    if (args.utf8_gram && g != nullptr)
      for (int b = 128; b <= 252; b++) g->alphabetic[b] = 1;
    write_tokenizer_out(t);
  } else if (args.mode == MODE_SENTENCES) {
    print_sentences_tokenizer_o(p_stdout(), p_stdin(), t);
  } else if (args.mode == MODE_GLUE_DASHES) {
    if (g != nullptr) g->glue_dashes = 1;
  } else if (args.mode == MODE_LIST) {
    // -files wins over -buff_length when both are given, and standard input is then not read.
    if (args.files != nullptr) rc = list_files(args.files, t);
    else if (args.buff_set) print_tokens_buff(p_stdout(), p_stdin(), t, args.output_type, args.buff_length);
    else print_tokens_tokenizer_o(p_stdout(), p_stdin(), t, args.output_type);
  }
  t->release(t, 0);
  return rc;
}

}  // namespace

// The global options are handled first because that call can change argc and argv, which both
// later readers use. A failed parse skips run but still releases the parameters and finishes
// standard output.
extern "C" int _tkize(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  lingp_params* params = init_lingp_params((uint32_t)argc, argv);
  tkize_args args;
  int rc = parse_tkize(argc, argv, &args);
  if (rc == 0) rc = run(args, params);
  rm_lingp_params(params);
  end_cookie_fs(p_stdout());
  return rc;
}

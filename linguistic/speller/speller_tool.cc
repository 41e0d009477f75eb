/*
** _speller: the options, the reporter it installs for its run, and every
** mode: the SPELLER built from an init file, the compound matcher
** attached, the germanic switch, the display, the query test, bundles with
** dictionary objects, the multi-language speller, the line protocol and the
** scoring.
*/
#include "speller_tool.h"

#include <string.h>

#include <string>
#include <vector>

#include "cl_matcher.h"
#include "encoding.h"
#include "fs_frame.h"
#include "lingp_params.h"
#include "p_error.h"
#include "p_track.h"
#include "sp_protocol.h"
#include "sp_tokenizer.h"
#include "tool_options.h"
#include "word_lists.h"

namespace {

// The offset arrays are made one entry longer than this, because suggestion i is cut out between
// offsets[i] and offsets[i + 1]: the last suggestion needs an end as well.
constexpr uint32_t kOffsets = 100001;  // room for every suggestion of a search

const char kUsage[] =
    "_speller [-a | -h] [-i INIT_FILE].\n"
    "_speller -score [-i INIT_FILE | -s SPELLER] <IN_FILE\n"
    "_speller -queries <IN >OUT\n";
const char kMissing[] = "Insufficient number of arguments.\n";

// kPlain, kProtocol and kScore have no case of their own in run_speller; they fall through its
// default to plain(), which tells only kScore apart. A new mode without a case there would run the
// line protocol.
enum tool_mode {
  kPlain,
  kProtocol,
  kScore,
  kMakeSpeller,
  kDisplay,
  kQueries,
  kMultiSpeller,
  kAddCompounds,
  kThreadSpeller,
  kGermanic,
};

// The run's options once parsed.
struct speller_args {
  tool_mode mode = kPlain;
  // The strings point into argv and are not copied, so argv must outlive this record. NULL means
  // the option was not given, which the modes test before they use a name.
  const char* init = nullptr;
  const char* speller = nullptr;
  const char* output = nullptr;
  const char* alpha = nullptr;
  const char* encoding = nullptr;
  const char* first = nullptr;   // the mode's argument
  const char* second = nullptr;  // -make_thread_speller's dictionary
  int multi_at = 0;              // -make_multi_speller's position in argv
  bool restrict_context = false;
};

// The reporter of a run: the code and the text, and the run ends.
void speller_reporter(uint32_t kind, const char* text) {
  // The text gets a line feed of its own here, so a report that already ends in one leaves an
  // empty line behind it. p_throw then leaves the running mode: the statements after a reported
  // error are not reached.
  p_fprintf(p_stderr(), "%d %s\n", (int)kind, text);
  p_throw();
}

// Puts back the callback the run found, however the run ends.
struct reporter_scope {
  p_error_fn saved;
  // The initialiser reads the old callback before the body installs the new one. In the other
  // order the scope would save its own reporter and put that back at the end.
  reporter_scope() : saved(p_error_callback()) { p_set_error_callback(speller_reporter); }
  ~reporter_scope() { p_set_error_callback(saved); }
};

// The test is a real open for reading, so a file that is there but cannot be read counts as
// missing too.
bool file_exists(const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) return false;
  p_fclose(vs);
  return true;
}

// 1 after the message: the parse gives up.
int refuse(const char* message) {
  p_fputs(message, p_stderr());
  return 1;
}

// Reads the options into a; 0, 1 after a message, or 2 when "-h" was
// answered.
int parse_args(speller_args& a, int argc, char** argv) {
  // The loop moves one word at a time and does not step over an option's argument: that word is
  // compared with the option names on the next pass, and a word that matches none is passed over.
  // When several mode options are given, the last one sets the mode.
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    bool more = i + 1 < argc;
    if (strcmp(w, "-h") == 0) {
      p_fputs(kUsage, p_stdout());
      // The parse stops here, so nothing after "-h" is looked at or run. The value 2 keeps the
      // answered help apart from a refusal, and _speller turns it into 0.
      return 2;
    } else if (strcmp(w, "-a") == 0) {
      a.mode = kProtocol;
    } else if (strcmp(w, "-d") == 0) {
      speller_display = 1;
    } else if (strcmp(w, "-i") == 0) {
      if (!more) return refuse("The option -i in _speller takes an argument.\n");
      a.init = argv[i + 1];
    } else if (strcmp(w, "-s") == 0) {
      if (!more) return refuse("The option -s in _speller takes an argument.\n");
      a.speller = argv[i + 1];
    } else if (strcmp(w, "-score") == 0) {
      a.mode = kScore;
    } else if (strcmp(w, "-o") == 0) {
      if (!more) return refuse("Insuffieicnt amount of arguments\n");
      a.output = argv[i + 1];
    } else if (strcmp(w, "-alpha") == 0) {
      if (!more) return refuse("The option -alpha takes an extra argument.\n");
      a.alpha = argv[i + 1];
    } else if (strcmp(w, "-make_speller") == 0) {
      if (!more) {
        refuse(kMissing);
        return refuse(kUsage);
      }
      a.mode = kMakeSpeller;
      a.first = argv[i + 1];
    } else if (strcmp(w, "-display") == 0) {
      a.mode = kDisplay;
    } else if (strcmp(w, "-queries") == 0) {
      a.mode = kQueries;
    } else if (strcmp(w, "-make_multi_speller") == 0) {
      if (!more) return refuse(kMissing);
      long n = strtol(argv[i + 1], nullptr, 10);
      // The words needed are N itself, the identifier file and three per language, all after
      // position i. With argc 9, i = 1 and N = 2 that is 8 wanted against 7 present, so the parse
      // refuses. Testing n against argc first keeps 3 * n from overflowing on a huge number.
      if (n < 0 || n > argc || 3 * n + 2 > argc - i - 1)
        return refuse("Insufficient number of arguments\n");
      a.mode = kMultiSpeller;
      // Only the position is kept; multi_speller_mode reads the words from argv by offsets from
      // it, relying on the check just made.
      a.multi_at = i;
    } else if (strcmp(w, "-add_compounds") == 0) {
      if (!more) return refuse(kMissing);
      a.mode = kAddCompounds;
      a.first = argv[i + 1];
    } else if (strcmp(w, "-restrict_context") == 0) {
      a.restrict_context = true;
    } else if (strcmp(w, "-make_thread_speller") == 0) {
      if (i + 2 >= argc) return refuse(kMissing);
      a.mode = kThreadSpeller;
      a.first = argv[i + 1];
      a.second = argv[i + 2];
    } else if (strcmp(w, "-set_germanic") == 0) {
      a.mode = kGermanic;
    } else if (strcmp(w, "-encoding") == 0) {
      if (!more) return refuse("Insufficient number of arguments after -encoding.\n");
      a.encoding = argv[i + 1];
    }
  }
  return 0;
}

// The "-o" file (binary), or standard output; NULL after the message.
vstream* open_output(const speller_args& a) {
  // Standard output is switched to binary before the first byte, since the modes write u32 words
  // to it that a text stream could alter on some platforms.
  if (a.output == nullptr) {
    p_setbinary(p_stdout());
    return p_stdout();
  }
  vstream* vs = p_fopen(a.output, "wb");
  if (vs == nullptr) p_fprintf(p_stderr(), "I can't open %s in _speller.\n", a.output);
  return vs;
}

void close_output(vstream* out) {
  // The cookie is ended while the stream is still open. Standard output is left open, as it
  // belongs to the process and not to the run.
  end_cookie_fs(out);
  if (out != p_stdout()) p_fclose(out);
}

void write_speller_out(vstream* out, uint32_t family, SPELLER* s) {
  // The type ends up in the file twice: once in this header and once more at the start of what
  // write_speller puts out. The readers below count on both. The family word is written for the
  // caller and skipped on reading.
  write_head_fs(out, family, T_SPELLER);
  write_speller(out, s);
}

// The text alphabet of name, or NULL when it cannot be opened.
case_tab* read_alphabet(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s in _speller.\n", name);
    return nullptr;
  }
  case_tab* t = build_case_tab(vs);
  p_fclose(vs);
  return t;
}

void replace_cases(SPELLER* s, case_tab* t) {
  // Takes over t: from here it goes with the SPELLER, and the caller must not free it. The table
  // it replaces is freed first.
  if (s->cases != nullptr) rm_case_tab(s->cases);
  s->cases = t;
}

// A SPELLER file: "rb", one u32 skipped, the type checked, the SPELLER.
// NULL after the message (*failed set) or when the reader gave none.
SPELLER* read_speller_file(const char* name, bool* failed) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s in _speller.\n", name);
    *failed = true;
    return nullptr;
  }
  // Only the header's two words are read here. The object's own type word stays in the stream for
  // read_speller, so one more read at this place would put everything after it out of step.
  read_u32_fs(vs);
  if (read_u32_fs(vs) != T_SPELLER) {
    p_fclose(vs);
    p_fprintf(p_stderr(), "File %s is of incorrect type, should be SPELLER.\n", name);
    *failed = true;
    return nullptr;
  }
  SPELLER* s = read_speller(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  return s;
}

// A SPELLER behind a header with type 32098 on standard input.
SPELLER* read_speller_stdin(const char* refused) {
  vstream* in = p_stdin();
  p_setbinary(in);
  read_u32_fs(in);
  // On an input that is too short the two reads give no usable type, and the eof test refuses it
  // even if the value happened to match. The caller's text also serves when the SPELLER itself
  // cannot be read.
  if (read_u32_fs(in) != T_SPELLER || in->eof) {
    p_fputs(refused, p_stderr());
    return nullptr;
  }
  SPELLER* s = read_speller(in);
  end_cookie_fs(in);
  if (s == nullptr) p_fputs(refused, p_stderr());
  return s;
}

int make_speller(const speller_args& a) {
  vstream* ini = p_fopen(a.first, "r");
  if (ini == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s in_spell.\n", a.first);
    return 1;
  }
  SPELLER* s = init_speller_from_ini(ini);
  p_fclose(ini);
  if (a.alpha != nullptr) {
    case_tab* t = read_alphabet(a.alpha);
    if (t == nullptr) {
      rm_speller(s);
      return 1;
    }
    replace_cases(s, t);
  }
  if (a.encoding != nullptr) {
    // Code 0 stands for a name that is not known. This is only reported: the encoding set by the
    // init file stays, the SPELLER is still written and the run ends with 0.
    uint32_t code = get_encoding_code(a.encoding);
    if (code != 0) s->encoding = code;
    else p_fprintf(p_stderr(), "Unknown character encoding: %s\n", a.encoding);
  }
  // The output is opened last, when the SPELLER is complete, so that a missing init file or
  // alphabet does not truncate an existing "-o" file.
  vstream* out = open_output(a);
  if (out == nullptr) {
    rm_speller(s);
    return 1;
  }
  write_speller_out(out, 106, s);
  close_output(out);
  rm_speller(s);
  return 0;
}

int add_compounds(const speller_args& a) {
  if (!file_exists(a.first)) return 0;  // no matcher: nothing is written
  cl_matcher_o* m = load_cl_matcher(a.first);
  if (m == nullptr) return 0;
  if (a.speller == nullptr) {
    rm_cl_matcher(m, 0);
    p_fputs("No speller specified\n", p_stderr());
    return 1;
  }
  bool failed = false;
  SPELLER* s = read_speller_file(a.speller, &failed);
  if (s == nullptr) {
    rm_cl_matcher(m, 0);
    return 1;
  }
  // The SPELLER takes a reference of its own, so the one from loading can be dropped right after.
  // Dropping it before this call would leave the SPELLER with a freed matcher.
  set_speller_matcher(s, m);
  rm_cl_matcher(m, 0);  // the SPELLER's reference stays
  // The switch is only ever turned on: without the option, the value read from the file is written
  // back unchanged.
  if (a.restrict_context) s->restrict_context = 1;
  vstream* out = open_output(a);
  if (out != nullptr) {
    write_speller_out(out, 106, s);
    close_output(out);
  }
  rm_speller(s);
  return out != nullptr ? 0 : 1;
}

int set_germanic() {
  SPELLER* s = read_speller_stdin("Unknown input type.\n");
  if (s == nullptr) return 1;
  s->germanic = 1;
  p_setbinary(p_stdout());
  // The result goes to standard output whatever "-o" says, and with family 1 where the building
  // modes write 106.
  write_speller_out(p_stdout(), 1, s);
  end_cookie_fs(p_stdout());
  rm_speller(s);
  return 0;
}

int display(const speller_args& a) {
  SPELLER* s = read_speller_stdin("Incorrect file type in _spell -display.\n");
  if (s == nullptr) return 1;
  // Nothing is opened until the input has proved to be a SPELLER, so a wrong input leaves an
  // existing "-o" file as it was.
  vstream* out = open_output(a);
  if (out != nullptr) {
    p_fprintf(out, "SPELLER:\n");
    p_fprintf(out, "mem: %d.\n", (int)s->mem);
    dump_speller_context(out, s->context);
    close_output(out);
  }
  rm_speller(s);
  return out != nullptr ? 0 : 1;
}

int queries(const speller_args& a) {
  if (a.speller == nullptr) return refuse("No speller specified in _speller.\n");
  vstream* vs = p_fopen(a.speller, "rb");
  if (vs == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s in _speller.\n", a.speller);
    return 1;
  }
  read_u32_fs(vs);
  uint32_t type = read_u32_fs(vs);
  speller_bundle* b = nullptr;
  if (type == T_SPELLER) {  // the object that follows repeats its type
    SPELLER* s = read_speller_shared(vs);
    if (s != nullptr) {
      // A lone SPELLER is wrapped in a new bundle, so the query test has one kind of object to
      // work on. No reference is added: the SPELLER is given up together with the bundle.
      b = init_speller_bundle();
      b->speller = s;
    }
  } else if (type == T_SPELLER_BUNDLE) {
    b = read_speller_bundle(vs);
  } else {
    p_fclose(vs);
    p_fprintf(p_stderr(), "Unknown file type in %s.\n", a.speller);
    return 1;
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  if (b == nullptr) {
    p_fprintf(p_stderr(), "Unknown file type in %s.\n", a.speller);
    return 1;
  }
  vstream* out = open_output(a);
  if (out != nullptr) {
    query_test_bundle(out, p_stdin(), b);
    close_output(out);
  }
  free_speller_bundle(b);
  return out != nullptr ? 0 : 1;
}

// One more holder of a dictionary object (a fresh one counts as 1).
void take_dic_object(speller_dic_object* d) {
  if (d == nullptr || d->keep) return;
  // A count of 0 is a fresh object with one unwritten holder, so it goes from 0 to 1 and then to
  // 2; an object already at 1 goes to 2 as well. Objects marked keep are not counted.
  if (d->ref_count == 0) d->ref_count = 1;
  d->ref_count++;
}

int thread_speller(const speller_args& a) {
  speller_bundle* b = load_speller_bundle(a.first);
  if (b == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s in _speller.\n", a.first);
    return 1;
  }
  speller_dic_object* d = load_dic_object(a.second);
  if (d != nullptr) {
    // The new object is taken before the old one is given up, so nothing is lost should both be
    // the same object. Afterwards d has two holders, this function and the bundle, and each gives
    // up its own share at the end.
    take_dic_object(d);
    free_dic_object(b->dic);
    b->dic = d;
  }
  vstream* out = p_stdout();
  p_setbinary(out);
  write_head_fs(out, 1, T_SPELLER_BUNDLE);
  write_speller_bundle(out, b);
  end_cookie_fs(out);
  free_dic_object(d);
  free_speller_bundle(b);
  return 0;
}

// The parse made sure that the 3N + 2 words after the option exist.
int multi_speller_mode(const speller_args& a, char** argv, lingp_params* params) {
  // The words after the option are N, the identifier file, and then per language its name, its
  // bundle file and its second bundle file. For i = 1 these three are argv[at + 6], argv[at + 7]
  // and argv[at + 8].
  int at = a.multi_at;
  uint32_t n = (uint32_t)strtoul(argv[at + 1], nullptr, 10);
  language_id* id = load_language_id(argv[at + 2]);
  if (id == nullptr) {
    p_fprintf(p_stderr(), "I can't open %s in _speller.\n", argv[at + 2]);
    return 1;
  }
  multi_speller* m = init_multi_speller(n);
  m->identifier = id;
  for (uint32_t i = 0; i < n; i++) {
    const char* language = argv[at + 3 + 3 * i];
    const char* file = argv[at + 4 + 3 * i];
    const char* second = argv[at + 5 + 3 * i];
    speller_bundle* b = load_speller_bundle(file);
    speller_bundle* b2 = strcmp(second, "0") == 0 ? nullptr : load_speller_bundle(second);
    // A second file of "0" means that the language has no second bundle, so a NULL b2 is an error
    // only for another name. When both files fail, the first one is named in the message.
    const char* missing = b == nullptr ? file : (b2 == nullptr && strcmp(second, "0") != 0) ? second : nullptr;
    if (missing != nullptr) {
      free_speller_bundle(b);
      free_speller_bundle(b2);
      // This also frees the identifier and the bundles of the languages already set, since the
      // record owns them by now.
      rm_multi_speller(m);
      p_fprintf(p_stderr(), "I can't open %s in _speller.\n", missing);
      return 1;
    }
    set_multi_speller_language(m, i, language_id_from_name(language), b, b2);
    // The record holds references of its own, so the ones from loading are given up on each round.
    free_speller_bundle(b);
    free_speller_bundle(b2);
  }
  index_multi_speller(m);
  m->tokenizer = get_specified_tokenizer_o(params);
  vstream* out = open_output(a);
  if (out != nullptr) {
    write_head_fs(out, 1, T_MULTI_SPELLER);
    write_multi_speller(out, m);
    close_output(out);
  }
  rm_multi_speller(m);
  return out != nullptr ? 0 : 1;
}

// The 256-byte table of a character-name file: the byte of each name, 'A'
// where the file names none.
void char_table_of(uint8_t* table, const char* name) {
  // The result of the open is not tested here; read_byte_maps calls this only after file_exists
  // has found the file. The loop turns the file's table round, from code to name into name to
  // code, and when two codes share a name the higher one stays.
  vstream* vs = p_fopen(name, "r");
  char_name_table* t = read_char_name_table(vs);
  p_fclose(vs);
  memset(table, 'A', 256);
  for (uint32_t c = 0; c < 256; c++)
    if (t->name_of_code[c] < CHAR_NAME_COUNT) table[t->name_of_code[c]] = (uint8_t)c;
  rm_char_name_table(t);
}

// "local_ascii_tab" and "dic_ascii_tab" beside the "-s" file, when both
// exist, become the SPELLER's byte maps.
void read_byte_maps(SPELLER* s, const char* speller_name) {
  std::string dir;
  if (speller_name != nullptr) {
    const char* slash = strrchr(speller_name, '/');
    // The part up to and including the last slash is kept: "dir/speller.s" gives "dir/". Without a
    // slash, or without "-s", the names are looked up in the working directory.
    if (slash != nullptr) dir.assign(speller_name, slash + 1 - speller_name);
  }
  std::string local = dir + "local_ascii_tab", dic = dir + "dic_ascii_tab";
  if (!file_exists(local.c_str()) || !file_exists(dic.c_str())) return;
  uint8_t local_table[256], dic_table[256];
  char_table_of(local_table, local.c_str());
  char_table_of(dic_table, dic.c_str());
  set_speller_byte_maps(s, dic_table, local_table);
}

int plain(const speller_args& a) {
  SPELLER* s = nullptr;
  // "-s" goes before "-i" when both are given, and "-alpha" has an effect only on a SPELLER read
  // with "-s".
  if (a.speller != nullptr) {
    bool failed = false;
    s = read_speller_file(a.speller, &failed);
    if (failed) return 1;
    if (s != nullptr && a.alpha != nullptr) {
      case_tab* t = read_alphabet(a.alpha);
      if (t == nullptr) {
        rm_speller(s);
        return 1;
      }
      replace_cases(s, t);
      // The copy goes to the working directory. Failing to open it is passed over, as the run does
      // not depend on it.
      vstream* copy = p_fopen("ffoo1", "w");
      if (copy != nullptr) {
        write_case_tab_txt(copy, t);
        p_fclose(copy);
      }
    }
  } else if (a.init != nullptr) {
    vstream* ini = p_fopen(a.init, "r");
    if (ini == nullptr) {
      p_fprintf(p_stderr(), "I can't open %s in _speller.\n", a.init);
      return 1;
    }
    s = init_speller_from_ini(ini);
    p_fclose(ini);
  }
  // Reached with NULL when neither "-s" nor "-i" was given, and also when the reader gave no
  // SPELLER without a message of its own.
  if (s == nullptr) return refuse("No speller specified in _speller.\n");
  read_byte_maps(s, a.speller);
  vstream* out = open_output(a);
  if (out != nullptr) {
    if (a.mode == kScore) score_speller(out, p_stdin(), s);
    else speller_pipe_loop(out, p_stdin(), &s);
    close_output(out);
  }
  rm_speller(s);
  return out != nullptr ? 0 : 1;
}

int run_speller(const speller_args& a, char** argv, lingp_params* params) {
  switch (a.mode) {
    case kMakeSpeller: return make_speller(a);
    case kAddCompounds: return add_compounds(a);
    case kGermanic: return set_germanic();
    case kDisplay: return display(a);
    case kQueries: return queries(a);
    case kThreadSpeller: return thread_speller(a);
    case kMultiSpeller: return multi_speller_mode(a, argv, params);
    default: return plain(a);
  }
}

// The i-th suggestion of texts (separated by line feeds), or "".
std::string nth_line(const dstr* texts, const uint32_t* offsets, uint32_t n, uint32_t i) {
  if (i >= n) return "";
  // Needs n + 1 offsets. For "water\nafter" they are 0, 6 and 11: the first piece is 0 to 6 less
  // its line feed, the second 6 to 11 whole, because no separator follows the last suggestion.
  uint32_t a = offsets[i], b = offsets[i + 1];
  if (b > a && i + 1 < n) b--;  // the separator
  return std::string(texts->text + a, b - a);
}

}  // namespace

extern "C" {

/* ---- the multi-language speller ---------------------------------------- */

multi_speller* init_multi_speller(uint32_t n) {
  multi_speller* m = (multi_speller*)p_calloc(sizeof(multi_speller));
  m->ref_count = 1;
  m->count = n;
  // The arrays have one entry more than there are languages, so that a record of 0 languages still
  // asks for a block of nonzero size.
  m->bundles = (speller_bundle**)p_calloc((n + 1) * sizeof(speller_bundle*));
  m->second = (speller_bundle**)p_calloc((n + 1) * sizeof(speller_bundle*));
  m->codes = (uint32_t*)p_calloc((n + 1) * sizeof(uint32_t));
  return m;
}

static void take_bundle(speller_bundle* b) {
  if (b == nullptr || b->keep) return;
  if (b->ref_count == 0) b->ref_count = 1;
  b->ref_count++;
}

void set_multi_speller_language(multi_speller* m, uint32_t i, uint32_t code, speller_bundle* b,
                                speller_bundle* second) {
  if (i >= m->count) return;
  // Both references are taken before the old bundles are given up, so setting a language again
  // with the bundle it already has does not free it. This leaves the reverse index alone:
  // index_multi_speller must run after the last language is set.
  take_bundle(b);
  take_bundle(second);
  free_speller_bundle(m->bundles[i]);
  free_speller_bundle(m->second[i]);
  m->bundles[i] = b;
  m->second[i] = second;
  m->codes[i] = code;
}

void index_multi_speller(multi_speller* m) {
  uint32_t largest = 0;
  for (uint32_t i = 0; i < m->count; i++)
    if (m->codes[i] > largest) largest = m->codes[i];
  p_free(m->index);
  // Codes 3 and 2 give a size of 4 and the entries 0, 0, 1, 0. Codes that no language has also
  // read 0, so an entry has to be checked against codes[] before it is believed. If two languages
  // share a code, the later one stays.
  m->index_size = m->count > 0 ? largest + 1 : 0;
  m->index = (uint32_t*)p_calloc((m->index_size + 1) * sizeof(uint32_t));
  for (uint32_t i = 0; i < m->count; i++) m->index[m->codes[i]] = i;
}

void write_multi_speller(vstream* vs, const multi_speller* m) {
  write_u32_fs(vs, T_MULTI_SPELLER);
  write_u32_fs(vs, MULTI_SPELLER_VERSION);
  write_u32_fs(vs, m->count);
  write_language_id(vs, m->identifier);
  // The first bundles go out bare, while each second one is preceded by a type word or FSO_NONE,
  // because only the second may be missing. The order of these loops is the file's layout, and a
  // change needs a new version number.
  for (uint32_t i = 0; i < m->count; i++) write_speller_bundle(vs, m->bundles[i]);
  for (uint32_t i = 0; i < m->count; i++) {
    if (m->second[i] != nullptr) {
      write_u32_fs(vs, T_SPELLER_BUNDLE);
      write_speller_bundle(vs, m->second[i]);
    } else {
      write_u32_fs(vs, FSO_NONE);
    }
  }
  for (uint32_t i = 0; i < m->count; i++) write_u32_fs(vs, m->codes[i]);
  write_u32_fs(vs, m->index_size);
  for (uint32_t i = 0; i < m->index_size; i++) write_u32_fs(vs, m->index[i]);
  // a tokenizer class without a file form leaves its place marked as none
  if (m->tokenizer != nullptr && m->tokenizer->write != nullptr) m->tokenizer->write(m->tokenizer, vs);
  else write_u32_fs(vs, FSO_NONE);
}

void rm_multi_speller(multi_speller* m) {
  if (m == nullptr) return;
  // While others hold the record, only the count goes down, and with keep set not even that. The
  // parts are given up by the last holder alone.
  if (m->ref_count > 1) {
    if (!m->keep) m->ref_count--;
    return;
  }
  for (uint32_t i = 0; i < m->count; i++) {
    free_speller_bundle(m->bundles[i]);
    free_speller_bundle(m->second[i]);
  }
  p_free(m->bundles);
  p_free(m->second);
  p_free(m->codes);
  p_free(m->index);
  free_language_id(m->identifier);
  if (m->tokenizer != nullptr) m->tokenizer->release(m->tokenizer, 0);
  p_free(m);
}

/* ---- scoring and queries ------------------------------------------------ */

void score_speller(vstream* out, vstream* in, SPELLER* s) {
  dstr* line = init_dstr(100);
  dstr* texts = init_dstr(100);
  std::vector<uint32_t> offsets(kOffsets + 1);
  uint32_t lines = 0, correct = 0, found = 0;
  while (read_line_dstr(line, in)) {
    if (line->length == 0) continue;
    char* tab = strchr(line->text, '\t');
    if (tab == nullptr) {
      p_reportf(P_ERROR, "incorrect syntax: \"%s\" should contain two words separated by a tab\n", line->text);
      // Reached only when the error callback returns. Under the tool's own reporter the run has
      // already ended; under another one the line is skipped and left out of the totals.
      continue;
    }
    *tab = 0;
    const char* expected = tab + 1;
    while (*expected == ' ' || *expected == '\t') expected++;
    uint32_t n = suggest_word_sp(texts, offsets.data(), '\n', line->text, s);
    uint32_t is_correct = 0, is_found = 0;
    // Stops at the first suggestion equal to the expected word: found in any place, correct only
    // in place 0. With the order water, after, where, the word "after" is found but not correct.
    for (uint32_t i = 0; i < n && !is_found; i++) {
      if (nth_line(texts, offsets.data(), n, i) != expected) continue;
      is_found = 1;
      is_correct = i == 0;
    }
    lines++;
    correct += is_correct;
    found += is_found;
    // The last column is the constant FSO_NONE on each line, as the state average in the summary
    // is a constant 0; neither is measured here.
    p_fprintf(out, "%s:%d\t%d\t%d.\n", line->text, (int)is_correct, (int)is_found, (int)FSO_NONE);
  }
  p_fprintf(out, "--------- SUMMARY ---------\n");
  if (lines > 0) {
    p_fprintf(out, "NUMBER OF WORDS:%d\n", (int)lines);
    p_fprintf(out, "CORRECT : %f%%\n", 100.0 * correct / lines);
    p_fprintf(out, "RECALL : %f%%\n", 100.0 * found / lines);
    p_fprintf(out, "AVERAGE_STATE_NB: %d\n", 0);
  } else {
    p_fprintf(out, "NO INPUT WORD.\n");
  }
  rm_dstr(texts);
  rm_dstr(line);
}

void query_test_bundle(vstream* out, vstream* in, speller_bundle* b) {
  // A bundle without a SPELLER has no tokenizer to lend, so a default one is made and released at
  // the end. A borrowed one stays with its SPELLER.
  tokenizer_o* own = b->speller == nullptr ? init_default_tokenizer_o() : nullptr;
  tokenizer_o* t = own != nullptr ? own : b->speller->line_tokenizer;
  token_state* k = t->newTokenState(t);
  dstr* line = init_dstr(100);
  dstr* texts = init_dstr(100);
  std::vector<uint32_t> offsets(kOffsets + 1);
  struct token {
    std::string text;
    uint32_t first, last;
  };
  while (read_line_dstr(line, in)) {
    line->text[strcspn(line->text, "\r\n")] = 0;
    p_fprintf(out, "QUERY: %s\n", line->text);
    std::vector<token> tokens;
    for (token_state* q = t->firstToken(t, k, line->text); q != nullptr; q = t->nextToken(t, k, line->text))
      tokens.push_back({std::string(q->text->text, q->text->length), q->char_start, q->char_end});
    if (tokens.size() <= 3) continue;
    speller_session* session = init_speller_session();
    std::vector<bool> accepted(tokens.size());
    size_t count = 0;
    for (size_t i = 0; i < tokens.size(); i++) {
      std::string w = tokens[i].text;
      accepted[i] = accept_word_with_bundle(w.data(), b, session) != 0;
      count += accepted[i];
    }
    // At least 60 percent must be known, in whole numbers: 3 of 5 gives 30 against 30 and passes,
    // 2 of 4 gives 20 against 24 and does not.
    if (10 * count >= 6 * tokens.size()) {
      bool first = true;
      for (size_t i = 0; i < tokens.size(); i++) {
        if (accepted[i]) continue;
        speller_session* fresh = init_speller_session();
        // Each search gets a session of its own, apart from the one shared by the acceptance
        // checks. With '\0' as separator the first suggestion ends where it should when it is
        // printed as a C string.
        uint32_t n = suggest_with_bundle(texts, offsets.data(), nullptr, '\0', tokens[i].text.c_str(), b, fresh);
        free_speller_session(fresh);
        if (n == 0) continue;
        if (first) p_fprintf(out, "CORRECTION:");
        first = false;
        p_fprintf(out, "%s (%d,%d) -> %s,", tokens[i].text.c_str(), (int)tokens[i].first, (int)tokens[i].last,
                  texts->text + offsets[0]);
      }
    }
    // Ends the output of each query longer than three tokens, with or without corrections; shorter
    // ones left the loop body before this.
    p_fprintf(out, "\n");
    free_speller_session(session);
  }
  rm_dstr(texts);
  rm_dstr(line);
  // The state is freed through the tokenizer's own method, so it has to go before the tokenizer is
  // released.
  t->freeTokenState(t, k, 0);
  if (own != nullptr) own->release(own, 0);
}

/* ---- the tool ------------------------------------------------------------ */

int _speller(int argc, char** argv) {
  // Comes first because it may change argc and argv, and the positions kept by parse_args must
  // refer to the final array.
  parse_global_options(&argc, &argv);
  // Installed before the parameters are read, so that errors reported from there on go through the
  // tool's reporter.
  reporter_scope reporter;
  lingp_params* params = init_lingp_params((uint32_t)argc, argv);
  speller_args a;
  int rc = parse_args(a, argc, argv);
  if (rc == 0) rc = run_speller(a, argv, params);
  else if (rc == 2) rc = 0;
  rm_lingp_params(params);
  return rc;
}

}  // extern "C"

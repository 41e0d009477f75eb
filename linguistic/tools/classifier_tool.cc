/*
** _classifier: builds classifiers from entry files and writes them as ".cl"
** files, looks words up in one, runs its phrase matching over lines of
** words, and builds and runs web-address classifiers. The speller build
** runs it four times for its compound and frequency classifiers.
*/
#include <string.h>

#include <string>

#include "classifier.h"
#include "fs_frame.h"
#include "fsobject_isin.h"
#include "p_error.h"
#include "p_track.h"
#include "tool_args.h"
#include "tool_options.h"

namespace {

const char* const kUsage[] = {
    "_classifier -with_strings -f FILENAME [-o OUTFILE] [-with_match]\n",
    "_classifier -cl CLASSIFIER [-strings]<WORDS\n",
    "_classifier -match CLASSIFIER  [-shortest|-longest] [-no_simple_word] [-print]<WORDS\n",
    "_classifier -build_urls -f FILENAME >FILENAME.ucl\n",
    "_classifier -run_urls FILENAME.ucl <INPUT_URLS.txt\n",
};
const int kLineBuffer = 1000;  // "-cl" and "-match" read lines in pieces of 999 bytes

// CHARSEQU is accepted on the command line, but _classifier returns 0 for it just as for NONE.
// BUILD_URLS has no case of its own in build and gets there through the default.
enum command { NONE, NUM, PCT, STR, CHARSEQU, LOOKUP, MATCH, BUILD_URLS, RUN_URLS };

// The pointers point into argv and are not owned. The options -f, -cl, -match and -run_urls all
// write name, so the last of them on the command line wins.
struct options {
  command cmd = NONE;
  const char* name = nullptr;
  const char* out = nullptr;
  bool with_match = false, log = false, shortest = false, longest = false, no_simple = false;
  bool strings = false, print = false;
};

[[noreturn]] void fail(const char* message) {
  p_fputs(message, p_stderr());
  p_throw();
}

// The next line of standard input in pieces of 999 bytes; a last line
// without its line end is not handled.
bool next_piece(char* line) {
  if (p_fgets(line, kLineBuffer, p_stdin()) == nullptr) return false;
  size_t n = strlen(line);
  // A full buffer counts as a piece even without a line end, so a line of 1500 bytes, its line
  // feed included, is handled as one piece of 999 and one of 501. A shorter piece without a line
  // feed, or one that starts with a zero byte, returns false and ends the caller's loop.
  return n == (size_t)kLineBuffer - 1 || (n > 0 && line[n - 1] == '\n');
}

// Cuts in place at the first match. With at_cr, "ab\rcd\n" becomes "ab"; without it, "ab\r\n"
// keeps its carriage return.
void cut_at(char* line, bool at_cr) {
  for (char* p = line; *p; p++)
    if (*p == '\n' || (at_cr && *p == '\r')) {
      *p = 0;
      return;
    }
}

void build(const options& o) {
  if (o.log) classifier_log_request = 1;
  classifier_o* c = nullptr;
  switch (o.cmd) {
    case NUM: c = build_num_classifier(o.name); break;
    case PCT: c = build_pct_classifier(o.name); break;
    case STR: c = build_str_classifier(o.name, o.with_match ? 1 : 0); break;
    default: c = build_url_classifier(o.name); break;
  }
  // When the builder returns null the run ends here, before the -o file is opened, so that file is
  // left as it was.
  if (c == nullptr) return;
  vstream* out = p_stdout();
  if (o.out != nullptr) {
    out = p_fopen(o.out, "wb");
    if (out == nullptr) {
      // The classifier is freed first because p_throw does not come back to this function.
      free_classifier(c, 0);
      p_fprintf(p_stderr(), o.cmd == NUM || o.cmd == PCT ? "Could not open outfile: %s\n" : "Could not open output file: %s\n",
                o.out);
      p_throw();
    }
  } else {
    // Only standard output needs the switch to binary; an -o file was already opened with "wb".
    p_setbinary(out);
  }
  // The order is fixed: the family and type header, then the classifier, then the end cookie.
  write_head_fs(out, 106, CLASSIFIER_TYPE);
  write_classifier(out, c);
  end_cookie_fs(out);
  if (o.out != nullptr) p_fclose(out);
  free_classifier(c, 0);
}

void match(const options& o) {
  if (strstr(o.name, ".mcl") != nullptr) return;
  classifier_o* c = load_classifier(o.name);
  if (c == nullptr) return;
  // With both options given, -longest wins over -shortest; with neither the mode is 0.
  uint32_t mode = o.longest ? 1 : o.shortest ? 2 : 0;
  uint32_t single = o.no_simple ? 0 : 1;
  iarr* words = init_iarr(100);
  iarr* chars = init_iarr(100);
  dstr* info = init_dstr(256);
  match_vals* vals = init_match_vals();
  char line[kLineBuffer];
  while (next_piece(line)) {
    cut_at(line, true);
    if (o.print) p_printf("INPUT: %s.\n", line);
    std::string seq(line);
    // Each match k fills the pair 2k and 2k+1 in words and in chars, first and last position, both
    // inclusive. The n info strings lie one after the other in info->text, each closed by a zero
    // byte.
    uint32_t n = match_info_cl(words, chars, info, seq.data(), 0, c, mode, single, vals);
    const char* text = info->text;
    for (uint32_t k = 0; k < n; k++) {
      uint32_t from = chars->data[2 * k], to = chars->data[2 * k + 1];
      // Positions 4 to 6 give substr(4, 3). The test on from is needed because substr throws when
      // it starts past the end, and the test against to keeps the unsigned length from wrapping; a
      // pair that fails prints an empty span.
      std::string span = from <= to && from < seq.size() ? seq.substr(from, to - from + 1) : std::string();
      p_printf("match %d:[%d-%d],%s: %s\n", (int)k, (int)words->data[2 * k], (int)words->data[2 * k + 1],
               span.c_str(), text);
      // Steps over the string and its zero byte, so "ab" moves the pointer by three.
      text += strlen(text) + 1;
    }
  }
  rm_match_vals(vals);
  rm_dstr(info);
  rm_iarr(words);
  rm_iarr(chars);
  free_classifier(c, 0);
}

void lookup(const options& o) {
  if (strstr(o.name, ".mcl") != nullptr) return;
  classifier_o* c = load_classifier(o.name);
  if (c == nullptr) return;
  dstr* info = init_dstr(256);
  char line[kLineBuffer];
  while (next_piece(line)) {
    // Without -strings a carriage return stays in the word and is looked up with it.
    cut_at(line, o.strings);
    if (o.strings) {
      const lexicon* lex = c->lex ? c->lex : c->hm ? c->hm->lex : nullptr;
      const bitarr* bits = nullptr;
      // Stays P_NONE when the classifier lacks the coder, the strings or a lexicon, so such a
      // classifier prints OUT for each word. Otherwise isin_lexicon gives the bit array and the
      // position at which decode_info_cl starts.
      uint32_t at = P_NONE;
      if (c->coder != nullptr && c->str != nullptr && lex != nullptr) at = isin_lexicon(&bits, line, lex);
      if (at == P_NONE) {
        p_printf("%s: OUT\n", line);
      } else {
        decode_info_cl(info, bits, at, c->str);
        p_printf("%s: %s\n", line, info->text);
      }
      continue;
    }
    uint32_t v = 0;
    if (c->lex != nullptr) {
      uint32_t out;
      // The index is raised by one so that 0 can mean "not found": index 0 prints as 1, while
      // P_NONE, raised as well, is turned into 0 below.
      v = lookup_lexicon(line, &out, c->lex) + 1;
      if (v == P_NONE + 1) v = 0;
    } else if (c->path_dic != nullptr) {
      v = find_path_val(line, c->path_dic);
    } else if (c->fso != nullptr) {
      // This value is printed without the shift used for the lexicon; only P_NONE is changed, to
      // 0.
      v = isin_fso(line, c->fso, '/', ',', nullptr);
      if (v == P_NONE) v = 0;
    }
    p_printf("%s: %d\n", line, (int)v);
  }
  rm_dstr(info);
  free_classifier(c, 0);
}

void run_urls(const options& o) {
  classifier_o* c = load_classifier_file(o.name);
  if (c == nullptr) return;
  dstr* line = init_dstr(256);
  dstr* prefix = init_dstr(256);
  dstr* info = init_dstr(256);
  match_vals* vals = init_match_vals();
  // Reads into a growing string instead of the fixed buffer, so long addresses are not split as in
  // match and lookup.
  while (read_line_dstr(line, p_stdin())) {
    cut_at(line->text, true);
    p_printf("INPUT %s:", line->text);
    if (match_url_cl(prefix, info, line->text, c, vals) == 0) p_printf("No match.\n");
    else p_printf("match %s, info=%s\n", prefix->text, info->text);
  }
  rm_match_vals(vals);
  rm_dstr(line);
  rm_dstr(prefix);
  rm_dstr(info);
  free_classifier(c, 0);
}

}  // namespace

extern "C" void norm_url_line(dstr* out, const char* line) {
  std::string s;
  const char* comma = strchr(line, ',');
  size_t end = comma ? (size_t)(comma - line) : strlen(line);
  for (size_t i = 0; i < end; i++) {
    s += line[i];
    if (line[i] == '/' && i + 1 < end && line[i + 1] == '/') i++;
  }
  s.append(line + end);
  setb_dstr(out, s.data(), (uint32_t)s.size());
}

extern "C" classifier_o* load_classifier_file(const char* name) {
  if (strstr(name, ".mcl") != nullptr) return nullptr;
  return load_classifier(name);
}

// Works in two steps: the entries are written in normed form to a second file named after the
// input with "_u1" added, and the string classifier is built from that file. The second file is
// left on disk.
extern "C" classifier_o* build_url_classifier(const char* name) {
  vstream* in = p_fopen(name, "rb");
  if (in == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  std::string normed = std::string(name) + "_u1";
  vstream* out = p_fopen(normed.c_str(), "wb");
  if (out == nullptr) {
    p_fclose(in);
    p_reportf(0, "Unable to open %s.", normed.c_str());
    return nullptr;
  }
  dstr* line = init_dstr(256);
  dstr* n = init_dstr(256);
  while (read_line_dstr(line, in)) {
    norm_url_line(n, line->text);
    p_fprintf(out, "%s\n", n->text);
  }
  rm_dstr(line);
  rm_dstr(n);
  end_cookie_fs(in);
  end_cookie_fs(out);
  p_fclose(in);
  // The copy has to be closed before the builder is given its name, or the last lines might not be
  // in it yet.
  p_fclose(out);
  return build_str_classifier(normed.c_str(), 1);
}

// Takes the first match that starts at word 0 and returns 1 for it. On 0, prefix and info are left
// untouched, so callers should read them only after a 1.
extern "C" uint32_t match_url_cl(dstr* prefix, dstr* info, const char* address, const classifier_o* c,
                                 match_vals* vals) {
  dstr* seq = init_dstr(256);
  norm_url_line(seq, address);
  iarr* words = init_iarr(16);
  iarr* chars = init_iarr(16);
  dstr* all = init_dstr(256);
  uint32_t n = match_info_cl(words, chars, all, seq->text, 0, c, 1, 1, vals);
  uint32_t found = 0;
  const char* text = all->text;
  for (uint32_t k = 0; k < n; k++) {
    // A match that covers word 0 alone ends at 0 and is passed over.
    if (words->data[2 * k] == 0 && words->data[2 * k + 1] > 0) {
      found = 1;
      set_dstr(info, text);
      size_t keep = (size_t)chars->data[2 * k + 1] + 2;
      size_t len = strlen(address);
      setb_dstr(prefix, address, (uint32_t)(keep < len ? keep : len));
      break;
    }
    // Must run for passed-over matches too, or text would no longer belong to match k.
    text += strlen(text) + 1;
  }
  rm_dstr(seq);
  rm_dstr(all);
  rm_iarr(words);
  rm_iarr(chars);
  return found;
}

extern "C" int _classifier(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  p_fputs("_classifier: classifiers of words and phrases\n", p_stderr());
  if (argc < 2) return 0;
  options o;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    // Moves i onto the value, so that the loop does not examine it as an option. The fail call
    // does not return, which keeps the read inside argv.
    auto value = [&](const char* missing) -> const char* {
      if (i + 1 >= argc) fail(missing);
      return argv[++i];
    };
    if (strcmp(a, "-h") == 0) {
      for (const char* u : kUsage) p_fputs(u, p_stdout());
      // Leaves at once, so options after -h are not looked at and no command runs.
      p_throw();
    } else if (strcmp(a, "-compounds4") == 0) {
      o.cmd = NUM;
    } else if (strcmp(a, "-with_percentages") == 0) {
      o.cmd = PCT;
    } else if (strcmp(a, "-with_strings") == 0) {
      o.cmd = STR;
    } else if (strcmp(a, "-with_match") == 0) {
      o.with_match = true;
    } else if (strcmp(a, "-charsequ") == 0) {
      o.cmd = CHARSEQU;
    } else if (strcmp(a, "-f") == 0) {
      o.name = value("Insufficient number of arguments\n");
    } else if (strcmp(a, "-o") == 0) {
      o.out = value("Insufficient number of arguments\n");
    } else if (strcmp(a, "-log") == 0) {
      o.log = true;
    } else if (strcmp(a, "-cl") == 0) {
      o.name = value("Insufficient number of arguments.\n");
      o.cmd = LOOKUP;
    } else if (strcmp(a, "-match") == 0) {
      o.name = value("Insufficient number of arguments.\n");
      o.cmd = MATCH;
    } else if (strcmp(a, "-shortest") == 0) {
      o.shortest = true;
    } else if (strcmp(a, "-longest") == 0) {
      o.longest = true;
    } else if (strcmp(a, "-no_simple_word") == 0) {
      o.no_simple = true;
    } else if (strcmp(a, "-strings") == 0) {
      o.strings = true;
    } else if (strcmp(a, "-print") == 0) {
      o.print = true;
    } else if (strcmp(a, "-build_urls") == 0) {
      o.cmd = BUILD_URLS;
    } else if (strcmp(a, "-run_urls") == 0) {
      // The name is the next argument, which is examined as an option too.
      if (i + 1 >= argc) fail("Insufficient number of arguments.\n");
      o.name = argv[i + 1];
      o.cmd = RUN_URLS;
    }
  }
  if (o.cmd == NONE || o.cmd == CHARSEQU) return 0;
  if (o.name == nullptr) fail("No input file specified\n");
  switch (o.cmd) {
    case NUM:
    case PCT:
    case STR:
    case BUILD_URLS:
      build(o);
      break;
    case LOOKUP:
      lookup(o);
      break;
    case MATCH:
      match(o);
      break;
    case RUN_URLS:
      run_urls(o);
      break;
    default:
      break;
  }
  return 0;
}

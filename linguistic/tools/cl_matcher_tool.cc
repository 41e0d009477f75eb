/*
** _cl_matcher: assembles phrase matchers from a tokenizer file and a
** classifier or entry file, assembles query phrase matchers, and runs them:
** phrase matches of lines, matches of queries, the compound tokenizer's
** tokens. The speller build runs -build_clmatcher for its "compound.cm".
*/
#include <string.h>

#include <string>

#include "cl_matcher.h"
#include "fs_frame.h"
#include "p_error.h"
#include "tool_options.h"

namespace {

// "-h" prints these in order and then throws, so no command given in the same call is run.
const char* const usage_lines[] = {
    "_cl_matcher -build_clmatcher tkzo.bin nc.cl >nc.ct\n",
    "_cl_matcher -build_from_text tkzo.bin nc.txt -case_semantic english_standard.case_semantic>nc.ct\n",
    "_cl_matcher -match nc.ct <text\n",
    "_cl_matcher -build_phrase_matcher tkzo.bin nc.cl >nc.phm\n",
    "_cl_matcher -match_queries nc.phm [-with_info|-with_input_info] <FOO.txt\n",
    "_cl_matcher -tkz_with_compounds nc.cm <TEXT.in >TEXT.out\n",
};

// The message for commands that take two files; the next one, with its own spelling, is for those
// that take one. Callers see these texts as they are.
const char kMissing[] = "Insufficient number of arguments.\n";
const char kMissingOne[] = "Insufficient number of argumnets.\n";
// A relative name, so the file is made in the current directory. It is removed once the dictionary
// has been built from it.
const char kTemp[] = "clmatcher.tmp_01";

[[noreturn]] void fail(const char* message) {
  p_fputs(message, p_stderr());
  p_throw();
}

// format must take exactly one string, the name.
[[noreturn]] void fail_name(const char* format, const char* name) {
  p_fprintf(p_stderr(), format, name);
  p_throw();
}

// Opens a typed file: one u32 not checked, then the tag; the stream.
vstream* open_typed(const char* name, uint32_t tag) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) fail_name("Unable to open %s.\n", name);
  // Read only to get past it, since the tag is the second word.
  read_u32_fs(vs);
  if (read_u32_fs(vs) != tag) {
    // fail_name does not return, so the stream has to be closed before it.
    p_fclose(vs);
    fail_name("Unknown file type in %s.\n", name);
  }
  return vs;
}

tokenizer_o* read_tokenizer_file(const char* name) {
  vstream* vs = open_typed(name, TKZ_FILE_TAG);
  tokenizer_o* t = read_tokenizer_o(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  return t;
}

classifier_o* read_classifier_file(const char* name) {
  vstream* vs = open_typed(name, 20398493u);
  // read_classifier reads and checks the type word again: the file carries it twice, once in the
  // head and once at the start of the record.
  classifier_o* c = read_classifier(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  return c;
}

void write_matcher_out(const cl_matcher_o* m) {
  vstream* out = p_stdout();
  // Binary mode has to be set before the first word goes out.
  p_setbinary(out);
  write_head_fs(out, 1, CL_MATCHER_TAG);
  write_cl_matcher(out, m);
  end_cookie_fs(out);
}

// The entry file's keys tokenized into "clmatcher.tmp_01".
void tokenize_entries(const char* entries, tokenizer_o* t) {
  vstream* in = p_fopen(entries, "rb");
  if (in == nullptr) fail_name("Unable to open %s.\n", entries);
  vstream* out = p_fopen(kTemp, "wb");
  if (out == nullptr) {
    p_fclose(in);
    fail("Unable to create temporary file clmatcher.tmp_01\n");
  }
  dstr* line = init_dstr(200);
  while (read_line_dstr(line, in)) {
    std::string l(line->text, (size_t)line->length);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    // The first comma ends the key, and any later comma belongs to the entry's text.
    size_t comma = l.find(',');
    if (comma == std::string::npos) continue;
    // "/" separates the tokens in the temporary file, so a slash within the key is dropped before
    // tokenizing. "a/b c,x" becomes the key "ab c" and is written as "ab/c,x".
    std::string key;
    for (size_t i = 0; i < comma; i++)
      if (l[i] != '/') key.push_back(l[i]);
    std::string joined;
    // Each key gets its own token state, and key must stay unchanged until the last nextToken.
    token_state* s = t->newTokenState(t);
    bool first = true;
    for (token_state* k = t->firstToken(t, s, key.c_str()); k != nullptr; k = t->nextToken(t, s, key.c_str())) {
      if (!first) joined.push_back('/');
      joined.append(k->text->text, (size_t)k->text->length);
      first = false;
    }
    t->freeTokenState(t, s, 0);
    p_fprintf(out, "%s,%s\n", joined.c_str(), l.c_str() + comma + 1);
  }
  rm_dstr(line);
  end_cookie_fs(in);
  p_fclose(in);
  end_cookie_fs(out);
  p_fclose(out);
}

void match_queries(phrase_matcher* p) {
  dstr* line = init_dstr(200);
  dstr* info = init_dstr(100);
  iarr* words = init_iarr(100);
  iarr* chars = init_iarr(100);
  while (read_text_line(line, p_stdin())) {
    // Taken before the matching, so the bound used for printing is the length of the line as it
    // was read.
    uint64_t len = line->length;
    uint32_t n = match_phrase_matcher(words, chars, info, line->text, p);
    p_fprintf(p_stdout(), "%d matches:\n", (int)n);
    for (uint32_t k = 0; k < n; k++) {
      // Matches lie in pairs, start at 2k and end at 2k+1, both inclusive. Bytes 0 and 7 print the
      // eight bytes of "new york".
      uint32_t a = chars->data[2 * k], b = chars->data[2 * k + 1];
      std::string bytes;
      for (uint32_t i = a; i <= b && i < len; i++) bytes.push_back(line->text[i]);
      p_fprintf(p_stdout(), "[%d(%d),%d(%d)]: <%s>\n", (int)words->data[2 * k], (int)a, (int)words->data[2 * k + 1],
                (int)b, bytes.c_str());
    }
  }
  rm_iarr(words);
  rm_iarr(chars);
  rm_dstr(info);
  rm_dstr(line);
}

// Takes over m: its reference goes to the tokenizer, whose release at the end is the only one, and
// the caller does not release m again.
void tokens_with_compounds(cl_matcher_o* m) {
  tokenizer_o* t = init_compound_tokenizer_o();
  t->implementation = m;
  if (m->owner == 0) m->ref_count++;
  // Phrase texts come out in small letters for this listing, "SF" as "sf".
  m->lower = 1;
  // One state serves all lines; it is freed before the tokenizer that made it.
  token_state* s = t->newTokenState(t);
  dstr* line = init_dstr(200);
  while (read_text_line(line, p_stdin())) {
    int n = 0;
    for (token_state* k = t->firstToken(t, s, line->text); k != nullptr; k = t->nextToken(t, s, line->text), n++)
      p_fprintf(p_stdout(), "token %d: [%d(%d)-%d(%d)]: %s\n", n, (int)k->word_start, (int)k->char_start,
                (int)k->word_end, (int)k->char_end, k->text->text);
  }
  rm_dstr(line);
  t->freeTokenState(t, s, 0);
  t->release(t, 0);
}

}  // namespace

extern "C" int _cl_matcher(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  if (argc <= 1) return 0;
  int command = 0, mode = 0;
  const char* first = nullptr;
  const char* second = nullptr;
  const char* case_file = nullptr;
  // The loop does not step over the file names it takes, so options may stand before or after the
  // command. If several commands are given, the last one counts, with its own files.
  for (int i = 0; i < argc; i++) {
    const char* w = argv[i];
    // Both names must exist: with argc 4 a command at index 1 is accepted, as its names are at 2
    // and 3, and one at index 2 fails.
    auto two = [&](int c) {
      if (i + 2 >= argc) fail(kMissing);
      command = c;
      first = argv[i + 1];
      second = argv[i + 2];
    };
    auto one = [&](int c) {
      if (i + 1 >= argc) fail(kMissingOne);
      command = c;
      first = argv[i + 1];
    };
    if (strcmp(w, "-h") == 0) {
      for (const char* line : usage_lines) p_fputs(line, p_stdout());
      p_throw();
    } else if (strcmp(w, "-build_clmatcher") == 0) {
      two(1);
    } else if (strcmp(w, "-build_from_text") == 0) {
      two(6);
    } else if (strcmp(w, "-match") == 0) {
      one(2);
    } else if (strcmp(w, "-build_phrase_matcher") == 0) {
      two(3);
    } else if (strcmp(w, "-match_queries") == 0) {
      one(4);
    } else if (strcmp(w, "-tkz_with_compounds") == 0) {
      one(5);
    } else if (strcmp(w, "-case_semantic") == 0) {
      if (i + 1 >= argc) fail("No case semantic specified.\n");
      case_file = argv[i + 1];
    } else if (strcmp(w, "-with_info") == 0) {
      // The two mode options set the same variable, so the later one counts.
      mode = 1;
    } else if (strcmp(w, "-with_input_info") == 0) {
      mode = 2;
    }
  }
  switch (command) {
    case 1:
    case 3:
    case 6: {
      tokenizer_o* t = read_tokenizer_file(first);
      // Nothing has been written to the output at this point, so a tokenizer that does not read
      // leaves it empty.
      if (t == nullptr) return 0;
      classifier_o* c = nullptr;
      case_semantic* cs = nullptr;
      if (command == 6) {
        if (case_file != nullptr) cs = read_case_semantic_file(case_file);
        tokenize_entries(second, t);
        // The 1 asks for the phrase dictionary, not a plain lexicon. The temporary file can go
        // right after, because the classifier is complete by then.
        c = build_str_classifier(kTemp, 1);
        p_remove(kTemp);
      } else {
        c = read_classifier_file(second);
        if (case_file != nullptr) cs = read_case_semantic_file(case_file);
      }
      // A classifier that did not read was reported by its reader; no
      // matcher is written without one.
      if (c == nullptr) {
        t->release(t, 0);
        if (cs != nullptr) rm_case_semantic(cs, 0);
        return 0;
      }
      // The readers keep no hold: the matcher's references are the only ones.
      if (command == 3) {
        phrase_matcher* p = init_phrase_matcher(t, c, cs);
        vstream* out = p_stdout();
        p_setbinary(out);
        // The head's tag tells the two matcher kinds apart when loading, so it has to fit the
        // record written after it.
        write_head_fs(out, 1, PHRASE_MATCHER_TAG);
        write_phrase_matcher(out, p);
        end_cookie_fs(out);
        rm_phrase_matcher(p);
      } else {
        cl_matcher_o* m = init_cl_matcher(t, c, cs);
        write_matcher_out(m);
        rm_cl_matcher(m, 0);
      }
      return 0;
    }
    case 2: {
      cl_matcher_o* m = load_cl_matcher(first);
      if (m == nullptr) return 0;
      // mode is 0 for the bytes alone, 1 with the entry's text and 2 with the input line as well.
      print_matches_cl(p_stdout(), p_stdin(), m, (uint32_t)mode);
      rm_cl_matcher(m, 0);
      return 0;
    }
    case 4: {
      phrase_matcher* p = load_phrase_matcher(first);
      if (p == nullptr) return 0;
      match_queries(p);
      rm_phrase_matcher(p);
      return 0;
    }
    case 5: {
      cl_matcher_o* m = load_cl_matcher(first);
      if (m == nullptr) return 0;
      tokens_with_compounds(m);
      return 0;
    }
    default:
      return 0;
  }
}

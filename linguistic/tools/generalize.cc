/*
** _generalize and _extrac: the tools around the speller's character
** mapping. _extrac rewrites aligned word and transcription lines into the
** word and key lines the mapping learns from; _generalize learns the
** mapping, packs it into its compiled form, applies and inspects it. The
** speller build runs _extrac -2, _extrac -3, _generalize -gmap and
** _generalize -fszip in that order.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "at_l13.h"
#include "fs_frame.h"
#include "gene_map.h"
#include "p_error.h"
#include "tool_args.h"
#include "tool_options.h"

namespace {

const char* const usage_lines[] = {
    "_generalize -gmap<MAP_FILE",
    "_generalize -describe_context word pos",
    "_generalize -prune_one_aut [-o AUT2] <AUT",
    "_generalize -apply_mapping MAPPING <WORD_FILE",
    "_generalize -extract_aut LETTER [-o AUT] <MAPPING",
    "_generalize -compare_map_to_file MAPPING [-o OUT_FILE] <IN_FILE",
    "_generalize -fszip [-o MAPPING.zip] <MAPPING.in",
};

enum gen_mode { NONE, GMAP, DESCRIBE, PRUNE, APPLY, EXTRACT, COMPARE, FSZIP };

// The first set is tested against letters of the written word, the second against symbols of the
// transcription; the two are not interchangeable.
const char* const written_vowels = "aeiouy";
const char* const sound_vowels = "xoWEa@ceuiUOI&^";

// The zero test is needed because strchr also finds the end of the set string.
bool in_set(const char* set, char c) { return c != 0 && strchr(set, c) != nullptr; }

// The key pass's byte table: any byte not listed is kept.
char key_of(char c) {
  // The "&" that pass 2 puts in is in this set, so the key pass turns it into "e".
  if (in_set("^Ixyoac@AEiu&", c)) return 'e';
  if (c == 'h') return '-';
  if (c == 's' || c == '!') return 'z';
  if (c == 'T') return 'D';
  return c;
}

// The gmap behind a (family, type) header of the stream.
gene_map* read_framed_gene_map(vstream* vs) {
  read_u32_fs(vs);
  read_u32_fs(vs);
  return read_gene_map(vs);
}

}  // namespace

// Works position by position on pairs of equal length. The later of -2 and -3 wins; with neither,
// nothing is read or written. Bad lines are reported and skipped, and the return value stays 0.
extern "C" int _extrac(int argc, char** argv) {
  int pass = 0;
  for (int i = 0; i < argc; i++) {
    if (strcmp(argv[i], "-2") == 0) pass = 2;
    else if (strcmp(argv[i], "-3") == 0) pass = 3;
  }
  if (pass == 0) return 0;
  vstream* in = p_stdin();
  vstream* out = p_stdout();
  char line[900], w1[900], w2[900];
  while (p_fgets(line, sizeof line, in) != nullptr) {
    line[strcspn(line, "\n")] = 0;
    // The width 899 leaves room for the closing zero in the 900-byte arrays. Text after the second
    // field is not parsed.
    if (sscanf(line, "%899s %899s", w1, w2) != 2) {
      p_fprintf(p_stderr(), "Syntax problem on line %s.\n", line);
      continue;
    }
    size_t n = strlen(w1);
    // Symbol i of the transcription belongs to letter i of the word, so "word wo" has no usable
    // alignment.
    if (n != strlen(w2)) {
      p_fprintf(p_stderr(), "Input and output of different length on line %s\n", line);
      continue;
    }
    if (pass == 3) {
      for (size_t i = 0; i < n; i++) w2[i] = key_of(w2[i]);
      p_fprintf(out, "%s %s\n", w1, w2);
      continue;
    }
    bool changed = false;
    // Stops before the last letter, so a silent final vowel as in "tale tel-" keeps its dash, and
    // ends after the first change: "banana b-n-n-" becomes "b&n-n-".
    for (size_t i = 0; i + 1 < n && !changed; i++) {
      if (w2[i] != '-' || !in_set(written_vowels, w1[i])) continue;
      // A dash beside a sounded vowel is kept. In "named nem-d" the dash under "e" stands between
      // "m" and "d", so it becomes "&".
      if (i > 0 && in_set(sound_vowels, w2[i - 1])) continue;
      if (in_set(sound_vowels, w2[i + 1])) continue;
      w2[i] = '&';
      changed = true;
    }
    // An unchanged line goes out as it came in, with its own spacing and any further fields.
    if (changed) p_fprintf(out, "%s %s\n", w1, w2);
    else p_fprintf(out, "%s\n", line);
  }
  return 0;
}

// Reads all options first, then opens the output and runs the one mode chosen last. Apart from an
// option that lacks its value or an output that can't be opened, modes leave through the common
// end, where the cookie is written and the -o file closed.
extern "C" int _generalize(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  gen_mode mode = NONE;
  const char* out_name = nullptr;
  const char* mapping = nullptr;
  const char* word = nullptr;
  const char* pos = nullptr;
  const char* letter = nullptr;
  uint32_t align = 0;
  uint8_t epsilon = '0';
  for (int i = 0; i < argc; i++) {
    const char* a = argv[i];
    // Does not move i, so the loop later looks at the value as an option as well. That is also why
    // -describe_context finds its position at i + 2.
    auto value = [&](const char** slot) {
      *slot = tool_value(argc, argv, i, nullptr);
      return *slot != nullptr;
    };
    if (strcmp(a, "-gmap") == 0) {
      mode = GMAP;
    } else if (strcmp(a, "-describe_context") == 0) {
      mode = DESCRIBE;
      if (!value(&word) || !tool_has_next(argc, i + 1)) {
        // A word that was found means that the position after it is what is missing.
        if (word != nullptr) p_fprintf(p_stderr(), "Missing argument after %s.\n", word);
        return 1;
      }
      pos = argv[i + 2];
    } else if (strcmp(a, "-prune_one_aut") == 0) {
      mode = PRUNE;
    } else if (strcmp(a, "-apply_mapping") == 0) {
      mode = APPLY;
      if (!value(&mapping)) return 1;
    } else if (strcmp(a, "-extract_aut") == 0) {
      mode = EXTRACT;
      if (!value(&letter)) return 1;
    } else if (strcmp(a, "-compare_map_to_file") == 0) {
      mode = COMPARE;
      if (!value(&mapping)) return 1;
    } else if (strcmp(a, "-fszip") == 0) {
      mode = FSZIP;
    } else if (strcmp(a, "-o") == 0) {
      if (!value(&out_name)) return 1;
    } else if (strcmp(a, "-align") == 0) {
      align = 1;
    } else if (strcmp(a, "-epsilon") == 0) {
      if (!tool_has_next(argc, i)) {
        p_fputs("-epsilon takes an extra argument in _generalize", p_stderr());
        return 1;
      }
      const char* e = argv[i + 1];
      // A longer value only prints the message; the default '0' stays and the run goes on. A
      // missing value, by contrast, returns 1.
      if (strlen(e) != 1) p_fputs("epsilon can only be a single character in _generalize\n", p_stderr());
      else epsilon = (uint8_t)e[0];
    } else if (strcmp(a, "-h") == 0) {
      // Does not end the run, so with "-h -gmap" the usage lines come first on standard output and
      // the map follows them.
      for (const char* line : usage_lines) p_fprintf(p_stdout(), "%s\n", line);
    }
  }
  vstream* out = p_stdout();
  if (out_name != nullptr) {
    out = p_fopen(out_name, "w");
    if (out == nullptr) {
      p_fprintf(p_stderr(), "Can't open file: %s\n", out_name);
      return 1;
    }
  }
  vstream* in = p_stdin();
  int result = 0;
  switch (mode) {
    case GMAP: {
      gene_map* m = read_gene_map_text(in, epsilon);
      write_head_fs(out, FS_FAMILY, T_GENE_MAP);
      write_gene_map(out, m);
      free_gene_map(m);
      break;
    }
    case DESCRIBE: {
      dstr* d = init_dstr(100);
      // A position that is not a number reads as 0.
      build_context_string(d, word, (uint32_t)strtoul(pos, nullptr, 10));
      p_fprintf(out, "%s\n", d->text);
      rm_dstr(d);
      break;
    }
    case PRUNE: {
      // The family word is passed over; the type after it decides whether the input is a single
      // automaton. A whole mapping is refused here.
      read_u32_fs(in);
      uint32_t type = read_u32_fs(in);
      if (type != T_AT_L13) {
        p_fprintf(p_stderr(), "Incorrect input type (%u)\n", type);
        result = 1;
        break;
      }
      AT_L13* a = read_atl13(in);
      generalize_letter_automaton(a);
      p_setbinary(out);
      write_head_fs(out, FS_FAMILY, T_AT_L13);
      write_atl13(out, a);
      tool_release_atl13(a);
      break;
    }
    case APPLY:
    case COMPARE: {
      // The mapping comes from a file of its own because standard input carries the words.
      vstream* ms = p_fopen(mapping, "rb");
      if (ms == nullptr) {
        p_fprintf(p_stderr(), "%s: cannot open file\n", mapping);
        result = 1;
        break;
      }
      read_u32_fs(ms);
      uint32_t type = read_u32_fs(ms);
      if (type == T_GENE_MAP) {
        gene_map* m = read_gene_map(ms);
        p_fclose(ms);
        if (m != nullptr) {
          if (mode == APPLY) apply_gene_map_stream(out, in, m, align);
          else compare_gene_map(out, in, m);
        }
        free_gene_map(m);
      } else if (type == T_GENE_MAP_FSO && mode == APPLY) {
        // Only -apply_mapping works on the compiled form; with -compare_map_to_file such a mapping
        // goes to the error branch below.
        GENE_MAP_FSO* m = read_gene_map_fso(ms);
        p_fclose(ms);
        if (m != nullptr) apply_gene_map_fso_stream(out, in, m, align);
        free_gene_map_fso(m);
      } else {
        p_fclose(ms);
        p_reportf(P_ERROR, "%s: unknown input file type (%u)\n", mapping, type);
      }
      break;
    }
    case EXTRACT: {
      p_setbinary(in);
      gene_map* m = read_framed_gene_map(in);
      // The cast keeps bytes above 127 from becoming negative indexes. The automaton still belongs
      // to the mapping, so the mapping may be freed only after it has been written, and the
      // automaton is not released separately.
      AT_L13* a = m != nullptr ? m->letters[(uint8_t)letter[0]] : nullptr;
      if (a == nullptr) {
        p_fputs("No automaton for this letter\n", p_stderr());
      } else {
        p_setbinary(out);
        write_head_fs(out, FS_FAMILY, T_AT_L13);
        write_atl13(out, a);
      }
      free_gene_map(m);
      break;
    }
    case FSZIP: {
      p_setbinary(in);
      gene_map* m = read_framed_gene_map(in);
      GENE_MAP_FSO* f = m != nullptr ? gene_map_to_fso(m) : nullptr;
      if (f != nullptr) {
        p_setbinary(out);
        write_head_fs(out, FS_FAMILY, T_GENE_MAP_FSO);
        write_gene_map_fso(out, f);
      }
      free_gene_map_fso(f);
      free_gene_map(m);
      break;
    }
    case NONE:
      break;
  }
  // Runs for each mode after its body, and has to come before the close.
  end_cookie_fs(out);
  if (out_name != nullptr) p_fclose(out);
  return result;
}

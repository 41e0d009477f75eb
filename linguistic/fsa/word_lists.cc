// Word-list builders: character-name tables, canonical differences,
// grouped lists, the information automaton and the chunked dictionary.
#include "word_lists.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "p_error.h"
#include "p_track.h"

namespace {

// Turns line-oriented text into name tables, rewritten lists and automata. The smaller builders
// cut each line at a separator and write or store the parts as they go. The dictionary builder
// reads its input in chunks, minimizes an automaton for each and merges them on a stack of slots,
// where a chunk's level tells how many merges it has been through. Two line readers are in use:
// p_fgets, which cuts at fixed_line, and read_line_dstr, which also takes a last line without a
// line feed.
const char* const char_names[CHAR_NAME_COUNT] = {
    "cent",   "pound",  "yen",    "Agrave", "Aacute", "Acirc",  "Atilede", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",   "Iuml",   "ETH",    "Ntilde", "Ograve",
    "Oacute", "Ocirc",  "Otilde", "Ouml",   "Oslash", "Ugrave", "Uacute",  "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "aacirc", "atilde", "auml",   "aring",   "aelig",  "ccedil", "egrave", "eacute",
    "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",     "ntilde", "ograve", "oacute", "ocirc",
    "otilde", "ouml",   "oslash", "ugrave", "uacute", "ucirc",  "uuml",    "yacute", "thorn",  "yuml"};

const uint32_t fixed_line = 1024;  // limit of the fixed-buffer line readers

void strip_line_end(char* s) { s[strcspn(s, "\r\n")] = 0; }

// Releases a chunk automaton by the storage rule.
void release_chunk(AT_L13* a) {
  if (a->keep != 0) return;
  if (a->ref_count < 2) free_atl13(a);
  else a->ref_count--;
}

// C := A u B for the two newest chunks; A and B are emptied and A is kept
// above the top for reuse. mode is that of the minimization of C.
void unite_top(AT_L13** slots, uint32_t* count, lset2* pairs, plmr* work_pool, plmr* list_pool, uint32_t mode) {
  AT_L13* a = slots[*count - 2];
  AT_L13* b = slots[*count - 1];
  AT_L13* c = slots[*count];
  // C goes into the slot above the two operands: a new automaton if the slot is still unused,
  // otherwise one emptied by an earlier merge.
  if (c == nullptr) c = init_atl13(a->nb_states + b->nb_states);
  else reset_atl13(c);
  union_atl13(c, a, b, pairs);
  minimize_atl13(c, mode, work_pool, list_pool);
  reset_atl13(a);
  reset_atl13(b);
  // With two chunks the slots go from A, B, null to C, B, A while count falls to 1. Used slots
  // therefore stay without a gap, which the release loop of mk_dicnum_atl13 relies on.
  slots[*count] = a;
  slots[*count - 2] = c;
  (*count)--;
}

}  // namespace

extern "C" char_name_table* read_char_name_table(vstream* vs) {
  char_name_table* t = (char_name_table*)p_calloc(sizeof(char_name_table));
  // CHAR_NAME_COUNT marks a code without a name, since 0 is the index of "cent". In code_of_name a
  // name not listed keeps the 0 from p_calloc.
  for (uint32_t c = 0; c < 256; c++) t->name_of_code[c] = CHAR_NAME_COUNT;
  dstr* line = init_dstr(64);
  while (read_line_dstr(line, vs)) {
    char* s = line->text;
    strip_line_end(s);
    if (s[0] == 0 || s[0] == '#') continue;
    size_t digits = strspn(s, "0123456789");
    // Ten digits or more cannot be a byte code.
    long code = digits == 0 ? 0 : digits > 9 ? 100000 : atol(s);
    s += digits;
    s += strspn(s, " \t");
    s[strcspn(s, " \t")] = 0;
    uint32_t n = CHAR_NAME_COUNT;
    for (uint32_t i = 0; i < CHAR_NAME_COUNT; i++)
      if (strcmp(s, char_names[i]) == 0) n = i;
    // A code has one byte: a larger one would index past the tables.
    if (code > 255) continue;
    // For a repeated name the later code wins here, but name_of_code still leads from the earlier
    // code to that name.
    t->code_of_name[n] = (uint8_t)code;
    t->name_of_code[code] = n;
  }
  rm_dstr(line);
  return t;
}

extern "C" void rm_char_name_table(char_name_table* t) { p_free(t); }

extern "C" void map_char_tables(uint8_t* map, const char_name_table* from, const char_name_table* to) {
  memset(map, 0, 256);
  for (uint32_t i = 0; i < 256; i++) {
    uint8_t a = from->code_of_name[i], b = to->code_of_name[i];
    if (a != CHAR_NAME_COUNT && b != CHAR_NAME_COUNT) map[a] = b;
  }
}

// Keeps the form and replaces the shared start of the second field by the number of letters to
// drop from the form's end. "walking,walk.V" shares 4 letters, leaves "ing" and gives
// "walking,3.V". out needs room for the line plus the digits of the count, as nothing here checks
// its size.
extern "C" int mk_can_diff_line(char* out, const char* line, char sep1, char sep2) {
  size_t i = 0;
  while (line[i] != sep1 && line[i] != 0 && line[i] != '\n' && line[i] != '\r') {
    out[i] = line[i];
    i++;
  }
  if (line[i] != sep1) {
    out[i] = 0;
    p_fputs("error 0 mk_can_diff_line. The input lines is of incorrect type.\n", p_stderr());
    return 0;
  }
  out[i] = sep1;
  size_t o = i + 1;
  const char* field2 = line + i + 1;
  // sep2 also ends the comparison, so the text from sep2 on is kept whole. With ',' and '.',
  // "a.b,a.b.V" shares only "a" and gives "a.b,2.b.V".
  size_t p = 0;
  while (field2[p] != sep2 && field2[p] != 0 && field2[p] == line[p]) p++;
  size_t k = 0;
  while (line[p + k] != sep1 && line[p + k] != 0) k++;
  // No number is written when nothing is to be dropped: "walk,walks" gives "walk,s", not
  // "walk,0s".
  if (k > 0) o += (size_t)sprintf(out + o, "%d", (int)k);
  for (size_t q = p; field2[q] != 0 && field2[q] != '\r' && field2[q] != '\n'; q++) out[o++] = field2[q];
  out[o] = 0;
  return 1;
}

extern "C" int mk_can_diff_list(vstream* out, vstream* in, char sep1, char sep2) {
  char* line = (char*)p_alloc(2000);
  // A line has at most 1023 characters and the count adds a few digits at most, so 2000 bytes hold
  // any result.
  char* result = (char*)p_alloc(2000);
  int ok = 1;
  // p_fgets cuts a long line into pieces of 1023 bytes and never writes
  // past the limit; a last line without a line feed is not taken.
  while (p_fgets(line, (int)fixed_line, in) != nullptr) {
    strip_line_end(line);
    if (mk_can_diff_line(result, line, sep1, sep2)) {
      p_fprintf(out, "%s\n", result);
    } else {
      // A bad line is reported and left out while the others are still converted, so a return of 0
      // can go with a partly filled output.
      p_fprintf(p_stderr(), "The input line %s has an incorrect format.\n", line);
      ok = 0;
    }
  }
  in->eof = 1;
  p_free(line);
  p_free(result);
  return ok;
}

extern "C" void mk_fact_list(vstream* out, vstream* in) {
  dstr* line = init_dstr(64);
  dstr* key = init_dstr(64);
  dstr* values = init_dstr(64);
  while (read_line_dstr(line, in)) {
    strip_line_end(line->text);
    char* comma = strchr(line->text, ',');
    if (comma == nullptr) continue;
    *comma = 0;
    // Only the previous key is remembered, so equal keys must be adjacent to be grouped: a,1 then
    // a,2 gives a,1,2, but a line of b between them gives two groups of a. Groups with an empty
    // key are never written.
    if (strcmp(line->text, key->text) != 0) {
      if (key->text[0] != 0) p_fprintf(out, "%s,%s\n", key->text, values->text);
      set_dstr(key, line->text);
      set_dstr(values, comma + 1);
    } else {
      cat_dstr(values, ",");
      cat_dstr(values, comma + 1);
    }
  }
  // The last group has no following key to push it out.
  if (key->text[0] != 0) p_fprintf(out, "%s,%s\n", key->text, values->text);
  rm_dstr(line);
  rm_dstr(key);
  rm_dstr(values);
}

// Stores only the text after the separator, as paths from state 0, so equal texts of different
// keys fall together. A line without separator returns 0 before the flags and the minimization,
// leaving the paths added so far in a; the caller still has to free it.
extern "C" int build_code_atl13(AT_L13* a, vstream* in, char sep) {
  if (a->nb_states == 0) add_state_atl13(a);
  a->nb_states = 1;
  a->states[0]->type = 0;
  char* line = (char*)p_alloc(2000);
  int ok = 1;
  while (p_fgets(line, (int)fixed_line, in) != nullptr) {
    strip_line_end(line);
    char* cut = strchr(line, sep);
    if (cut == nullptr) {
      p_fputs("Each line of the dictionary should be of type keySEP1info\n", p_stderr());
      p_fprintf(p_stderr(), "%s : is not of this type.\n", line);
      ok = 0;
      break;
    }
    add_path_atl13(a, 0, cut + 1, FSO_WORD_TYPE);
  }
  p_free(line);
  if (!ok) return 0;
  fso_props* p = a->props;
  FSO_FLAG(p, 4) = 1;
  FSO_FLAG(p, 5) = 1;
  FSO_FLAG(p, 10) = 1;
  FSO_FLAG(p, 8) = 0;
  FSO_FLAG(p, 9) = 3;
  FSO_FLAG(p, 7) = 1;
  minimize_atl13(a, 1, nullptr, nullptr);
  return 1;
}

extern "C" void merge_chunks_atl13(AT_L13** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool,
                                   plmr* list_pool) {
  // Works like a binary counter: an automaton of level n stands for 2^(n-1) chunks. Four chunks
  // give the levels 1, then 1 1 = 2, then 2 1, then 2 1 1 = 2 2 = 3, so few stay open at once. The
  // bound on count leaves unite_top the slot it needs above the pair.
  while (*count >= 2 && *count < DICNUM_SLOTS && levels[*count - 2] == levels[*count - 1]) {
    unite_top(slots, count, pairs, work_pool, list_pool, 0);
    levels[*count - 1]++;
  }
}

extern "C" void merge_all_chunks_atl13(AT_L13** slots, uint32_t* count, lset2* pairs, plmr* work_pool,
                                       plmr* list_pool) {
  while (*count >= 2) unite_top(slots, count, pairs, work_pool, list_pool, *count > 2 ? 0 : 1);
}

extern "C" AT_L13* mk_dicnum_atl13(vstream* in, char sep, uint32_t mode) {
  plmr* work_pool = init_plmr(10000);
  plmr* list_pool = init_plmr(10000);
  lset2* pairs = init_lset2(200000);
  AT_L13** slots = (AT_L13**)p_calloc(DICNUM_SLOTS * sizeof(AT_L13*));
  uint32_t* levels = (uint32_t*)p_calloc(DICNUM_SLOTS * 4);
  uint32_t count = 0;
  uint32_t numbered = (mode == 2 || mode == 3) ? 0 : 1;
  // Made before the loop, so there is a result to minimize and return even if the stream is
  // already at its end.
  slots[0] = init_atl13(200000);
  p_fputs("0...", p_stderr());
  uint32_t chunks = 0;
  // The spare slot in the bound is for the merge that follows each chunk, which puts its union
  // above the newest one.
  while (!in->eof && count + 1 < DICNUM_SLOTS) {
    if (slots[count] == nullptr) slots[count] = init_atl13(200000);
    AT_L13* a = slots[count++];
    lst_atl13(a, in, numbered, sep, 0, mode);
    chunks++;
    p_fprintf(p_stderr(), "%d...", (int)(AT_L13_CHUNK_LINES * chunks));
    minimize_atl13(a, 0, work_pool, list_pool);
    levels[count - 1] = 1;
    merge_chunks_atl13(slots, levels, &count, pairs, work_pool, list_pool);
  }
  p_fputs("done.\n", p_stderr());
  // The chunks left over have different levels, so they are united from the top down regardless of
  // level until slot 0 holds everything.
  merge_all_chunks_atl13(slots, &count, pairs, work_pool, list_pool);
  minimize_atl13(slots[0], 0, work_pool, list_pool);
  rm_plmr(work_pool);
  rm_plmr(list_pool);
  rm_lset2(pairs);
  // Slot 0 is the result and passes to the caller; the emptied automata kept for reuse lie right
  // above it.
  for (uint32_t s = 1; s < DICNUM_SLOTS && slots[s] != nullptr; s++) release_chunk(slots[s]);
  AT_L13* result = slots[0];
  p_free(slots);
  p_free(levels);
  return result;
}

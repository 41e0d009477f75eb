/*
** Character tables and case semantics (see case_tab.h).
*/
#include "case_tab.h"

#include <string.h>

#include <string>
#include <vector>

#include "containers.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

/* Strings per byte gathered while a table is built, copied into one pool. */
struct byte_strings {
  // A byte can be present with an empty text, such as an upper-case letter listed without a
  // lower-case form. That gives a pointer to "" later, while an absent byte gives NULL.
  bool present[256] = {};
  std::string text[256];
};

/* The pool of the present strings, each terminated; *size its bytes and
** pointers[b] where byte b's string starts (NULL when absent). */
char* pool_strings(const byte_strings& s, uint32_t* size, char** pointers) {
  // Two passes: the first sums the sizes so that one allocation holds all strings, the second
  // copies them. For the line "Cc Çç" the lower-case strings are "c" for C and "ç" for Ç, so total
  // is 4, with C's string at offset 0 and Ç's at 2.
  uint64_t total = 0;
  for (int b = 0; b < 256; b++)
    if (s.present[b]) total += s.text[b].size() + 1;
  // The zeroed block supplies the terminators, since the copy below leaves them out. The extra
  // byte keeps the pool allocated even when no string is present.
  char* pool = (char*)p_calloc(total + 1);
  uint64_t at = 0;
  for (int b = 0; b < 256; b++) {
    pointers[b] = nullptr;
    if (!s.present[b]) continue;
    memcpy(pool + at, s.text[b].data(), s.text[b].size());
    pointers[b] = pool + at;
    at += s.text[b].size() + 1;
  }
  *size = (uint32_t)total;
  return pool;
}

// Replaces both pools and refills the pointer arrays in place. The old pools are freed first, so
// pointers taken from lower_of or family_of before this call are dead afterwards.
void set_strings(case_tab* t, const byte_strings& lower, const byte_strings& family) {
  p_free(t->lower_pool);
  p_free(t->family_pool);
  t->lower_pool = pool_strings(lower, &t->lower_size, t->lower_of);
  t->family_pool = pool_strings(family, &t->family_size, t->family_of);
}

void write_bytes(vstream* vs, const void* bytes, uint32_t n) {
  if (n > 0) p_fwrite(bytes, 1, n, vs);
}

// Stores the size, the bytes and then 256 offsets from the start of the pool, because addresses
// mean nothing to a later reader. P_NONE stands for an absent string. read_pool expects this same
// order.
void write_pool(vstream* vs, uint32_t size, const char* pool, char* const* pointers) {
  write_u32_fs(vs, size);
  write_bytes(vs, pool, size);
  for (int b = 0; b < 256; b++) write_u32_fs(vs, pointers[b] ? (uint32_t)(pointers[b] - pool) : P_NONE);
}

/* A stored pool and its offsets; an offset outside the pool reads as none.
** false when the stream does not hold them. */
bool read_pool(vstream* vs, uint32_t* size, char** pool, char** pointers) {
  uint32_t n = read_u32_fs(vs);
  // The pool and its 256 four-byte offsets are checked together before anything is allocated, so a
  // damaged size cannot ask for a huge block. The sum is taken in 64 bits so that a size near the
  // top of the range does not wrap. On failure the caller's pool and pointers are unchanged.
  if (vs->eof || !stream_holds(vs, (uint64_t)n + 256 * 4, 1)) {
    stream_exhaust(vs);
    return false;
  }
  char* bytes = (char*)p_calloc((uint64_t)n + 1);  /* the last string stays terminated */
  p_fread(bytes, 1, n, vs);
  for (int b = 0; b < 256; b++) {
    uint32_t off = read_u32_fs(vs);
    // With n = 4, offsets 0 to 3 give a pointer and 9999 gives NULL.
    pointers[b] = off < n ? bytes + off : nullptr;
  }
  // The old pool is released only here, once its replacement is in hand.
  p_free(*pool);
  *pool = bytes;
  *size = n;
  return true;
}

// Matches a prefix, not a whole word: the text may go on after it with more letters.
bool starts_with(const char* s, const char* word) { return strncmp(s, word, strlen(word)) == 0; }

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// All pointers are set, including one-byte pools, so that set_strings, read_pool and rm_case_tab
// can free them without a test. ref_count starts at 0, and a holder that counts its reference
// raises it to 1.
extern "C" case_tab* init_case_tab(void) {
  case_tab* t = (case_tab*)p_calloc(sizeof(case_tab));
  t->upper_flags = (uint8_t*)p_calloc(256);
  t->accent_flags = (uint8_t*)p_calloc(256);
  t->base_upper = (uint8_t*)p_alloc(256);
  t->to_upper = (uint8_t*)p_alloc(256);
  t->unaccent = (uint8_t*)p_alloc(256);
  // Identity maps mean that a byte no line mentions maps to itself.
  for (int b = 0; b < 256; b++) t->base_upper[b] = t->to_upper[b] = t->unaccent[b] = (uint8_t)b;
  t->lower_of = (char**)p_calloc(256 * sizeof(char*));
  t->family_of = (char**)p_calloc(256 * sizeof(char*));
  t->lower_pool = (char*)p_calloc(1);
  t->family_pool = (char*)p_calloc(1);
  return t;
}

extern "C" case_tab* build_case_tab(vstream* vs) {
  case_tab* t = init_case_tab();
  byte_strings lower, family;
  dstr* line = init_dstr(256);
  // The line that ends the table is consumed too, so the next reader starts right after it.
  // parse_case_semantic relies on this to find its rule lines.
  while (read_line_dstr(line, vs)) {
    const unsigned char* s = (const unsigned char*)line->text;
    size_t n = line->length;
    if (n == 0 || s[0] == ' ') break;
    // The first byte is the family's base letter. For "Cc Çç", B is C, its lower form c follows
    // directly, and the variant pair Çç comes after the space.
    uint8_t B = s[0];
    t->upper_flags[B] = 1;
    family.present[B] = true;
    family.text[B].assign(1, (char)B);
    lower.present[B] = true;
    lower.text[B].clear();
    size_t i = 1;
    bool have_base = false;
    uint8_t base = 0;
    for (; i < n && s[i] != ' '; i++) {
      uint8_t L = s[i];
      t->base_upper[L] = B;
      t->to_upper[L] = B;
      lower.text[B] += (char)L;
      // Only the first lower-case form serves as the unaccented partner of the variants' lower
      // forms. In "Ssx" both s and x map up to S, but base stays s.
      if (!have_base) {
        have_base = true;
        base = L;
      }
    }
    // Each further group is a variant V and, directly after it, an optional lower-case partner v.
    // A variant without a partner keeps an empty lower-case string.
    while (i < n) {
      while (i < n && s[i] == ' ') i++;
      if (i >= n) break;
      uint8_t V = s[i++];
      t->upper_flags[V] = 1;
      t->accent_flags[V] = 1;
      t->unaccent[V] = B;
      lower.present[V] = true;
      lower.text[V].clear();
      if (i < n && s[i] != ' ') {
        uint8_t v = s[i++];
        t->to_upper[v] = V;
        // Without a lower form of the base there is nothing to map v to, so it stays as it is: "C
        // Çç" leaves unaccent of ç at ç.
        if (have_base) t->unaccent[v] = base;
        lower.text[V].assign(1, (char)v);
      }
      /* Anything else up to the next space is not part of the pair. */
      while (i < n && s[i] != ' ') i++;
      // The base letter's family collects the variants in line order, which is the order
      // write_case_tab_txt writes them in. The variant itself gets an empty family, not a missing
      // one.
      family.text[B] += (char)V;
      family.present[V] = true;
      family.text[V].clear();
    }
  }
  rm_dstr(line);
  set_strings(t, lower, family);
  return t;
}

// The unaccent map is not part of the binary form, so a table read back has the identity there.
extern "C" void write_case_tab(vstream* vs, const case_tab* t) {
  write_u32_fs(vs, CASE_TAB_MAGIC);
  write_u32_fs(vs, 1);
  write_u32_fs(vs, t->id);
  write_bytes(vs, t->upper_flags, 256);
  write_bytes(vs, t->accent_flags, 256);
  write_bytes(vs, t->base_upper, 256);
  write_bytes(vs, t->to_upper, 256);
  write_pool(vs, t->lower_size, t->lower_pool, t->lower_of);
  write_pool(vs, t->family_size, t->family_pool, t->family_of);
}

// Never returns NULL: on a wrong type, another version or a short stream the caller gets a table
// as far as it was filled, and must still free it.
extern "C" case_tab* read_case_tab(vstream* vs) {
  case_tab* t = init_case_tab();
  if (read_u32_fs(vs) != CASE_TAB_MAGIC) {
    p_report(P_ERROR, "The input file is of incorrect type.");
    return t;
  }
  if (read_u32_fs(vs) != 1) {
    p_report(P_ERROR, "ADD MESSAGE.");
    return t;
  }
  t->id = read_u32_fs(vs);
  // The four maps are checked as one block, so they are filled together or not at all.
  if (!stream_holds(vs, 4 * 256, 1)) {
    stream_exhaust(vs);
    return t;
  }
  p_fread(t->upper_flags, 1, 256, vs);
  p_fread(t->accent_flags, 1, 256, vs);
  p_fread(t->base_upper, 1, 256, vs);
  p_fread(t->to_upper, 1, 256, vs);
  // The family pool follows the lower-case pool in the stream, so it can be found only if the
  // first one was read.
  if (read_pool(vs, &t->lower_size, &t->lower_pool, t->lower_of))
    read_pool(vs, &t->family_size, &t->family_pool, t->family_of);
  return t;
}

extern "C" void write_case_tab_txt(vstream* vs, const case_tab* t) {
  std::string out;
  for (int B = 0; B < 256; B++) {
    // Variants are skipped here because they are written on the line of their base letter.
    if (!t->upper_flags[B] || t->accent_flags[B]) continue;
    out += (char)B;
    if (t->lower_of[B]) out += t->lower_of[B];
    const char* family = t->family_of[B];
    // Starts at 1 because family[0] is the base letter, already written. The test of family[0]
    // comes first so that an empty family is not read past its terminator.
    for (size_t k = 1; family && family[0] != 0 && family[k] != 0; k++) {
      uint8_t V = (uint8_t)family[k];
      out += ' ';
      out += (char)V;
      if (t->lower_of[V]) out += t->lower_of[V];
    }
    out += '\n';
  }
  // The empty line is the end mark that build_case_tab stops at.
  out += '\n';
  write_bytes(vs, out.data(), (uint32_t)out.size());
}

extern "C" void rm_case_tab(case_tab* t) {
  if (t == nullptr) return;
  // Only a table with owner 0 is counted down. With another owner mark the count is ignored and
  // the record is freed at once.
  if (t->ref_count >= 2 && t->owner == 0) {
    t->ref_count--;
    return;
  }
  // A borrowed record shares its maps and pools with another table, so just the record itself is
  // freed.
  if (t->owner != CASE_BORROWED) {
    p_free(t->upper_flags);
    p_free(t->accent_flags);
    p_free(t->base_upper);
    p_free(t->to_upper);
    p_free(t->unaccent);
    p_free(t->lower_pool);
    p_free(t->lower_of);
    p_free(t->family_pool);
    p_free(t->family_of);
  }
  p_free(t);
}

/* ---- case semantics ------------------------------------------------------- */

namespace {

/* The rules of one scope while they are read: a sequence per class. */
struct scope_rules {
  // Set even for a rule without lists, whose codes are a lone 8. The stored result is then the
  // same as for a class without a rule.
  bool present[CASE_CLASSES] = {};
  std::vector<uint32_t> codes[CASE_CLASSES];
};

/* Concatenates the classes' sequences in class order (8 alone for a class
** without a rule) into *codes, recording each start. */
void store_scope(const scope_rules& r, uint32_t* offsets, uint32_t* count, uint32_t** codes) {
  // Each class adds at least one code, so the result is never empty and every offset points at a
  // real sequence. If only class 1 has a rule, with the codes 1 9 0 9 8, class 0 starts at 0,
  // class 1 at 1, class 2 at 6, and the count is 1 + 5 + 8 = 14.
  std::vector<uint32_t> all;
  for (int c = 0; c < CASE_CLASSES; c++) {
    offsets[c] = (uint32_t)all.size();
    if (r.present[c])
      all.insert(all.end(), r.codes[c].begin(), r.codes[c].end());
    else
      all.push_back(CASE_CODE_RULE_END);
  }
  p_free(*codes);
  *count = (uint32_t)all.size();
  *codes = (uint32_t*)p_alloc(all.size() * sizeof(uint32_t));
  memcpy(*codes, all.data(), all.size() * sizeof(uint32_t));
}

void set_tag(case_semantic* cs, int c, const char* tag) {
  size_t n = strlen(tag);
  cs->tags[c] = (char*)p_alloc(n + 1);
  memcpy(cs->tags[c], tag, n + 1);
}

/* One rule line; *last_class is the class of the previous rule line. */
void parse_rule(case_semantic* cs, const char* s, scope_rules* any, scope_rules* first, int* last_class) {
  while (blank(*s)) s++;
  // A line that names no scope belongs to ANY_WORD.
  scope_rules* scope = any;
  if (starts_with(s, "FIRST_WORD")) {
    scope = first;
    s += strlen("FIRST_WORD");
  } else if (starts_with(s, "ANY_WORD")) {
    s += strlen("ANY_WORD");
  }
  while (blank(*s)) s++;
  static const struct {
    const char* word;
    int cls;
  } classes[] = {{"START_UPPER", CASE_CLASS_START_UPPER},
                 {"UPPER", CASE_CLASS_UPPER},
                 {"LOWER", CASE_CLASS_LOWER},
                 {"DIGIT", CASE_CLASS_DIGIT}};
  // If no class word matches, last_class keeps the class of the line before, so a rule can
  // continue with the same class in another scope.
  for (const auto& c : classes) {
    if (starts_with(s, c.word)) {
      *last_class = c.cls;
      s += strlen(c.word);
      break;
    }
  }
  int cls = *last_class;
  std::vector<uint32_t> codes;
  while (blank(*s)) s++;
  // Each bracketed list becomes its item codes and a 9, and the rule closes with 8:
  // "[START_UPPER][UPPER];" gives 1 9 0 9 8.
  while (*s == '[') {
    s++;
    for (;;) {
      const char* end = s;
      while (*end != 0 && *end != ',' && *end != ']') end++;
      // Items are compared whole, blanks included, so in "[UPPER, PN]" the second item is " PN"
      // and adds no code. Unknown items are dropped in the same way.
      std::string item(s, end);
      if (item == "START_UPPER")
        codes.push_back(CASE_CODE_START_UPPER);
      else if (item == "UPPER")
        codes.push_back(CASE_CODE_UPPER);
      else if (item == "LOWER")
        codes.push_back(CASE_CODE_LOWER);
      else if (item == "PN")
        codes.push_back(CASE_CODE_PN);
      s = end;
      if (*s != ',') break;
      s++;
    }
    // A list cut off by the end of the line is closed too, since the scan above also stops at the
    // terminator.
    codes.push_back(CASE_CODE_LIST_END);
    if (*s == ']') s++;
    while (blank(*s)) s++;
  }
  bool ended = *s == ';';
  codes.push_back(CASE_CODE_RULE_END);
  // The codes are stored before the semicolon is checked, so a rule without one still counts but
  // sets no tag. A later rule for the same scope and class replaces the codes.
  scope->present[cls] = true;
  scope->codes[cls] = codes;
  if (!ended) return;
  s++;
  while (blank(*s)) s++;
  // Tags are shared by both scopes, and the first one set for a class stays even when a later rule
  // replaces the codes.
  if (cs->tags[cls] == nullptr) set_tag(cs, cls, starts_with(s, "PN") ? "PN" : "inc");
}

}  // namespace

extern "C" case_semantic* init_case_semantic(void) {
  case_semantic* cs = (case_semantic*)p_calloc(sizeof(case_semantic));
  cs->tag_values = (uint32_t*)p_alloc(CASE_CLASSES * sizeof(uint32_t));
  for (int c = 0; c < CASE_CLASSES; c++) cs->tag_values[c] = P_SEQ_END;
  return cs;
}

extern "C" case_semantic* parse_case_semantic(vstream* vs) {
  case_semantic* cs = init_case_semantic();
  dstr* line = init_dstr(256);
  // The first line is consumed whether or not it names a mode. An unknown word leaves mode at 0,
  // which is CASE_INVARIANT.
  if (read_line_dstr(line, vs)) {
    if (strcmp(line->text, "CASE_INVARIANT") == 0)
      cs->mode = CASE_INVARIANT;
    else if (strcmp(line->text, "CASE_STANDARD") == 0)
      cs->mode = CASE_STANDARD;
    else if (strcmp(line->text, "CASE_LOWER_AMBIGUOUS") == 0)
      cs->mode = CASE_LOWER_AMBIGUOUS;
  }
  cs->table = build_case_tab(vs);
  // Counts this object's own reference, which rm_case_semantic gives up through rm_case_tab.
  cs->table->ref_count++;
  scope_rules any, first;
  // A first rule line without a class word is taken as a rule for UPPER.
  int last_class = CASE_CLASS_UPPER;
  while (read_line_dstr(line, vs)) {
    char* s = line->text;
    s[strcspn(s, "\r\n")] = '\0';
    if (s[0] == '\0' || s[0] == '#') continue;
    parse_rule(cs, s, &any, &first, &last_class);
  }
  rm_dstr(line);
  store_scope(any, cs->any_offsets, &cs->any_count, &cs->any_codes);
  store_scope(first, cs->first_offsets, &cs->first_count, &cs->first_codes);
  return cs;
}

extern "C" case_semantic* read_case_semantic_file(const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "Unable to open %s.", name);
    return nullptr;
  }
  case_semantic* cs = parse_case_semantic(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  return cs;
}

namespace {

void write_scope(vstream* vs, const uint32_t* offsets, uint32_t count, const uint32_t* codes) {
  for (int c = 0; c < CASE_CLASSES; c++) write_u32_fs(vs, offsets[c]);
  write_u32_fs(vs, count);
  for (uint32_t i = 0; i < count; i++) write_u32_fs(vs, codes[i]);
}

/* A stored scope; offsets beyond the codes are moved to a closing 8. */
bool read_scope(vstream* vs, uint32_t* offsets, uint32_t* count, uint32_t** codes) {
  for (int c = 0; c < CASE_CLASSES; c++) offsets[c] = read_u32_fs(vs);
  uint32_t n = read_u32_fs(vs);
  if (vs->eof || !stream_holds(vs, n, 4)) {
    stream_exhaust(vs);
    return false;
  }
  // One extra slot holds a closing 8 that is not counted in *count. An offset moved to n then
  // reads as an empty rule: with n = 1, offset 500 becomes 1 and finds the 8 there.
  uint32_t* read = (uint32_t*)p_alloc(((uint64_t)n + 1) * sizeof(uint32_t));
  for (uint32_t i = 0; i < n; i++) read[i] = read_u32_fs(vs);
  read[n] = CASE_CODE_RULE_END;
  for (int c = 0; c < CASE_CLASSES; c++)
    if (offsets[c] > n) offsets[c] = n;
  p_free(*codes);
  *codes = read;
  *count = n;
  return true;
}

}  // namespace

extern "C" void write_case_semantic(vstream* vs, const case_semantic* cs) {
  // A compatibility_date of 0 means no limit. A date before 20040831 selects version 2, which has
  // no flag telling whether a table follows.
  uint32_t version = compatibility_date != 0 && compatibility_date < 20040831 ? 2 : 3;
  write_u32_fs(vs, CASE_SEMANTIC_MAGIC);
  write_u32_fs(vs, version);
  write_u32_fs(vs, P_NONE);
  write_u32_fs(vs, cs->mode);
  if (version == 3) {
    write_u32_fs(vs, cs->table ? 1 : 0);
    if (cs->table) write_case_tab(vs, cs->table);
  } else {
    // Version 2 readers expect a table in any case, so an empty one is written when there is none.
    // rm_case_tab accepts the NULL of the other case.
    case_tab* empty = cs->table ? nullptr : init_case_tab();
    write_case_tab(vs, cs->table ? cs->table : empty);
    rm_case_tab(empty);
  }
  write_scope(vs, cs->any_offsets, cs->any_count, cs->any_codes);
  write_scope(vs, cs->first_offsets, cs->first_count, cs->first_codes);
  for (int c = 0; c < CASE_CLASSES; c++) {
    if (cs->tags[c] == nullptr) {
      write_u32_fs(vs, 0);
      continue;
    }
    uint32_t n = (uint32_t)strlen(cs->tags[c]);
    write_u32_fs(vs, 1);
    write_u32_fs(vs, n);
    write_bytes(vs, cs->tags[c], n);
    write_u32_fs(vs, cs->tag_values[c]);
  }
}

extern "C" case_semantic* read_case_semantic(vstream* vs) {
  case_semantic* cs = init_case_semantic();
  if (read_u32_fs(vs) != CASE_SEMANTIC_MAGIC) {
    p_report(P_ERROR, "The input file is of incorrect type.");
    return cs;
  }
  uint32_t version = read_u32_fs(vs);
  if (version != 2 && version != 3) {
    p_report(P_ERROR, "Unknown version.");
    return cs;
  }
  read_u32_fs(vs);
  cs->mode = read_u32_fs(vs);
  // The order of the test matters: for version 2 the flag must not be read, because the table
  // starts right there.
  bool with_table = version == 2 || read_u32_fs(vs) == 1;
  if (with_table && !vs->eof) {
    cs->table = read_case_tab(vs);
    cs->table->ref_count++;
  }
  // A scope that cannot be read ends the reading. What was read before it stays in the object, so
  // callers may see one scope filled and the other with NULL codes.
  if (!read_scope(vs, cs->any_offsets, &cs->any_count, &cs->any_codes)) return cs;
  if (!read_scope(vs, cs->first_offsets, &cs->first_count, &cs->first_codes)) return cs;
  for (int c = 0; c < CASE_CLASSES && !vs->eof; c++) {
    if (read_u32_fs(vs) != 1) continue;
    uint32_t n = read_u32_fs(vs);
    // The 4 covers the tag value after the text, so a tag is taken only if both are there.
    if (vs->eof || !stream_holds(vs, (uint64_t)n + 4, 1)) {
      stream_exhaust(vs);
      break;
    }
    cs->tags[c] = (char*)p_calloc((uint64_t)n + 1);
    p_fread(cs->tags[c], 1, n, vs);
    cs->tag_values[c] = read_u32_fs(vs);
  }
  return cs;
}

extern "C" void rm_case_semantic(case_semantic* cs, uint32_t owner) {
  if (cs == nullptr) return;
  if (cs->ref_count >= 2) {
    // While the object is shared, a call from a different owner changes nothing. At a count below
    // 2 it is freed whoever calls.
    if (cs->owner == owner) cs->ref_count--;
    return;
  }
  rm_case_tab(cs->table);
  if (cs->owner != CASE_BORROWED) {
    p_free(cs->any_codes);
    p_free(cs->first_codes);
    for (int c = 0; c < CASE_CLASSES; c++) p_free(cs->tags[c]);
    p_free(cs->tag_values);
  }
  p_free(cs);
}

// Bytes that are not flagged upper-case, digits included, count as lower: "A1" gives 1 and "ABc"
// gives 2. Without a table the answer is 0.
extern "C" uint32_t word_case_semantic(const char* word, const case_semantic* cs) {
  const uint8_t* flags = cs && cs->table ? cs->table->upper_flags : nullptr;
  if (flags == nullptr || word[0] == '\0') return 0;
  const unsigned char* w = (const unsigned char*)word;
  bool rest_upper = true, rest_lower = true;
  for (size_t i = 1; w[i] != 0; i++) {
    if (flags[w[i]])
      rest_lower = false;
    else
      rest_upper = false;
  }
  // A one-letter word has no rest, so both rest flags are still true. Testing this case first
  // makes "A" give 0 and not 1.
  if (flags[w[0]] && rest_upper) return 0;
  if (flags[w[0]] && rest_lower) return 1;
  return 2;
}

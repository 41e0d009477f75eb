/*
** The simplest tokenizers: a character set (a byte table, or listed byte
** sequences that separate or make words), the markup tokenizer that skips
** tags, and the pair whose inner tokenizer works inside the pieces of the
** outer one. The default tokenizer of every speller is the pair of the
** markup tokenizer and a Latin-1 word set.
*/
#include <string.h>

#include <string>

#include "at_dir_13.h"
#include "at_l13.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "tokenizer_o.h"
#include "tool_args.h"

namespace {

// A numeric escape reads at most this many digits after its 0 or 1, or
// after its x; the digits after them are ordinary bytes.
const uint32_t kOctalEscapeDigits = 8;
// Nine hexadecimal digits overflow 32 bits, but the unsigned value wraps and its lowest byte, the
// one that is kept, stays right.
const uint32_t kEscapeDigits = 9;

// A byte from 128 up is a word byte whatever the table says, so a UTF-8 character of several bytes
// is never cut by a table. The table decides for the bytes below 128 only.
bool is_word_byte(const charset* c, unsigned char b) { return b >= 128 || c->table[b] != 0; }

// The -1 also comes for the closing NUL, which ends the digit loop at the end of the expression.
int hex_value(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Reads one escape after its backslash at e[*i]; the byte, or -1 for a class
// escape whose set went into table (when class_ok).
int read_escape(const unsigned char* e, size_t* i, uint8_t* table, bool class_ok) {
  unsigned char ch = e[*i];
  // The index stays on the NUL, so the caller's loop still sees the end of the string.
  if (ch == 0) return '\\';  // a trailing backslash stands for itself
  (*i)++;
  switch (ch) {
    case 'a': return 7;
    case 'e': return 27;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case '0':
    case '1': {
      // The first digit belongs to the value: \101 runs 1, 8, 65 and gives 'A'. The digits 2 to 7
      // start no number, so \2 is the character 2.
      uint32_t v = ch - '0';
      for (uint32_t n = 0; n < kOctalEscapeDigits && e[*i] >= '0' && e[*i] <= '7'; n++, (*i)++) v = v * 8 + (e[*i] - '0');
      return (int)(v % 256);
    }
    case 'x': {
      // \x2d gives 2 * 16 + 13 = 45, the hyphen. An x without a digit after it gives 0.
      uint32_t v = 0;
      for (uint32_t n = 0; n < kEscapeDigits && hex_value(e[*i]) >= 0; n++, (*i)++) v = v * 16 + hex_value(e[*i]);
      return (int)(v % 256);
    }
    default:
      break;
  }
  // Where a single byte is needed, as for the upper end of a range, a class letter stands for
  // itself: \d is then 'd'.
  if (!class_ok) return ch;
  auto in_w = [](int b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_'; };
  auto in_s = [](int b) { return b == 32 || b == 9 || b == 10 || b == 13 || b == 12; };
  auto in_d = [](int b) { return b >= '0' && b <= '9'; };
  switch (ch) {
    case 'd': for (int b = '0'; b <= '9'; b++) table[b] = 1; return -1;
    case 'w': for (int b = 0; b < 256; b++) if (in_w(b)) table[b] = 1; return -1;
    case 's': for (int b = 0; b < 256; b++) if (in_s(b)) table[b] = 1; return -1;
    // The complements cover 1 to 252, the same span a negated bracket uses; byte 0 and 253 to 255
    // stay out of them.
    case 'D': for (int b = 1; b <= 252; b++) if (!in_d(b)) table[b] = 1; return -1;
    case 'S': for (int b = 1; b <= 252; b++) if (!in_s(b)) table[b] = 1; return -1;
    case 'W': for (int b = 1; b <= 252; b++) if (!in_w(b)) table[b] = 1; return -1;
    default: return ch;
  }
}

/* ---- character-set slots ------------------------------------------------ */

token_state* cs_search(tokenizer_o* t, token_state* s, uint32_t start, const char* text) {
  const charset* c = (const charset*)t->implementation;
  // A class record without a charset finds nothing. Otherwise the listed sequences, when present,
  // decide instead of the table. The limit passed is the largest value, so the NUL byte ends the
  // text.
  if (c == nullptr) return nullptr;
  return c->sequences != nullptr ? search_charset_seq(s, start, text, 0xFFFFFFFFu, c)
                                 : search_charset_table(s, start, text, 0xFFFFFFFFu, c);
}
token_state* cs_first(tokenizer_o* t, token_state* s, const char* text) {
  // The search raises the ordinal before it returns, so the first token would get 1. It is set
  // back to 0 here, and the tokens after it count on with 1, 2 and so forth.
  s->word_start = s->word_end = 0;
  token_state* k = cs_search(t, s, 0, text);
  if (k != nullptr) k->word_start = k->word_end = 0;
  return k;
}
token_state* cs_next(tokenizer_o* t, token_state* s, const char* text) {
  // char_end is the last byte of the token, so the search resumes one past it. The state must
  // still hold the token of the call before.
  return cs_search(t, s, s->char_end + 1, text);
}
void cs_write(tokenizer_o* t, vstream* vs) {
  // The type goes out twice, here for the class record and again at the head of the charset, where
  // read_charset checks it.
  write_u32_fs(vs, t->type_id);
  write_charset(vs, (const charset*)t->implementation);
}
void* cs_read(tokenizer_o* t, vstream* vs) {
  charset* c = read_charset(vs);
  t->implementation = c;
  t->type_id = TKZ_CHARSET;
  // Takes the reference that cs_release gives back, by the same rule as charset_tokenizer_over.
  // After a failed read the implementation is null and searches find nothing.
  if (c != nullptr && c->owner == 0) c->ref_count++;
  return c;
}
uint32_t answer_1(tokenizer_o*) { return 1; }
void cs_release(tokenizer_o* t, uint32_t owner) {
  // While others hold the record, a release just lowers the count, and only for the record's own
  // owner.
  if (t->ref_count >= 2) {
    if (t->owner == owner) t->ref_count--;
    return;
  }
  // This owner value marks a record whose memory a release must leave alone.
  if (t->owner == 0xFFFFFFFFu) return;
  charset* c = (charset*)t->implementation;
  if (c != nullptr) {
    // The charset has its own count: the last holder frees it, table and automaton included, while
    // a shared one loses a single reference.
    if (c->ref_count < 2) {
      rm_charset(c);
    } else if (c->owner == owner) {
      c->ref_count--;
    }
  }
  p_free(t);
}
token_state* plain_new_state(tokenizer_o*) { return new_token_state(); }
case_semantic* no_case_semantic(tokenizer_o*) { return nullptr; }
void common_copy(tokenizer_o*, token_state* d, const token_state* s) { copy_token_base(d, s); }
// The 448 bytes are the table's offset 192 and its 256 bytes.
uint64_t cs_mem_size(tokenizer_o*) { return 448; }
// The flat layout: the tokenizer record, the charset record at 160 and its
// table 32 bytes after that.
const uint32_t kFlatCharset = 160, kFlatTable = 192;
static_assert(sizeof(tokenizer_o) <= kFlatCharset, "the flat tokenizer record");
static_assert(sizeof(charset) <= kFlatTable - kFlatCharset, "the flat charset record");
uint64_t cs_flatten(tokenizer_o* t, void* buffer) {
  uint8_t* b = (uint8_t*)buffer;
  // Clears the gaps between the records too, so that cs_flatten_to_stream does not write leftover
  // stack bytes.
  memset(b, 0, 448);
  const charset* c = (const charset*)t->implementation;
  tokenizer_o* ft = (tokenizer_o*)b;
  *ft = *t;
  if (c != nullptr) {
    charset* fc = (charset*)(b + kFlatCharset);
    *fc = *c;
    memcpy(b + kFlatTable, c->table, 256);
    // The copied record still carries the address of the source table, so the reference is aimed
    // at the copy inside the buffer.
    fc->table = b + kFlatTable;
    ft->implementation = fc;
  }
  return 448;
}
uint64_t cs_flatten_to_stream(tokenizer_o* t, vstream* vs) {
  uint8_t block[448];
  cs_flatten(t, block);
  // Taken before the write, which moves the position. The references become offsets in the stream:
  // with the block starting at 1000, the charset is at 1160 and its table at 1192.
  uint64_t base = vs->pos;
  tokenizer_o* ft = (tokenizer_o*)block;
  if (ft->implementation != nullptr) {
    // From here on this field holds an offset and no address, so the charset record is reached
    // through the block instead.
    ft->implementation = (void*)(uintptr_t)(base + kFlatCharset);
    ((charset*)(block + kFlatCharset))->table = (uint8_t*)(uintptr_t)(base + kFlatTable);
  }
  p_fwrite(block, 1, sizeof block, vs);
  return sizeof block;
}
void cs_free_flat(tokenizer_o* t) {
  charset* c = (charset*)t->implementation;
  // A charset at its place inside the block goes with the block; freeing it separately would pass
  // an address from the middle of an allocation.
  if (c != nullptr && (void*)c != (void*)((uint8_t*)t + kFlatCharset)) p_free(c);
  p_free(t);
}

/* ---- markup --------------------------------------------------------------- */

token_state* mk_search(tokenizer_o* t, token_state* s, uint32_t p, const char* text) {
  const markup_tokenizer* m = (const markup_tokenizer*)t->implementation;
  // Each round takes one piece, a tag or the text up to the next '<', with p on its first byte and
  // q on its last. In "<b>Hi</b>" the tag at 0 to 2 is skipped and "Hi" returned as 3 to 4; the
  // next call starts at 5, skips the closing tag and ends on the NUL.
  while (text[p] != 0) {
    uint32_t q = p;
    if (text[p] == '<') {
      while (text[q] != 0 && text[q] != '>') q++;
      // A tag that is never closed runs to the end of the text. Stepping back from the NUL keeps q
      // on the last byte, so p = q + 1 stops at the NUL and not behind it.
      if (text[q] == 0) q--;
      // Without a record, or with return_tags at 0, tags are passed over; otherwise the tag falls
      // through and is returned like a piece of text.
      if (m == nullptr || m->return_tags == 0) {
        p = q + 1;
        continue;
      }
    } else {
      while (text[q + 1] != 0 && text[q + 1] != '<') q++;
    }
    s->char_start = p;
    s->char_end = q;
    setn_dstr(s->text, text + p, q - p + 1);
    return s;
  }
  return nullptr;
}
token_state* mk_first(tokenizer_o* t, token_state* s, const char* text) { return mk_search(t, s, 0, text); }
token_state* mk_next(tokenizer_o* t, token_state* s, const char* text) {
  return mk_search(t, s, s->char_end + 1, text);
}
void mk_release(tokenizer_o* t, uint32_t owner) {
  // A release by another owner changes nothing. The class record and the markup record are counted
  // separately, so the second can outlive the first.
  if (t->owner != owner) return;
  if (t->ref_count >= 2) {
    t->ref_count--;
    return;
  }
  markup_tokenizer* m = (markup_tokenizer*)t->implementation;
  if (m != nullptr && m->owner == owner) {
    if (m->ref_count < 2) p_free(m);
    else m->ref_count--;
  }
  p_free(t);
}
// The class record's room of 160 bytes and 12 more for the markup record placed there.
uint64_t mk_mem_size(tokenizer_o*) { return 172; }
uint64_t mk_flatten(tokenizer_o* t, void* buffer) {
  uint8_t* b = (uint8_t*)buffer;
  tokenizer_o* ft = (tokenizer_o*)b;
  *ft = *t;
  if (t->implementation != nullptr) {
    markup_tokenizer* fm = (markup_tokenizer*)(b + 160);
    *fm = *(markup_tokenizer*)t->implementation;
    ft->implementation = fm;
  }
  return 172;
}

/* ---- pair ----------------------------------------------------------------- */

token_pair_part* pair_part(token_state* s) { return (token_pair_part*)s->class_part; }

// Finds the inner token from the current outer one, moving the outer one on.
token_state* pair_walk(tokenizer_o* t, token_state* s, const char* text, bool first) {
  // A pair token is an inner token with its place in the whole text. The state keeps the current
  // outer piece, so a next call needs a state from pr_new_state on which the first call has
  // already found a token.
  tokenizer_pair* p = (tokenizer_pair*)t->implementation;
  token_pair_part* part = pair_part(s);
  token_state* o;
  token_state* i = nullptr;
  if (first) {
    o = p->outer->firstToken(p->outer, part->outer, text);
    if (o == nullptr) return nullptr;
    i = p->inner->firstToken(p->inner, part->inner, o->text->text);
  } else {
    o = part->outer;
    // The piece found earlier is still held in part->outer; the inner search goes on inside it,
    // and the outer one moves only when it is used up.
    i = p->inner->nextToken(p->inner, part->inner, o->text->text);
  }
  // A piece without any inner token, such as blanks between two tags, is passed over. Each new
  // piece starts the inner tokenizer afresh, and the walk ends when the outer one has no more.
  while (i == nullptr) {
    o = p->outer->nextToken(p->outer, part->outer, text);
    if (o == nullptr) return nullptr;
    i = p->inner->firstToken(p->inner, part->inner, o->text->text);
  }
  copy_token_base(s, i);
  // The inner positions count from the start of the piece. In "<b>ab cd</b>" the piece starts at 3
  // and "cd" is 3 to 4 inside it, which gives 6 to 7. This follows the base copy so that the
  // shifted values are the ones that remain.
  s->char_start = i->char_start + o->char_start;
  s->char_end = i->char_end + o->char_start;
  return s;
}
token_state* pr_first(tokenizer_o* t, token_state* s, const char* text) { return pair_walk(t, s, text, true); }
token_state* pr_next(tokenizer_o* t, token_state* s, const char* text) { return pair_walk(t, s, text, false); }
token_state* pr_new_state(tokenizer_o* t) {
  tokenizer_pair* p = (tokenizer_pair*)t->implementation;
  token_state* s = new_token_state();
  token_pair_part* part = (token_pair_part*)p_calloc(sizeof(token_pair_part));
  // Each part makes its own state, since it may need more than the base record; an inner or outer
  // tokenizer can itself be a pair.
  part->outer = p->outer->newTokenState(p->outer);
  part->inner = p->inner->newTokenState(p->inner);
  s->class_part = part;
  return s;
}
void pr_free_state(tokenizer_o* t, token_state* s, uint32_t owner) {
  if (s == nullptr) return;
  if (s->ref_count >= 2) {
    if (s->owner == owner) s->ref_count--;
    return;
  }
  tokenizer_pair* p = (tokenizer_pair*)t->implementation;
  token_pair_part* part = pair_part(s);
  if (part != nullptr) {
    // Each nested state goes back to the tokenizer that made it. The base record goes last because
    // the parts are reached through it.
    p->outer->freeTokenState(p->outer, part->outer, owner);
    p->inner->freeTokenState(p->inner, part->inner, owner);
    p_free(part);
  }
  free_token_state_base(s);
}
void pr_copy(tokenizer_o* t, token_state* d, const token_state* s) {
  tokenizer_pair* p = (tokenizer_pair*)t->implementation;
  copy_token_base(d, s);
  token_pair_part* dp = (token_pair_part*)d->class_part;
  const token_pair_part* sp = (const token_pair_part*)s->class_part;
  if (dp == nullptr || sp == nullptr) return;
  // The nested states are copied too: a next call on the copy continues from them, so the base
  // fields alone would not let it go on from the same place.
  p->outer->copyToken(p->outer, dp->outer, sp->outer);
  p->inner->copyToken(p->inner, dp->inner, sp->inner);
}
void pr_release(tokenizer_o* t, uint32_t owner) {
  if (t->owner != owner) return;
  if (t->ref_count >= 2) {
    t->ref_count--;
    return;
  }
  tokenizer_pair* p = (tokenizer_pair*)t->implementation;
  if (p != nullptr && p->owner == owner) {
    if (p->ref_count > 1) {
      p->ref_count--;
    } else {
      // Gives back the references init_tokenizer_pair took, under the same owner, before the
      // record that holds them is freed.
      if (p->outer) p->outer->release(p->outer, owner);
      if (p->inner) p->inner->release(p->inner, owner);
      p_free(p);
    }
  }
  p_free(t);
}
// Rounds up to a multiple of 4: 172 stays 172, 173 becomes 176.
uint64_t align4(uint64_t n) { return (n + 3) & ~(uint64_t)3; }
uint64_t pr_mem_size(tokenizer_o* t) {
  tokenizer_pair* p = (tokenizer_pair*)t->implementation;
  return p->outer->memSize(p->outer) + p->inner->memSize(p->inner) + 184;
}
uint64_t pr_flatten(tokenizer_o* t, void* buffer) {
  tokenizer_pair* p = (tokenizer_pair*)t->implementation;
  uint8_t* b = (uint8_t*)buffer;
  tokenizer_o* ft = (tokenizer_o*)b;
  *ft = *t;
  tokenizer_pair* fp = (tokenizer_pair*)(b + 160);
  *fp = *p;
  ft->implementation = fp;
  // The pair record lies at 160 and takes 24 bytes; the outer tokenizer follows at 184 and the
  // inner one behind it.
  uint64_t at = 184;
  fp->outer = (tokenizer_o*)(b + at);
  at += align4(p->outer->flatten(p->outer, b + at));
  // The inner record holds pointers, so it starts at a multiple of 8. With a markup tokenizer as
  // the outer part, 184 + 172 = 356 becomes 360.
  at = (at + 7) & ~(uint64_t)7;
  fp->inner = (tokenizer_o*)(b + at);
  at += align4(p->inner->flatten(p->inner, b + at));
  return at;
}

}  // namespace

/* ---- bracket expressions -------------------------------------------------- */

extern "C" uint32_t parse_charset_expr(uint8_t* table, const char* expression) {
  // The table is cleared first, so the result depends on the expression alone and not on what the
  // caller had in it. The answer is the number of bytes in the set.
  memset(table, 0, 256);
  const unsigned char* e = (const unsigned char*)expression;
  // Without an opening bracket the first byte is the whole set, and anything after it is ignored.
  if (e[0] != '[') {
    table[e[0]] = 1;
    return 1;
  }
  size_t i = 1;
  bool negate = false;
  if (e[i] == '^') {
    negate = true;
    i++;
  }
  // A missing closing bracket is accepted: the string's end closes the set as well. A ']' becomes
  // a member when written \].
  while (e[i] != 0 && e[i] != ']') {
    int low;
    if (e[i] == '\\') {
      i++;
      low = read_escape(e, &i, table, true);
      // The bytes of the class are in the table already, so there is no single low byte to go on
      // with. In "[\d-x]" the hyphen and the x are dropped and the digits remain.
      if (low < 0) {
        // A class escape takes no part in a range.
        if (e[i] == '-') {
          i++;
          if (e[i] == '\\') {
            i++;
            if (e[i] != 0) read_escape(e, &i, table, false);
          } else if (e[i] != 0) {
            i++;
          }
        }
        continue;
      }
    } else {
      low = e[i++];
    }
    if (e[i] == '-' && e[i + 1] != 0) {
      i++;
      int high;
      if (e[i] == '\\') {
        i++;
        high = read_escape(e, &i, table, false);
      } else {
        high = e[i++];
      }
      // Both ends belong to the range: a-c sets 97, 98 and 99. An upper end below the lower one
      // adds nothing.
      for (int b = low; b <= high; b++) table[b] = 1;
    } else {
      table[low] = 1;
    }
  }
  // The complement is taken after all members are gathered. It fills 1 to 252 only, so "[^a]"
  // gives 251 bytes, and byte 0 and 253 to 255 end up outside either way.
  if (negate) {
    for (int b = 0; b < 256; b++) {
      if (table[b]) table[b] = 0;
      else if (b >= 1 && b <= 252) table[b] = 1;
    }
  }
  uint32_t count = 0;
  for (int b = 0; b < 256; b++) count += table[b] != 0;
  return count;
}

/* ---- charsets ------------------------------------------------------------- */

extern "C" charset* init_charset(void) {
  // The new set is empty and belongs to nobody yet: the count is 0 until a tokenizer takes a
  // reference.
  charset* c = (charset*)p_calloc(sizeof(charset));
  c->table = (uint8_t*)p_calloc(256);
  c->has_table = 1;
  return c;
}

extern "C" charset* init_charset_expr(const char* expression) {
  charset* c = init_charset();
  parse_charset_expr(c->table, expression);
  return c;
}

extern "C" charset* init_sepset_charset(const char* list) {
  charset* c = init_charset();
  // Starts with all bytes as word bytes and takes the listed ones out. The backslash only makes
  // the next byte literal, so \n lists the letter n, and \] lists the bracket that would otherwise
  // end the list.
  memset(c->table, 1, 256);
  const unsigned char* l = (const unsigned char*)list;
  for (size_t i = 0; l[i] != 0 && l[i] != ']'; i++) {
    if (l[i] == '\\' && l[i + 1] != 0) i++;  // a lone trailing backslash stands for itself
    c->table[l[i]] = 0;
  }
  return c;
}

extern "C" charset* init_utf8_charset(void) {
  charset* c = init_charset();
  for (int b = 0; b < 256; b++)
    c->table[b] = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 128;
  return c;
}

extern "C" void rm_charset(charset* c) {
  if (c == nullptr) return;
  // The reference counts are the caller's matter; this frees at once. The automaton may have other
  // holders, so it is released and not freed.
  if (c->sequences != nullptr) c->sequences->release(c->sequences, 0);
  p_free(c->table);
  p_free(c);
}

extern "C" charset* read_charset_file(const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  charset* c = init_charset();
  dstr* line = init_dstr(256);
  // The first line is a header and never lists a byte. When it contains NOTALPHA, the set starts
  // full and the lines after it take bytes out; otherwise they put bytes into an empty set.
  if (read_line_dstr(line, vs)) {
    bool not_alpha = strstr(line->text, "NOTALPHA") != nullptr;
    if (not_alpha) memset(c->table, 1, 256);
    while (read_line_dstr(line, vs)) {
      if (line->length == 0) continue;
      unsigned char b = (unsigned char)line->text[0];
      // "&65" names byte 65 by its number, while a lone "&" means the ampersand itself. On other
      // lines the first byte counts and the rest is ignored.
      if (b == '&' && line->length > 1) b = (unsigned char)(strtoul(line->text + 1, nullptr, 10) % 256);
      c->table[b] = not_alpha ? 0 : 1;
    }
  }
  rm_dstr(line);
  p_fclose(vs);
  return c;
}

extern "C" charset* read_fcharset_file(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  charset* c = init_charset();
  dstr* line = init_dstr(256);
  // There is no header here: the first byte of each non-empty line, the first line included, joins
  // the set.
  while (read_line_dstr(line, vs))
    if (line->length != 0) c->table[(unsigned char)line->text[0]] = 1;
  rm_dstr(line);
  p_fclose(vs);
  return c;
}

extern "C" charset* read_charset_utf8_file(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  AT_L13* a = init_atl13(1000);
  // State 0 is the start of all paths and must exist before the first line is added.
  add_state_atl13(a);
  dstr* line = init_dstr(256);
  while (read_line_dstr(line, vs)) {
    const char* text = line->text;
    if (line->length == 0 || text[0] == '#') continue;
    const char* comma = strchr(text, ',');
    if (comma == nullptr) continue;
    // The byte list walks its own path; add_path_atl13 would read "/" apart.
    uint32_t cur = 0;
    bool any = false;
    // A line is a list of hexadecimal bytes, a comma and a number. "E2 80 94,0" becomes a path of
    // three transitions from state 0 whose last state has type 1.
    const char* p = text;
    while (p < comma) {
      char* end;
      unsigned long v = strtoul(p, &end, 16);
      if (end == p || end > comma) break;
      any = true;
      uint32_t label = (uint32_t)(v % 256), next = P_NONE;
      // Lines with a common beginning share its states: an existing transition with this label is
      // followed, and a new state is made only when there is none.
      for (atl13_trans* tr = a->states[cur]->first; tr != nullptr; tr = tr->next)
        if (ATL13_LABEL(tr) == label) next = ATL13_TARGET(tr);
      if (next == P_NONE) {
        // The new state will get the present count as its number, so the transition can name it
        // before it is added.
        next = a->nb_states;
        add_trans_atl13(a, cur, label, next);
        add_state_atl13(a);
      }
      cur = next;
      p = end;
      while (p < comma && *p == ' ') p++;
    }
    // Type 2 marks a sequence that is a word, type 1 a separator, and 0 stays for states inside a
    // path. Without a byte read nothing is marked, so state 0 keeps type 0. A repeated sequence
    // takes the type of its later line.
    if (any && cur != 0) a->states[cur]->type = strtol(comma + 1, nullptr, 10) != 0 ? 2 : 1;
  }
  rm_dstr(line);
  p_fclose(vs);
  minimize_atl13(a, 0, nullptr, nullptr);
  AT_DIR_13* d = atl13_to_at_dir_13(a, 0, 0);
  // The list form was needed only to build the compressed one, which is used from here on.
  tool_release_atl13(a);
  charset* c = init_charset();
  // The table is still allocated but says nothing here, so write_charset leaves it out.
  c->has_table = 0;
  c->sequences = d != nullptr ? at_dir_13_to_fso(d) : nullptr;
  // The charset's own reference to the automaton, given back in rm_charset.
  if (c->sequences != nullptr && c->sequences->keep == 0) c->sequences->ref_count++;
  return c;
}

extern "C" void write_charset(vstream* vs, const charset* c) {
  // Dates from 1 to 20081019 ask for the first form, which holds the table alone; a date of 0
  // means the present form.
  bool v1 = compatibility_date >= 1 && compatibility_date <= 20081019;
  write_u32_fs(vs, TKZ_CHARSET);
  write_u32_fs(vs, v1 ? 1 : 2);
  if (v1) {
    p_fwrite(c->table, 1, 256, vs);
    return;
  }
  write_u32_fs(vs, c->has_table);
  if (c->has_table) p_fwrite(c->table, 1, 256, vs);
  if (c->sequences != nullptr) {
    // 543 announces an automaton after it, P_NONE says there is none. The reader needs this word
    // in both cases.
    write_u32_fs(vs, 543);
    c->sequences->write(c->sequences, vs);
  } else {
    write_u32_fs(vs, P_NONE);
  }
}

extern "C" charset* read_charset(vstream* vs) {
  // A foreign type or version is refused before anything is allocated.
  if (read_u32_fs(vs) != TKZ_CHARSET) return nullptr;
  uint32_t version = read_u32_fs(vs);
  if (version != 1 && version != 2) return nullptr;
  charset* c = init_charset();
  // The first form has no flag because its table is always there.
  c->has_table = version == 1 ? 1 : read_u32_fs(vs);
  if (c->has_table && p_fread(c->table, 1, 256, vs) != 256) {
    rm_charset(c);
    return nullptr;
  }
  if (version == 2 && read_u32_fs(vs) == 543) c->sequences = read_fso(vs);
  // Checked after the last read, so a stream that ran out anywhere gives nullptr and not a
  // half-filled charset.
  if (vs->eof) {
    rm_charset(c);
    return nullptr;
  }
  return c;
}

/* ---- searches ------------------------------------------------------------- */

extern "C" token_state* search_charset_table(token_state* s, uint32_t start, const char* text, uint32_t limit,
                                             const charset* c) {
  // The text is read up to its NUL byte or the limit, never measured first:
  // a long text is searched token by token in one pass.
  const unsigned char* t = (const unsigned char*)text;
  // The limit is the first offset not to be read. In "ab, cd" from 2 the comma and the blank are
  // skipped, p stops at 4 and q at 6, and the token is 4 to 5.
  uint32_t p = start;
  while (p < limit && t[p] != 0 && !is_word_byte(c, t[p])) p++;
  if (p >= limit || t[p] == 0) return nullptr;
  uint32_t q = p;
  while (q < limit && t[q] != 0 && is_word_byte(c, t[q])) q++;
  s->char_start = p;
  // The byte at p is a word byte, so q has moved at least once and the end is never before the
  // start.
  s->char_end = q - 1;
  setn_dstr(s->text, text + p, q - p);
  // Counts on from the token before; cs_first sets the first one back to 0.
  s->word_start++;
  s->word_end = s->word_start;
  return s;
}

extern "C" token_state* search_charset_seq(token_state* s, uint32_t start, const char* text, uint32_t limit,
                                           const charset* c) {
  FSOBJECT* f = c->sequences;
  const unsigned char* t = (const unsigned char*)text;
  size_t n = strlen(text);
  if (limit < n) n = limit;
  // Follows one transition of the automaton, P_NONE when there is none. The iterator is freed on
  // both ways out, since a new one is made for each byte.
  auto step = [&](uint32_t state, uint32_t label) -> uint32_t {
    void* it = f->getTransX(f);
    uint32_t target = P_NONE;
    if (f->firstLabelTransX(f, it, state, label, 0) != nullptr) target = f->targetX(f, it);
    f->freeTransX(f, it);
    return target;
  };
  // With the blank as a separator, "ab cd" gives "ab" first, as step 2 meets the blank at 2. The
  // next call starts on that blank, step 1 moves token_start to 3, and step 2 runs to the end of
  // the text for "cd".
  uint32_t token_start = start, p = start, state = 0;
  // Step 1: word sequences end the walk, separator sequences move the start.
  while (p < n) {
    uint32_t next = step(state, t[p]);
    if (next == P_NONE) break;
    p++;
    uint32_t type = f->stateType(f, next);
    // A word sequence is a token by itself, from the last separator passed to its final byte.
    if (type == 2) {
      s->char_start = token_start;
      s->char_end = p - 1;
      setn_dstr(s->text, text + token_start, p - token_start);
      s->word_start++;
      s->word_end = s->word_start;
      return s;
    }
    if (type != 0) {
      token_start = p;
      state = 0;
    } else {
      state = next;
    }
  }
  // Separators alone were left, so there is no token.
  if (p >= n && token_start >= n) return nullptr;
  // Step 2: the start of the next complete sequence.
  uint32_t seq_start = P_NONE, end = n;
  state = 0;
  for (uint32_t q = p; q < n;) {
    uint32_t next = step(state, t[q]);
    if (next == P_NONE) {
      // After a match that broke off, the same byte is tried again from state 0, since it may
      // start a sequence itself. Only a byte that fails in state 0 is passed, which keeps the loop
      // moving.
      if (state == 0) q++;
      state = 0;
      seq_start = P_NONE;
      continue;
    }
    if (state == 0) seq_start = q;
    state = next;
    q++;
    if (f->stateType(f, next) != 0) {
      // The token stops before the sequence, which is left for the next call to handle in its step
      // 1.
      end = seq_start;
      break;
    }
  }
  if (end <= token_start) return nullptr;
  s->char_start = token_start;
  s->char_end = end - 1;
  setn_dstr(s->text, text + token_start, end - token_start);
  s->word_start++;
  s->word_end = s->word_start;
  return s;
}

/* ---- creators ------------------------------------------------------------- */

extern "C" tokenizer_o* init_charset_tokenizer_o(void) {
  // Fills the slots only. The charset comes later, from charset_tokenizer_over or the read slot.
  tokenizer_o* t = new_tokenizer_o(TKZ_CHARSET);
  t->firstToken = cs_first;
  t->nextToken = cs_next;
  t->write = cs_write;
  t->read = cs_read;
  t->canWrite = answer_1;
  t->release = cs_release;
  t->newTokenState = plain_new_state;
  t->freeTokenState = free_token_state_common;
  t->getCaseSemantic = no_case_semantic;
  t->copyToken = common_copy;
  t->memSize = cs_mem_size;
  t->flatten = cs_flatten;
  t->flattenToStream = cs_flatten_to_stream;
  t->freeFlat = cs_free_flat;
  return t;
}

extern "C" tokenizer_o* charset_tokenizer_over(charset* c) {
  tokenizer_o* t = init_charset_tokenizer_o();
  t->implementation = c;
  // The new class record holds one reference, which its release gives back, so several tokenizers
  // can share one charset.
  if (c->owner == 0) c->ref_count++;
  return t;
}

extern "C" tokenizer_o* init_markup_tokenizer_o(void) {
  tokenizer_o* t = new_tokenizer_o(TKZ_MARKUP);
  t->firstToken = mk_first;
  t->nextToken = mk_next;
  t->release = mk_release;
  t->newTokenState = plain_new_state;
  t->freeTokenState = free_token_state_common;
  t->copyToken = common_copy;
  t->memSize = mk_mem_size;
  t->flatten = mk_flatten;
  return t;
}

extern "C" tokenizer_o* init_tokenizer_pair_o(void) {
  // The pair must be set before a state is made or a text searched, because those slots go
  // straight through the implementation.
  tokenizer_o* t = new_tokenizer_o(TKZ_PAIR);
  t->firstToken = pr_first;
  t->nextToken = pr_next;
  t->release = pr_release;
  t->newTokenState = pr_new_state;
  t->freeTokenState = pr_free_state;
  t->copyToken = pr_copy;
  t->memSize = pr_mem_size;
  t->flatten = pr_flatten;
  return t;
}

extern "C" tokenizer_o* init_tokenizer_pair(tokenizer_o* outer, tokenizer_o* inner) {
  tokenizer_o* t = init_tokenizer_pair_o();
  tokenizer_pair* p = (tokenizer_pair*)p_calloc(sizeof(tokenizer_pair));
  p->outer = outer;
  p->inner = inner;
  // The pair's owner is 0 from the cleared record, so parts with owner 0 get a reference and the
  // caller keeps its own. pr_release gives these back.
  if (outer->owner == p->owner) outer->ref_count++;
  if (inner->owner == p->owner) inner->ref_count++;
  t->implementation = p;
  return t;
}

extern "C" tokenizer_o* init_default_tokenizer_o(void) {
  static const unsigned char latin1[] = {
      0xE7, 0xF1, 0xD1, 0xC1, 0xC0, 0xC2, 0xC4, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xC9, 0xC8, 0xCA, 0xCB, 0xE9,
      0xE8, 0xEA, 0xEB, 0xCD, 0xCC, 0xCE, 0xCF, 0xEE, 0xED, 0xEC, 0xEF, 0xD3, 0xD2, 0xD4, 0xD6, 0xF3, 0xF2,
      0xF4, 0xF6, 0xF5, 0xF8, 0xDA, 0xD9, 0xDB, 0xDC, 0xFA, 0xF9, 0xFB, 0xFC, 0xFD, 0xFF, 0xDF, 0xE5, 0xE6};
  std::string expr = "[A-Za-z";
  // Appended with its size, because the array has no closing NUL.
  expr.append((const char*)latin1, sizeof latin1);
  expr += "]";
  tokenizer_o* words = charset_tokenizer_over(init_charset_expr(expr.c_str()));
  tokenizer_o* markup = init_markup_tokenizer_o();
  // A cleared record has return_tags at 0, so the words inside tags are never searched.
  markup->implementation = p_calloc(sizeof(markup_tokenizer));
  // For "<i>Tom</i>" the markup part gives the piece at 3 to 5 and the word set finds "Tom" in it,
  // so the token is 3 to 5 in the full text.
  tokenizer_o* pair = init_tokenizer_pair(markup, words);
  return pair;
}

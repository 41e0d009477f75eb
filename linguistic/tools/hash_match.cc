/*
** The phrase dictionary: phrases ("/"-joined words) as keys of a lexicon,
** and three bit filters (first words, later words, neighbouring pairs) that
** let the matcher skip nearly every span of a word sequence before it asks
** the lexicon.
*/
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classifier.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

// Builds, matches, stores and frees a phrase dictionary. build_hash_match reads its text file
// several times: for the lexicon, to count lines and slashes so that the filters can be sized, and
// to mark each key's words in the filters. match_phrases_hm hashes the words of a sequence the
// same way, so a clear bit proves that no key fits, while set bits only allow a lexicon lookup.
// Both sides must therefore use the same multipliers, bit counts and byte ranges. Reading and
// writing follow one fixed field order, and reference counts decide when the record is freed.
struct hash_pair {
  uint32_t m1, m2;
};
const hash_pair kFirst = {2345631u, 23563u}, kNext = {38771u, 461173u}, kPair = {1023u, 1048575u};

// Two polynomial hashes, wrapping at 32 bits, each reduced to a bit number below bits, which must
// not be 0. With kFirst and bits = 104, "ab" gives h1 = 97 * 2345631 + 98 = 227526305 and h2 = 97
// * 23563 + 98 = 2285709, so bits 97 and 101. An empty word gives bit 0 twice.
void word_bits(const char* w, size_t n, hash_pair hp, uint32_t bits, uint32_t* b1, uint32_t* b2) {
  uint32_t h1 = 0, h2 = 0;
  for (size_t i = 0; i < n; i++) {
    h1 = h1 * hp.m1 + (unsigned char)w[i];
    h2 = h2 * hp.m2 + (unsigned char)w[i];
  }
  *b1 = h1 % bits;
  *b2 = h2 % bits;
}
// Each 32-bit element carries only 16 filter bits: bit 97 is bit 1 of element 6. The byte counts
// below (a quarter of the bit count) depend on this layout, and so do stored files.
bool test_bit(const uint32_t* f, uint32_t h) { return (f[h / 16] >> (h % 16)) & 1; }
void mark(uint32_t* f, const char* w, size_t n, hash_pair hp, uint32_t bits) {
  uint32_t b1, b2;
  word_bits(w, n, hp, bits, &b1, &b2);
  f[b1 / 16] |= 1u << (b1 % 16);
  f[b2 / 16] |= 1u << (b2 % 16);
}
// True means "perhaps marked", since other words may have set both bits; false is certain.
bool passes(const uint32_t* f, const char* w, size_t n, hash_pair hp, uint32_t bits) {
  uint32_t b1, b2;
  word_bits(w, n, hp, bits, &b1, &b2);
  return test_bit(f, b1) && test_bit(f, b2);
}

uint32_t* read_filter(vstream* vs, uint32_t* bits, uint32_t* bytes) {
  *bits = read_u32_fs(vs);
  *bytes = read_u32_fs(vs);
  if (vs->eof || !stream_holds(vs, *bytes, 1)) {
    stream_exhaust(vs);
    return nullptr;
  }
  // The size is rounded up to whole elements, with one spare element after them: 5 stored bytes
  // give 8 + 4 allocated. The range test in match_phrases_hm counts on that spare element.
  uint32_t room = (*bytes + 3) & ~3u;
  uint32_t* f = (uint32_t*)p_calloc(room + 4);
  p_fread(f, 1, *bytes, vs);
  return f;
}

void write_filter(vstream* vs, uint32_t bits, uint32_t bytes, const uint32_t* f) {
  write_u32_fs(vs, bits);
  write_u32_fs(vs, bytes);
  p_fwrite(f, 1, bytes, vs);
}

}  // namespace

extern "C" hash_match* init_hash_match(void) {
  hash_match* hm = (hash_match*)p_calloc(sizeof(hash_match));
  // P_NONE stands until a word count is known; a version 1 file carries none, so the value stays.
  hm->max_words = P_NONE;
  return hm;
}

extern "C" hash_match* build_hash_match(const char* name, info_coder* coder) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(0, "%s: cannot open file\n", name);
    return nullptr;
  }
  p_fclose(vs);
  hash_match* hm = init_hash_match();
  hm->lex = build_lexicon(name, coder);
  // The reference taken here is the one rm_hash_match gives back through rm_lexicon.
  if (hm->lex != nullptr && hm->lex->owner == 0) hm->lex->ref_count++;
  dstr* line = init_dstr(256);
  dstr* key = init_dstr(256);
  const char* info;
  uint32_t lines = 0, slashes = 0, most = 0;
  vs = p_fopen(name, "r");
  while (read_line_dstr(line, vs)) {
    if (line->length == 0) continue;
    lines++;
    parse_entry_line(line->text, key, &info);
    uint32_t n = (uint32_t)std::count(key->text, key->text + key->length, '/');
    slashes += n;
    // A key has one word more than slashes: "new/york/city" has 2 slashes and counts as 3. A
    // closing "/" is counted too, so most may exceed the real word count but never falls below it.
    most = std::max(most, n + 1);
  }
  p_fclose(vs);
  // Sized by whichever is larger, four bits a line or one bit a slash. 1000 lines with 1500
  // slashes give 4100 bits, then 4100 / 4 = 1025 bytes rounded up to 1028, which is 257 elements.
  // The added 100 keeps the count above zero for an empty file.
  uint32_t m = std::max(4 * lines, slashes) + 100;
  uint32_t bytes = ((m / 4) + 3) & ~3u;
  hm->first_bits = hm->next_bits = hm->pair_bits = m;
  hm->first_bytes = hm->next_bytes = hm->pair_bytes = bytes;
  hm->first = (uint32_t*)p_calloc(bytes + 4);
  hm->next = (uint32_t*)p_calloc(bytes + 4);
  hm->pair = (uint32_t*)p_calloc(bytes + 4);
  vs = p_fopen(name, "r");
  uint32_t seen = 0;
  bool started = false;
  while (read_line_dstr(line, vs)) {
    seen++;
    if (line->length == 0) continue;
    if (classifier_build_progress && (!started || seen % 65536 == 0)) p_fprintf(p_stderr(), "%u...", seen - 1);
    started = true;
    parse_entry_line(line->text, key, &info);
    // The words of the key; a key that ends with "/" has no word after it.
    const char* k = key->text;
    // For "new/york/city", at is {0, 4, 9} and to is {3, 8, 13}. "new" goes to first, "york" and
    // "city" to next, and "new/york" and "york/city" to pair, with the slash hashed as part of the
    // pair.
    std::vector<size_t> at{0}, to;
    for (size_t i = 0; i < key->length; i++)
      if (k[i] == '/') {
        to.push_back(i);
        at.push_back(i + 1);
      }
    to.push_back(key->length);
    if (at.size() > 1 && at.back() == key->length) {
      at.pop_back();
      to.pop_back();
    }
    mark(hm->first, k, to[0], kFirst, m);
    for (size_t w = 1; w < at.size(); w++) {
      mark(hm->next, k + at[w], to[w] - at[w], kNext, m);
      mark(hm->pair, k + at[w - 1], to[w] - at[w - 1], kPair, m);
    }
  }
  if (classifier_build_progress) p_fprintf(p_stderr(), "%u.\n", seen);
  p_fclose(vs);
  rm_dstr(line);
  rm_dstr(key);
  hm->max_words = most;
  return hm;
}

// Returns the number of matches and fills the three arrays in step: two entries a match in
// word_pairs and char_pairs, one in values. Mode 0 keeps every match, mode 1 the longest from each
// start if it ends beyond the last one kept, mode 2 the shortest ones that hold no other match,
// and mode 3 the longest ones without overlap. Mode 2 may drop matches already written, so entries
// beyond the returned count mean nothing.
extern "C" uint32_t match_phrases_hm(iarr* word_pairs, iarr* char_pairs, iarr* values, char* seq, uint32_t,
                                     const hash_match* hm, uint32_t mode, uint32_t single_words) {
  if (hm == nullptr) {
    p_reportf(1, "Condition failed: %s", "hash_match != NULL");
    return 0;
  }
  if (hm->first_bits == 0 || hm->next_bits == 0 || hm->first == nullptr || hm->next == nullptr ||
      hm->pair == nullptr || mode > 3)
    return 0;
  // Word w runs from starts[w] to ends[w] (exclusive); W + 1 words.
  size_t len = strlen(seq);
  std::vector<uint32_t> starts{0}, ends;
  for (size_t i = 0; i < len; i++)
    if (seq[i] == '/') {
      ends.push_back((uint32_t)i);
      starts.push_back((uint32_t)i + 1);
    }
  ends.push_back((uint32_t)len);
  uint32_t W = (uint32_t)starts.size() - 1;
  // Filters beyond the stored byte counts read as clear.
  auto in_range = [](uint32_t bits, uint32_t bytes) { return (uint64_t)(bits + 15) / 16 * 4 <= (uint64_t)bytes + 4; };
  if (!in_range(hm->first_bits, hm->first_bytes) || !in_range(hm->next_bits, hm->next_bytes) ||
      !in_range(hm->next_bits, hm->pair_bytes))
    return 0;
  std::vector<uint8_t> first(W + 1), next(W + 1), pair(W + 1);
  for (uint32_t w = 0; w <= W; w++) {
    first[w] = passes(hm->first, seq + starts[w], ends[w] - starts[w], kFirst, hm->first_bits);
    next[w] = passes(hm->next, seq + starts[w], ends[w] - starts[w], kNext, hm->next_bits);
    if (w < W) pair[w] = passes(hm->pair, seq + starts[w], ends[w + 1] - starts[w], kPair, hm->next_bits);
  }
  uint32_t count = 0;
  bool have_prev = false;
  uint32_t prev_last = 0;
  // Ends the span in place with a zero byte for the lexicon call, then puts the old byte back. seq
  // must therefore be writable and must not be read elsewhere during the call.
  auto lookup = [&](uint32_t s, uint32_t e) -> uint32_t {
    char saved = seq[ends[e]];
    seq[ends[e]] = 0;
    const bitarr* bits = nullptr;
    uint32_t v = isin_lexicon(&bits, seq + starts[s], hm->lex);
    seq[ends[e]] = saved;
    return v;
  };
  auto append = [&](uint32_t s, uint32_t e, uint32_t v) {
    set_iarr(word_pairs, 2 * count, s);
    set_iarr(word_pairs, 2 * count + 1, e);
    set_iarr(char_pairs, 2 * count, starts[s]);
    set_iarr(char_pairs, 2 * count + 1, e == W ? (uint32_t)len : ends[e] - 1);
    set_iarr(values, count, v);
    count++;
    have_prev = true;
    prev_last = e;
  };
  // Added in 64 bits so that a very large max_words cannot wrap to a small limit. With max_words =
  // 3 the limit is 5, so spans of up to 5 words are tried.
  uint64_t span_limit = (uint64_t)hm->max_words + 2;
  for (uint32_t s = 0; s <= W; s++) {
    if (!first[s]) continue;
    bool cand = false, done = false;
    uint32_t ce = 0, cv = 0;
    auto found = [&](uint32_t e, uint32_t v) {
      switch (mode) {
        case 0:
          append(s, e, v);
          break;
        // With phrases "a/b/c" and "b/c" on the text a/b/c, start 0 stores words 0 to 2. Start 1
        // then finds words 1 to 2, and the earlier match, whose end is not before this one, is
        // dropped because it contains the new one.
        case 2:
          while (count > 0 && word_pairs->data[2 * (count - 1) + 1] >= e) count--;
          append(s, e, v);
          done = true;
          break;
        case 1:
        case 3:
          // Later hits from the same start overwrite the candidate, so the longest one remains.
          // With "a/b" and "b/c" on a/b/c, the match 0 to 1 is kept first; mode 1 then takes 1 to
          // 2 because 1 < 2, but mode 3 refuses it because word 1 is already used.
          if (!have_prev || (mode == 1 ? prev_last < e : prev_last < s)) {
            cand = true;
            ce = e;
            cv = v;
          }
          break;
      }
    };
    if (single_words) {
      uint32_t v = lookup(s, s);
      if (v != P_NONE) found(s, v);
    }
    for (uint32_t e = s + 1; !done && e <= W && (uint64_t)(e - s) < span_limit; e++) {
      if (!next[e]) continue;
      // Every longer span from s contains this pair too, so no key can match from here on.
      if (!pair[e - 1]) break;
      uint32_t v = lookup(s, e);
      if (v != P_NONE) found(e, v);
    }
    if ((mode == 1 || mode == 3) && cand) append(s, ce, cv);
  }
  return count;
}

extern "C" void write_hash_match(vstream* vs, const hash_match* hm) {
  // Version 1 differs only in leaving out the closing max_words field.
  bool v1 = compatibility_date != 0 && compatibility_date <= 20021022;
  write_u32_fs(vs, HASH_MATCH_TYPE);
  write_u32_fs(vs, v1 ? 1 : 2);
  write_lexicon(vs, hm->lex);
  write_filter(vs, hm->first_bits, hm->first_bytes, hm->first);
  write_filter(vs, hm->next_bits, hm->next_bytes, hm->next);
  write_filter(vs, hm->pair_bits, hm->pair_bytes, hm->pair);
  if (!v1) write_u32_fs(vs, hm->max_words);
}

extern "C" hash_match* read_hash_match(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  if (type != HASH_MATCH_TYPE) {
    p_reportf(0, "Incorrect file type (%u)\n", type);
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version != 1 && version != 2) {
    p_reportf(0, "Unknown version (%u)\n", version);
    return nullptr;
  }
  hash_match* hm = init_hash_match();
  hm->lex = read_lexicon(vs);
  if (hm->lex != nullptr) hm->lex->ref_count++;
  hm->first = read_filter(vs, &hm->first_bits, &hm->first_bytes);
  hm->next = read_filter(vs, &hm->next_bits, &hm->next_bytes);
  hm->pair = read_filter(vs, &hm->pair_bits, &hm->pair_bytes);
  if (version == 2) hm->max_words = read_u32_fs(vs);
  if (hm->lex == nullptr || hm->first == nullptr || hm->next == nullptr || hm->pair == nullptr) {
    rm_hash_match(hm, 0);
    p_report(0, "Incorrect file type (398373)\n");
    return nullptr;
  }
  return hm;
}

// Counts 0 and 1 both mean the last holder, and then everything is freed whatever owner says. With
// more holders, only a call with the matching owner lowers the count. A record whose own owner
// field is 0xFFFFFFFF gives up its lexicon and itself but leaves the filter arrays alone.
extern "C" void rm_hash_match(hash_match* hm, uint32_t owner) {
  if (hm == nullptr) return;
  if (hm->owner == 0xFFFFFFFFu) {
    rm_lexicon(hm->lex, 0);
    p_free(hm);
    return;
  }
  if (hm->ref_count < 2) {
    rm_lexicon(hm->lex, 0);
    p_free(hm->first);
    p_free(hm->next);
    p_free(hm->pair);
    p_free(hm);
  } else if (hm->owner == owner) {
    hm->ref_count--;
  }
}

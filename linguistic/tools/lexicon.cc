/*
** The lexicon: keys Huffman-coded and sampled (indexes 0 to 5, then every
** third) in one bit array, found through two filter bits and an
** open-addressing slot table. The compact table can answer wrongly for
** keys whose sampled forms agree; the build's check pass records every such
** key in an exact exception automaton that lookups consult first.
*/
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "classifier.h"
#include "codec_o.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"
#include "tool_args.h"

extern "C" {
// Nonzero sends progress counts and notes about entries without information to standard error
// during a build.
uint32_t classifier_build_progress = 1;
uint8_t classifier_log_request = 0;
// When set, build_lexicon writes the entries that became exceptions to the file logex0.
uint8_t classifier_logging = 0;
uint32_t classifier_log_counter = 0;
// Points at the lexicon under construction while build_lexicon runs and is null again once it
// returns a lexicon.
lexicon* classifier_current_lexicon = nullptr;
}

namespace {

// Stands in the build log between the code table and the coded bits.
const uint32_t kLogMagic = 923847;

// Hashes every byte, not just the sampled ones, so two keys with one sampled form can still differ
// in the filter. The sum wraps at 32 bits. For "a" it gives 27 * 3 + 97 = 178, which is bit 2 in a
// filter of 4 bits.
uint32_t filter_hash1(const unsigned char* k, size_t n) {
  uint32_t h = 27;
  for (size_t i = 0; i < n; i++) h = h * 3 + k[i];
  return h;
}
// Gives the second filter bit. For "a" it is 53 * 5 + 97 = 362, again bit 2 of 4: both hashes may
// name the same bit, and the key is still found.
uint32_t filter_hash2(const unsigned char* k, size_t n) {
  uint32_t h = 53;
  for (size_t i = 0; i < n; i++) h = h * 5 + k[i];
  return h;
}
// The slot also depends on the whole key, so keys with one sampled form can start their probes at
// different slots.
uint32_t home_slot(const unsigned char* k, size_t n, uint32_t slot_count) {
  uint32_t h = 5;
  for (size_t i = 0; i < n; i++) h = h * 62342347u + k[i];
  return (h * 62342347u) % slot_count;
}

// A filter word carries only 16 bits, in its low half: bit 18 is bit 2 of word 1. This is why
// write_lexicon can store two bytes per word.
bool filter_bit(const uint32_t* f, uint32_t h) { return (f[h / 16] >> (h % 16)) & 1; }
void set_filter_bit(uint32_t* f, uint32_t h) { f[h / 16] |= 1u << (h % 16); }

// The index after i in a sampled key.
size_t next_sample(size_t i) { return i < 5 ? i + 1 : i + 3; }

// Writes the entry's sampled key and the code of byte 0; the position after.
uint32_t write_key(bitarr* data, uint32_t pos, const std::string& key, const huff* code) {
  // For the nine bytes of "abcdefXYz" the loop codes indexes 0 to 5 and then 8, so X and Y leave
  // no trace in the table.
  for (size_t i = 0; i < key.size(); i = next_sample(i)) pos += encode_huff(data, pos, (unsigned char)key[i], code);
  // The code of byte 0 ends the key, which lets compare_entry find where the information starts
  // without a stored length.
  pos += encode_huff(data, pos, 0, code);
  return pos;
}

// The sampled comparison of the entry at pos with key; the position of the
// entry's information when equal, else P_NONE.
uint32_t compare_entry(const lexicon* lex, uint32_t pos, const std::string& key) {
  size_t i = 0;
  for (;;) {
    uint32_t len = 0;
    uint32_t b = decode_huff(lex->key_code, lex->data, pos, &len);
    // A length of 0 means that no code could be decoded at this position, and the entry counts as
    // different.
    if (len == 0) return P_NONE;
    pos += len;
    if (b == 0) break;
    if (i >= key.size() || (unsigned char)key[i] != b) return P_NONE;
    i = next_sample(i);
  }
  // The entry ended while the key still has samples. The test cannot see unsampled bytes: an entry
  // "abcdef" also equals "abcdefgh", since the index after 5 is 8 and lies past both ends.
  if (i < key.size()) return P_NONE;
  // Some records keep the byte sum of the full key modulo 8 after the end mark, which tells some
  // lookalikes apart. build_lexicon leaves the width at 0, so its entries have no such field.
  if (lex->check_width != 0) {
    uint32_t sum = 0;
    for (unsigned char c : key) sum += c;
    if (get_bits(lex->data, pos, lex->check_width) != sum % 8) return P_NONE;
    pos += lex->check_width;
  }
  return pos;
}

// The exception automaton's final value for key, or P_NONE. Its paths read
// "/" as a blank before the last byte, as add_path_atl13 stores them.
uint32_t exception_value(const lexicon* lex, const std::string& key) {
  // The count is stored only at the end of a build. Until then this returns P_NONE, so the lookups
  // of the check pass see the bare table, which is what they have to test.
  if (lex->exception_count == 0 || lex->exceptions == nullptr || key.empty()) return P_NONE;
  const AT_L13* a = lex->exceptions;
  if (a->nb_states == 0) return P_NONE;
  uint32_t cur = 0;
  for (size_t i = 0; i < key.size(); i++) {
    uint32_t label = (unsigned char)key[i];
    if (label == '/' && i + 1 < key.size()) label = ' ';
    uint32_t next = P_NONE;
    for (atl13_trans* t = a->states[cur]->first; t != nullptr; t = t->next)
      if (ATL13_LABEL(t) == label) next = ATL13_TARGET(t);
    if (next == P_NONE || next >= a->nb_states) return P_NONE;
    cur = next;
  }
  uint32_t v = a->states[cur]->type;
  // A final value of 0 means that the path ends at a state that is not a key. Number lexicons
  // therefore store their value plus one.
  return v == 0 || v == P_NONE ? P_NONE : v;
}

// The slot probe: the information position of the entry equal to key, or
// P_NONE (with the filter tests first).
uint32_t table_find(const lexicon* lex, const std::string& key) {
  // An empty lexicon has no filter bits, and the remainders below would divide by zero.
  if (lex->slot_count == 0 || lex->filter_bits == 0) return P_NONE;
  const unsigned char* k = (const unsigned char*)key.data();
  // Inserting a key leaves both of its bits set, so one clear bit proves that the key was not
  // inserted. Two set bits prove nothing, and the probe decides.
  if (!filter_bit(lex->filter, filter_hash1(k, key.size()) % lex->filter_bits)) return P_NONE;
  if (!filter_bit(lex->filter, filter_hash2(k, key.size()) % lex->filter_bits)) return P_NONE;
  uint32_t s = home_slot(k, key.size(), lex->slot_count);
  // The bound ends the search even if no slot is empty.
  for (uint32_t n = 0; n < lex->slot_count; n++) {
    uint32_t pos = get_bits(lex->slots, s * lex->slot_width, lex->slot_width);
    // Position 0 marks an empty slot. An inserted key sits before the first gap on its probe path,
    // so the search can stop here.
    if (pos == 0) return P_NONE;
    uint32_t at = compare_entry(lex, pos, key);
    // The first entry with an equal sampled form answers, even if it belongs to another key; the
    // exception automaton exists for that case.
    if (at != P_NONE) return at;
    s = (s + 1) % lex->slot_count;
  }
  return P_NONE;
}

// Reads leading decimal digits and stops at the first other character; text without a number gives
// 0.
uint32_t read_number(const char* s) {
  return (uint32_t)strtol(s, nullptr, 10);
}

// The lines of an entry file, one pass at a time.
struct entry_pass {
  // The stream stays with the caller, who opens and closes it; the destructor frees only the line
  // buffer.
  vstream* vs;
  dstr* line;
  uint32_t seen = 0;
  const char* label;
  explicit entry_pass(vstream* v, const char* l) : vs(v), line(init_dstr(256)), label(l) {}
  ~entry_pass() { rm_dstr(line); }
  // The next non-empty line, with the progress dots.
  bool next() {
    while (read_line_dstr(line, vs)) {
      if (line->length == 0) continue;
      // Prints the count before every 65536th line, starting with 0. A file of 70000 entries shows
      // 0, 65536 and then the total 70000.
      if (classifier_build_progress && seen % 65536 == 0) p_fprintf(p_stderr(), "%u...", seen);
      seen++;
      return true;
    }
    if (classifier_build_progress) p_fprintf(p_stderr(), "%u.\n", seen);
    return false;
  }
};

void progress_text(const char* text) {
  if (classifier_build_progress) p_fputs(text, p_stderr());
}

}  // namespace

// Number of bits needed to hold v: 7 gives 3 and 8 gives 4. Zero gives 1, so a field made with
// this width is not empty.
extern "C" uint32_t bit_width_u32(uint32_t v) {
  uint32_t w = 0;
  while (v) {
    w++;
    v >>= 1;
  }
  return w == 0 ? 1 : w;
}

// Splits a line at its first literal comma. The line x\cy,3 gives the key "x,y" and the
// information "3"; later commas stay in the information. Without a comma the information is the
// empty end of the line and the result is 0. The information points into the line, so it is good
// only until the next line is read.
extern "C" int parse_entry_line(const char* line, dstr* key, const char** info) {
  const char* comma = strchr(line, ',');
  size_t end = comma ? (size_t)(comma - line) : strlen(line);
  std::string k;
  for (size_t i = 0; i < end; i++) {
    // Only a backslash followed by c is an escape; any other backslash stays in the key as it is.
    if (line[i] == '\\' && i + 1 < end && line[i + 1] == 'c') {
      k += ',';
      i++;
    } else {
      k += line[i];
    }
  }
  setb_dstr(key, k.data(), (uint32_t)k.size());
  *info = comma ? comma + 1 : line + end;
  return comma != nullptr;
}

extern "C" lexicon* build_lexicon(const char* name, info_coder* coder) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.\n", name);
    return nullptr;
  }
  lexicon* lex = (lexicon*)p_calloc(sizeof(lexicon));
  lex->reserved = 1;
  classifier_current_lexicon = lex;
  dstr* key = init_dstr(256);
  const char* info = nullptr;

  // Pass 1: counts.
  uint32_t counts[256] = {0};
  uint32_t largest = 0;
  {
    entry_pass pass(vs, "");
    while (pass.next()) {
      int has_comma = parse_entry_line(pass.line->text, key, &info);
      // Counts all bytes of the key although only samples are coded, so every sampled byte has a
      // count above zero when the code is made.
      for (uint64_t i = 0; i < key->length; i++) counts[(unsigned char)key->text[i]]++;
      // The end mark is written once for each entry and needs a code as well.
      counts[0]++;
      // Repeated keys count too, so the filter and the slots are sized for at least as many keys
      // as the table takes.
      lex->entry_count++;
      if (coder == nullptr && has_comma) {
        uint32_t v = read_number(info);
        if (v > largest) largest = v;
      }
    }
  }
  p_fclose(vs);
  lex->value_width = bit_width_u32(largest);
  lex->key_code = init_huff(counts);
  lex->filter_bits = 4 * lex->entry_count;
  lex->filter = (uint32_t*)p_calloc(((lex->filter_bits + 15) / 16 + 1) * 4);
  // More slots than entries leaves empty slots to end the probes. One entry gives 11 * 1.5 = 16.5,
  // cut down to 16.
  lex->slot_count = (uint32_t)((lex->entry_count + 10) * 1.5);
  std::vector<uint32_t> slots(lex->slot_count, 0);
  lex->data = init_bitarr(100 * lex->entry_count);
  // The data starts at bit 1, because position 0 stands for an empty slot.
  uint32_t next_free = 1;
  // The coder stays with the caller: rm_lexicon does not free it.
  if (coder != nullptr) lex->coder = coder;

  // Writes an entry's information at pos and returns its length in bits, which the caller adds to
  // reach the next free position. A line without a comma gets the number 0 or the coding of an
  // empty string.
  auto write_info = [&](uint32_t pos, const char* text, int has_comma) -> uint32_t {
    if (coder != nullptr) return coder->encode(lex->data, pos, has_comma ? text : "", coder->table);
    put_bits(lex->data, pos, lex->value_width, has_comma ? read_number(text) : 0);
    return lex->value_width;
  };

  // Pass 2: the table.
  vs = p_fopen(name, "r");
  if (vs != nullptr && lex->key_code != nullptr) {
    entry_pass pass(vs, "");
    while (pass.next()) {
      int has_comma = parse_entry_line(pass.line->text, key, &info);
      if (!has_comma && classifier_build_progress) p_fprintf(p_stderr(), "entry with no information: %s.\n", pass.line->text);
      std::string k(key->text, key->length);
      const unsigned char* kb = (const unsigned char*)k.data();
      uint32_t h1 = filter_hash1(kb, k.size()) % lex->filter_bits;
      uint32_t h2 = filter_hash2(kb, k.size()) % lex->filter_bits;
      uint32_t home = home_slot(kb, k.size(), lex->slot_count);
      // A clear filter bit proves that this key has not come before, so the probe can skip the
      // comparisons and just look for an empty slot.
      bool fresh = false;
      if (!filter_bit(lex->filter, h1)) {
        set_filter_bit(lex->filter, h1);
        set_filter_bit(lex->filter, h2);
        fresh = true;
      } else if (!filter_bit(lex->filter, h2)) {
        set_filter_bit(lex->filter, h2);
        fresh = true;
      }
      uint32_t s = home;
      bool duplicate = false;
      for (uint32_t n = 0; n < lex->slot_count && slots[s] != 0; n++) {
        // Equal here means equal in the sampled form, so a different key may also be taken for a
        // duplicate. The check pass corrects both cases.
        if (!fresh && compare_entry(lex, slots[s], k) != P_NONE) {
          duplicate = true;
          break;
        }
        s = (s + 1) % lex->slot_count;
      }
      // The earlier entry keeps its place and this one writes nothing. If its information differs,
      // the check pass makes it an exception.
      if (duplicate || slots[s] != 0) continue;
      slots[s] = next_free;
      uint32_t pos = write_key(lex->data, next_free, k, lex->key_code);
      next_free = pos + write_info(pos, info, has_comma);
    }
    p_fclose(vs);
  } else if (vs != nullptr) {
    p_fclose(vs);
  }

  // The width depends on the last position used, so the positions wait in a plain vector until the
  // data is complete.
  lex->slot_width = bit_width_u32(next_free + 10);
  lex->slots = init_bitarr(8 * ((((uint64_t)lex->slot_count * lex->slot_width / 8) + 10) / 8 + 1) - 1);
  for (uint32_t s = 0; s < lex->slot_count; s++)
    if (slots[s] != 0) put_bits(lex->slots, s * lex->slot_width, lex->slot_width, slots[s]);
  lex->sampled = 1;

  // Pass 3: the check, with the build log.
  progress_text("pe: ");
  vstream* log = nullptr;
  bitarr* log_bits = nullptr;
  huff* log_code = nullptr;
  uint32_t log_pos = 0;
  if (classifier_logging) {
    log = p_fopen("logex0", "w");
    uint32_t lc[256];
    memcpy(lc, counts, sizeof lc);
    // The log codes whole lines, while pass 1 counted only the bytes of keys. Line end, comma,
    // minus and the digits get counts here so that they have codes too.
    lc[10] = lc[44] = lc[45] = lex->entry_count;
    for (int d = 48; d <= 57; d++) lc[d] = lex->entry_count;
    log_code = init_huff(lc);
    if (log != nullptr) {
      write_head_fs(log, 106, HUFF_TYPE);
      if (log_code != nullptr) write_huff_v1(log, log_code);
    }
    if (coder == nullptr) log_bits = init_bitarr(8 * 1251 - 1);
  }
  uint32_t exceptions = 0;
  vs = lex->key_code != nullptr ? p_fopen(name, "r") : nullptr;
  if (vs != nullptr) {
    entry_pass pass(vs, "");
    iarr* work = init_iarr(16);
    while (pass.next()) {
      int has_comma = parse_entry_line(pass.line->text, key, &info);
      std::string k(key->text, key->length);
      bool wrong = false;
      if (coder == nullptr) {
        uint32_t out;
        // Looks the key up just as a user would. A key with a lookalike's number, or with none,
        // differs from its line and goes to the automaton.
        wrong = lookup_lexicon(k.c_str(), &out, lex) != (has_comma ? read_number(info) : 0);
      } else {
        const bitarr* bits = nullptr;
        uint32_t at = isin_lexicon(&bits, k.c_str(), lex);
        wrong = at != P_NONE && !coder->match(lex->data, at, has_comma ? info : "", coder->table, work);
      }
      if (!wrong) continue;
      // Made at the first wrong key, so a lexicon without exceptions has none. The added state is
      // state 0, where the paths start, and the reference is the one rm_lexicon releases.
      if (lex->exceptions == nullptr) {
        lex->exceptions = init_atl13(1000);
        add_state_atl13(lex->exceptions);
        lex->exceptions->ref_count++;
      }
      if (coder == nullptr) {
        // Adds one because a final value of 0 reads as no entry; the lookup subtracts it again.
        add_path_atl13(lex->exceptions, 0, k.c_str(), (has_comma ? read_number(info) : 0) + 1);
      } else {
        // With a coder the automaton holds a position instead of a number. The information is
        // appended behind the table's entries, at a position that cannot be 0, so nothing needs
        // adding.
        add_path_atl13(lex->exceptions, 0, k.c_str(), next_free);
        next_free += write_info(next_free, info, has_comma);
      }
      exceptions++;
      if (log != nullptr && coder != nullptr) p_fprintf(log, "%s\n", pass.line->text);
      if (log_bits != nullptr && log_code != nullptr) {
        for (uint64_t i = 0; i < pass.line->length; i++)
          log_pos += encode_huff(log_bits, log_pos, (unsigned char)pass.line->text[i], log_code);
        log_pos += encode_huff(log_bits, log_pos, 10, log_code);
      }
    }
    rm_iarr(work);
    p_fclose(vs);
  }
  if (log != nullptr) {
    if (log_bits == nullptr) log_bits = init_bitarr(7);
    if (log_code != nullptr) {
      // Two line ends in a row, an empty line, close the coded text.
      log_pos += encode_huff(log_bits, log_pos, 10, log_code);
      log_pos += encode_huff(log_bits, log_pos, 10, log_code);
    }
    write_u32_fs(log, kLogMagic);
    write_bitarr(log, log_bits);
    end_cookie_fs(log);
    p_fclose(log);
  }
  rm_bitarr(log_bits);
  if (log_code != nullptr) rm_huff(log_code);
  // From here on lookups consult the automaton. Setting the count earlier would let exceptions
  // answer during the check.
  lex->exception_count = exceptions;
  // Cuts the recorded length to the used bytes plus a margin of ten: 100 bits give 12 + 10 = 22
  // bytes.
  uint32_t keep = next_free / 8 + 10;
  if (keep < lex->data->byte_count) lex->data->byte_count = keep;
  progress_text("Done.\n");
  rm_dstr(key);
  classifier_current_lexicon = nullptr;
  return lex;
}

// Finds where the information of a key lies. With a coder, the result is a bit position in *data
// for exceptions and table entries alike. On an empty lexicon *data is left untouched.
extern "C" uint32_t isin_lexicon(const bitarr** data, const char* key, const lexicon* lex) {
  if (lex == nullptr || lex->entry_count == 0 || lex->mode != 0) return P_NONE;
  if (data != nullptr) *data = lex->data;
  std::string k(key);
  uint32_t v = exception_value(lex, k);
  if (v != P_NONE) return lex->coder != nullptr ? v : v - 1;
  return table_find(lex, k);
}

// Returns the number of a key, or P_NONE if it is absent. When found, *out tells the source: 0 for
// an exception, P_NONE for the table. When absent, *out keeps its old value.
extern "C" uint32_t lookup_lexicon(const char* key, uint32_t* out, const lexicon* lex) {
  if (lex == nullptr || lex->mode != 0) return P_NONE;
  std::string k(key);
  // Must come before the table, which could answer with the number of a lookalike.
  uint32_t v = exception_value(lex, k);
  if (v != P_NONE) {
    if (out) *out = 0;
    return v - 1;
  }
  uint32_t at = table_find(lex, k);
  if (at == P_NONE) return P_NONE;
  if (out) *out = P_NONE;
  return get_bits(lex->data, at, lex->value_width);
}

// The order of the fields is the file format, and read_lexicon takes them in the same order. The
// coder is not written, so it is null after reading.
extern "C" void write_lexicon(vstream* vs, const lexicon* lex) {
  write_u32_fs(vs, LEXICON_TYPE);
  write_u32_fs(vs, 2);
  write_u32_fs(vs, lex->entry_count);
  write_u32_fs(vs, lex->slot_count);
  write_u32_fs(vs, lex->filter_bits);
  for (uint32_t w = 0; w < (lex->filter_bits + 15) / 16; w++) {
    // The upper half of a filter word is unused, and two bytes hold all its bits.
    uint8_t b[2] = {(uint8_t)(lex->filter[w] & 0xFF), (uint8_t)((lex->filter[w] >> 8) & 0xFF)};
    p_fwrite(b, 1, 2, vs);
  }
  write_bitarr(vs, lex->slots);
  write_u32_fs(vs, lex->slot_width);
  write_u32_fs(vs, lex->mode);
  write_u32_fs(vs, lex->reserved);
  write_huff_v1(vs, lex->key_code);
  write_bitarr(vs, lex->data);
  write_u32_fs(vs, lex->value_width);
  write_u32_fs(vs, lex->check_width);
  write_u32_fs(vs, lex->sampled);
  write_u32_fs(vs, lex->exception_count);
  if (lex->exceptions != nullptr) {
    // The word 24 announces an automaton; read_lexicon reads one only after that value.
    write_u32_fs(vs, 24);
    write_atl13(vs, lex->exceptions);
  } else {
    write_u32_fs(vs, P_NONE);
  }
}

extern "C" lexicon* read_lexicon(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  uint32_t version = read_u32_fs(vs);
  if (type != LEXICON_TYPE || (version != 1 && version != 2 && version != 100)) {
    p_report(0, "Incorrect file type.");
    return nullptr;
  }
  lexicon* lex = (lexicon*)p_calloc(sizeof(lexicon));
  lex->entry_count = read_u32_fs(vs);
  lex->slot_count = read_u32_fs(vs);
  lex->filter_bits = read_u32_fs(vs);
  uint32_t words = (lex->filter_bits + 15) / 16;
  // The filter size comes from the file, so the stream is asked first, before the allocation.
  bool ok = !vs->eof && stream_holds(vs, words, version == 2 ? 2 : 1);
  if (ok) {
    lex->filter = (uint32_t*)p_calloc((words + 1) * 4);
    if (version == 2) {
      for (uint32_t w = 0; w < words; w++) {
        uint8_t b[2] = {0, 0};
        p_fread(b, 1, 2, vs);
        lex->filter[w] = b[0] | (uint32_t)b[1] << 8;
      }
    } else {
      // Versions 1 and 100 store whole 32-bit words with 16 filter bits in each, so the byte count
      // is a quarter of the bit count: 32 bits take 8 bytes.
      p_fread(lex->filter, 1, lex->filter_bits / 4, vs);
    }
    lex->slots = read_bitarr(vs);
    lex->slot_width = read_u32_fs(vs);
    lex->mode = read_u32_fs(vs);
    lex->reserved = read_u32_fs(vs);
    lex->key_code = read_huff(vs);
    lex->data = read_bitarr(vs);
    lex->value_width = read_u32_fs(vs);
    lex->check_width = read_u32_fs(vs);
    lex->sampled = read_u32_fs(vs);
    lex->exception_count = read_u32_fs(vs);
    if (read_u32_fs(vs) == 24) {
      lex->exceptions = read_atl13(vs);
      if (lex->exceptions != nullptr) lex->exceptions->ref_count++;
    }
  }
  // A record that cannot be looked up safely is refused. An empty one is
  // never looked up (its filter has no bits), and its slot table keeps the
  // few bytes it was made with.
  bool sound = ok && !vs->eof && lex->slots != nullptr && lex->data != nullptr &&
               (lex->entry_count == 0 || lex->key_code != nullptr) && lex->slot_width >= 1 &&
               lex->slot_width <= 32 && lex->value_width <= 32 && lex->check_width <= 32 &&
               (lex->entry_count == 0 ||
                (uint64_t)lex->slot_count * lex->slot_width <= 8ull * lex->slots->byte_count + 32);
  if (!sound) {
    // The record may be only partly filled at this point, so fields that were not read are still
    // null.
    rm_lexicon(lex, 0);
    p_report(0, "Incorrect file type.");
    return nullptr;
  }
  return lex;
}

extern "C" void rm_lexicon(lexicon* lex, uint32_t owner) {
  if (lex == nullptr) return;
  // For this owner value only the slots and the struct are freed; the other parts are left alone.
  if (lex->owner == 0xFFFFFFFFu) {
    rm_bitarr(lex->slots);
    p_free(lex);
    return;
  }
  // While others hold the lexicon, only a caller with the matching owner lowers the count; any
  // other call changes nothing.
  if (lex->ref_count > 1) {
    if (lex->owner == owner) lex->ref_count--;
    return;
  }
  p_free(lex->filter);
  rm_bitarr(lex->slots);
  if (lex->key_code != nullptr) rm_huff(lex->key_code);
  rm_bitarr(lex->data);
  if (lex->exceptions != nullptr) {
    tool_release_atl13(lex->exceptions);
  }
  p_free(lex);
}

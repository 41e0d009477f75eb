/*
** The alphabets over dictionaries: alp_sdic, whose labels are the numbers
** of a string dictionary and which keeps growing, with the dictionary's
** file form; and alp_hdic over the frozen dictionary hdic, a read-only copy
** laid out in a few flat arrays so that it can be written as one block and
** looked up without pointers (see alph_o.h). Tested by alph_test.cc.
*/
#include <string.h>

#include <unordered_map>

#include "alph_o.h"
#include "fs_frame.h"
#include "p_error.h"
#include "stream_left.h"

/* ======================================================================
** alp_sdic
*/

namespace {

// Adapts two dictionaries to the alphabet operation table: the static functions fill an
// alph_o_ops, and the init functions wrap a dictionary in an alphabet holding a reference to it.
// The growing dictionary gives each new text the next number and can be saved to a stream and read
// back bucket by bucket. sdic_to_hdic copies it into flat arrays that keep the same bucket
// numbers, so the frozen lookup must hash as the source does. The frozen form can then be looked
// up, written out or packed into one block, but not extended.
const char kIncorrectType[] = "Incorrect file type";
const char kUnknownVersion[] = "Unknown version";

sdic* dic_of(alph_o* a) { return (sdic*)a->data; }

uint32_t sdic_nb(alph_o* a) { return dic_of(a)->count; }

uint32_t sdic_find(alph_o* a, const char* text, pool_set*) { return find_sdic(text, dic_of(a)); }

// Looks the text up first, so a known text keeps its label. A new one takes the count before the
// insertion: with 5 entries numbered 0 to 4, it gets 5.
uint32_t sdic_num(alph_o* a, const char* text) {
  sdic* d = dic_of(a);
  uint32_t label = find_sdic(text, d);
  if (label != P_NONE) return label;
  label = d->count;
  add_sdic(d, text, label);
  return label;
}

// Works only when the dictionary has its table of offsets by number. Gives 1 on success and P_NONE
// for a missing table, an unknown label or an offset outside the string pool.
uint32_t sdic_str(alph_o* a, dstr* out, uint32_t label) {
  sdic* d = dic_of(a);
  if (d->offsets == nullptr || label >= d->count || label >= d->offsets->capacity) return P_NONE;
  uint32_t at = d->offsets->data[label];
  if (at >= d->strings_use) return P_NONE;
  const char* s = d->strings->text + at;
  // The length is bounded by the used part of the pool, so a last string without a terminator is
  // not read past its end.
  setn_dstr(out, s, (uint32_t)strnlen(s, d->strings_use - at));
  return 1;
}

// The head comes first: read_alph_o consumes the family and type words before it hands the rest to
// read_sdic_alph.
void sdic_write(alph_o* a, vstream* vs) {
  write_head_fs(vs, FS_FAMILY, ALP_SDIC);
  write_sdic_alph(vs, dic_of(a));
}

uint32_t sdic_set_owner(alph_o* a, uint32_t owner) {
  a->owner = owner;
  return 1;
}

void sdic_clear(alph_o* a) { clear_sdic(dic_of(a)); }

// Removes the dictionary whatever the reference counts are, unlike sdic_release.
void sdic_destroy(alph_o* a) {
  rm_sdic(dic_of(a));
  free_alph_o(a);
}

void sdic_release(alph_o* a, uint32_t owner) {
  if (!release_step_alph_o(a, owner)) return;
  sdic* d = dic_of(a);
  // Only a dictionary with no owner or with owner 0xFFFFFFFF is counted down or removed here. One
  // with another owner stays alive, and just the alphabet record goes.
  if (d->owner == 0 || d->owner == 0xFFFFFFFFu) {
    if (d->ref_count > 1)
      d->ref_count--;
    else
      rm_sdic(d);
  }
  free_alph_o(a);
}

}  // namespace

namespace {

// flatSize and toBuff stay empty, so size_alph_o_buff counts only the 4 bytes of the type id for
// this class.
alph_o_ops make_sdic_ops() {
  alph_o_ops o = {};
  o.nbSymbols = sdic_nb;
  o.getNum = sdic_num;
  o.findNum = sdic_find;
  o.getStr = sdic_str;
  o.write = sdic_write;
  o.release = sdic_release;
  o.setOwner = sdic_set_owner;
  o.destroy = sdic_destroy;
  o.clear = sdic_clear;
  return o;
}

const alph_o_ops kSdicOps = make_sdic_ops();

}  // namespace

extern "C" alph_o* init_alph_o_sdic(sdic* d) {
  alph_o* a = new_alph_o(ALP_SDIC, &kSdicOps, d);
  hold_ref(&d->ref_count, d->owner);
  return a;
}

// Writes the type, version 3, the count and the bucket count, then each non-empty bucket as its
// index and its entries. P_NONE closes a bucket's entries, and one more P_NONE closes the bucket
// list. A flag then tells whether the offsets by number and their string pool follow.
extern "C" void write_sdic_alph(vstream* vs, const sdic* d) {
  write_u32_fs(vs, ALP_SDIC);
  write_u32_fs(vs, 3);
  write_u32_fs(vs, d->count);
  write_u32_fs(vs, d->bucket_count);
  for (uint32_t b = 0; b < d->bucket_count; b++) {
    if (d->buckets[b] == nullptr) continue;
    write_u32_fs(vs, b);
    for (const sdic_entry* e = d->buckets[b]; e != nullptr; e = e->next) {
      // The stored length counts the terminator: "abc" has length 4 and is written as 3 and three
      // bytes.
      uint32_t length = e->length > 0 ? e->length - 1 : 0;  /* without the terminator */
      write_u32_fs(vs, length);
      p_fwrite(e->key, 1, length, vs);
      write_u32_fs(vs, e->number);
    }
    write_u32_fs(vs, P_NONE);
  }
  write_u32_fs(vs, P_NONE);
  if (d->offsets == nullptr) {
    write_u32_fs(vs, 0);
    return;
  }
  write_u32_fs(vs, 1);
  // Exactly count words must go out, as the reader takes that many; numbers beyond the table's
  // capacity are padded with 0.
  for (uint32_t i = 0; i < d->count; i++) write_u32_fs(vs, i < d->offsets->capacity ? d->offsets->data[i] : 0);
  write_u32_fs(vs, d->strings_use);
  p_fwrite(d->strings->text, 1, d->strings_use, vs);
}

// Gives NULL only for a wrong type, version, header or bucket index. A stream that ends early
// still gives the dictionary with what was read up to there.
extern "C" sdic* read_sdic_alph(vstream* vs) {
  if (read_u32_fs(vs) != ALP_SDIC) {
    p_report(P_ERROR, kIncorrectType);
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version != 2 && version != 3) {
    p_report(P_ERROR, kUnknownVersion);
    return nullptr;
  }
  uint32_t count = read_u32_fs(vs);
  uint32_t buckets = read_u32_fs(vs);
  /* Every entry takes its length and number; no dictionary has more
  ** buckets than the largest prime of the list. */
  if (buckets == 0 || buckets > sdic_prime_above(UINT32_MAX) || !stream_holds(vs, count, 8)) {
    p_report(P_ERROR, kIncorrectType);
    return nullptr;
  }
  sdic* d = init_sdic_buckets(buckets, 100000);
  dstr* text = init_dstr(100);
  uint32_t extra = version == 2 ? 1 : 0;  /* version 2 stores the terminator */
  for (;;) {
    uint32_t b = read_u32_fs(vs);
    if (b == P_NONE || vs->eof) break;
    // The index is checked before append_sdic_entry gets it, and both the text buffer and the
    // half-built dictionary are released on this way out.
    if (b >= buckets) {
      rm_dstr(text);
      rm_sdic(d);
      p_report(P_ERROR, kIncorrectType);
      return nullptr;
    }
    for (;;) {
      uint32_t length = read_u32_fs(vs);
      if (length == P_NONE || vs->eof) break;
      // A length is checked against the rest of the stream before the buffer grows to it.
      if (!stream_holds(vs, (uint64_t)length + extra, 1)) {
        stream_exhaust(vs);
        break;
      }
      resize_dstr(text, (uint64_t)length + extra + 1);
      // For "abc", version 2 reads 4 bytes and version 3 reads 3; the length passed on is 3 in
      // both cases.
      p_fread(text->text, 1, length + extra, vs);
      uint32_t number = read_u32_fs(vs);
      append_sdic_entry(d, b, text->text, length, number);
    }
  }
  rm_dstr(text);
  if (read_u32_fs(vs) == 1 && !vs->eof) {
    // Must come before the offsets and the pool are filled, since it sets up the table they go
    // into.
    add_sdic_table(d);
    if (stream_holds(vs, count, 4)) {
      for (uint32_t i = 0; i < count; i++) set_iarr(d->offsets, i, read_u32_fs(vs));
      uint32_t pool = read_u32_fs(vs);
      if (stream_holds(vs, pool, 1)) {
        resize_dstr(d->strings, (uint64_t)pool + 1);
        p_fread(d->strings->text, 1, pool, vs);
        // The extra byte reserved above holds this terminator; strings_use does not count it.
        d->strings->text[pool] = '\0';
        d->strings->length = pool;
        d->strings_use = pool;
      } else {
        stream_exhaust(vs);
      }
    } else {
      stream_exhaust(vs);
    }
  }
  return d;
}

/* ======================================================================
** hdic and alp_hdic
*/

namespace {

hdic* hdic_of(alph_o* a) { return (hdic*)a->data; }

uint32_t hdic_nb(alph_o* a) { return hdic_of(a)->count; }

// Hashes the text to a bucket, then compares the strings of that bucket's run. With 101 buckets
// "ab" gives 97 for 'a', then (98 + 97 * 128) % 101 = 91. The formula must match the hash that
// placed the entries in the source dictionary, because the buckets are copied by index.
uint32_t hdic_find(alph_o* a, const char* text, pool_set*) {
  const hdic* h = hdic_of(a);
  uint32_t b = 0;
  for (const unsigned char* p = (const unsigned char*)text; *p != 0; p++) b = (*p + b * 128) % h->bucket_count;
  uint32_t at = h->buckets[b];
  if (at == P_NONE) return P_NONE;
  // A run is (string offset, number) pairs, so the step is 2 and the end mark is looked for only
  // in the offset place.
  for (; h->entries[at] != P_SEQ_END; at += 2)
    if (strcmp(h->strings + h->entries[at], text) == 0) return h->entries[at + 1];
  return P_NONE;
}

// Success gives 0 here and 1 in sdic_str; P_NONE marks failure in both.
uint32_t hdic_str(alph_o* a, dstr* out, uint32_t label) {
  const hdic* h = hdic_of(a);
  if (h->numbers == nullptr || label >= h->count || h->numbers[label] == P_NONE) return P_NONE;
  set_dstr(out, h->strings + h->numbers[label]);
  return 0;
}

// Each array follows its own length. The value strings are preceded by 1, or replaced by P_NONE
// when there are none; the numbers table is not written.
void hdic_write(alph_o* a, vstream* vs) {
  const hdic* h = hdic_of(a);
  write_head_fs(vs, FS_FAMILY, ALP_HDIC);
  write_u32_fs(vs, ALP_HDIC);
  write_u32_fs(vs, 2);
  write_u32_fs(vs, h->count);
  write_u32_fs(vs, h->bucket_count);
  for (uint32_t b = 0; b < h->bucket_count; b++) write_u32_fs(vs, h->buckets[b]);
  write_u32_fs(vs, h->entries_len);
  for (uint32_t i = 0; i < h->entries_len; i++) write_u32_fs(vs, h->entries[i]);
  write_u32_fs(vs, h->strings_size);
  p_fwrite(h->strings, 1, h->strings_size, vs);
  if (h->values == nullptr) {
    write_u32_fs(vs, P_NONE);
    return;
  }
  write_u32_fs(vs, 1);
  write_u32_fs(vs, h->values_size);
  p_fwrite(h->values, 1, h->values_size, vs);
}

void hdic_release(alph_o* a, uint32_t owner) {
  if (!release_step_alph_o(a, owner)) return;
  hdic* h = hdic_of(a);
  // The frozen dictionary's reference is given back only when the releasing owner is the
  // dictionary's own.
  if (owner == h->owner) {
    if (h->ref_count > 1)
      h->ref_count--;
    else
      rm_hdic(h);
  }
  free_alph_o(a);
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
uint64_t pad4(uint64_t n) { return (n + 3) & ~(uint64_t)3; }

/* The arrays of the flat block, in their order, with their byte sizes. */
struct flat_part {
  const void* data;
  uint64_t size;
};

// Shared by hdic_flat_size and hdic_to_buff so that both agree on order and sizes. Absent value
// strings or numbers count as 0 bytes.
void flat_parts(const hdic* h, flat_part parts[5]) {
  parts[0] = {h->buckets, (uint64_t)h->bucket_count * 4};
  parts[1] = {h->entries, (uint64_t)h->entries_len * 4};
  parts[2] = {h->strings, h->strings_size};
  parts[3] = {h->values, h->values ? h->values_size : 0};
  parts[4] = {h->numbers, h->numbers ? (uint64_t)h->count * 4 : 0};
}

uint64_t hdic_flat_size(alph_o* a) {
  flat_part parts[5];
  flat_parts(hdic_of(a), parts);
  uint64_t size = pad4(sizeof(hdic));
  for (const flat_part& p : parts) size += pad4(p.size);
  return size;
}

// Lays out the record, then the five arrays, each padded to 4 bytes. The pointers stored in the
// block are addresses within it, so they hold only while the block stays where it was written. The
// result equals hdic_flat_size, which the caller's block must have room for.
uint64_t hdic_to_buff(alph_o* a, void* block) {
  hdic copy = *hdic_of(a);
  flat_part parts[5];
  flat_parts(&copy, parts);
  char* base = (char*)block;
  uint64_t at = pad4(sizeof(hdic));
  void* placed[5];
  for (int i = 0; i < 5; i++) {
    placed[i] = parts[i].data ? base + at : nullptr;
    if (parts[i].size > 0) memcpy(base + at, parts[i].data, (size_t)parts[i].size);
    at += pad4(parts[i].size);
  }
  // The copy's pointers are switched to the block only after the loop, and the record is written
  // last so that it carries the new ones.
  copy.buckets = (uint32_t*)placed[0];
  copy.entries = (uint32_t*)placed[1];
  copy.strings = (char*)placed[2];
  copy.values = (char*)placed[3];
  copy.numbers = (uint32_t*)placed[4];
  memcpy(base, &copy, sizeof copy);
  return at;
}

}  // namespace

namespace {

// getNum, clear, setOwner and destroy stay empty, since this alphabet takes no new symbols and is
// given up through release.
alph_o_ops make_hdic_ops() {
  alph_o_ops o = {};
  o.nbSymbols = hdic_nb;
  o.findNum = hdic_find;
  o.getStr = hdic_str;
  o.write = hdic_write;
  o.release = hdic_release;
  o.flatSize = hdic_flat_size;
  o.toBuff = hdic_to_buff;
  return o;
}

const alph_o_ops kHdicOps = make_hdic_ops();

}  // namespace

extern "C" alph_o* init_alph_o_hdic(hdic* h) {
  alph_o* a = new_alph_o(ALP_HDIC, &kHdicOps, h);
  hold_ref(&h->ref_count, h->owner);
  return a;
}

// Makes two passes over the buckets: the first measures, the second fills. A single bucket with
// "ab" as 0 and "c" as 1 needs 5 words and 5 bytes, and its entries become 0, 0, 3, 1, P_SEQ_END.
// The result has reference count 0 until an alphabet takes it.
extern "C" hdic* sdic_to_hdic(const sdic* d) {
  hdic* h = (hdic*)p_calloc(sizeof(hdic));
  h->count = d->count;
  h->bucket_count = d->bucket_count;
  h->buckets = (uint32_t*)p_pool_alloc(nullptr, (uint64_t)d->bucket_count * 4);
  // Both passes must count alike: two words per entry, one end mark per non-empty bucket, and each
  // text with its terminator.
  uint64_t words = 0, bytes = 0;
  for (uint32_t b = 0; b < d->bucket_count; b++) {
    if (d->buckets[b] == nullptr) continue;
    for (const sdic_entry* e = d->buckets[b]; e != nullptr; e = e->next) {
      words += 2;
      bytes += strnlen(e->key, e->length) + 1;
    }
    words++;
  }
  h->entries = (uint32_t*)p_pool_alloc(nullptr, words * 4);
  h->strings = (char*)p_pool_alloc(nullptr, bytes);
  // Remembers where each entry's text was copied, so that the numbers table can point into the new
  // strings instead of needing a second pool.
  std::unordered_map<const sdic_entry*, uint32_t> offset_of;
  for (uint32_t b = 0; b < d->bucket_count; b++) {
    if (d->buckets[b] == nullptr) {
      h->buckets[b] = P_NONE;
      continue;
    }
    // entries_len and strings_size start at 0 from p_calloc and serve as write positions during
    // this pass.
    h->buckets[b] = h->entries_len;
    for (const sdic_entry* e = d->buckets[b]; e != nullptr; e = e->next) {
      size_t n = strnlen(e->key, e->length);
      h->entries[h->entries_len++] = h->strings_size;
      h->entries[h->entries_len++] = e->number;
      offset_of[e] = h->strings_size;
      memcpy(h->strings + h->strings_size, e->key, n);
      h->strings[h->strings_size + n] = '\0';
      h->strings_size += (uint32_t)n + 1;
    }
    h->entries[h->entries_len++] = P_SEQ_END;
  }
  if (d->values != nullptr) {
    h->values_size = d->values_use;
    h->values = (char*)p_pool_alloc(nullptr, h->values_size);
    memcpy(h->values, d->values->text, h->values_size);
  }
  if (d->offsets != nullptr) {
    h->numbers = (uint32_t*)p_pool_alloc(nullptr, (uint64_t)h->count * 4);
    for (uint32_t i = 0; i < h->count; i++) {
      // A number keeps P_NONE when it has no valid offset or its text is not found, and hdic_str
      // then reports no string for it.
      h->numbers[i] = P_NONE;
      if (i >= d->offsets->capacity || d->offsets->data[i] >= d->strings_use) continue;
      const sdic_entry* e = find_sdic_entry(d->strings->text + d->offsets->data[i], d);
      if (e != nullptr) h->numbers[i] = offset_of[e];
    }
  }
  return h;
}

// Frees each array on its own, so it must not be given a record inside a block from hdic_to_buff,
// whose arrays are parts of that block.
extern "C" void rm_hdic(hdic* h) {
  if (h == nullptr) return;
  p_free(h->buckets);
  p_free(h->entries);
  p_free(h->strings);
  p_free(h->values);
  p_free(h->numbers);
  p_free(h);
}

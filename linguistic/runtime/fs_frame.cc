/*
** Binary framing of the library's objects (see fs_frame.h). The cookie
** registry is kept per thread: tools run in several threads at once, and a
** stream belongs to its thread anyway. Tested by frame_test.cc.
*/
#include "fs_frame.h"

#include <stdlib.h>
#include <string.h>

#include "cnumber.h"
#include "containers.h"
#include "p_error.h"
#include "p_track.h"

// 0 selects the current layout of the property record, as does any date after 20040908. Unlike the
// cookie registry, this value is shared by all threads.
uint32_t compatibility_date = 0;

/* ======================================================================
** Words and headers
*/

extern "C" void write_u32_fs(vstream* vs, uint32_t value) {
  // Shifting fixes the byte order in the stream whatever the host's order is: 0x01020304 goes out
  // as 04 03 02 01.
  for (int i = 0; i < 4; i++) p_fputc((int)((value >> (8 * i)) & 0xFF), vs);
}

extern "C" uint32_t read_u32_fs(vstream* vs) {
  vfile* file = vs->file;
  // The position may lie beyond the size, after a seek or after another handle emptied the file.
  // Testing that first keeps the unsigned subtraction from wrapping, and subtracting avoids an
  // overflow of pos + 4.
  if (vs->pos >= file->size || file->size - vs->pos < 4) {
    if (vs->pos < file->size) vs->pos = file->size;
    vs->eof = 1;
    // Zero is also a valid word, so a caller that must tell the two apart has to look at eof.
    return 0;
  }
  // With plain char, bytes from 0x80 up could be sign-extended and spoil the higher bytes of the
  // word.
  const unsigned char* b = (const unsigned char*)file->data + vs->pos;
  vs->pos += 4;
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

extern "C" void write_head_fs(vstream* vs, uint32_t family, uint32_t type_id) {
  write_u32_fs(vs, family);
  write_u32_fs(vs, type_id);
}

/* ======================================================================
** Cookies. The registry's memory comes from the C heap: a tool run's sweep
** of tracked blocks must not take it away under a stream still in use.
*/

namespace {

// The numbering of one stream. A cookie number is simply the index into objects, so entries are
// never moved or removed one by one.
struct cookie_entry {
  // Serves only as a key; nothing is read through it.
  const vstream* stream;
  // Set by end_cookie_fs. The entry then no longer matches, so the same stream address can start a
  // new numbering from 0.
  int finished;
  void** objects;     /* in cookie order; NULL where none was recorded */
  uint32_t count;
  uint32_t capacity;  /* 10 at first, 10 more at a time */
};

// Owns the entry array and the objects array of each entry, but not the objects themselves. After
// clear() it is empty and can be filled again.
struct cookie_registry {
  cookie_entry* entries;
  uint32_t count;
  uint32_t capacity;
  ~cookie_registry() { clear(); }
  void clear() {
    for (uint32_t i = 0; i < count; i++) free(entries[i].objects);
    free(entries);
    entries = nullptr;
    count = capacity = 0;
  }
};

// The destructor runs when the thread ends, so streams left unfinished do not leak their entries.
thread_local cookie_registry cookies = {nullptr, 0, 0};

/* The live entry of vs, made when create is set; NULL without memory. */
cookie_entry* entry_of(const vstream* vs, bool create) {
  for (uint32_t i = 0; i < cookies.count; i++)
    if (cookies.entries[i].stream == vs && !cookies.entries[i].finished) return &cookies.entries[i];
  if (!create) return nullptr;
  if (cookies.count == cookies.capacity) {
    uint32_t cap = cookies.capacity + 10;
    cookie_entry* grown = (cookie_entry*)realloc(cookies.entries, cap * sizeof(cookie_entry));
    // On failure realloc leaves the old block in place, and the registry still points to it. Its
    // entries stay usable.
    if (grown == nullptr) return nullptr;
    cookies.entries = grown;
    cookies.capacity = cap;
  }
  // The pointer returned is good only until the next call that adds an entry, since growing may
  // move the array.
  cookie_entry* e = &cookies.entries[cookies.count++];
  *e = cookie_entry{vs, 0, nullptr, 0, 0};
  return e;
}

/* Makes room for object number n in e. */
bool reserve(cookie_entry* e, uint32_t n) {
  if (n < e->capacity) return true;
  uint32_t cap = e->capacity + 10;
  // A number far ahead needs more than one step: with capacity 10 and n = 35 the step gives 20,
  // which is too small, so 45 is taken.
  if (cap <= n) cap = n + 10;
  void** grown = (void**)realloc(e->objects, (size_t)cap * sizeof(void*));
  if (grown == nullptr) return false;
  // realloc does not clear the added part, and get_cookie_obj_fs relies on NULL to recognise a
  // number that was never recorded.
  memset(grown + e->capacity, 0, (size_t)(cap - e->capacity) * sizeof(void*));
  e->objects = grown;
  e->capacity = cap;
  return true;
}

}  // namespace

// Nothing has to be prepared, because the first add or set creates the entry it needs.
extern "C" void init_cookies_fs(void) {}

// Drops the cookies of all streams of this thread, including those still in use.
extern "C" void free_cookies_fs(void) { cookies.clear(); }

// Searches by address, not by content, so two equal objects get two numbers. When nothing is found
// *number is left untouched.
extern "C" int find_cookie_fs(vstream* vs, const void* object, uint32_t* number) {
  cookie_entry* e = entry_of(vs, false);
  if (e == nullptr) return 0;
  for (uint32_t i = 0; i < e->count; i++) {
    if (e->objects[i] == object) {
      if (number) *number = i;
      return 1;
    }
  }
  return 0;
}

extern "C" uint32_t add_cookie_fs(vstream* vs, const void* object) {
  uint32_t n;
  // Adding an object twice gives its first number, so the numbers stay dense and unique within the
  // stream.
  if (find_cookie_fs(vs, object, &n)) return n;
  cookie_entry* e = entry_of(vs, true);
  // The next free number equals the count, so room is needed for exactly that index.
  if (e == nullptr || !reserve(e, e->count)) {
    p_report(P_ERROR, "Unable to allocate cookie memory.");
    return P_NONE;
  }
  e->objects[e->count] = (void*)object;
  return e->count++;
}

extern "C" void write_cookie_def_fs(vstream* vs, uint32_t number) {
  // The leading 1 tells the reader that the object's body follows; a reference has 0 there and no
  // body.
  write_u32_fs(vs, 1);
  write_u32_fs(vs, number);
}

extern "C" void write_cookie_ref_fs(vstream* vs, uint32_t number) {
  write_u32_fs(vs, 0);
  write_u32_fs(vs, number);
}

extern "C" void set_cookie_obj_fs(uint32_t number, void* object, vstream* vs) {
  cookie_entry* e = entry_of(vs, true);
  if (e == nullptr || !reserve(e, number)) {
    p_report(P_ERROR, "Unable to allocate cookie memory.");
    return;
  }
  e->objects[number] = object;
  // The count covers the highest number set, not how many were set. Number 5 in an empty entry
  // makes it 6, with 0 to 4 left NULL. Setting a lower number later must not shrink it.
  if (number >= e->count) e->count = number + 1;
}

extern "C" void* get_cookie_obj_fs(uint32_t number, vstream* vs) {
  cookie_entry* e = entry_of(vs, false);
  // An unknown stream, a number beyond the count and an empty slot all end in the same report.
  // NULL is returned only if the reporter comes back, as it can with a callback set.
  void* object = (e != nullptr && number < e->count) ? e->objects[number] : nullptr;
  if (object == nullptr) p_report(P_ERROR, "Object not recovered from cookie.");
  return object;
}

extern "C" void end_cookie_fs(vstream* vs) {
  cookie_entry* e = entry_of(vs, false);
  if (e != nullptr) e->finished = 1;
  // The memory goes only when no stream of the thread is live, because another one may be in the
  // middle of its own numbering. Until then finished entries remain and are skipped by entry_of.
  for (uint32_t i = 0; i < cookies.count; i++)
    if (!cookies.entries[i].finished) return;
  cookies.clear();
}

/* ======================================================================
** Property record
*/

extern "C" void reset_props_fso(props_fso* p) {
  static const uint8_t flags2[6] = {3, 3, 1, 3, 3, 0};
  // The flags are single bytes, so filling the array bytewise sets each flag to 3.
  memset(p->flags1, 3, sizeof p->flags1);
  memcpy(p->flags2, flags2, sizeof flags2);
  p->value1 = 0;
  p->value2 = P_NONE;
  // The tape count and the four arrays must already be in place; the tape arrays are written here
  // but not allocated.
  for (uint32_t t = 0; t < p->tapes; t++) {
    p->tape_flags[t] = 3;
    p->tape_value1[t] = 0;
    p->tape_value2[t] = P_NONE;
    p->tape_value3[t] = P_NONE;
  }
  p->value3 = P_NONE;
  p->ext1 = p->ext2 = p->ext3 = 0;
}

extern "C" props_fso* init_props_fso(uint32_t tapes) {
  props_fso* p = (props_fso*)p_calloc(sizeof(props_fso));
  // The count must be set before the reset, whose loop runs up to it and fills all elements of the
  // fresh arrays.
  p->tapes = tapes;
  p->tape_flags = (uint8_t*)p_alloc(tapes);
  p->tape_value1 = (uint32_t*)p_alloc(tapes * 4);
  p->tape_value2 = (uint32_t*)p_alloc(tapes * 4);
  p->tape_value3 = (uint32_t*)p_alloc(tapes * 4);
  reset_props_fso(p);
  return p;
}

// Copies field by field, since a struct assignment would make dst share the arrays of src and lose
// its own. Tapes of dst beyond those of src keep their values.
extern "C" void copy_props_fso(props_fso* dst, const props_fso* src) {
  memcpy(dst->flags1, src->flags1, sizeof dst->flags1);
  dst->value1 = src->value1;
  memcpy(dst->flags2, src->flags2, sizeof dst->flags2);
  dst->value2 = src->value2;
  uint32_t n = dst->tapes < src->tapes ? dst->tapes : src->tapes;
  for (uint32_t t = 0; t < n; t++) {
    dst->tape_flags[t] = src->tape_flags[t];
    dst->tape_value1[t] = src->tape_value1[t];
    dst->tape_value2[t] = src->tape_value2[t];
    dst->tape_value3[t] = src->tape_value3[t];
  }
  dst->value3 = src->value3;
  dst->ext1 = src->ext1;
  dst->ext2 = src->ext2;
  dst->ext3 = src->ext3;
}

extern "C" void write_props_fso(vstream* vs, const props_fso* p) {
  write_head_fs(vs, FS_FAMILY, FS_PROPS_TYPE);
  if (compatibility_date == 0 || compatibility_date > 20040908) {
    // The marker stands where the short layout has its tape count, and this is how read_props_fso
    // tells the two apart.
    write_u32_fs(vs, FS_PROPS_EXTENDED);
    write_u32_fs(vs, p->ext1);
    write_u32_fs(vs, p->ext2);
    write_u32_fs(vs, p->ext3);
  }
  write_u32_fs(vs, p->tapes);
  // Flags are widened to a full word each. The order mixes the two flag arrays and must match
  // read_props_fso step by step, since the stream carries no field names.
  for (int i = 0; i < 6; i++) write_u32_fs(vs, p->flags1[i]);
  for (int i = 0; i < 3; i++) write_u32_fs(vs, p->flags2[i]);
  write_u32_fs(vs, p->flags1[6]);
  write_u32_fs(vs, p->value1);
  write_u32_fs(vs, p->flags2[3]);
  write_u32_fs(vs, p->flags2[4]);
  write_u32_fs(vs, p->value2);
  write_u32_fs(vs, p->flags2[5]);
  // The arrays follow without padding, 1 + 3 * 4 = 13 bytes a tape, so value3 need not start at a
  // multiple of four.
  p_fwrite(p->tape_flags, 1, p->tapes, vs);
  p_fwrite(p->tape_value1, 4, p->tapes, vs);
  p_fwrite(p->tape_value2, 4, p->tapes, vs);
  p_fwrite(p->tape_value3, 4, p->tapes, vs);
  write_u32_fs(vs, p->value3);
}

extern "C" props_fso* read_props_fso(vstream* vs) {
  (void)read_u32_fs(vs);  /* family and type id, read by the caller's dispatch */
  (void)read_u32_fs(vs);
  uint32_t ext[3] = {0, 0, 0};
  uint32_t tapes = read_u32_fs(vs);
  if (tapes == FS_PROPS_EXTENDED) {
    for (int i = 0; i < 3; i++) ext[i] = read_u32_fs(vs);
    tapes = read_u32_fs(vs);
  }
  /* The tape arrays take 13 bytes a tape; a count the stream cannot hold
  ** is damage, not a reason to allocate. */
  uint32_t left = vs->pos < vs->file->size ? vs->file->size - vs->pos : 0;
  // Dividing avoids the overflow that tapes * 13 could have: with 25 bytes left only one tape is
  // accepted. The eof test catches a record that ends within the words read so far.
  if (vs->eof || tapes > left / 13) {
    p_report(P_ERROR, "The property record of an automaton is damaged.");
    return nullptr;
  }
  // Allocation waits until the count has been checked. The caller owns the result and releases it
  // with rm_props_fso.
  props_fso* p = init_props_fso(tapes);
  p->ext1 = ext[0];
  p->ext2 = ext[1];
  p->ext3 = ext[2];
  // Only the low byte of each stored word is kept.
  for (int i = 0; i < 6; i++) p->flags1[i] = (uint8_t)read_u32_fs(vs);
  for (int i = 0; i < 3; i++) p->flags2[i] = (uint8_t)read_u32_fs(vs);
  p->flags1[6] = (uint8_t)read_u32_fs(vs);
  p->value1 = read_u32_fs(vs);
  p->flags2[3] = (uint8_t)read_u32_fs(vs);
  p->flags2[4] = (uint8_t)read_u32_fs(vs);
  p->value2 = read_u32_fs(vs);
  p->flags2[5] = (uint8_t)read_u32_fs(vs);
  p_fread(p->tape_flags, 1, tapes, vs);
  p_fread(p->tape_value1, 4, tapes, vs);
  p_fread(p->tape_value2, 4, tapes, vs);
  p_fread(p->tape_value3, 4, tapes, vs);
  p->value3 = read_u32_fs(vs);
  return p;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
static uint32_t round4(uint32_t n) { return (n + 3) & ~3u; }

// Lays out the struct and its four arrays in one block and returns the bytes used. For 3 tapes
// that is the rounded struct, 4 bytes of flags and three times 12 bytes, 40 more than the struct.
// The caller provides the room. The arrays are part of the buffer, so the copy must not go to
// rm_props_fso.
extern "C" uint32_t props_fso_to_buff(void* buffer, const props_fso* p) {
  char* base = (char*)buffer;
  props_fso* copy = (props_fso*)base;
  // This also copies the pointers to p's arrays. Each is redirected into the buffer below, and the
  // data is taken through p.
  memcpy(copy, p, sizeof(props_fso));
  uint32_t at = round4(sizeof(props_fso));
  copy->tape_flags = (uint8_t*)(base + at);
  memcpy(copy->tape_flags, p->tape_flags, p->tapes);
  at = round4(at + p->tapes);
  uint32_t* const* src[3] = {&p->tape_value1, &p->tape_value2, &p->tape_value3};
  uint32_t** dst[3] = {&copy->tape_value1, &copy->tape_value2, &copy->tape_value3};
  for (int k = 0; k < 3; k++) {
    *dst[k] = (uint32_t*)(base + at);
    memcpy(*dst[k], *src[k], (size_t)p->tapes * 4);
    at = round4(at + p->tapes * 4);
  }
  return at;
}

extern "C" void rm_props_fso(props_fso* p) {
  if (p == nullptr) return;
  // The arrays go first, because their addresses are held in the struct released last.
  p_free(p->tape_flags);
  p_free(p->tape_value1);
  p_free(p->tape_value2);
  p_free(p->tape_value3);
  p_free(p);
}

/* ======================================================================
** Helpers
*/

extern "C" int check_file_fs(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "Unable to open %s.", name);
    return 1;
  }
  // The result is 1 for a file that cannot be opened or lacks the first word, 0 for a wrong or
  // incomplete checksum and 2 for a match.
  int result = 1;
  if (read_u32_fs(vs) == FS_CHECKED_MAGIC) {
    uint32_t stored = read_u32_fs(vs);
    uint64_t c = 0;
    vfile* file = vs->file;
    // The checksum covers what follows its own word, so the loop starts at the position the two
    // reads have left.
    for (uint32_t i = vs->pos; i < file->size; i++)
      c = (((uint64_t)(unsigned char)file->data[i] + 1) * 347 + c) % 100000000;
    // The eof test matters for a file of only four bytes: the missing word reads as 0 and the sum
    // of an empty body is 0, which would otherwise match.
    result = (!vs->eof && c == stored) ? 2 : 0;
  }
  // No cookie was recorded here, yet this still clears the registry when no other stream of the
  // thread is live.
  end_cookie_fs(vs);
  p_fclose(vs);
  return result;
}

// With a slash the result includes it, so "/c" gives "/". The buffer needs room for the whole path
// and its terminator.
extern "C" void dir_of_path(char* out, const char* path) {
  const char* slash = strrchr(path, '/');
  if (slash != nullptr) {
    size_t n = (size_t)(slash - path) + 1;
    memcpy(out, path, n);
    out[n] = '\0';
    return;
  }
  const char* back = strrchr(path, '\\');
  // Here the separator is left out, so "a\b\c.txt" gives "a\b", and a bare name gives an empty
  // string.
  size_t n = back ? (size_t)(back - path) : 0;
  memcpy(out, path, n);
  out[n] = '\0';
}

extern "C" void join_dir_name(char* name, const char* dir) {
  // A name that already has a separator is taken as a path and stays as it is.
  if (strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr) return;
  size_t dl = strlen(dir), nl = strlen(name);
  // The regions overlap, so memcpy would not do. The move takes the terminator along and must come
  // before the directory is written over the old start. The buffer needs both lengths plus 2:
  // "conf" and "words.txt" take 4 + 9 + 2 = 15 bytes.
  memmove(name + dl + 1, name, nl + 1);
  memcpy(name, dir, dl);
  name[dl] = '\\';
}

extern "C" double atof_c(const char* text) { return np_atof_c(text); }

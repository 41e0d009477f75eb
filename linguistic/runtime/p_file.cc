/*
** Thread instances and in-memory files (see p_file.h). Files grow in steps
** of 512 bytes rounded above the highest written position, so the capacity
** always leaves room for the terminator a formatted write puts after its
** text. Tested by file_test.cc.
*/
#include "p_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fs_frame.h"
#include "runtime_state.h"

// Keeps named byte buffers that behave like stdio files, with a separate set for each thread.
// Opening, closing and removing start at p_instance, which finds or builds the calling thread's
// map under registry_lock. That map owns the vfile objects by name and, under a reserved key, the
// slot array of open vstream handles. Handles on one file share its data and size but each has its
// own pos and eof. p_fread, p_fgets, p_fwrite and p_vfprintf work from the handle alone and take
// no lock, so they rely on a file staying with its thread. Until both the registry and its lock
// exist, p_instance gives NULL and nothing can be opened.
std::atomic<htab*> instance_registry{nullptr};
rmutex* registry_lock = nullptr;

namespace {

// The slot array sits in the same table as the files, so its key must be kept away from the file
// functions: a lookup by this name would otherwise hand the array out as a vfile.
const char kSlotsKey[] = "<instances>";
const char kJmpbufKey[] = "<jmpbuf>";
// These names are not reserved. p_fopen("<stdout>", "r") gives a second handle at position 0,
// through which a thread can read back what it printed.
const char* const kStdNames[3] = {"<stdin>", "<stdout>", "<stderr>"};

vstream** slots_of(thread_instance* map) { return (vstream**)search_htab(map, kSlotsKey); }

/* Keys of the instance that name no file. */
bool reserved_key(const char* key) { return strcmp(key, kSlotsKey) == 0 || strcmp(key, kJmpbufKey) == 0; }

/* The file of that name in map, or NULL. */
vfile* find_file(thread_instance* map, const char* name) {
  if (name == nullptr || reserved_key(name)) return nullptr;
  return (vfile*)search_htab(map, name);
}

/* The key under which map stores file, or NULL. */
const char* key_of(thread_instance* map, vfile* file) {
  // A vfile does not know its own name, so the table is walked until an entry's value is this very
  // pointer; the cost grows with the number of entries.
  htab_iter* it = iter_htab(map);
  if (it == nullptr) return nullptr;
  const char* key = nullptr;
  for (htab_entry* e = it->entry; e != nullptr; e = next_iter_htab(it)) {
    if (e->value == file && !reserved_key(e->key)) {
      key = e->key;
      break;
    }
  }
  free(it);
  return key;
}

/* Removes file from map and frees it; -201 when map does not hold it. */
int drop_from(thread_instance* map, vfile* file) {
  const char* key = key_of(map, file);
  if (key == nullptr) return -201;
  // The entry goes before the memory does, so the table never names a freed file. open_count is
  // not looked at here; a handle still open on the file would be left pointing at freed memory.
  remove_htab(map, key);
  free_vfile(file);
  return 0;
}

/* Closes handle on map's slots: the file goes with its last handle when its
** removal is pending; the first slot holding the handle is emptied. */
void close_on(thread_instance* map, vstream* handle) {
  // Its cookie numbers end with it: a stream opened later may get the same
  // handle, and must not refer to objects it never wrote or read.
  end_cookie_fs(handle);
  vfile* file = handle->file;
  // The test keeps the unsigned count from wrapping below zero.
  if (file->open_count > 0) file->open_count--;
  // This may free the file, so handle->file must not be used below this line.
  if (file->open_count == 0 && file->remove_pending) (void)drop_from(map, file);
  vstream** slots = slots_of(map);
  if (slots != nullptr) {
    for (int i = 0; i < P_SLOT_COUNT; i++) {
      if (slots[i] == handle) {
        slots[i] = nullptr;
        break;
      }
    }
  }
  free(handle);
}

/* Makes room in file for a write ending at end: when end reaches the
** capacity the buffer becomes the next multiple of 512 above end. Gaps
** between the old size and start are zero-filled, so stale heap bytes never
** become content. false, with the file unchanged, when it cannot grow. */
bool make_room(vfile* file, uint64_t start, uint64_t end) {
  // Equality also grows the buffer, which keeps capacity strictly above end and leaves the byte at
  // end for a terminator. From a new file of 256 bytes, end = 255 changes nothing, end = 256 gives
  // 512 and end = 512 gives 1024.
  if (end >= file->capacity) {
    uint64_t cap = (end / 512 + 1) * 512;
    // Sizes and positions are 32-bit fields, so the growth is computed in 64 bits and refused here
    // before anything in the file has changed.
    if (cap > UINT32_MAX) return false;
    if (cap > file->room) {
      /* The memory behind the buffer grows geometrically, so that a file
      ** written in small pieces is not reallocated every 512 bytes. */
      uint64_t room = (uint64_t)file->room * 2;
      // Doubling alone can fall short of one large write: with room 256 and end 2000, cap is 2048
      // and doubling gives 512, so room becomes 2048. With room 1024 and cap 1536, room becomes
      // 2048, and the next step to 2048 needs no realloc.
      if (room < cap) room = cap;
      if (room > UINT32_MAX) room = UINT32_MAX;
      char* grown = (char*)realloc(file->data, (size_t)room);
      if (grown == nullptr) return false;
      file->data = grown;
      file->room = (uint32_t)room;
    }
    file->capacity = (uint32_t)cap;
  }
  // A handle may have been moved past the end before writing. start never exceeds end, which is
  // below capacity by now, so the fill stays inside the buffer.
  if (start > file->size) memset(file->data + file->size, 0, (size_t)(start - file->size));
  return true;
}

/* Writes n bytes at the handle's position. */
bool put_bytes(vstream* handle, const void* bytes, uint64_t n) {
  vfile* file = handle->file;
  // Added in 64 bits so that a position near the 32-bit limit cannot wrap and pass for a small
  // end.
  uint64_t end = (uint64_t)handle->pos + n;
  if (!make_room(file, handle->pos, end)) return false;
  if (n > 0) memcpy(file->data + handle->pos, bytes, (size_t)n);
  handle->pos = (uint32_t)end;
  // Size only ever rises here; overwriting earlier bytes leaves it as it was. A write of zero
  // bytes at a position past the end still extends the file to that position.
  if (handle->pos > file->size) file->size = handle->pos;
  return true;
}

/* The handle in slot i of the calling thread. */
vstream* std_handle(int i) {
  thread_instance* map = p_instance();
  vstream** slots = map ? slots_of(map) : nullptr;
  return slots ? slots[i] : nullptr;
}

}  // namespace

/* ======================================================================
** Registry and instance
*/

extern "C" thread_instance* p_instance(void) {
  htab* registry = instance_registry.load(std::memory_order_acquire);
  if (registry == nullptr || registry_lock == nullptr) return nullptr;
  // The mutex is recursive, so a thread that already holds it can call this again.
  if (p_rmutex_lock(registry_lock) != 0) return nullptr;
  char key[16];
  // p_end_thread must build its key in exactly the same way, or it would not find the entry made
  // here.
  snprintf(key, sizeof key, "%d", (int)p_thread_id());
  thread_instance* map = (thread_instance*)search_htab(registry, key);
  // The steps run only as far as needed: build when the lookup found nothing, insert when the
  // build worked. A failed build leaves map NULL, so the body runs only for a finished instance
  // that the registry would not take.
  if (map == nullptr && init_instance(&map) == 0 && !insert_htab(registry, key, map)) {
    rm_instance(map);
    map = nullptr;
  }
  p_rmutex_unlock(registry_lock);
  return map;
}

extern "C" int p_end_thread(void) {
  htab* registry = instance_registry.load(std::memory_order_acquire);
  if (registry == nullptr || registry_lock == nullptr) return 0;
  if (p_rmutex_lock(registry_lock) != 0) return -101;
  char key[16];
  snprintf(key, sizeof key, "%d", (int)p_thread_id());
  thread_instance* map = (thread_instance*)remove_htab(registry, key);
  p_rmutex_unlock(registry_lock);
  // Once out of the registry the instance can no longer be found by its key, so the teardown runs
  // after the lock is released and does not hold up other threads.
  if (map != nullptr) rm_instance(map);
  return 0;
}

extern "C" int init_instance(thread_instance** out) {
  *out = nullptr;
  thread_instance* map = init_htab();
  if (map == nullptr) return -100;
  vstream** slots = (vstream**)calloc(P_SLOT_COUNT, sizeof(vstream*));
  if (slots == nullptr) {
    rm_htab(map);
    return -100;
  }
  if (!insert_htab(map, kSlotsKey, slots)) {
    free(slots);
    rm_htab(map);
    return -201;
  }
  for (int i = 0; i < 3; i++) {
    vfile* file = init_vfile(P_FILE_MIN);
    if (file == nullptr) {
      rm_instance(map);
      return -100;
    }
    // Until the insertion succeeds the file belongs to this function and is freed by hand;
    // afterwards rm_instance finds it in the map.
    if (!insert_htab(map, kStdNames[i], file)) {
      free_vfile(file);
      rm_instance(map);
      return -201;
    }
    // The slot array is still empty and open_vstream takes the lowest free slot, so pass i lands
    // in slot i. p_stdin, p_stdout and p_stderr depend on that order.
    if (open_vstream(file, map, nullptr) == nullptr) {
      rm_instance(map);
      return -100;
    }
  }
  *out = map;
  return 0;
}

// The order matters: handles are closed while the slot array can still be looked up, since
// close_on searches it, and files are freed after the last handle that refers to them. It also
// accepts a half-built map, as init_instance passes one when it fails midway.
extern "C" void rm_instance(thread_instance* map) {
  if (map == nullptr) return;
  vstream** slots = slots_of(map);
  if (slots != nullptr) {
    for (int i = 0; i < P_SLOT_COUNT; i++) {
      vstream* handle = slots[i];
      if (handle == nullptr) continue;
      /* A redirection left behind puts one handle into two slots. */
      for (int j = i + 1; j < P_SLOT_COUNT; j++)
        if (slots[j] == handle) slots[j] = nullptr;
      // Files with a pending removal leave the map during these calls, so the loop over the table
      // below does not meet them again.
      close_on(map, handle);
    }
    remove_htab(map, kSlotsKey);
    free(slots);
  }
  htab_iter* it = iter_htab(map);
  if (it != nullptr) {
    for (htab_entry* e = it->entry; e != nullptr; e = next_iter_htab(it))
      if (!reserved_key(e->key)) free_vfile((vfile*)e->value);
    free(it);
  }
  rm_htab(map);
}

/* ======================================================================
** Handles and files
*/

extern "C" vfile* init_vfile(uint32_t n) {
  if (n < P_FILE_MIN) n = P_FILE_MIN;
  vfile* file = (vfile*)calloc(1, sizeof(vfile));
  if (file == nullptr) return nullptr;
  file->data = (char*)calloc(n, 1);
  if (file->data == nullptr) {
    free(file);
    return nullptr;
  }
  // The capacity starts at n itself, not at a multiple of 512; rounding begins with the first
  // growth in make_room.
  file->capacity = n;
  file->room = n;
  return file;
}

extern "C" void free_vfile(vfile* file) {
  if (file == nullptr) return;
  free(file->data);
  free(file);
}

extern "C" vstream* open_vstream(vfile* file, thread_instance* map, uint32_t* slot) {
  vstream** slots = map ? slots_of(map) : nullptr;
  if (slots == nullptr) return nullptr;
  // The lowest free slot wins, 0 to 2 included. After p_fclose(p_stdout()) the next open takes
  // slot 1, if slot 0 is in use, and becomes the standard output.
  for (uint32_t i = 0; i < P_SLOT_COUNT; i++) {
    if (slots[i] != nullptr) continue;
    vstream* handle = (vstream*)calloc(1, sizeof(vstream));
    if (handle == nullptr) return nullptr;
    handle->file = file;
    // Counted only once the handle exists, so a failed open leaves the file's count as it was.
    file->open_count++;
    slots[i] = handle;
    if (slot != nullptr) *slot = i;
    return handle;
  }
  return nullptr;
}

extern "C" vstream* open_vstream_cur(vfile* file) { return open_vstream(file, p_instance(), nullptr); }

extern "C" vstream* p_fopen(const char* name, const char* mode) {
  thread_instance* map = p_instance();
  if (map == nullptr || name == nullptr || mode == nullptr || reserved_key(name)) return nullptr;
  // Only the first letter of mode counts: "r", "rb" and "r+" act alike, and a handle opened by any
  // of them can also write.
  char how = mode[0];
  vfile* file = find_file(map, name);
  if (how != 'w' && how != 'a') return file ? open_vstream(file, map, nullptr) : nullptr;
  if (file == nullptr) {
    file = init_vfile(P_FILE_MIN);
    if (file == nullptr) return nullptr;
    if (!insert_htab(map, name, file)) {
      free_vfile(file);
      return nullptr;
    }
    vstream* handle = open_vstream(file, map, nullptr);
    if (handle == nullptr) (void)drop_from(map, file);  /* leave nothing behind */
    return handle;
  }
  // The handle is obtained before the content is thrown away, so a lack of slots or memory leaves
  // the old content in place.
  vstream* handle = open_vstream(file, map, nullptr);
  if (handle == nullptr) return nullptr;
  if (how == 'a') {
    // Appending sets the position once, at opening. Later writes follow pos and do not jump back
    // to the end if another handle has lengthened the file.
    handle->pos = file->size;
    return handle;
  }
  char* fresh = (char*)calloc(P_FILE_MIN, 1);
  if (fresh == nullptr) {
    close_on(map, handle);
    return nullptr;
  }
  free(file->data);
  file->data = fresh;
  // Other handles on the file keep their positions. One now past the end reads as end of file, and
  // a write through it zero-fills the gap.
  file->size = 0;
  file->capacity = P_FILE_MIN;
  file->room = P_FILE_MIN;
  return handle;
}

extern "C" int p_fclose(vstream* handle) {
  if (handle == nullptr) return 0;
  thread_instance* map = p_instance();
  if (map == nullptr) return -201;
  close_on(map, handle);
  return 0;
}

extern "C" void close_vstreams(vstream** slots) {
  if (slots == nullptr) return;
  for (int i = 0; i < P_SLOT_COUNT; i++) {
    vstream* handle = slots[i];
    if (handle == nullptr) continue;
    // Starts at i itself, so the array no longer holds the handle when p_fclose frees it, and a
    // handle found in two slots is closed once.
    for (int j = i; j < P_SLOT_COUNT; j++)
      if (slots[j] == handle) slots[j] = nullptr;
    p_fclose(handle);
  }
  free(slots);
}

extern "C" int p_remove(const char* name) {
  thread_instance* map = p_instance();
  if (map == nullptr) return -201;
  vfile* file = find_file(map, name);
  if (file == nullptr) return -201;
  if (file->open_count == 0) return drop_from(map, file);
  // The file stays in the map under its name, and can still be opened, until close_on sees the
  // count reach zero.
  file->remove_pending = 1;
  return 0;
}

extern "C" int drop_vfile(vfile* file) {
  thread_instance* map = p_instance();
  if (map == nullptr) return -201;
  return drop_from(map, file);
}

extern "C" vstream* p_stdin(void) { return std_handle(0); }
extern "C" vstream* p_stdout(void) { return std_handle(1); }
extern "C" vstream* p_stderr(void) { return std_handle(2); }
extern "C" void p_setbinary(vstream*) {}

/* ======================================================================
** Reading and writing
*/

extern "C" size_t p_fread(void* buf, size_t size, size_t n, vstream* handle) {
  vfile* file = handle->file;
  if (handle->pos >= file->size) {
    handle->eof = 1;
    return 0;
  }
  if (size == 0 || n == 0) return 0;
  size_t left = file->size - handle->pos;
  // Dividing instead of multiplying avoids overflow in size * n. With size 4, n 10 and 10 bytes
  // left, 10 > 10 / 4, so all 10 bytes are copied, pos moves by 10 and the result is 2 whole
  // items. eof is set only by the next call.
  size_t bytes = n > left / size ? left : size * n;
  memcpy(buf, file->data + handle->pos, bytes);
  handle->pos += (uint32_t)bytes;
  return bytes / size;
}

extern "C" char* p_fgets(char* buf, int n, vstream* handle) {
  vfile* file = handle->file;
  if (handle->pos >= file->size) {
    handle->eof = 1;
    return nullptr;
  }
  if (n <= 0) return buf;
  uint32_t want = (uint32_t)n - 1;
  uint32_t got = 0;
  bool newline = false;
  while (got < want && handle->pos < file->size) {
    char c = file->data[handle->pos++];
    buf[got++] = c;
    if (c == '\n') {
      newline = true;
      break;
    }
  }
  buf[got] = '\0';
  // Running out of content before the buffer is full counts as the end, unlike the C library's
  // fgets. For a last line "ab" without newline, n = 10 gives NULL with eof set, while n = 3 fills
  // the buffer exactly and returns it.
  if (!newline && got < want) {
    handle->eof = 1;
    return nullptr;
  }
  return buf;
}

extern "C" size_t p_fwrite(const void* buf, size_t size, size_t n, vstream* handle) {
  // Keeps the product within 32 bits; the test for zero protects the division.
  if (n != 0 && size > UINT32_MAX / n) return 0;
  return put_bytes(handle, buf, (uint64_t)size * n) ? n : 0;
}

extern "C" int p_fputc(int c, vstream* handle) {
  char byte = (char)c;
  return put_bytes(handle, &byte, 1) ? c : -1;
}

extern "C" int p_fputs(const char* text, vstream* handle) {
  return put_bytes(handle, text, strlen(text)) ? 0 : -1;
}

extern "C" int p_vfprintf(vstream* handle, uint32_t estimate, const char* format, va_list args) {
  if (handle == nullptr) return -202;
  vfile* file = handle->file;
  uint32_t pos = handle->pos;
  if (!make_room(file, pos, (uint64_t)pos + estimate)) return -100;
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  /* Bounded by what the buffer holds: the estimate can fall short. */
  int n = vsnprintf(file->data + pos, file->capacity - pos, format, args);
  // A result equal to the space left also means truncation, because the terminator needs a byte.
  // The second make_room reserves n + 1, after which the whole text fits.
  if (n >= 0 && (uint64_t)n >= file->capacity - pos) {
    if (!make_room(file, pos, (uint64_t)pos + n + 1)) {
      va_end(again);
      return -100;
    }
    n = vsnprintf(file->data + pos, file->capacity - pos, format, again);
  }
  va_end(again);
  if (n < 0) return n;
  // The terminator is not counted, so the next write starts on top of it.
  handle->pos = pos + (uint32_t)n;
  if (handle->pos > file->size) file->size = handle->pos;
  return n;
}

/* p_vfprintf with the estimate of p_printf_len, taken on a copy of args. */
static int vfprintf_estimated(vstream* handle, const char* format, va_list args) {
  // Tested before the format is walked; p_printf arrives here with NULL when the thread has no
  // instance.
  if (handle == nullptr) return -202;
  va_list probe;
  va_copy(probe, args);
  uint32_t estimate = p_printf_len(format, probe);
  va_end(probe);
  return p_vfprintf(handle, estimate, format, args);
}

extern "C" int p_fprintf(vstream* handle, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vfprintf_estimated(handle, format, args);
  va_end(args);
  return n;
}

extern "C" int p_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vfprintf_estimated(p_stdout(), format, args);
  va_end(args);
  return n;
}

extern "C" int p_vsprintf(char* buf, const char* format, va_list args) {
  // No length is passed on, so buf must already have room for the whole text and its terminator.
  int n = vsprintf(buf, format, args);
  return n < 0 ? -1 : n;
}

/* Reads a decimal number at *p (0 when there is none). */
static uint32_t read_number(const char** p) {
  uint32_t v = 0;
  while (**p >= '0' && **p <= '9') {
    v = v * 10 + (uint32_t)(**p - '0');
    (*p)++;
  }
  return v;
}

// Walks the format as printf would and adds a generous allowance for each conversion. "x=%5d"
// gives 2 + (5 + 64) + 1 = 72. The result need not be exact, since p_vfprintf formats again when
// it falls short.
extern "C" uint32_t p_printf_len(const char* format, va_list args) {
  uint64_t count = 0;
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      count++;
      p++;
      continue;
    }
    p++;
    for (;; p++) {  /* flags */
      if (*p == ' ' || *p == '+') count += 1;
      else if (*p == '#') count += 2;
      else if (*p != '-' && *p != '0') break;
    }
    uint64_t w = read_number(&p);
    uint64_t prec = 0;
    if (*p == '.') {
      p++;
      prec = read_number(&p);
    }
    char length = 0;
    if (*p == 'h' || *p == 'l' || *p == 'L') length = *p++;
    char conv = *p;
    if (conv == '\0') break;
    p++;
    switch (conv) {
      case '%': count += 1; break;
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        // The argument must be fetched with its real type even though its value is unused, or the
        // arguments after it would be read from the wrong place.
        if (length == 'l') (void)va_arg(args, long);
        else (void)va_arg(args, int);
        count += w + 64 + prec;
        break;
      case 'p': (void)va_arg(args, void*); count += w + 64 + prec; break;
      case 'e': case 'E': case 'f': case 'g': case 'G':
        if (length == 'L') (void)va_arg(args, long double);
        else (void)va_arg(args, double);
        count += w + 1024 + prec;
        break;
      case 'c': (void)va_arg(args, int); count += w + 16 + prec; break;
      case 's': {
        const char* s = va_arg(args, const char*);
        // Precision is added rather than used as a limit, so "%.2s" with "abcd" counts 4 + 0 + 2 +
        // 1 = 7 for a text of 2.
        count += s ? strlen(s) + w + prec + 1 : 20;
        break;
      }
      case 'n': (void)va_arg(args, void*); break;
      default: count += w + 1024 + prec + 1; break;  /* the letter counts as text */
    }
  }
  count += 1;
  return count > UINT32_MAX ? UINT32_MAX : (uint32_t)count;
}

extern "C" int copy_vstream_to_file(vstream* handle, const char* name) {
  handle->eof = 0;
  thread_instance* map = p_instance();
  vfile* source = handle->file;
  // Must come before p_fopen: opening the same file with "w" would empty the source before it is
  // copied.
  if (map != nullptr && find_file(map, name) == source) return 0;  /* onto itself: unchanged */
  vstream* out = p_fopen(name, "w");
  if (out == nullptr) {
    handle->pos = 0;
    return -301;
  }
  if (!put_bytes(out, source->data, source->size)) {
    p_fclose(out);
    handle->pos = 0;
    return -100;
  }
  p_fclose(out);
  return 0;
}

extern "C" uint32_t count_blanks_vstream(vstream* handle) {
  vfile* file = handle->file;
  uint32_t n = 0;
  // Goes through the data directly, so the handle's pos and eof stay as they are.
  for (uint32_t i = 0; i < file->size; i++) {
    char c = file->data[i];
    if (c == ' ' || c == '\t' || c == '\n') n++;
  }
  return n;
}

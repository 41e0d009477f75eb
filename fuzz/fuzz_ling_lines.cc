// Fuzzes the linguistic library's readers of in-memory files: random bytes
// go into a file and are read back with p_fgets (in buffers of random
// sizes), the byte and UTF-16 line readers, the word reader, the checked-file
// test and the property record of an automaton.
//
// Input: bytes 0 and 1 pick the p_fgets buffer sizes and the UTF-16 byte
// order, the rest is the file.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "containers.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "vqpm_speller.h"

namespace {

struct input {
  const uint8_t* data;
  size_t size;
};

const char kName[] = "fuzz input";

vstream* reopen() {
  vstream* vs = p_fopen(kName, "r");
  if (vs == nullptr) abort();
  return vs;
}

int read_everything(void* arg) {
  const input& in = *(const input*)arg;
  vstream* w = p_fopen(kName, "w");
  p_fwrite(in.data + 2, 1, in.size - 2, w);
  p_fclose(w);

  // p_fgets in exactly sized buffers, so that a write past one is seen.
  vstream* vs = reopen();
  uint32_t step = in.data[0];
  for (;;) {
    int n = (int)(step % 67);
    step = step * 31 + 7;
    std::vector<char> buf((size_t)n + 1, 'X');
    bool had_bytes = vs->pos < vs->file->size;
    char* got = p_fgets(buf.data(), n, vs);
    // Whatever was read is terminated inside the n bytes given.
    if (n > 0 && had_bytes && memchr(buf.data(), 0, (size_t)n) == nullptr) abort();
    if (buf[(size_t)n] != 'X') abort();
    if (got == nullptr && vs->eof) break;
    if (n == 0 && vs->pos >= vs->file->size) break;
    if (n == 0) vs->pos++;
  }
  p_fclose(vs);

  vs = reopen();
  dstr* line = init_dstr(in.data[1] % 8);
  while (read_line_dstr(line, vs))
    if (line->length >= line->capacity || line->text[line->length] != '\0') abort();
  p_fclose(vs);

  vs = reopen();
  ustr* units = init_ustr(in.data[1] % 5);
  uint32_t order = in.data[1] & 1;
  while (read_line_ustr(units, vs, &order))
    if (units->length == 0 || units->length >= units->capacity) abort();
  p_fclose(vs);

  read_file_dstr(line, kName);
  vs = reopen();
  while (!vs->eof) read_u32_fs(vs);
  p_fclose(vs);
  check_file_fs(kName);

  vs = reopen();
  props_fso* props = read_props_fso(vs);  // damage is reported, ending the call
  rm_props_fso(props);
  p_fclose(vs);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return vqpm_speller_subsystem_init(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  input in = {data, size};
  p_protected_call(read_everything, &in);
  // Everything the run allocated and every file it made go.
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return 0;
}

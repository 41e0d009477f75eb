/*
** The language-identification record of a multi-language speller: three
** integer arrays and an automaton, read, written and freed here and
** interpreted by nobody in the library.
*/
#include "fs_frame.h"
#include "lang_tokenizer.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

// count u32 of the stream, or false when it cannot hold them.
bool read_words(vstream* vs, uint32_t count, uint32_t** out) {
  // The count comes from the file, so it is checked against what the stream still holds before it
  // sizes an allocation.
  if (!stream_holds(vs, count, 4)) return false;
  *out = (uint32_t*)p_calloc((size_t)count * 4 + 4);
  for (uint32_t i = 0; i < count; i++) (*out)[i] = read_u32_fs(vs);
  return !vs->eof;
}

// Writes the count ahead of the values. The reading side differs: read_words expects its caller to
// have read the count already.
void write_words(vstream* vs, uint32_t count, const uint32_t* a) {
  write_u32_fs(vs, count);
  for (uint32_t i = 0; i < count; i++) write_u32_fs(vs, a[i]);
}

}  // namespace

extern "C" void free_language_id(language_id* id) {
  if (id == nullptr) return;
  // Counts of 0 and 1 both mean the last holder. With 2 or more the record stays, and the count
  // drops only when the owner field is 0.
  if (id->ref_count >= 2) {
    if (id->owner == 0) id->ref_count--;
    return;
  }
  // The tests for null matter because read_language_id passes a half-filled record here when a
  // later part fails.
  if (id->array_a) p_free(id->array_a);
  if (id->array_b) p_free(id->array_b);
  if (id->array_c) p_free(id->array_c);
  if (id->automaton) id->automaton->release(id->automaton, 0);
  if (id->tokenizer) id->tokenizer->release(id->tokenizer, 0);
  p_free(id);
}

extern "C" language_id* read_language_id(vstream* vs) {
  // The record's own tag is read and dropped; load_language_id compares the one in the file head.
  read_u32_fs(vs);
  if (read_u32_fs(vs) != 1) {
    p_reportf(0, "[%s,%d,%s] error 0.\n%s", "language_id", __LINE__, "read_language_id", "Unknwon version.\n");
    return nullptr;
  }
  language_id* id = (language_id*)p_calloc(sizeof(language_id));
  bool ok = true;
  id->count_a = read_u32_fs(vs);
  ok = read_words(vs, id->count_a, &id->array_a);
  if (ok) {
    id->automaton = read_fso(vs);
    // Takes the reference that the release in free_language_id gives back; an automaton with keep
    // set is not counted here.
    if (id->automaton != nullptr && id->automaton->keep == 0) id->automaton->ref_count++;
    ok = id->automaton != nullptr;
  }
  // Each part starts where the one before it ended, so after a failure nothing more is read from
  // the stream.
  if (ok) {
    id->count_b = read_u32_fs(vs);
    ok = read_words(vs, id->count_b, &id->array_b);
  }
  if (ok) {
    id->count_c = read_u32_fs(vs);
    ok = read_words(vs, id->count_c, &id->array_c);
  }
  if (!ok) {
    free_language_id(id);
    return nullptr;
  }
  return id;
}

extern "C" void write_language_id(vstream* vs, const language_id* id) {
  write_u32_fs(vs, LANGUAGE_ID_TAG);
  write_u32_fs(vs, 1);
  write_words(vs, id->count_a, id->array_a);
  // The automaton must be set: the call has no test for null, and the reader refuses a record
  // without one. The tokenizer field is not written.
  id->automaton->write(id->automaton, vs);
  write_words(vs, id->count_b, id->array_b);
  write_words(vs, id->count_c, id->array_c);
}

extern "C" language_id* load_language_id(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(0, "I can't open %s.", name);
    return nullptr;
  }
  read_u32_fs(vs);
  if (read_u32_fs(vs) != LANGUAGE_ID_TAG) {
    p_fclose(vs);
    return nullptr;
  }
  language_id* id = read_language_id(vs);
  // Runs even when the record was refused, so both outcomes leave through the same close.
  end_cookie_fs(vs);
  p_fclose(vs);
  return id;
}

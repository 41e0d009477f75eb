/*
** The few helpers every module of the speller shares: the byte append of
** its strings and the references taken on its objects.
*/
#include <math.h>
#include <stdint.h>

#include "containers.h"
#include "sp_phase.h"
#include "speller.h"

extern "C" {

void sp_push_byte(dstr* d, int c) {
  if (d->length + 2 > d->capacity) resize_dstr(d, 2 * d->length + 16);
  d->text[d->length++] = (char)c;
  d->text[d->length] = 0;
}

void sp_take_fso(FSOBJECT* f) {
  if (f == nullptr || f->keep) return;
  if (f->ref_count == 0) f->ref_count = 1;
  f->ref_count++;
}

void sp_release_fso(FSOBJECT* f) {
  if (f != nullptr) f->release(f, 0);
}

void sp_take_matcher(cl_matcher_o* m) {
  if (m == nullptr || m->owner != 0) return;
  if (m->ref_count == 0) m->ref_count = 1;
  m->ref_count++;
}

}  // extern "C"

/*
** The integer weight protocol: an alphabet whose labels are the weights
** themselves, signed 32-bit values taken as u32 labels, with the (min, +)
** semiring as its weight operations (times adds along a path, plus keeps
** the cheaper alternative, minus takes one weight out of another). Weighted
** automata put it on their weight tape. Also the kind record's release,
** shared with the float protocol. Tested by weights_test.cc.
*/
#include <stdio.h>
#include <string.h>

#include "alph_o.h"
#include "fs_frame.h"
#include "p_error.h"

namespace {

const char kSource[] = "..\\..\\src\\alp_int_protocol";

weight_kind* kind_of(alph_o* a) { return (weight_kind*)a->data; }

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/* Optional blanks and sign, then digits, read as a signed 32-bit value
** (clamped to its limits, as a C library with a 32-bit long does), whose
** bits are the label. 0 when there are no digits. */
uint32_t int_num(alph_o*, const char* text) {
  const char* p = text;
  while (is_blank(*p)) p++;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    if (v > (int64_t)INT32_MAX + 1) v = (int64_t)INT32_MAX + 1;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return (uint32_t)(int32_t)v;
}

uint32_t int_str_buf(alph_o*, char* buffer, uint32_t size, uint32_t label) {
  if (size > 0) snprintf(buffer, size, "%d", (int32_t)label);
  return 1;
}

uint32_t int_str(alph_o*, dstr* out, uint32_t label) {
  resize_dstr(out, 30);
  out->length = (uint64_t)snprintf(out->text, (size_t)out->capacity, "%d", (int32_t)label);
  return 1;
}

void int_write(alph_o*, vstream* vs) { write_head_fs(vs, FS_FAMILY, ALP_INT); }

uint32_t int_epsilon(alph_o* a) {
  uint32_t kind = kind_of(a)->kind;
  if (kind == 0 || kind == 1) return 0;
  return kind == 2 ? 1 : P_NONE;
}

void int_set_epsilon(alph_o* a, uint32_t label) {
  uint32_t kind = kind_of(a)->kind;
  check_epsilon(label, kind == 0 || kind == 1, kind == 2, kSource, "alp_int", 138, 147);
}

/* The integer protocol has no alphabet behind it. */
alph_o* int_self(alph_o*) { return nullptr; }

uint32_t int_times(alph_o*, uint32_t x, uint32_t y) { return x + y; }

uint32_t int_plus(alph_o*, uint32_t x, uint32_t y) { return (int32_t)x <= (int32_t)y ? x : y; }

uint32_t int_minus(alph_o*, uint32_t x, uint32_t y) { return y - x; }

alph_o* int_view(alph_o* a) { return a; }

}  // namespace

extern "C" weight_kind* init_weight_kind(uint32_t kind) {
  weight_kind* k = (weight_kind*)p_calloc(sizeof(weight_kind));
  k->kind = kind;
  return k;
}

extern "C" void release_weight_kind(weight_kind* kind, uint32_t owner) {
  if (kind->ref_count < 2)
    p_free(kind);
  else if (kind->owner == owner)
    kind->ref_count--;
}

extern "C" void check_epsilon(uint32_t label, int additive, int multiplicative, const char* source,
                              const char* protocol, int additive_line, int multiplicative_line) {
  if (additive && label != 0)
    p_reportf(P_WARNING, "[%s,%d] error setEpsilon_%s 0.\nEpsilon can only be 0 in the case of additive weights",
              source, additive_line, protocol);
  else if (multiplicative && label != 1)
    p_reportf(P_WARNING,
              "[%s,%d] error setEpsilon_%s 1.\nEpsilon can only be 1 in the case of multiplicative weights", source,
              multiplicative_line, protocol);
}

extern "C" uint32_t protocol_nb(alph_o*) { return P_NONE; }

extern "C" uint32_t protocol_find(alph_o*, const char*, pool_set*) { return P_NONE; }

extern "C" void protocol_release(alph_o* a, uint32_t owner) {
  if (!release_step_alph_o(a, owner)) return;
  release_weight_kind(kind_of(a), owner);
  free_alph_o(a);
}

extern "C" void protocol_destroy(alph_o* a) {
  p_free(a->data);
  free_alph_o(a);
}

namespace {

alph_o_ops make_int_ops() {
  alph_o_ops o = {};
  o.nbSymbols = protocol_nb;
  o.getNum = int_num;
  o.findNum = protocol_find;
  o.getStrBuf = int_str_buf;
  o.getStr = int_str;
  o.getSelf = int_self;
  o.write = int_write;
  o.getEpsilon = int_epsilon;
  o.setEpsilon = int_set_epsilon;
  o.times = int_times;
  o.plus = int_plus;
  o.minus = int_minus;
  o.dicView = int_view;
  o.release = protocol_release;
  o.destroy = protocol_destroy;
  return o;
}

const alph_o_ops kIntOps = make_int_ops();

}  // namespace

extern "C" alph_o* init_alph_o_int(weight_kind* kind) {
  alph_o* a = new_alph_o(ALP_INT, &kIntOps, kind);
  hold_ref(&kind->ref_count, kind->owner);
  return a;
}

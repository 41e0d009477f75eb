/*
** The float weight protocol: labels are the bit patterns of IEEE 754
** single-precision weights. It reads and prints weights but combines none;
** the decimal point is read as a full stop whatever the process locale
** says. Tested by weights_test.cc.
*/
#include <stdio.h>
#include <string.h>

#include "alph_o.h"
#include "fs_frame.h"
#include "p_error.h"

namespace {

const char kSource[] = "..\\..\\src\\alp_float_protocol";

float weight_of(uint32_t label) {
  float f;
  memcpy(&f, &label, 4);
  return f;
}

uint32_t float_num(alph_o*, const char* text) {
  float f = (float)atof_c(text);
  uint32_t label;
  memcpy(&label, &f, 4);
  return label;
}

uint32_t float_str_buf(alph_o*, char* buffer, uint32_t size, uint32_t label) {
  if (size > 0) snprintf(buffer, size, "%f", (double)weight_of(label));
  return 1;
}

uint32_t float_str(alph_o*, dstr* out, uint32_t label) {
  resize_dstr(out, 30);
  out->length = 0;
  out->text[0] = '\0';
  sprintf_dstr(out, "%f", (double)weight_of(label));
  return 1;
}

alph_o* float_self(alph_o* a) { return a; }

void float_write(alph_o*, vstream* vs) { write_head_fs(vs, FS_FAMILY, ALP_FLOAT); }

uint32_t float_epsilon(alph_o* a) {
  uint32_t kind = ((weight_kind*)a->data)->kind;
  return kind <= 1 ? kind : P_NONE;
}

void float_set_epsilon(alph_o* a, uint32_t label) {
  uint32_t kind = ((weight_kind*)a->data)->kind;
  check_epsilon(label, kind == 0, kind == 2, kSource, "alp_float", 127, 136);
}

}  // namespace

namespace {

alph_o_ops make_float_ops() {
  alph_o_ops o = {};
  o.nbSymbols = protocol_nb;
  o.getNum = float_num;
  o.findNum = protocol_find;
  o.getStrBuf = float_str_buf;
  o.getStr = float_str;
  o.getSelf = float_self;
  o.write = float_write;
  o.getEpsilon = float_epsilon;
  o.setEpsilon = float_set_epsilon;
  o.release = protocol_release;
  o.destroy = protocol_destroy;
  return o;
}

const alph_o_ops kFloatOps = make_float_ops();

}  // namespace

extern "C" alph_o* init_alph_o_float(weight_kind* kind) {
  alph_o* a = new_alph_o(ALP_FLOAT, &kFloatOps, kind);
  hold_ref(&kind->ref_count, kind->owner);
  return a;
}

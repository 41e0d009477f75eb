/*
** _union: the union of two stored automata or transducers, built at once or
** as a lazy union that is expanded when walked. The speller build unites its
** two correction transducers with it and turns the generic result back into
** a TR_L143 with _trst -from_fso.
*/
#include <stdlib.h>
#include <string.h>

#include "at_l13.h"
#include "at_l44.h"
#include "fs_frame.h"
#include "fsobject_lazy.h"
#include "fsobject_unify.h"
#include "mul_hf.h"
#include "mul_l4.h"
#include "p_error.h"
#include "tool_args.h"
#include "tool_options.h"
#include "tr_l143.h"

namespace {

const char* const usage_lines[] = {
    "_union [-T [-d]] [-m] aut 1 aut2 >OUT",
    "_union aut1 aut2 [-dyn [-unify] [-reset_full| -reset_bound BOUND|-noreset]]>OUT",
    "_union aut1 aut2 [-sim [-unify] ]>OUT",
    "_union -mul [-T [-d]] [-m] AUT1 .. AUTn >OUT",
    "_union -mul [-T [-d]] [-m] - <AUT1 .. AUTn  >OUT",
};

struct union_args {
  int dyn = 0, unify = 0, sim = 0, mul = 0, force_at_l44 = 0;
  int reset_full = 0, reset_bound = 0, noreset = 0;
  uint32_t bound = 0;
  const char* files[2] = {nullptr, nullptr};
  int nfiles = 0;
  int too_many = 0;
  int help = 0;
};

// Made only of the digits 0 to 9 (the empty word included).
bool all_digits(const char* w) {
  for (; *w; w++)
    if (*w < '0' || *w > '9') return false;
  return true;
}

// 1 when -reset_bound lacks its value (its message written).
int parse_union(int argc, char** argv, union_args* a) {
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    if (strcmp(w, "-dyn") == 0) a->dyn = 1;
    else if (strcmp(w, "-unify") == 0) a->unify = 1;
    else if (strcmp(w, "-reset_full") == 0) a->reset_full = 1;
    else if (strcmp(w, "-reset_bound") == 0) {
      const char* v = tool_value(argc, argv, i, nullptr);
      if (v == nullptr) return 1;
      a->reset_bound = 1;
      a->bound = (uint32_t)strtoul(v, nullptr, 10);
    } else if (strcmp(w, "-noreset") == 0) a->noreset = 1;
    else if (strcmp(w, "-sim") == 0) a->sim = 1;
    else if (strcmp(w, "-mul") == 0) a->mul = 1;
    else if (strcmp(w, "-force_at_l44") == 0) a->force_at_l44 = 1;
    else if (strcmp(w, "-h") == 0) {
      a->help = 1;
      return 0;
    } else if (w[0] != '-' && !all_digits(w)) {
      if (a->nfiles < 2) a->files[a->nfiles] = w;
      else a->too_many = 1;
      a->nfiles++;
    }
    // "-", -T, -d, -m and every other word: no effect.
  }
  return 0;
}

// One input: its type id and what was read.
struct union_input {
  uint32_t type = 0;
  AT_L13* atl13 = nullptr;
  MUL_L4* mul = nullptr;
  TR_L143* trans = nullptr;
  mul_hf* coded = nullptr;
  FSOBJECT* fso = nullptr;  // the generic input, or the wrapper made here
};

// 1 after its message when the file cannot be used.
int read_input(const char* name, union_input* in) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_fprintf(p_stderr(), "ERROR: _union: unable to open %s\n", name);
    return 1;
  }
  read_u32_fs(vs);
  in->type = read_u32_fs(vs);
  int rc = 0;
  if (in->type == T_AT_L13) in->atl13 = read_atl13(vs);
  else if (in->type == T_MUL_L4) in->mul = read_mul_l4(vs);
  else if (in->type == FSO_GENERIC) in->fso = read_fsobject(vs, read_u32_fs(vs));
  else if (in->type == T_TR_L143) in->trans = read_tr_l143(vs);
  else if (in->type == T_MUL_HF) in->coded = read_mul_hf(vs);
  else {
    p_fprintf(p_stderr(), "ERROR: _union: unknown input file in %s\n", name);
    rc = 1;
  }
  if (rc == 0 && in->atl13 == nullptr && in->mul == nullptr && in->trans == nullptr && in->coded == nullptr &&
      in->fso == nullptr)
    rc = 1;
  end_cookie_fs(vs);
  p_fclose(vs);
  return rc;
}

// The generic object of an input: the one read, or a wrapper made here.
FSOBJECT* wrap_input(union_input* in) {
  if (in->type == FSO_GENERIC) return in->fso;
  if (in->fso != nullptr) return in->fso;
  if (in->type == T_AT_L13) in->fso = atl13_to_fso(in->atl13);
  else if (in->type == T_TR_L143) in->fso = tr_l143_to_fso(in->trans);
  else if (in->type == T_MUL_HF) in->fso = mul_hf_to_fso(in->coded);
  else in->fso = mul_l4_to_fso(in->mul);
  return in->fso;
}

void release_input(union_input* in) {
  if (in->type != FSO_GENERIC && in->fso != nullptr) free_fso(&in->fso);
  if (in->type == T_AT_L13) tool_release_atl13(in->atl13);
  else if (in->type == T_MUL_L4) free_mul_l4(in->mul, 0);
  else if (in->type == T_TR_L143) free_tr_l143(in->trans, 0);
  else if (in->type == T_MUL_HF) free_mul_hf(in->coded);
  else if (in->fso != nullptr && in->fso->release) in->fso->release(in->fso, 0);
}

// The lazy union of the two inputs in generic form. The union holds one
// reference on each input object; the tool keeps its own, so the inputs
// outlive the union and are released with the others.
void write_lazy_union(const union_args& a, union_input* in) {
  uint32_t policy = LAZY_RESET_FULL, bound = FSO_NONE;
  if (a.reset_full) policy = LAZY_RESET_FULL, bound = 0;
  else if (a.reset_bound) policy = LAZY_RESET_BOUND, bound = a.bound;
  else if (a.noreset) policy = LAZY_RESET_NEVER, bound = 0;
  FSOBJECT* f1 = wrap_input(&in[0]);
  FSOBJECT* f2 = wrap_input(&in[1]);
  fso_take_ref(&f1->ref_count, f1->keep);
  fso_take_ref(&f2->ref_count, f2->keep);
  void* storage = init_dyn_union_fso(f1, f2, (uint32_t)a.unify, policy, bound);
  tool_write_generic(p_stdout(), lazy_to_fso(new_dyn_union_fso(), storage));
}

// Two byte-to-u32 transducers (the speller build's correction lists) unite
// into a transducer of the same class, which _trst -from_fso gives back in
// its own form. Outputs of different kinds mean different things; outputs
// of two dictionaries are first put into one, which the union keeps.
void write_transducer_union(union_input* in) {
  FSOBJECT* f1 = wrap_input(&in[0]);
  FSOBJECT* f2 = wrap_input(&in[1]);
  if (in[0].trans->output_kind != in[1].trans->output_kind || !unify_alphs_fso(f1, f2)) {
    p_report(0, "The alphabets of the objects to be unified are incompatible");
    return;
  }
  uint32_t n = 2 * (f1->nb_states + f2->nb_states);
  TR_L143* united = init_tr_l143(n ? n : 1);
  share_output_tr_l143(united, in[0].trans);
  FSOBJECT* r = tr_l143_to_fso(united);
  lset2* pairs = init_lset2(n ? n : 1);
  unify_fso_buff(r, f1, f2, pairs);
  rm_lset2(pairs);
  tool_write_generic(p_stdout(), r);
}

int unite(const union_args& a, union_input* in) {
  bool both_atl13 = in[0].type == T_AT_L13 && in[1].type == T_AT_L13;
  bool both_mul = in[0].type == T_MUL_L4 && in[1].type == T_MUL_L4;
  if ((both_atl13 || both_mul) && !a.dyn && a.sim) {
    p_fputs("ERROR: _union -sim: option not yet implemented\n", p_stderr());
    return 1;
  }
  if (a.dyn) {
    write_lazy_union(a, in);
  } else if (both_atl13) {
    uint32_t n = 2 * (in[0].atl13->nb_states + in[1].atl13->nb_states);
    AT_L13* r = init_atl13(n);
    lset2* pairs = init_lset2(n ? n : 1);
    union_atl13(r, in[0].atl13, in[1].atl13, pairs);
    rm_lset2(pairs);
    write_head_fs(p_stdout(), FS_FAMILY, T_AT_L13);
    write_atl13(p_stdout(), r);
    tool_release_atl13(r);
  } else if (both_mul) {
    MUL_L4* r = unify_mul_l4(in[0].mul, in[1].mul);
    write_head_fs(p_stdout(), FS_FAMILY, T_MUL_L4);
    write_mul_l4(p_stdout(), r);
    free_mul_l4(r, 0);
  } else if (a.force_at_l44) {
    FSOBJECT* f1 = wrap_input(&in[0]);
    FSOBJECT* f2 = wrap_input(&in[1]);
    uint32_t n = 2 * (f1->nb_states + f2->nb_states);
    FSOBJECT* r = at_l44_to_fso(init_at_l44(n, nullptr));
    lset2* pairs = init_lset2(n ? n : 1);
    unify_fso_buff(r, f1, f2, pairs);
    rm_lset2(pairs);
    tool_write_generic(p_stdout(), r);
  } else if (in[0].type == T_TR_L143 && in[1].type == T_TR_L143) {
    write_transducer_union(in);
  } else {
    FSOBJECT* r = unify_fso(wrap_input(&in[0]), wrap_input(&in[1]));
    if (r != nullptr) tool_write_generic(p_stdout(), r);
  }
  return 0;
}

}  // namespace

extern "C" int _union(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  union_args a;
  if (argc == 1) a.help = 1;
  else if (parse_union(argc, argv, &a) != 0) return 1;
  if (a.help) {
    for (const char* line : usage_lines) p_fprintf(p_stdout(), "%s\n", line);
    return 0;
  }
  if (a.mul) {
    p_fputs("ERROR: _union -mul: option not yet implemented.\n", p_stderr());
    return 1;
  }
  if (a.too_many) {
    p_fputs("ERROR: _union: too many arguments.\n", p_stderr());
    return 1;
  }
  if (a.nfiles < 2) {
    p_fputs("ERROR: _union: insufficient number of arguments.\n", p_stderr());
    return 1;
  }
  union_input in[2];
  int rc = read_input(a.files[0], &in[0]);
  if (rc == 0 && (rc = read_input(a.files[1], &in[1])) != 0) release_input(&in[0]);
  if (rc != 0) return 1;
  rc = unite(a, in);
  release_input(&in[0]);
  release_input(&in[1]);
  end_cookie_fs(p_stdout());
  return rc;
}

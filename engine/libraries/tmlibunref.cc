/*
** The unreference services of the six library kinds, which the shared
** knowledge-base object calls for every stub of a kind when it is
** destroyed and the kinds' unload calls use, and the comparison of two
** scheme stubs' option words. Each unreference drops one reference through
** the library manager, which runs the kind's unloader at the last one.
**
** Tested by ../core/library_test.cc.
*/
#include <assert.h>

#include "vqi_library.h"

/* One reference less; positive results of the manager become 0. */
static int unref_folded(vq_session* h, vq_library_stub* stub, uint32_t type) {
  assert(!stub || stub->type == type);
  (void)type;
  int rc = vqi_library_unref(h, stub);
  return rc > 0 ? 0 : rc;
}

int vqi_chopper_unref(vq_session* h, vq_library_stub* chopper) {
  return unref_folded(h, chopper, VQ_LIB_CHOPPER);
}

int vqi_grammar_unref(vq_session* h, vq_library_stub* stub) {
  return unref_folded(h, stub, VQ_LIB_GRAMMAR);
}

int vqi_rezizuz_unref(vq_session* h, vq_library_stub* stub) {
  return unref_folded(h, stub, VQ_LIB_REZIZUZ);
}

int vqi_regexlib_unref(vq_session* h, vq_library_stub* stub) {
  return unref_folded(h, stub, VQ_LIB_REGEX);
}

int vqi_scheme_unref(vq_session* h, vq_library_stub* stub) {
  return unref_folded(h, stub, VQ_LIB_SCHEME);
}

int vqi_vocab_unref(vq_session* h, vq_library_stub* stub) {
  return unref_folded(h, stub, VQ_LIB_VOCAB);
}

/* The options word a scheme stub was registered with: the one kept in its
** argument block (a stub without a block has none set). The scheme kind
** makes one stub per distinct setting, so a loaded scheme carries the same
** word as its block. */
static uint32_t scheme_options(const vq_library_stub* stub) {
  if (!stub) return 0;
  const vq_scheme_library_arg* arg =
      reinterpret_cast<const vq_scheme_library_arg*>(stub->loader.arg);
  return arg ? arg->options : 0;
}

/* *flag = 1 when the two schemes' option words differ in any of the bits
** 0x603, else 0. 0. */
int vqi_scheme_options_compare(const vq_library_stub* a, const vq_library_stub* b,
                               uint32_t* flag) {
  *flag = ((scheme_options(a) ^ scheme_options(b)) & VQ_SCHEME_OPTIONS_COMPARED) != 0;
  return 0;
}

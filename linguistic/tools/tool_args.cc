/*
** The value of an option. Every tool main of this folder reads the argument
** after an option through tool_value, so an option given last never reads
** past the argument vector that p_run_main's caller built.
*/
#include "tool_args.h"

#include "at_l13.h"
#include "fs_frame.h"
#include "fsobject.h"
#include "p_file.h"

extern "C" const char* tool_value(int argc, char** argv, int i, const char* missing) {
  if (i + 1 < argc) return argv[i + 1];
  if (missing != nullptr) p_fputs(missing, p_stderr());
  else p_fprintf(p_stderr(), "Missing argument after %s.\n", argv[i]);
  return nullptr;
}

extern "C" int tool_has_next(int argc, int i) { return i + 1 < argc; }

extern "C" void tool_release_atl13(AT_L13* a) {
  if (a == nullptr || a->keep != 0) return;
  if (a->ref_count < 2) free_atl13(a);
  else a->ref_count--;
}

extern "C" void tool_write_generic(vstream* out, FSOBJECT* fso) {
  write_head_fs(out, FS_FAMILY, FSO_GENERIC);
  fso->write(fso, out);
  if (fso->release) fso->release(fso, 0);
}

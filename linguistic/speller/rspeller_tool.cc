/*
** The ranked-speller tool _rspeller: "-build" assembles a ranked speller
** from its one-line configuration and writes it to standard output (the
** last step of the speller build), "-s" ranks every line of standard input
** with a saved ranked speller and prints each token's candidates. While it
** runs, its reporter holds the error-callback slot; the handler it found
** there is put back when it returns or is ended by an error.
*/
#include <string.h>

#include "p_error.h"
#include "rspell.h"
#include "tool_options.h"

namespace {

/* Prints a report and lets the run go on with what the reader returned. */
void rspeller_reporter(uint32_t kind, const char* text) {
  p_fprintf(p_stderr(), "Pelmora Exception, Message=%s (%d).\n", text, (int)kind);
}

/* Holds the reporter in the slot for one run and gives the slot back. */
struct reporter_slot {
  p_error_fn found = p_error_callback();
  reporter_slot() { p_set_error_callback(rspeller_reporter); }
  ~reporter_slot() { p_set_error_callback(found); }
};

[[noreturn]] void fail_missing() {
  p_fprintf(p_stderr(), "Insufficient number of arguments.\n");
  p_throw();
}

int build_mode(const char* config) {
  rspeller* r = read_rspeller_config_file(config);
  if (r == nullptr) return 1;
  vstream* out = p_stdout();
  write_u32_fs(out, 1);
  write_u32_fs(out, T_RSPELLER);
  write_rspeller(out, r);
  rm_rspeller(r);
  return 0;
}

int spell_mode(const char* file) {
  rspeller* rs = load_rspeller(file);
  if (rs == nullptr) return 1;
  rspell_limits* limits = init_rspell_limits();
  rspell_scratch* scratch = init_rspell_scratch();
  rspell_result* result = init_rspell_result();
  rspell_listing* listing = init_rspell_listing();
  dstr* line = init_dstr(256);
  vstream* in = p_stdin();
  while (in != nullptr && read_line_dstr(line, in)) {
    rspell(result, line->text, rs, limits, scratch, 0);
    result_to_listing(listing, result);
    print_rspell_listing(p_stdout(), listing);
  }
  rm_dstr(line);
  rm_rspell_listing(listing);
  rm_rspell_result(result);
  rm_rspell_scratch(scratch);
  rm_rspell_limits(limits);
  rm_rspeller(rs);
  return 0;
}

}  // namespace

/* See rspell.h. */
extern "C" int _rspeller(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  if (argc < 2) return 0;
  reporter_slot slot;
  int mode = 0;
  const char* file = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    if (strcmp(w, "-h") == 0) {
      p_fprintf(p_stdout(), "_rspeller -s english.rs < some.wordlist\n");
      p_fprintf(p_stdout(), "_rspeller -build rspeller.config > english.rs\n");
      p_throw();
    } else if (strcmp(w, "-build") == 0 || strcmp(w, "-s") == 0) {
      if (i + 1 >= argc) fail_missing();
      mode = w[1] == 'b' ? 1 : 2;
      file = argv[++i];
    }
  }
  if (mode == 1) return build_mode(file);
  if (mode == 2) return spell_mode(file);
  return 0;
}

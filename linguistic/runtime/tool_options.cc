/*
** The common options of the tool mains (see tool_options.h). Tested by
** tool_options_test.cc.
*/
#include "tool_options.h"

#include <string.h>

#include <vector>

#include "fs_frame.h"
#include "p_error.h"

// Scans a tool's words once from left to right, acts on each common option when it is met and
// marks its words; a second loop then closes the gaps in the same array. Results go to log_calls
// and compatibility_date, to the tool's standard output and to the error callback.
uint32_t log_calls = 0;

namespace {

// One entry is one printed line. VersionCommandLineAndHelp counts 30 lines, so a change in the
// number of entries must be matched there.
const char* const kHelp[] = {
    "-pph:",
    " Prints the list of available global options",
    "-version:",
    "  Prints the version of the current system on stdout",
    "-CL:",
    "  Prints the command line that launched the command",
    "-op:",
    "  the function don't check whether the function arguments are correct",
    "-secure_level N",
    "  N=0 : no argument checking",
    "  N=1 : simple argument checking",
    "  N=2 : more complexe argument checking",
    "  N=3 ...",
    "-secure_internal N",
    "-fd (full debug: secure_level=2 and secure_internal=2).",
    "-fd2 (full debug2: secure_level=10 and secure_internal=10).",
    "-log:",
    "  Prints a log of the function called",
    "-traceop OPERATION",
    "  traces operations in which operations can be one of",
    "   INTER",
    "   DET",
    "  SUPP_EPSI",
    "   MIN",
    "   PRUNE",
    "traceop_list : displays the list of traceable operations.",
    "-tracefunc functionname",
    "  traces within a function (if possible) in which functionname is the",
    "  name of a function.",
    "-tracefunc_list: displays the list of traceable functions.",
};

// Compares whole words, case included: "-fd2" is not taken for "-fd", and "-OP" stays with the
// tool.
bool is(const char* arg, const char* option) { return strcmp(arg, option) == 0; }

/* The decimal value of a date argument: leading blanks and a sign, then the
** digits up to the first non-digit (0 when there are none). */
uint32_t date_value(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  uint32_t v = 0;
  // Unsigned arithmetic wraps on overflow, so "4294967297" gives 1. "-5" is read as 5 and returned
  // as 4294967291.
  for (; *text >= '0' && *text <= '9'; text++) v = v * 10 + (uint32_t)(*text - '0');
  return negative ? (uint32_t)(0u - v) : v;
}

/* The options that take a word after them: ERROR without it, else WARNING
** and both words go. */
struct worded {
  const char* option;
  const char* missing;
  const char* deprecated;
};
// The parser loops over these rows, so another option that only swallows one word needs just a new
// row.
const worded kWorded[] = {
    {"-tracefunc", "The option -tracefunc should be followed by a function name", "-tracefunc is deprecated"},
    {"-traceop", "The option -traceop should be followed by an operation name", "-traceop is deprecated"},
};

}  // namespace

extern "C" void print_global_options_help(vstream* out) {
  for (const char* line : kHelp) p_fprintf(out, "%s\n", line);
}

// The array and *argc are written only after the scan. If p_throw or a reported error ends the run
// earlier, both are unchanged, though settings made by earlier words stay.
extern "C" void parse_global_options(int* argc, char*** argv) {
  if (argc == nullptr || argv == nullptr || *argv == nullptr) return;
  int n = *argc;
  char** args = *argv;
  // A negative count becomes 0 here; cast to size_t directly it would ask for a huge vector.
  std::vector<bool> removed((size_t)(n > 0 ? n : 0), false);
  for (int i = 1; i < n; i++) {
    const char* a = args[i];
    if (is(a, "-pph") || is(a, "-hpup") || is(a, "-puph")) {
      print_global_options_help(p_stdout());
      p_throw();
    } else if (is(a, "-version")) {
      p_printf("pp version: %s\n", "v2.06");
      p_printf("PPVERSION ID: %d\n", FS_FAMILY);
      p_printf("Pmlib version: %s\n", "Unknown Pmlib version");
      removed[i] = true;
    } else if (is(a, "-CL")) {
      // Leaves out words already marked, but shows -CL itself and later options: "_t -op a -CL b"
      // prints "_t a -CL b ".
      for (int k = 0; k < n; k++)
        if (!removed[k]) p_printf("%s ", args[k]);
      p_printf("\n");
      removed[i] = true;
    } else if (is(a, "-op") || is(a, "-insecure") || is(a, "-fd") || is(a, "-fd2") || is(a, "-no_valgrind")) {
      removed[i] = true;
    } else if (is(a, "-tracefunc_list") || is(a, "-traceop_list")) {
      p_reportf(P_WARNING, "%s is deprecated", a);
      removed[i] = true;
    } else if (is(a, "-log")) {
      log_calls = 1;
      removed[i] = true;
    } else if (is(a, "-compatibility_date")) {
      removed[i] = true;
      if (i + 1 >= n) {
        p_report(P_ERROR, "Missing argument after the option -compatibility_date");
        // Reached only when the error callback returns; the option is already marked and the scan
        // goes on.
        continue;
      }
      // Stepping i onto the value keeps it from being matched as an option: after this option,
      // "-op" is just a date of 0.
      compatibility_date = date_value(args[++i]);
      removed[i] = true;
    } else {
      for (const worded& w : kWorded) {
        if (!is(a, w.option)) continue;
        removed[i] = true;
        if (i + 1 >= n) {
          p_report(P_ERROR, w.missing);
          break;
        }
        p_report(P_WARNING, w.deprecated);
        removed[++i] = true;
        break;
      }
    }
  }
  int kept = 0;
  // kept never exceeds i, so no pointer is overwritten before it has been read.
  for (int i = 0; i < n; i++)
    if (!removed[i]) args[kept++] = args[i];
  *argc = kept;
}

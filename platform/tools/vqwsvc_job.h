/*
** The data-service side of the worker child vqwsvc: its job files and the
** conversation with the server's worker client (platform/svcclient.h).
**
** A job file (".ddf" under <jobs root>/data_services) has one directive a
** line; blank lines and lines starting with '#' are skipped:
**   description <text>                     also the job property "_DESCRIPTION"
**   input_field <name> <type 0-6> <length, negative for none>
**   output_field <name> <type> <length>
**   input_variable <name>
**   output_variable <name> = <text, where ${name} is an input variable's value>
**   property <name> = <value> | <value> ...     (edp_property the same)
**   <output> = copy <input> | upper <input> | concat <input> <input> ...
**            | standardize <definition> <input>
**                          the engine's standardization of each value with
**                          that definition (see set_standardizer)
**   rows_per_request <n>   rows asked for at a time (default 100)
**   sleep <ms>             before the output is sent
**   error <text>           the run ends with this error instead of output
**   log <text>             a log line for the server during each run
**   die_after_rows <n>     dies in the middle of its output once n rows are read
*/
#ifndef PLATFORM_TOOLS_VQWSVC_JOB_H
#define PLATFORM_TOOLS_VQWSVC_JOB_H

#include <optional>
#include <string>
#include <vector>

namespace vqwsvc {

struct field {
  std::string name;
  int type = 2;
  int length = 0;
};

/* One row operation: output = op inputs (standardize: its definition). */
struct operation {
  std::string output, op;
  std::vector<std::string> inputs;
  std::string definition;
};

struct job {
  std::string description;
  std::vector<field> in_fields, out_fields;
  std::vector<std::string> in_vars;
  std::vector<std::pair<std::string, std::string>> out_vars;  /* name, template */
  std::vector<std::pair<std::string, std::vector<std::string>>> props, edp_props;
  std::vector<operation> ops;
  int rows_per_request = 100;
  int sleep_ms = 0;
  bool has_error = false;
  std::string error;
  std::vector<std::string> logs;
  long die_after_rows = -1;
};

/* Parses a job file's text: true with *out, else false with *why (the line
** and what is wrong with it). */
bool parse_job(const std::string& text, job* out, std::string* why);

using cell = std::optional<std::string>;

/* Standardizes one value with a definition: the standard value, or absent
** when it cannot be standardized. */
using standardizer = cell (*)(const std::string& definition, const std::string& value);
/* What the standardize operation runs; without one its outputs are absent. */
void set_standardizer(standardizer fn);

/* The output row (one cell per output field) for one input row (one cell
** per input field); an output without an operation, or whose inputs are
** absent, is absent. */
std::vector<cell> run_row(const job& j, const std::vector<cell>& in);

/* Serves the worker client over fd until it goes; root is the jobs root.
** note writes one line to the worker's log. The process's exit code. */
int serve(int fd, const std::string& root, void (*note)(const std::string& line));

}  // namespace vqwsvc

#endif /* PLATFORM_TOOLS_VQWSVC_JOB_H */

/*
** vqmatchcodes: adds a match-code field to a CSV file, made by the engine
** from another field, so that a clustering step can group rows whose
** values differ only as the match definition allows (near-duplicate
** names).
**
**   vqmatchcodes KB DEFINITION SENSITIVITY FIELD CODEFIELD INPUT [OUTPUT]
**
** KB is the knowledge base's folder, DEFINITION a match definition of its
** English (United States) locale ("Name", "Address" ...), SENSITIVITY one
** of 50 to 95 in steps of 5. Every row of INPUT (the CSV form of the step
** host, typed or untyped header) gets the code of its FIELD in a new last
** field CODEFIELD (a string; null when FIELD is null). The output goes to
** OUTPUT or to standard output. Exit status 0, 1 when the engine or a file
** fails (with the reason on standard error), 2 for bad arguments. The
** engine finds its folder on PATH (or through VQEXEC_HOME); when it does
** not, the reason names the places it looked in and the folder of the
** engine library this program runs with, the one to add to PATH.
*/
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stepengine.h"
#include "tamsel.h"

namespace {

/* A cell as vqsteprun writes one: nothing for null, quoted when empty or
** holding a separator. */
std::string cell(const VqbDatavar& v) {
  if (v.isNull()) return "";
  std::string t = stepValueText(v);
  if (!t.empty() && t.find_first_of(",\"\r\n") == std::string::npos) return t;
  std::string q = "\"";
  for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

int fail(const std::string& text) {
  fprintf(stderr, "vqmatchcodes: %s\n", text.c_str());
  return 1;
}

/* Why the engine did not start when it did not find its home (-708): the
** engine looks for the folder that holds its library in VQEXEC_HOME's
** "bin", in each folder of PATH and in the current folder, in this order;
** the text names each place and the folder of the library this program
** runs with, which is the one to add. */
std::string home_not_found(int rc) {
  std::string library = "the engine library", folder;
  Dl_info info;
  if (dladdr((const void*)&vq_init, &info) != 0 && info.dli_fname != nullptr) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) file = info.dli_fname;
    library = file.filename().string();
    folder = file.parent_path().string();
  }
  const char* home = getenv("VQEXEC_HOME");
  const char* path = getenv("PATH");
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  std::string text = "the engine did not start (" + std::to_string(rc) + "): it found no folder holding " + library +
                     " in VQEXEC_HOME/bin (" +
                     (home && *home ? std::string(home) + "/bin" : std::string("VQEXEC_HOME is not set")) +
                     "), in the folders of PATH (" + (path && *path ? path : "PATH is empty") +
                     ") or in the current folder (" + cwd + ")";
  if (!folder.empty()) text += "; this program runs with " + folder + "/" + library + ": add " + folder + " to PATH";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || argc > 8) {
    fprintf(stderr, "usage: vqmatchcodes KB DEFINITION SENSITIVITY FIELD CODEFIELD INPUT [OUTPUT]\n");
    return 2;
  }
  char* end = nullptr;
  long sensitivity = strtol(argv[3], &end, 10);
  if (*end != '\0' || sensitivity < 50 || sensitivity > 95 || sensitivity % 5 != 0) {
    fprintf(stderr, "vqmatchcodes: the sensitivity is one of 50, 55 ... 95\n");
    return 2;
  }
  StepCsvReader reader;
  std::vector<StepTable::Field> fields;
  std::string error;
  if (!reader.openFile(argv[6], &error) || !reader.readHeader(&fields, &error)) return fail(error);
  size_t field = fields.size();
  for (size_t f = 0; f < fields.size(); f++)
    if (fields[f].name == argv[4]) field = f;
  if (field == fields.size()) return fail(std::string(argv[6]) + " has no field \"" + argv[4] + "\"");

  vq_session* h = nullptr;
  int rc = vq_init(&h, nullptr);
  if (rc == -708) return fail(home_not_found(rc));
  if (rc < 0) return fail("the engine did not start (" + std::to_string(rc) + ")");
  if ((rc = vq_mrl_path_set(h, argv[1])) < 0 || (rc = vq_mrl_locale_load(h, 29840, 0xFFFFFFFFu)) < 0) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    vq_error_info_get(h, &code, text);
    vq_close(h);
    return fail(std::string(argv[1]) + " could not be opened (" + std::to_string(rc) + "): " + text);
  }
  FILE* out = argc == 8 ? fopen(argv[7], "w") : stdout;
  if (out == nullptr) {
    vq_close(h);
    return fail(std::string(argv[7]) + ": " + strerror(errno));
  }
  std::string line;
  for (const StepTable::Field& f : fields) {
    line += f.name + ":" + stepTypeName(f.type);
    if (f.type == STEP_TYPE_STRING && f.maxBytes > 0) line += "(" + std::to_string(f.maxBytes) + ")";
    line += ",";
  }
  line += std::string(argv[5]) + ":string\n";
  fputs(line.c_str(), out);
  std::vector<VqbDatavar> values(fields.size());
  std::vector<VqbDatavar*> slots;
  for (VqbDatavar& v : values) slots.push_back(&v);
  char code[4096 + 8];
  int result = 0;
  while ((rc = reader.next(slots.data(), &error)) == 1) {
    line.clear();
    for (const VqbDatavar& v : values) line += cell(v) + ",";
    if (!values[field].isNull()) {
      std::string text = stepValueText(values[field]);
      int m = vq_match(h, argv[2], (uint32_t)sensitivity, text.c_str(), code);
      if (m < 0) {
        result = fail("the match code of \"" + text + "\" could not be made (" + std::to_string(m) + ")");
        break;
      }
      VqbDatavar c;
      c.assign(code);
      line += cell(c);
    }
    line += "\n";
    fputs(line.c_str(), out);
  }
  if (rc < 0) result = fail(std::string(argv[6]) + ", " + error);
  if ((out != stdout && fclose(out) != 0) || (out == stdout && fflush(out) != 0))
    result = fail(std::string(argc == 8 ? argv[7] : "standard output") + ": " + strerror(errno));
  vq_close(h);
  return result;
}

// Test helpers of the tool mains: each tool runs exactly as the speller
// build runs it, through p_run_main on the calling thread's in-memory files,
// with its standard error collected.
#ifndef PM_TOOLS_FIXTURE_H
#define PM_TOOLS_FIXTURE_H

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "p_error.h"
#include "runtime_fixture.h"
#include "tool_args.h"

class Tools : public Runtime {
 protected:
  struct result {
    int rc;
    std::string out;  // the output file ("" when none was named)
    std::string err;  // what the run wrote to standard error
  };

  // Runs main with args (argv[0] first), input file in (or none) and output
  // file out (or none).
  static result run(p_main_fn main, std::vector<std::string> args, const char* in = nullptr,
                    const char* out = "out") {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    uint32_t err_start = p_stderr()->file->size;
    result r;
    r.rc = p_run_main(main, (int)args.size(), argv.data(), in, out);
    vstream* e = p_stderr();
    r.err.assign(e->file->data + err_start, e->file->size - err_start);
    r.out = out ? file_text(out) : "";
    return r;
  }

  static void put(const char* name, const std::string& bytes) { put_file(name, bytes); }
  static std::string get(const char* name) { return file_text(name); }
  static bool exists(const char* name) {
    vstream* vs = p_fopen(name, "r");
    if (vs == nullptr) return false;
    p_fclose(vs);
    return true;
  }

  // A checking dictionary (AT_L13, every word of type 5) named name.
  static void make_dic(const char* name, const std::string& words) {
    put("dic.list", words);
    result r = run(_mkdic, {"_mkdic", "-dicnum_aut", "-f", "dic.list", "-no_num"}, nullptr, name);
    ASSERT_EQ(r.rc, 0) << r.err;
  }
  // The same compressed into an AT_DIR_13.
  static void make_dir(const char* name, const std::string& words) {
    make_dic("dic.a", words);
    result r = run(_trst, {"_trst", "-at_l13_at_dir_13"}, "dic.a", name);
    ASSERT_EQ(r.rc, 0) << r.err;
  }

  // The u32 word at index i of bytes (0 past the end).
  static uint32_t word(const std::string& bytes, size_t i) {
    if (bytes.size() < 4 * (i + 1)) return 0;
    uint32_t w;
    memcpy(&w, bytes.data() + 4 * i, 4);
    return w;
  }
};

#endif  // PM_TOOLS_FIXTURE_H

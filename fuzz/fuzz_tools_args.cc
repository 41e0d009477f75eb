// Fuzzes the argument vectors of the dictionary tools: the first byte picks
// the tool, the rest is cut at blanks into at most twelve words that follow
// the tool's name. Each run reads one small fixed word list as its standard
// input and may name the fixed files below; every run must end with 0 or
// -302.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "p_error.h"
#include "p_file.h"
#include "tool_args.h"
#include "vqpm_speller.h"

namespace {

const char kList[] = "in";  // the standard input of every run
bool fixtures_made = false;

struct tool_row {
  p_main_fn main;
  const char* name;
};
const tool_row tools[] = {
    {_mkdic, "_mkdic"}, {_trst, "_trst"}, {_isin, "_isin"}, {_union, "_union"}, {_tsort, "_tsort"},
};

void put(const char* name, const std::string& bytes) {
  vstream* vs = p_fopen(name, "w");
  p_fwrite(bytes.data(), 1, bytes.size(), vs);
  p_fclose(vs);
}

// The fixed files: a word list, a byte automaton, its compressed and its
// generic forms.
void make_fixtures() {
  put(kList, "abc\nabd\nb,3\n\r\nzz");
  char a0[] = "_mkdic", a1[] = "-dicnum_aut", a2[] = "-no_num";
  char* mk[] = {a0, a1, a2, nullptr};
  p_run_main(_mkdic, 3, mk, kList, "dic.a");
  char t0[] = "_trst", t1[] = "-at_l13_at_dir_13", t2[] = "-tf";
  char* dir[] = {t0, t1, nullptr};
  p_run_main(_trst, 2, dir, "dic.a", "dic.bin");
  char* gen[] = {t0, t2, nullptr};
  p_run_main(_trst, 2, gen, "dic.a", "dic.fso");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return vqpm_speller_subsystem_init();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const tool_row& tool = tools[data[0] % (sizeof tools / sizeof tools[0])];
  std::vector<std::string> words = {tool.name};
  std::string word;
  for (size_t i = 1; i <= size && words.size() < 13; i++) {
    if (i == size || data[i] == ' ') {
      words.push_back(word);
      word.clear();
    } else if (data[i] != 0) {
      word.push_back((char)data[i]);
    }
  }
  // A run writes only files it names: the fixtures are made again after a
  // run that may have written over one.
  if (!fixtures_made) make_fixtures();
  fixtures_made = true;
  bool names_fixture = false;
  for (const auto& w : words)
    names_fixture = names_fixture || w == kList || w == "dic.a" || w == "dic.bin" || w == "dic.fso" || w == "-";
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int rc = p_run_main(tool.main, (int)words.size(), argv.data(), kList, "out");
  if (rc != 0 && rc != P_CAUGHT) abort();
  if (rc == P_CAUGHT) {
    // A tool that ended with an ERROR leaves its handles in their slots
    // until the thread's instance ends, as after a failed build step: end
    // it, so that later runs find free slots.
    p_end_thread();
    fixtures_made = false;
  } else if (names_fixture) {
    make_fixtures();
  }
  return 0;
}

// A 200-rule English name-sounds library run over 100,000 name tokens
// through the match-code run (vqi_rezizuz_apply), beside a plain C Soundex
// over the same tokens. The tokens are also written to a file, one a line,
// and when Python's jellyfish module is at hand the companion script
// bench/rezizuz_compare.py times its Soundex and Metaphone on that file in
// the same run; all rates are printed at the end (tokens per second).
//
//   bench_rezizuz [--compare=<path of rezizuz_compare.py>] [benchmark flags]
#include <benchmark/benchmark.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_encoding.h"
#include "vqi_rezizuz.h"

namespace {

constexpr int kTokens = 100000;
constexpr int kRules = 200;

struct RuleText {
  std::string search, replace;
  int priority, flags;
};

// The library: case folding (kept at the start of a word), silent initial
// letters, clusters, doubled letters, single consonants and vowels.
std::vector<RuleText> rules() {
  std::vector<RuleText> r;
  for (char c = 'A'; c <= 'Z'; c++) {
    std::string up(1, c), low(1, (char)tolower(c));
    r.push_back({"^" + up, low, 90, 2});
    r.push_back({up, low, 89, 2});
  }
  const char* initial[][2] = {{"^kn", "n"}, {"^gn", "n"}, {"^pn", "n"}, {"^ps", "s"},
                              {"^pt", "t"}, {"^wr", "r"}, {"^wh", "w"}, {"^x", "s"},
                              {"^mc", "mk"}, {"^mac", "mk"}, {"^chr", "kr"}, {"^chl", "kl"},
                              {"^sch", "sk"}, {"^ae", "a"}, {"^rh", "r"}, {"^th", "t"}};
  for (auto& p : initial) r.push_back({p[0], p[1], 80, 0});
  const char* clusters[][2] = {
      {"tch", "x"},    {"sch", "x"},    {"chr", "kr"},   {"chl", "kl"},    {"chol", "kl"},
      {"ch", "x"},     {"sh", "x"},     {"ph", "f"},     {"th", "t"},      {"ck", "k"},
      {"cq", "k"},     {"qu", "kw"},    {"que$", "k"},   {"gue$", "g"},    {"dg/[eiy]", "j"},
      {"tio", "x"},    {"tia", "x"},    {"cio", "x"},    {"cia", "x"},     {"sio", "x"},
      {"sc/[eiy]", "s"}, {"cc/[eiy]", "ks"}, {"mps", "ms"}, {"mb$", "m"},  {"gn$", "n"},
      {"igh", "i"},    {"eigh", "a"},   {"augh", "a"},   {"ough", "o"},    {"ugh", "u"},
      {"gh$", ""},     {"ght", "t"},    {"wh", "w"},     {"wr", "r"},      {"ew", ""},
      {"aw", ""},      {"ow", ""},      {"tz", "s"},     {"dt", "t"},      {"cz", "x"},
      {"son$", "sn"},  {"sen$", "sn"},  {"stein$", "stn"}, {"mann$", "mn"}, {"man$", "mn"},
      {"ette$", "t"},  {"elle$", "l"},  {"ine$", "n"},   {"yne$", "n"},    {"ie$", ""},
      {"ey$", ""},     {"ee$", ""},     {"ia$", "a"},    {"ah$", ""},      {"e$", ""},
      {"h$", ""},      {"wicz$", "wx"}, {"witz$", "wts"}, {"ng$", "n"},    {"lm$", "m"}};
  // A replacement with a vowel is read again, so that the vowel rules see it.
  for (auto& p : clusters) r.push_back({p[0], p[1], 60, strpbrk(p[1], "aeiou") ? 2 : 0});
  for (const char* c = "bcdfgjklmnpqrstvxz"; *c; c++)
    r.push_back({std::string(2, *c), std::string(1, *c), 55, 2});
  const char* singles[][2] = {{"c/[eiy]", "s"}, {"c", "k"},  {"g/[eiy]", "j"}, {"q", "k"},
                              {"x", "ks"},      {"z", "s"},  {"v", "f"},       {"w/[aeiou]", "w"},
                              {"^w", "w"},      {"w", ""},   {"^h", "h"},      {"h/[aeiou]", "h"},
                              {"h", ""},        {"^y/[aeiou]", "y"}, {"y", ""}, {"-", ""},
                              {"'", ""},        {"\\.", ""}};
  for (auto& p : singles) r.push_back({p[0], p[1], 50, 0});
  // Accented letters read again as their base letters.
  const char* accented[][2] = {
      {"\u00e0", "a"}, {"\u00e1", "a"}, {"\u00e2", "a"}, {"\u00e4", "a"}, {"\u00e3", "a"},
      {"\u00e5", "a"}, {"\u00e7", "c"}, {"\u00e8", "e"}, {"\u00e9", "e"}, {"\u00ea", "e"},
      {"\u00eb", "e"}, {"\u00ec", "i"}, {"\u00ed", "i"}, {"\u00ee", "i"}, {"\u00ef", "i"},
      {"\u00f1", "n"}, {"\u00f2", "o"}, {"\u00f3", "o"}, {"\u00f4", "o"}, {"\u00f6", "o"},
      {"\u00f5", "o"}, {"\u00f8", "o"}, {"\u00f9", "u"}, {"\u00fa", "u"}, {"\u00fb", "u"},
      {"\u00fc", "u"}, {"\u00fd", "y"}, {"\u00ff", "y"}, {"\u00df", "ss"}, {"\u00e6", "e"},
      {"\u0153", "e"}};
  for (auto& p : accented) r.push_back({p[0], p[1], 89, 2});
  const char* more_initial[][2] = {{"^gh", "g"}, {"^kh", "k"}, {"^dj", "j"}};
  for (auto& p : more_initial) r.push_back({p[0], p[1], 80, 0});
  r.push_back({"^[aeiou]", "a", 45, 0});
  r.push_back({"[aeiou]", "", 20, 0});
  if ((int)r.size() != kRules) {
    fprintf(stderr, "bench_rezizuz: %d rules, not %d\n", (int)r.size(), kRules);
    abort();
  }
  return r;
}

// 100,000 name tokens from name parts, with case and spelling variants.
std::vector<std::string> tokens() {
  const char* heads[] = {"Kath", "Cath", "Steph", "Stev", "Phil", "Fil", "Chris", "Kris",
                         "Mc", "Mac", "Thom", "Tom", "Nich", "Nick", "Jack", "Jax",
                         "Hal", "Hayl", "Sm", "Schm", "Kn", "Wr", "Gr", "Br"};
  const char* mids[] = {"a", "e", "i", "o", "y", "ie", "ey", "ai", "ou", ""};
  const char* tails[] = {"rine", "ryn", "n", "ppe", "lip", "stina", "son", "sen", "las",
                         "ley", "leigh", "ith", "ight", "idt", "donald", "ton", "ette", "man"};
  std::vector<std::string> v;
  v.reserve(kTokens);
  uint32_t x = 2463534242u;
  for (int i = 0; i < kTokens; i++) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    std::string t = std::string(heads[x % 24]) + mids[(x >> 8) % 10] + tails[(x >> 16) % 18];
    if ((x >> 24) % 4 == 0)
      for (char& c : t) c = (char)toupper((unsigned char)c);
    else if ((x >> 24) % 4 == 1)
      for (char& c : t) c = (char)tolower((unsigned char)c);
    v.push_back(t);
  }
  return v;
}

// The library on a stub made by hand (no knowledge base), compiled.
struct Library {
  vq_session* h = nullptr;
  vq_library_stub* stub = nullptr;
  vq_rezizuz* lib = nullptr;
  Library() {
    h = vqbench::open_handle("vqbench-rezizuz");
    vq_session_encoding_set(h, VQ_ENCODING_UTF8);
    stub = static_cast<vq_library_stub*>(calloc(1, sizeof *stub));
    if (!stub || vqi_rezizuz_init(h, stub) != 0) abort();
    snprintf(stub->name, sizeof stub->name, "bench_names");
    lib = vqi_rezizuz_data(stub);
    for (const RuleText& r : rules())
      if (vqi_phx_rule_add(h, lib, r.search.c_str(), r.replace.c_str(), r.priority,
                           (uint32_t)r.flags) != 0)
        abort();
    if (vqi_phx_compile(h, lib) != 0) abort();
  }
  ~Library() {
    vqi_rezizuz_unloader(h, stub, nullptr);
    free(stub);
    vq_close(h);
  }
};

// American Soundex: first letter, then the digits of the following
// consonants, equal neighbours once, 'h' and 'w' not separating, four
// places.
void soundex(const char* s, char out[5]) {
  static const char codes[] = "01230120022455012623010202";
  int n = 0;
  char last = 0;
  for (; *s && n < 4; s++) {
    int c = toupper((unsigned char)*s);
    if (c < 'A' || c > 'Z') continue;
    char d = codes[c - 'A'];
    if (n == 0) {
      out[n++] = (char)c;
      last = d;
      continue;
    }
    if (c == 'H' || c == 'W') continue;
    if (d != '0' && d != last) out[n++] = d;
    last = d;
  }
  while (n < 4) out[n++] = '0';
  out[4] = 0;
}

double g_rate_library = 0, g_rate_soundex = 0;

void BM_RezizuzLibrary(benchmark::State& state) {
  Library lib;
  std::vector<std::string> v = tokens();
  char out[VQ_REZIZUZ_TEXT_BUFFER];
  int64_t warnings = 0;
  for (auto _ : state) {
    for (const std::string& s : v)
      warnings += vqi_rezizuz_apply(lib.h, lib.lib, s.c_str(), out) != 0;
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kTokens);
  state.counters["warnings"] = (double)warnings;
}

void BM_PlainSoundex(benchmark::State& state) {
  std::vector<std::string> v = tokens();
  char out[5];
  for (auto _ : state) {
    for (const std::string& s : v) soundex(s.c_str(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kTokens);
}

BENCHMARK(BM_RezizuzLibrary)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainSoundex)->Unit(benchmark::kMillisecond)->Iterations(5);

// Keeps the rates of the runs for the summary.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      double seconds = r.GetAdjustedRealTime() / 1e3;  // milliseconds per iteration
      double rate = seconds > 0 ? kTokens / seconds : 0;
      if (r.benchmark_name().find("BM_RezizuzLibrary") == 0) g_rate_library = rate;
      if (r.benchmark_name().find("BM_PlainSoundex") == 0) g_rate_soundex = rate;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The comparison script sits beside this file in the source tree.
  std::string compare =
      (std::filesystem::path(__FILE__).parent_path() / "rezizuz_compare.py").string();
  for (int i = 1; i < argc; i++)
    if (strncmp(argv[i], "--compare=", 10) == 0) {
      compare = argv[i] + 10;
      for (int k = i; k + 1 < argc; k++) argv[k] = argv[k + 1];
      argc--;
      break;
    }
  benchmark::Initialize(&argc, argv);
  std::string file = (vqbench::temp_dir("vqbench-rezizuz") / "tokens.txt").string();
  {
    std::ofstream f(file);
    for (const std::string& t : tokens()) f << t << '\n';
  }
  {
    // A few codes, for the eye.
    Library lib;
    char out[VQ_REZIZUZ_TEXT_BUFFER], sx[5];
    for (const char* name : {"Catherine", "KATHRYN", "Stephen", "Steven", "McDonald",
                             "MacDonald", "Knight", "Night", "Phillips", "Filips"}) {
      vqi_rezizuz_apply(lib.h, lib.lib, name, out);
      soundex(name, sx);
      printf("%-10s rezizuz %-8s soundex %s\n", name, out, sx);
    }
  }
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\n%d tokens, %d rules\n", kTokens, kRules);
  printf("rezizuz library (C++):   %12.0f tokens/s\n", g_rate_library);
  printf("plain C soundex:         %12.0f tokens/s\n", g_rate_soundex);
  fflush(stdout);
  // Debian's interpreter carries its python3-jellyfish package.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string command = std::string(python) + " " + compare + " " + file;
  FILE* p = popen(command.c_str(), "r");
  if (p) {
    char line[256];
    while (fgets(line, sizeof line, p)) fputs(line, stdout);
    if (pclose(p) != 0) printf("(jellyfish comparison not run: %s)\n", command.c_str());
  }
  benchmark::Shutdown();
  return 0;
}

// Standardized values per second: personal names through a parse and a
// nickname scheme ("Name Stdzn"), names handed in already parsed ("Name
// Tokens", three token pipelines and a post-processing library), and phone
// numbers taken whole ("Phone Digits", two regex libraries), on a knowledge
// base built in a temporary directory from testdata/stand/; and names and
// street addresses through the sample knowledge base's "Name" and "Address"
// definitions (parse, schemes, upper case), as the build makes it in
// <build>/samples/kb.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "bench_util.h"
#include "tamsel.h"
#include "vqi_xml.h"

namespace {

namespace fs = std::filesystem;

// Ends the benchmark when a step of building the knowledge base fails.
#define STAND_CHECK(cond)                                   \
  do {                                                      \
    if (!(cond)) {                                          \
      fprintf(stderr, "bench_stand: failed: %s\n", #cond); \
      abort();                                              \
    }                                                       \
  } while (0)

// testdata/stand/ of the source tree.
std::string data(const std::string& name) {
  return (vqbench::source_dir() / "testdata" / "stand" / name).string();
}

// Turns one XML source into the scrambled form the sessions load. The document that vqi_xml_read
// hands back belongs to this function, which frees it after the write; a failed read or write ends
// the process, so a knowledge base is never benchmarked half built. Both names are full paths, and
// the directory of target has to exist already.
void install(vq_session* h, const std::string& source, const std::string& target) {
  vq_xml* doc = nullptr;
  STAND_CHECK(vqi_xml_read(h, source.c_str(), VQ_XML_NAME_COMPLETE, &doc) == 0);
  STAND_CHECK(vqi_xml_write(h, 0, target.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc) ==
              0);
  vqx_xml_free(h, doc);
}

// Two knowledge bases (the parse one and the plain one) and a handle on each.
struct Kb {
  // Opened on the "run" root, which gets the grammar, vocabulary and parse locales; plain is
  // opened on a root with one locale, the regex libraries and the scheme.
  vq_session* parse = nullptr;
  vq_session* plain = nullptr;
  Kb() {
    fs::path dir = vqbench::temp_dir("vq_bench_stand");
    fs::create_directories(dir / "bin");
    std::string home = (dir / "bin" / "libtamsl98.so").string();
    // Opening with "w" leaves an empty file at the path that open() later passes to vq_init2;
    // nothing is written into it.
    FILE* f = fopen(home.c_str(), "w");
    if (f) fclose(f);
    // Both roots get the full set of subdirectories, even those that stay empty. This also creates
    // the roots themselves, which the vqx.meta files below need.
    for (const char* root : {"run", "plain"})
      for (const char* sub : {"locale", "grammar", "vocab", "regexlib", "scheme", "chopinfo",
                              "casetab", "rezizuz"})
        fs::create_directories(dir / root / sub);
    std::string run = (dir / "run").string(), plain_root = (dir / "plain").string();
    for (const std::string& root : {run, plain_root}) {
      FILE* meta = fopen((root + "/vqx.meta").c_str(), "w");
      STAND_CHECK(meta != nullptr);
      fputs("name=Benchmark Knowledge Base\ndescription=Contact Information - CI - 2013A\n"
            "version=2\nrevision=1\nbuild=369\ndate=2013\nexpires=2099\n",
            meta);
      fclose(meta);
    }
    {
      // Set before the first session is opened; the value is the parent of bin, and it stays in
      // the environment for the rest of the process.
      setenv("VQEXEC_HOME", dir.c_str(), 1);
      vq_session* edit = nullptr;
      // One edit session, opened on the run root, also writes the files of the plain root, since
      // install() takes full target paths.
      STAND_CHECK(vq_init_edit_mode(&edit, run.c_str()) == 0);
      vq_session_encoding_set(edit, 13);
      install(edit, data("run/run_names.xml"), run + "/grammar/run_names.mrl");
      install(edit, data("run/run_words.xml"), run + "/vocab/run_words.mrl");
      install(edit, data("stand_nicknames.sch.xml"), run + "/scheme/stand_nicknames.sch.mrl");
      // Names the vocabulary without path or extension, so it comes after run_words.mrl has been
      // installed.
      STAND_CHECK(
          vq_vocab_file_convert(edit, 0, "run_words", (run + "/vocab/run_words.mrv").c_str()) == 0);
      // The locales take three passes: all XML files are copied in under their bare names, then
      // each is installed from the source tree, then the bare copies go. For l1.par.Name.loc, the
      // copy comes from l1.par.Name.loc.xml, and only l1.par.Name.loc.mrl is left at the end.
      const char* files[] = {"l1.loc", "l1.par.Name.loc", "l1.par.NoSol.loc"};
      for (const char* name : files) fs::copy_file(data(std::string("run/") + name + ".xml"),
                                                   run + "/locale/" + name,
                                                   fs::copy_options::overwrite_existing);
      for (const char* name : files)
        install(edit, data(std::string("run/") + name + ".xml"), run + "/locale/" + name + ".mrl");
      for (const char* name : files) fs::remove(run + "/locale/" + name);
      install(edit, data("l1.loc.xml"), plain_root + "/locale/l1.loc.mrl");
      for (const char* lib : {"stand_initial", "stand_digits", "stand_dash", "stand_blanks"})
        install(edit, data(std::string(lib) + ".xml"), plain_root + "/regexlib/" + lib + ".mrl");
      install(edit, data("stand_nicknames.sch.xml"),
              plain_root + "/scheme/stand_nicknames.sch.mrl");
      // Closed before the two benchmark sessions open, so these start on finished files.
      vq_close(edit);
    }
    parse = open(home, run);
    plain = open(home, plain_root);
    // Adds the flag to the options already set. Only this handle needs it, for the ready-made
    // tokens of BM_StandardizeNameTokens.
    vq_options_set(plain, vq_options_get(plain) | VQ_OPT_ALLOW_PARSED_INPUT);
  }
  // Opens a session in a fixed order: the encoding, the same as the edit session's, is set before
  // the locale is loaded, and the locale is loaded before it is selected by the same number. The
  // load counts as failed only below zero, while the other checked calls must return exactly zero.
  static vq_session* open(const std::string& home, const std::string& root) {
    vq_session* h = nullptr;
    STAND_CHECK(vq_init2(&h, home.c_str(), root.c_str()) == 0);
    vq_session_encoding_set(h, 13);
    STAND_CHECK(vq_mrl_locale_load(h, 800000, 0xFFFFFFFFu) >= 0);
    STAND_CHECK(vq_locale_set(h, 800000) == 0);
    return h;
  }
};

// Built on the first call and shared by the benchmarks that follow. They call it ahead of their
// timed loop, so building the files is not measured, and repeated runs reuse the same sessions.
Kb& kb() {
  static Kb instance;
  return instance;
}

// Four entries here and in kPhones, because the loops pick one with "& 3"; another length would
// need another way to wrap.
const char* const kNames[] = {"bob smith", "John Jones", "mary lee", "BILL SMITH"};
const char* const kPhones[] = {"(919) 555-0142", "919.555.0100", "5550142", "555 01 42"};

void BM_StandardizeNameParsed(benchmark::State& state) {
  vq_session* h = kb().parse;
  char out[VQ_SHORT_TEXT_SIZE];
  size_t i = 0;
  for (auto _ : state) {
    // Iterations 0 to 5 take entries 0, 1, 2, 3, 0, 1. Only a negative result counts as a failure.
    int rc = vq_standardize(h, "Name Stdzn", kNames[i++ & 3], out);
    if (rc < 0) state.SkipWithError("standardize failed");
    benchmark::DoNotOptimize(out);
  }
  state.counters["values/s"] = benchmark::Counter((double)state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandardizeNameParsed);

void BM_StandardizeNameTokens(benchmark::State& state) {
  vq_session* h = kb().plain;
  // Zeroed first, so any field not set below is zero. The tokens are filled once, outside the
  // timed loop, and every iteration passes the same three.
  vq_parse_result_token tokens[3] = {};
  tokens[0].index = 0;
  strcpy(tokens[0].text, "bob");
  tokens[1].index = 1;
  strcpy(tokens[1].text, "james");
  tokens[2].index = 2;
  strcpy(tokens[2].text, "smith");
  char out[VQ_SHORT_TEXT_SIZE];
  for (auto _ : state) {
    int rc = vq_standardize_parsed_nonsurfaced(h, "Name Tokens", tokens, 3, out);
    if (rc < 0) state.SkipWithError("standardize failed");
    benchmark::DoNotOptimize(out);
  }
  state.counters["values/s"] = benchmark::Counter((double)state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandardizeNameTokens);

void BM_StandardizePhoneWhole(benchmark::State& state) {
  vq_session* h = kb().plain;
  char out[VQ_SHORT_TEXT_SIZE];
  size_t i = 0;
  for (auto _ : state) {
    int rc = vq_standardize_nonsurfaced(h, "Phone Digits", kPhones[i++ & 3], out);
    if (rc < 0) state.SkipWithError("standardize failed");
    benchmark::DoNotOptimize(out);
  }
  state.counters["values/s"] = benchmark::Counter((double)state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StandardizePhoneWhole);

const char* const kSampleNames[] = {"bob smith", "Dr. Bill  Jones Jr", "MARY LEE",
                                   "Mr. John Q. Public, Jr.", "liz taylor", "Prof. Ana Garcia"};
const char* const kSampleAddresses[] = {"100 north main street", "12 Elm St. W", "1 OAK AVE",
                                        "4500 N Washington Ave Apt 12", "77 Sunset Boulevard",
                                        "1600 Pennsylvania Ave NW"};

// Every value of the list once per iteration through a sample definition.
template <size_t N>
void sample_run(benchmark::State& state, const char* defn, const char* const (&values)[N]) {
  // Fetched before the loop, so opening the sample knowledge base stays out of the timing.
  vq_session* h = vqbench::sample_kb_handle("vq_bench_stand_sample");
  char out[VQ_SHORT_TEXT_SIZE];
  for (auto _ : state) {
    for (const char* value : values) {
      if (vq_standardize(h, defn, value, out) < 0) state.SkipWithError("standardize failed");
      benchmark::DoNotOptimize(out);
    }
  }
  // An iteration covers N values, so the count is multiplied to stay comparable with the one-value
  // benchmarks above: with six names, 1000 iterations count as 6000 values. The reported time per
  // iteration is still that of the whole list.
  state.counters["values/s"] = benchmark::Counter((double)(state.iterations() * N),
                                                  benchmark::Counter::kIsRate);
}

void BM_SampleNames(benchmark::State& state) { sample_run(state, "Name", kSampleNames); }
BENCHMARK(BM_SampleNames);

void BM_SampleAddresses(benchmark::State& state) { sample_run(state, "Address", kSampleAddresses); }
BENCHMARK(BM_SampleAddresses);

}  // namespace

BENCHMARK_MAIN();

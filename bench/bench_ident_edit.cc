// Editing identification and extraction definitions through the public
// calls on an edit handle of the sample knowledge base: building the level-8
// identification definition "Individual or Organization" and the extraction
// definition "Contact" again, call by call (values, known identity, default
// category, vocabulary, patterns; data type with its tokens, chopper,
// parser, separator, scheme, pattern with sought categories, default
// token), and single pattern getters and setters. Baseline in the same run:
// a framed export with a trivial back end (the session encoding getter, as
// bench_frame.cc measures it), so that the ratio shows what a back end adds
// to the frame. Before timing, each built definition is checked to give the
// same results as the sample's on sample names and contact lines.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_encoding.h"
#include "vqi_extract.h"
#include "vqi_ident.h"

namespace {

// The locale id that sample() loads into the edit handle before it looks up any definition.
constexpr int32_t kENUSA = 29840;

// One instance is shared by the benchmarks, the check and the summary. The indexes are meaningful
// only together with the handle e they were looked up on, so they are filled once and kept beside
// it.
struct Sample {
  vq_session* e = nullptr;
  uint32_t ident = 0, extract = 0;              // the sample definitions
  // The builders attach these same data types to their new definitions, so building a definition
  // doesn't build a data type.
  uint32_t name_dtype = 0, contact_dtype = 0;   // their data types
};

// Only a negative code counts as failure; zero and positive results pass. The program aborts
// because a rate taken over failing calls would say nothing about the work.
void check(int rc, const char* what) {
  if (rc < 0) {
    fprintf(stderr, "bench_ident_edit: %s failed: %d\n", what, rc);
    abort();
  }
}

// An edit handle on the sample knowledge base (its edits stay in memory).
Sample& sample() {
  // The handle doubles as the "already set up" mark. It is set early, by vq_init_edit_mode, but
  // each later step aborts on failure, so a caller that gets a non-null e also gets the locale,
  // the encoding and the four indexes.
  static Sample s;
  if (s.e) return s;
  auto exec = vqbench::temp_dir("vqbench-ident-edit");
  // The directory and its one-line library file are put in place before VQEXEC_HOME names them,
  // and the variable is set before the handle is opened. The 1 given to setenv replaces a value
  // inherited from the environment.
  std::filesystem::create_directories(exec / "bin");
  std::ofstream((exec / "bin" / "libtamsl98.so").string()).put('\n');
  setenv("VQEXEC_HOME", exec.c_str(), 1);
  check(vq_init_edit_mode(&s.e, vqbench::sample_kb_root().c_str()), "the edit handle");
  check(vq_mrl_locale_load(s.e, kENUSA, 0xFFFFFFFFu), "the locale load");
  check(vq_session_encoding_set(s.e, VQ_ENCODING_UTF8), "the encoding");
  // Names are resolved to indexes here, once, so that the timed getters and setters carry no
  // lookup by name.
  check(vq_identification_defn_index_get_by_name(s.e, "Individual or Organization", &s.ident),
        "the sample identification definition");
  check(vq_extraction_defn_index_get_by_name(s.e, "Contact", &s.extract),
        "the sample extraction definition");
  check(vq_identification_defn_datatype_index_get(s.e, s.ident, &s.name_dtype), "its data type");
  check(vq_extraction_defn_datatype_index_get(s.e, s.extract, &s.contact_dtype), "its data type");
  return s;
}

// Both builders draw from this one counter, so no name repeats within a run: a first
// identification build gets "Bench Ident 0" and an extraction build right after it "Bench Extract
// 1". Built definitions are not deleted, so they pile up on the handle and a repeated name would
// meet an earlier one.
int serial = 0;

// The sample's level-8 identification definition built call by call.
std::string build_identification(Sample& s) {
  vq_session* e = s.e;
  std::string name = "Bench Ident " + std::to_string(serial++);
  uint32_t d = 0, at = 0;
  // The add must come first: it yields the index d that the calls below take.
  check(vq_identification_defn_add(e, name.c_str(), &d), "identification add");
  check(vq_identification_defn_surface_flag_set(e, d, 1), "surface flag");
  check(vq_identification_defn_datatype_index_set(e, d, s.name_dtype), "data type");
  check(vq_identification_defn_vocabulary_add(e, d, "enusa_ident_words", 0), "vocabulary");
  // A default category takes two calls: the add yields its position in at, and the info call then
  // fills that position with the category and its weight.
  check(vq_identification_defn_default_category_add(e, d, &at), "default category");
  check(vq_identification_defn_default_category_info_set(e, d, at, "WORD", 50), "default category");
  // The known identity and the patterns below refer to these values by their text, so the spelling
  // must agree in all these places.
  check(vq_identification_defn_value_add(e, d, "INDIVIDUAL", "A person", 0), "value");
  check(vq_identification_defn_value_add(e, d, "ORGANIZATION", "A company or another body", 0),
        "value");
  check(vq_identification_defn_value_add(e, d, "UNKNOWN", "Not decided", 1), "value");
  check(vq_identification_defn_known_identity_add(e, d, "enusa_known_orgs",
                                                  VQ_IDENT_CASE_INSENSITIVE, "ORGANIZATION"),
        "known identity");
  // After the grammar name the arguments run root, sought category, options, value, weight and
  // stop flag, the order in which ident_get reads them back. Here ORGWORD speaks for ORGANIZATION
  // with weight 10.
  check(vq_identification_defn_pattern_add(e, d, "", "ORGWORD", "ORGWORD", 0, "ORGANIZATION", 10,
                                           0),
        "pattern");
  check(vq_identification_defn_pattern_add(e, d, "", "GIVEN", "GIVEN", 0, "INDIVIDUAL", 4, 0),
        "pattern");
  check(vq_identification_defn_pattern_add(e, d, "", "FAMILY", "FAMILY", 0, "INDIVIDUAL", 2, 0),
        "pattern");
  // ident_set writes this same pattern into the sample's definition at index 3, with a weight of 5
  // or 6.
  check(vq_identification_defn_pattern_add(e, d, "enusa_ident_grammar", "PERSONNAME", "FAMILY", 0,
                                           "INDIVIDUAL", 5, 0),
        "pattern");
  // The valid flag is set last, when the definition has all its parts.
  check(vq_identification_defn_valid_set(e, d, 1), "valid flag");
  return name;
}

// The sample extraction definition "Contact" built call by call.
std::string build_extraction(Sample& s) {
  vq_session* e = s.e;
  std::string name = "Bench Extract " + std::to_string(serial++);
  uint32_t d = 0, at = 0, pattern = 0;
  // Unlike the identification add, this one takes the data type at once, so no separate call sets
  // it.
  check(vq_extraction_defn_add(e, name.c_str(), s.contact_dtype, &d), "extraction add");
  check(vq_extraction_defn_surface_flag_set(e, d, 1), "surface flag");
  check(vq_extraction_defn_chopper_name_set(e, d, "enusa_words"), "chopper");
  check(vq_extraction_defn_vocabulary_add(e, d, "enusa_name_words", 0), "vocabulary");
  check(vq_extraction_defn_parser_enabled_set(e, d, 1), "parser");
  check(vq_extraction_defn_separator_set(e, d, " "), "separator");
  check(vq_extraction_defn_default_category_add(e, d, &at), "default category");
  check(vq_extraction_defn_default_category_info_set(e, d, at, "SEP", 50), "default category");
  check(vq_extraction_defn_scheme_add(e, d, 3, "enusa_states", 0), "scheme");
  // The arguments after the root are mode 0, weight 10 and maximum 1, as extract_get names them.
  // The index returned in pattern is needed by the three sought categories that follow.
  check(vq_extraction_defn_pattern_add(e, d, "enusa_name_grammar", "NAME", 0, 10, 1, &pattern),
        "pattern");
  check(vq_extraction_defn_pattern_sought_cat_add(e, d, pattern, "PREFIX", 0), "sought category");
  check(vq_extraction_defn_pattern_sought_cat_add(e, d, pattern, "GIVEN", 1), "sought category");
  check(vq_extraction_defn_pattern_sought_cat_add(e, d, pattern, "FAMILY", 2), "sought category");
  check(vq_extraction_defn_default_token_set(e, d, 4), "default token");
  check(vq_extraction_defn_valid_set(e, d, 1), "valid flag");
  return name;
}

// The built definitions give the sample's results, or the program stops.
void check_built(Sample& s) {
  std::string ident = build_identification(s), extract = build_extraction(s);
  char sample_ident[VQ_EXPORT_NAME_BUFFER], built_ident[VQ_EXPORT_NAME_BUFFER];
  for (const char* text : {"John Smith", "Acme Holdings Inc", "Mary", "First National Bank"}) {
    int a = vq_identify(s.e, "Individual or Organization", text, sample_ident);
    int b = vq_identify_nonsurfaced(s.e, ident.c_str(), text, built_ident);
    // The return code and the result text must both agree, so a different score or status with the
    // same name also stops the program.
    if (a != b || strcmp(sample_ident, built_ident) != 0) {
      fprintf(stderr, "bench_ident_edit: the built identification differs on '%s': %d %s, %d %s\n",
              text, a, sample_ident, b, built_ident);
      abort();
    }
  }
  // The builder returns a name, while vq_extract_by_index wants an index, hence this lookup.
  uint32_t built = 0;
  check(vq_extraction_defn_index_get_by_name(s.e, extract.c_str(), &built), "the built definition");
  for (const char* text : {"Dr John Smith NY", "Mary Jones California 12", "Mr Bob Brown"}) {
    vq_parse_result_token want[VQ_PARSE_RESULT_TOKENS], got[VQ_PARSE_RESULT_TOKENS];
    uint32_t wn = 0, gn = 0;
    int a = vq_extract(s.e, "Contact", text, want, &wn);
    int b = vq_extract_by_index(s.e, built, text, got, &gn);
    // The counts are compared first, so the loop up to wn stays within the tokens reported for
    // both results. It ends at the first token whose index or text differs.
    bool same = a == b && wn == gn;
    for (uint32_t i = 0; same && i < wn; i++)
      same = want[i].index == got[i].index && strcmp(want[i].text, got[i].text) == 0;
    if (!same) {
      fprintf(stderr, "bench_ident_edit: the built extraction differs on '%s': %d, %d\n", text, a, b);
      abort();
    }
  }
}

void BM_FramedTrivialExport(benchmark::State& state) {
  // sample() is called ahead of the loop, here and in the other benchmarks, so that opening the
  // knowledge base is not timed.
  vq_session* e = sample().e;
  uint32_t enc = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vq_session_encoding_get(e, &enc));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramedTrivialExport);

void BM_BuildIdentification(benchmark::State& state) {
  Sample& s = sample();
  for (auto _ : state) benchmark::DoNotOptimize(build_identification(s));
  state.SetItemsProcessed(state.iterations());
}
// The count is fixed because each iteration leaves one more definition on the handle; otherwise
// the library would choose the count and with it how far the handle grows.
BENCHMARK(BM_BuildIdentification)->Iterations(300);

void BM_BuildExtraction(benchmark::State& state) {
  Sample& s = sample();
  for (auto _ : state) benchmark::DoNotOptimize(build_extraction(s));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildExtraction)->Iterations(300);

// One pattern getter call of each family.
int ident_get(Sample& s) {
  char root[VQ_EXPORT_SHORT_BUFFER], sought[VQ_EXPORT_SHORT_BUFFER], value[VQ_EXPORT_SHORT_BUFFER];
  uint32_t options = 0, weight = 0, stop = 0;
  // Index 3 is the fourth pattern, counted from zero, and the same one ident_set rewrites.
  return vq_identification_defn_pattern_info_get(s.e, s.ident, 3, root, sought, &options, value,
                                                 &weight, &stop);
}
int extract_get(Sample& s) {
  char root[VQ_EXPORT_SHORT_BUFFER];
  uint32_t mode = 0, weight = 0, max = 0;
  return vq_extraction_defn_pattern_info_get(s.e, s.extract, 0, root, &mode, &weight, &max);
}
// One pattern setter call of each family (the weight alternates).
int ident_set(Sample& s, uint32_t weight) {
  // The call passes the whole pattern again, but only the weight changes from one call to the
  // next.
  return vq_identification_defn_pattern_info_set(s.e, s.ident, 3, "enusa_ident_grammar",
                                                 "PERSONNAME", "FAMILY", 0, "INDIVIDUAL", weight,
                                                 0);
}
int extract_set(Sample& s, uint32_t weight) {
  return vq_extraction_defn_pattern_info_set(s.e, s.extract, 0, "enusa_name_grammar", "NAME", 0,
                                             weight, 1);
}

void BM_IdentPatternGet(benchmark::State& state) {
  Sample& s = sample();
  for (auto _ : state) benchmark::DoNotOptimize(ident_get(s));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentPatternGet);

void BM_IdentPatternSet(benchmark::State& state) {
  Sample& s = sample();
  uint32_t w = 0;
  // w flips between 1 and 0, so the weights go 6, 5, 6, 5 and each call stores a value other than
  // the one before.
  for (auto _ : state) benchmark::DoNotOptimize(ident_set(s, 5 + (w ^= 1)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentPatternSet);

void BM_ExtractPatternGet(benchmark::State& state) {
  Sample& s = sample();
  for (auto _ : state) benchmark::DoNotOptimize(extract_get(s));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtractPatternGet);

void BM_ExtractPatternSet(benchmark::State& state) {
  Sample& s = sample();
  uint32_t w = 0;
  // The same flip gives the weights 11, 10, 11, 10.
  for (auto _ : state) benchmark::DoNotOptimize(extract_set(s, 10 + (w ^= 1)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtractPatternSet);

void summary() {
  Sample& s = sample();
  // The check runs before the rows because the two set rows edit the weights of the sample
  // definitions it compares against.
  check_built(s);
  uint32_t enc = 0, w = 0;
  size_t sink = 0;
  // A build is 15 checked calls and adds a definition, so its rows use far fewer items. kCalls is
  // even, so w is back at 0 after each engine run: the identification row starts at weight 6 and
  // ends at 5.
  constexpr size_t kBuilds = 50, kCalls = 20000;
  struct Row {
    const char* operation;
    size_t items;
    std::function<void()> one;  // one item
  };
  // The lambdas hold references to locals of this function, so the rows must not outlive it. The
  // setters go through check, while the getters' codes only feed sink.
  const Row rows[] = {
      {"identification definition built by calls", kBuilds, [&] { build_identification(s); }},
      {"extraction definition built by calls", kBuilds, [&] { build_extraction(s); }},
      {"identification pattern get", kCalls, [&] { sink += (size_t)ident_get(s); }},
      {"identification pattern set", kCalls, [&] { check(ident_set(s, 5 + (w ^= 1)), "set"); }},
      {"extraction pattern get", kCalls, [&] { sink += (size_t)extract_get(s); }},
      {"extraction pattern set", kCalls, [&] { check(extract_set(s, 10 + (w ^= 1)), "set"); }},
  };
  for (const Row& row : rows) {
    // The baseline makes as many framed trivial calls as the engine side
    // makes items.
    auto engine = [&] {
      for (size_t i = 0; i < row.items; i++) row.one();
    };
    // One trivial call stands against one item, so a build row sets 15 framed calls against a
    // single one.
    auto frame = [&] {
      for (size_t i = 0; i < row.items; i++) sink += (size_t)vq_session_encoding_get(s.e, &enc);
    };
    // The item count tells build rows (3) from call rows (5), so kBuilds and kCalls must stay
    // different.
    vqbench::report(row.operation,
                    vqbench::compare_rates(engine, frame, row.items, row.items == kBuilds ? 3 : 5),
                    "framed trivial export", 0);
  }
  // This gives sink a visible use, so the compiler can't discard the results added to it.
  if (sink == 1) printf(" ");
}

}  // namespace

int main(int argc, char** argv) {
  return vqbench::run_with_summary(argc, argv, summary, "bench_ident_edit");
}

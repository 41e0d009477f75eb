// Match definitions in a locale document of 500 definitions shaped like
// the sample "Name" (five tokens, two rules, one token with a speller):
// read into the definitions store and written back, against the document
// calls alone on the same documents (vq_xml_read, vq_xml_write of a
// buffer) as the baseline; and configuring the sample "Name" with and
// without its speller token. Rates in definitions per second.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "bench_util.h"
#include "vqi_defn.h"
#include "vqi_locale.h"
#include "vqi_match.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"

namespace {

// All benchmarks work through the sample knowledge base handle and the definition "Name" in it.
// That definition is written out once, multiplied into a serialized locale document, and kept in a
// static buffer from which each read starts. Loading adds kDefinitions entries to the handle's
// store, so whoever loads must remove the same number before finishing, or later benchmarks would
// see a different store. Failures of the setup and library calls that are checked end the process
// with abort, so no rate is reported for a broken run.
constexpr int kDefinitions = 500;
constexpr int32_t kENUSA = 29840;

vq_session* handle() { return vqbench::sample_kb_handle("vqbench-match"); }

vq_defn* sample_name(vq_session* h) {
  uint32_t index = 0xFFFFFFFFu;
  vq_defn* d = nullptr;
  // The lookup fails on negative results only, while fetching the definition must return exactly
  // 0.
  if (vqi_defn_index_get_by_name(h, VQ_DEFN_MATCH, "Name", VQ_DEFN_FIND_ANY, &index) < 0 ||
      vqi_defn_get(h, VQ_DEFN_MATCH, index, &d) != 0)
    abort();
  return d;
}

// The locale document of kDefinitions copies of "Name", as a buffer.
const vq_xml_buffer& locale_buffer() {
  // Built on the first call and kept for the rest of the process, so all benchmarks parse the same
  // bytes.
  static vq_xml_buffer buffer;
  static bool made = false;
  if (made) return buffer;
  vq_session* h = handle();
  vq_xml* one = nullptr;
  if (vqi_xml_create(h, "Locale Settings", "7.0", &one) != 0) abort();
  if (vqi_defn_document_write(h, sample_name(h), one) != 0) abort();
  vq_xml* locale = nullptr;
  if (vqi_xml_create(h, "Locale Settings", "7.0", &locale) != 0) abort();
  for (int i = 0; i < kDefinitions; i++) {
    vq_xml* copy = nullptr;
    // The definition is serialized into a document once, and its first include is then copied,
    // which avoids a definition write per copy.
    if (vqi_xml_copy(h, &copy, one->includes[0].doc) != 0) abort();
    // Gives the copies distinct names, "Name 0" to "Name 499", so that they can be loaded side by
    // side.
    vqi_xml_setprop(h, copy, "Name", ("Name " + std::to_string(i)).c_str());
    if (vqi_xml_addref(h, locale, one->includes[0].name, VQ_XML_REF_EMBEDDED, copy) != 0) abort();
  }
  vqi_xml_buffer_init(&buffer);
  if (vqi_xml_write_buffer(h, 0, locale, &buffer) != 0) abort();
  // The buffer holds the written text by now, so both documents can go.
  vqx_xml_free(h, one);
  vqx_xml_free(h, locale);
  made = true;
  return buffer;
}

vq_xml* read_locale(vq_session* h) {
  const vq_xml_buffer& b = locale_buffer();
  vq_xml* doc = nullptr;
  if (vqi_xml_read_buffer(h, "bench", b.data, b.length, 0, &doc) != 0 || !doc) abort();
  return doc;
}

// Loads every definition of the document into ENUSA.
void load_all(vq_session* h, const vq_xml* doc) {
  for (int32_t i = 0; i < doc->include_count; i++) {
    int note = 0;
    // Only a negative result is fatal; a positive one lets the load go on.
    if (vqi_defn_props_load(h, VQ_DEFN_MATCH, doc->includes[i].doc, kENUSA, VQ_DEFN_NONE, &note) < 0)
      abort();
  }
}

// Takes definitions off the end one at a time. It undoes load_all only if n is the number loaded
// and nothing was added after them.
void unload_all(vq_session* h, int n) {
  for (int i = 0; i < n; i++) vqi_defn_remove_last(h, VQ_DEFN_MATCH);
}

void BM_MatchLocaleRead(benchmark::State& state) {
  vq_session* h = handle();
  for (auto _ : state) {
    vq_xml* doc = read_locale(h);
    load_all(h, doc);
    // Parsing and loading are timed, cleanup is not. The store must be emptied before the next
    // pass, which loads the same names again.
    state.PauseTiming();
    unload_all(h, kDefinitions);
    vqx_xml_free(h, doc);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDefinitions);
}
BENCHMARK(BM_MatchLocaleRead)->Unit(benchmark::kMillisecond);

// Parses the same buffer without loading it, so the gap to BM_MatchLocaleRead is the cost of the
// definitions store.
void BM_MatchLocaleReadDocumentOnly(benchmark::State& state) {
  vq_session* h = handle();
  for (auto _ : state) {
    vq_xml* doc = read_locale(h);
    state.PauseTiming();
    vqx_xml_free(h, doc);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDefinitions);
}
BENCHMARK(BM_MatchLocaleReadDocumentOnly)->Unit(benchmark::kMillisecond);

void BM_MatchLocaleWrite(benchmark::State& state) {
  vq_session* h = handle();
  vq_xml* doc = read_locale(h);
  load_all(h, doc);
  vq_mrl_locale* entry = nullptr;
  vq_defn* own = nullptr;
  uint32_t count = 0;
  if (vqi_locale_entry_find(h, kENUSA, &entry) != 0) abort();
  // Fetched after load_all so that the list and its count include the loaded definitions. The
  // timed loop adds and removes none, so the pointer is taken just once.
  vqi_defn_own_list_get(h, VQ_DEFN_MATCH, entry, &own, &count);
  vq_xml_buffer buffer;
  vqi_xml_buffer_init(&buffer);
  for (auto _ : state) {
    vq_xml* locale = nullptr;
    if (vqi_xml_create(h, "Locale Settings", "7.0", &locale) != 0) abort();
    // The loaded definitions are the last kDefinitions of the list. With a count of 503 the loop
    // covers 3 to 502 and passes over the three that were there before.
    for (uint32_t i = count - kDefinitions; i < count; i++)
      if (vqi_defn_document_write(h, &own[i], locale) != 0) abort();
    // The buffer is reused, so it is reset before each write to start the output anew.
    vqi_xml_buffer_reset(&buffer);
    if (vqi_xml_write_buffer(h, 0, locale, &buffer) != 0) abort();
    state.PauseTiming();
    vqx_xml_free(h, locale);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDefinitions);
  vqi_xml_buffer_free(&buffer);
  unload_all(h, kDefinitions);
  vqx_xml_free(h, doc);
}
BENCHMARK(BM_MatchLocaleWrite)->Unit(benchmark::kMillisecond);

void BM_MatchLocaleWriteDocumentOnly(benchmark::State& state) {
  vq_session* h = handle();
  vq_xml* doc = read_locale(h);
  vq_xml_buffer buffer;
  vqi_xml_buffer_init(&buffer);
  for (auto _ : state) {
    vqi_xml_buffer_reset(&buffer);
    // Writes the document as parsed, with no definition turned into a document first. That step is
    // what BM_MatchLocaleWrite adds.
    if (vqi_xml_write_buffer(h, 0, doc, &buffer) != 0) abort();
  }
  state.SetItemsProcessed(state.iterations() * kDefinitions);
  vqi_xml_buffer_free(&buffer);
  vqx_xml_free(h, doc);
}
BENCHMARK(BM_MatchLocaleWriteDocumentOnly)->Unit(benchmark::kMillisecond);

// Configures "Name" again and again: every token, and with it the
// speller of the family-name token (built by the linguistic library).
void configure(benchmark::State& state, bool with_speller) {
  vq_session* h = handle();
  // Works on a copy, so dropping spellers and clearing flags does not touch the stored "Name" that
  // the other benchmarks use.
  vq_defn copy;
  memset(&copy, 0, sizeof copy);
  if (vqi_defn_record_copy(h, &copy, sample_name(h), 0) != 0) abort();
  if (!with_speller)
    for (uint32_t t = 0; t < copy.tokens.count; t++) {
      vq_match_token_part* p = vqi_match_token_part_of(&copy.tokens.items[t]);
      vqi_match_speller_settings_free(h, p->speller_settings, 0);
      // The pointer is cleared after the free, so neither the configure call nor the final record
      // free meets released settings.
      p->speller_settings = nullptr;
    }
  for (auto _ : state) {
    // The definition and each of its tokens carry their own configured flag. All are cleared so
    // that every iteration does the whole configuration again instead of starting from a finished
    // one.
    vqi_match_defn_part_of(&copy)->configured = 0;
    for (uint32_t t = 0; t < copy.tokens.count; t++)
      vqi_match_token_part_of(&copy.tokens.items[t])->configured = 0;
    if (vqi_match_defn_configure(h, &copy) != 0) abort();
  }
  // One item is one configured definition, so the two variants compare directly and their gap is
  // the speller's share.
  state.SetItemsProcessed(state.iterations());
  vqi_defn_record_free(h, &copy, 0);
}
void BM_MatchConfigureWithSpeller(benchmark::State& state) { configure(state, true); }
void BM_MatchConfigureWithoutSpeller(benchmark::State& state) { configure(state, false); }
BENCHMARK(BM_MatchConfigureWithSpeller);
BENCHMARK(BM_MatchConfigureWithoutSpeller);

}  // namespace

BENCHMARK_MAIN();

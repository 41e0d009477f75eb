// The scrambled form of a 5,000-record document: scrambling and strictly
// unscrambling its bytes (bytes per second), the lenient line decoder of the
// file scans, and writing and reading the document itself scrambled, each
// beside its plain peer (records and bytes per second).
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vqi_scramble.h"
#include "vqi_xmlops.h"

namespace {

constexpr int kRecords = 5000;

std::filesystem::path bench_dir() { return vqbench::temp_dir("vqbench-scramble"); }

vq_session* open_handle() { return vqbench::open_handle("vqbench-scramble"); }

vq_xml* make_document(vq_session* h) { return vqbench::make_document(h, kRecords); }

// The plain text of the document, or its scrambled form.
std::string document_text(bool scrambled) {
  vq_session* h = open_handle();
  vq_xml* doc = make_document(h);
  vq_xml_buffer buffer;
  vqi_xml_buffer_init(&buffer);
  int rc = scrambled ? vqi_xml_write_scrambled_buffer(h, 0, doc, &buffer)
                     : vqi_xml_write_buffer(h, 0, doc, &buffer);
  if (rc != 0) abort();
  std::string text(buffer.data, buffer.length);
  vqi_xml_buffer_free(&buffer);
  vqx_xml_free(h, doc);
  vq_close(h);
  return text;
}

void BM_ScrambleBytes(benchmark::State& state) {
  std::string plain = document_text(false);
  std::string out(vqi_scramble_size(plain.size()), '\0');
  for (auto _ : state) {
    size_t written = 0;
    if (vqi_scramble_bytes(nullptr, plain.data(), plain.size(), out.data(), out.size(), &written))
      abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)plain.size());
}
BENCHMARK(BM_ScrambleBytes)->Unit(benchmark::kMicrosecond);

void BM_DescrambleBytes(benchmark::State& state) {
  std::string text = document_text(true);
  std::vector<char> out(vqi_descramble_size_max(text.size()));
  size_t plain = 0;
  for (auto _ : state) {
    if (vqi_descramble_bytes(nullptr, text.data(), text.size(), out.data(), out.size(), &plain,
                             nullptr))
      abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)plain);
}
BENCHMARK(BM_DescrambleBytes)->Unit(benchmark::kMicrosecond);

// The file scans' decoder: line by line through a 75-byte buffer.
void BM_LineDecodeLenient(benchmark::State& state) {
  std::string text = document_text(true);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  size_t plain = 0;
  for (auto _ : state) {
    vq_scramble_state s;
    vqi_scramble_init(&s);
    uint8_t out[VQ_SCRAMBLE_LINE_BYTES + 1];
    plain = 0;
    for (const std::string& line : lines) plain += vqi_scramble_line_decode(&s, line.c_str(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)plain);
}
BENCHMARK(BM_LineDecodeLenient)->Unit(benchmark::kMicrosecond);

// Writing the document into a buffer: plain (the peer) and scrambled.
void BM_DocumentWrite(benchmark::State& state) {
  bool scrambled = state.range(0) != 0;
  vq_session* h = open_handle();
  vq_xml* doc = make_document(h);
  vq_xml_buffer buffer;
  vqi_xml_buffer_init(&buffer);
  for (auto _ : state) {
    vqi_xml_buffer_reset(&buffer);
    int rc = scrambled ? vqi_xml_write_scrambled_buffer(h, 0, doc, &buffer)
                       : vqi_xml_write_buffer(h, 0, doc, &buffer);
    if (rc != 0) abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * (int64_t)buffer.length);
  state.SetLabel(scrambled ? "scrambled" : "plain");
  vqi_xml_buffer_free(&buffer);
  vqx_xml_free(h, doc);
  vq_close(h);
}
BENCHMARK(BM_DocumentWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading the document from a buffer: plain (the peer) and scrambled.
void BM_DocumentRead(benchmark::State& state) {
  bool scrambled = state.range(0) != 0;
  std::string text = document_text(scrambled);
  vq_session* h = open_handle();
  for (auto _ : state) {
    vq_xml* doc = nullptr;
    int rc = scrambled ? vqi_xml_read_scrambled_buffer(h, "bench", text.data(), text.size(), 0, &doc)
                       : vqi_xml_read_buffer(h, "bench", text.data(), text.size(), 0, &doc);
    if (rc != 0) abort();
    vqx_xml_free(h, doc);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
  state.SetLabel(scrambled ? "scrambled" : "plain");
  vq_close(h);
}
BENCHMARK(BM_DocumentRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Files: the writer and reader of the engine, plain ("xml") and scrambled
// ("mrl").
void BM_DocumentFile(benchmark::State& state) {
  uint32_t flags = state.range(0) ? VQ_XML_SCRAMBLED : 0;
  vq_session* h = open_handle();
  vq_xml* doc = make_document(h);
  std::string path = (bench_dir() / ("doc" + std::to_string(flags))).string();
  for (auto _ : state) {
    if (vqi_xml_write(h, 13, path.c_str(), flags, doc) != 0) abort();
    vq_xml* back = nullptr;
    if (vqi_xml_read(h, path.c_str(), flags, &back) != 0) abort();
    vqx_xml_free(h, back);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetLabel(flags ? "scrambled write+read" : "plain write+read");
  vqx_xml_free(h, doc);
  vq_close(h);
}
BENCHMARK(BM_DocumentFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

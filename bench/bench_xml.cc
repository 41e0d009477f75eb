// Reading and writing a plain document of 5,000 records (two typed columns,
// a key and a value each), from and to a buffer and a file, in records per
// second.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vqi_xml.h"

namespace {

constexpr int kRecords = 5000;

std::filesystem::path bench_dir() { return vqbench::temp_dir("vqbench-xml"); }

vq_session* open_handle() { return vqbench::open_handle("vqbench-xml"); }

vq_xml* make_document(vq_session* h) { return vqbench::make_document(h, kRecords); }

void BM_XmlWriteBuffer(benchmark::State& state) {
  vq_session* h = open_handle();
  vq_xml* doc = make_document(h);
  vq_xml_buffer buffer;
  vqi_xml_buffer_init(&buffer);
  for (auto _ : state) {
    vqi_xml_buffer_reset(&buffer);
    if (vqi_xml_write_buffer(h, 0, doc, &buffer) != 0) abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * (int64_t)buffer.length);
  vqi_xml_buffer_free(&buffer);
  vqx_xml_free(h, doc);
  vq_close(h);
}
BENCHMARK(BM_XmlWriteBuffer)->Unit(benchmark::kMillisecond);

void BM_XmlReadBuffer(benchmark::State& state) {
  vq_session* h = open_handle();
  vq_xml* doc = make_document(h);
  vq_xml_buffer buffer;
  vqi_xml_buffer_init(&buffer);
  if (vqi_xml_write_buffer(h, 0, doc, &buffer) != 0) abort();
  vqx_xml_free(h, doc);
  for (auto _ : state) {
    vq_xml* read = nullptr;
    if (vqi_xml_read_buffer(h, "bench", buffer.data, buffer.length, 0, &read) != 0) abort();
    vqx_xml_free(h, read);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * (int64_t)buffer.length);
  vqi_xml_buffer_free(&buffer);
  vq_close(h);
}
BENCHMARK(BM_XmlReadBuffer)->Unit(benchmark::kMillisecond);

void BM_XmlWriteFile(benchmark::State& state) {
  vq_session* h = open_handle();
  vq_xml* doc = make_document(h);
  std::string path = (bench_dir() / "bench_write").string();
  for (auto _ : state) {
    if (vqi_xml_write(h, 13, path.c_str(), 0, doc) != 0) abort();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  vqx_xml_free(h, doc);
  vq_close(h);
}
BENCHMARK(BM_XmlWriteFile)->Unit(benchmark::kMillisecond);

void BM_XmlReadFile(benchmark::State& state) {
  vq_session* h = open_handle();
  vq_xml* doc = make_document(h);
  std::string path = (bench_dir() / "bench_read").string();
  if (vqi_xml_write(h, 13, path.c_str(), 0, doc) != 0) abort();
  vqx_xml_free(h, doc);
  for (auto _ : state) {
    vq_xml* read = nullptr;
    if (vqi_xml_read(h, path.c_str(), 0, &read) != 0) abort();
    vqx_xml_free(h, read);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  vq_close(h);
}
BENCHMARK(BM_XmlReadFile)->Unit(benchmark::kMillisecond);

// Reading with the sort flag: the records come sorted by key.
void BM_XmlReadFileSorted(benchmark::State& state) {
  vq_session* h = open_handle();
  vq_xml* doc = make_document(h);
  std::string path = (bench_dir() / "bench_sorted").string();
  if (vqi_xml_write(h, 13, path.c_str(), 0, doc) != 0) abort();
  vqx_xml_free(h, doc);
  for (auto _ : state) {
    vq_xml* read = nullptr;
    if (vqi_xml_read(h, path.c_str(), VQ_XML_SORT, &read) != 0) abort();
    vqx_xml_free(h, read);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  vq_close(h);
}
BENCHMARK(BM_XmlReadFileSorted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

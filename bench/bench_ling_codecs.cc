// The linguistic codes against zlib, in one run: the canonical Huffman code
// over the bytes of the American English word list against deflate with
// Z_HUFFMAN_ONLY and inflate on the same bytes, and the integer-sequence
// codecs (choose_codec, then encode and decode) on 1,000,000 automaton-like
// values (target offsets, small terminal types) against zlib level 6 on
// the same u32 words as bytes. After the usual table it prints each rate
// with its ratio to zlib, and the bits each side spends.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_rates.h"
#include "codec_o.h"
#include "huff.h"
#include "lset.h"
#include "vqpm_speller.h"

namespace {

using vqbench::print_ratio;
using vqbench::RateReporter;

// Values in each synthetic stream; at four bytes a value, zlib gets 4,000,000 bytes of input per
// stream.
const size_t kValues = 1000000;

// The word list as one text, a word a line.
const std::string& text() {
  // Built on the first call and then kept, so the word benchmarks on both sides work on the same
  // bytes. The newline after each word is part of the text and needs a code too.
  static std::string t = [] {
    std::string s;
    for (const auto& w : vqbench::word_list()) s += w + "\n";
    return s;
  }();
  return t;
}

// The counts come from the very text that is coded later, so each byte that occurs in it has a
// nonzero count. The caller frees the result with rm_huff.
huff* text_code() {
  std::vector<uint32_t> counts(256, 0);
  // The unsigned type matters: a byte of 0x80 or more in a signed char would be a negative index.
  for (unsigned char c : text()) counts[c]++;
  return init_huff(counts.data());
}

// Set by the encoding benchmarks and read in main after the run. A value still at 0 means that the
// benchmark was filtered out or skipped.
double coded_bits = 0, zlib_huffman_bytes = 0;
// Keyed by side and stream name, such as "codec offsets" or "zlib types"; main builds the same
// keys to pair the two sides.
std::map<std::string, double> bits_per_value;

void BM_HuffEncodeWords(benchmark::State& state) {
  const std::string& t = text();
  if (t.empty()) {
    state.SkipWithError("the word list is missing (Debian package wamerican)");
    return;
  }
  // The code is built once, outside the timed loop; the bit array is allocated inside it, as
  // deflate's state is on the zlib side.
  huff* h = text_code();
  for (auto _ : state) {
    bitarr* b = init_bitarr((uint32_t)t.size() * 8);
    uint32_t pos = 0;
    // encode_huff returns the number of bits it wrote, so pos is both the next write position and,
    // at the end, the coded size in bits.
    for (unsigned char c : t) pos += encode_huff(b, pos, c, h);
    coded_bits = pos;
    benchmark::DoNotOptimize(b->bytes);
    rm_bitarr(b);
  }
  rm_huff(h);
  // Rates count bytes of plain text, not of coded output, in the zlib benchmarks as well;
  // otherwise the ratios would depend on how well each side compresses.
  state.SetBytesProcessed(state.iterations() * (int64_t)t.size());
  state.counters["coded_bytes"] = coded_bits / 8;
}
BENCHMARK(BM_HuffEncodeWords)->Unit(benchmark::kMillisecond);

void BM_HuffDecodeWords(benchmark::State& state) {
  const std::string& t = text();
  if (t.empty()) {
    state.SkipWithError("the word list is missing (Debian package wamerican)");
    return;
  }
  huff* h = text_code();
  bitarr* b = init_bitarr((uint32_t)t.size() * 8);
  uint32_t end = 0;
  for (unsigned char c : t) end += encode_huff(b, end, c, h);
  std::string out(t.size(), '\0');
  for (auto _ : state) {
    uint32_t pos = 0, len = 0;
    // The codes have no fixed length, so each start is known only once the previous symbol has
    // been decoded. No end mark is read: the known number of symbols ends the loop.
    for (size_t i = 0; i < t.size(); i++, pos += len) out[i] = (char)decode_huff(h, b, pos, &len);
    benchmark::DoNotOptimize(out.data());
  }
  // Checked after the timing, on the output of the last iteration.
  if (out != t) state.SkipWithError("decoded text differs");
  rm_bitarr(b);
  rm_huff(h);
  state.SetBytesProcessed(state.iterations() * (int64_t)t.size());
}
BENCHMARK(BM_HuffDecodeWords)->Unit(benchmark::kMillisecond);

// bytes deflated with the given level and strategy into out; the size.
size_t deflate_bytes(const void* in, size_t n, std::vector<unsigned char>& out, int level, int strategy) {
  z_stream z;
  memset(&z, 0, sizeof z);
  deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
  // The bound depends on the settings given to deflateInit2, so it must be asked for after that
  // call. With this much room one deflate call with Z_FINISH completes the stream. The vector
  // stays at the bound, so callers must use the returned size, not out.size().
  out.resize(deflateBound(&z, n));
  z.next_in = (Bytef*)in;
  z.avail_in = (uInt)n;
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  deflate(&z, Z_FINISH);
  size_t size = z.total_out;
  deflateEnd(&z);
  return size;
}

// out_size must be at least the plain size, because a single inflate call has to deliver
// everything. Nothing is returned; callers compare the output with the original. The window bits
// of 15 match deflate_bytes and expect the zlib header and checksum.
void inflate_bytes(const unsigned char* in, size_t n, void* out, size_t out_size) {
  z_stream z;
  memset(&z, 0, sizeof z);
  inflateInit2(&z, 15);
  z.next_in = (Bytef*)in;
  z.avail_in = (uInt)n;
  z.next_out = (Bytef*)out;
  z.avail_out = (uInt)out_size;
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
}

void BM_ZlibHuffmanDeflateWords(benchmark::State& state) {
  const std::string& t = text();
  std::vector<unsigned char> out;
  // An empty word list still gives a few bytes of header and checksum here, while coded_bits stays
  // 0; main therefore tests both before it prints the sizes.
  for (auto _ : state) zlib_huffman_bytes = (double)deflate_bytes(t.data(), t.size(), out, 6, Z_HUFFMAN_ONLY);
  state.SetBytesProcessed(state.iterations() * (int64_t)t.size());
  state.counters["coded_bytes"] = zlib_huffman_bytes;
}
BENCHMARK(BM_ZlibHuffmanDeflateWords)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateWords(benchmark::State& state) {
  const std::string& t = text();
  std::vector<unsigned char> packed;
  size_t n = deflate_bytes(t.data(), t.size(), packed, 6, Z_HUFFMAN_ONLY);
  std::string out(t.size(), '\0');
  for (auto _ : state) {
    inflate_bytes(packed.data(), n, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  if (out != t) state.SkipWithError("inflated text differs");
  state.SetBytesProcessed(state.iterations() * (int64_t)t.size());
}
BENCHMARK(BM_ZlibInflateWords)->Unit(benchmark::kMillisecond);

// Automaton-like streams: target-minus-source offsets (mostly short jumps,
// some far ones, a few backwards) and terminal types (mostly 0).
const std::vector<uint32_t>& stream(int kind) {
  static std::vector<uint32_t> s[2];
  if (s[kind].empty()) {
    // A fixed seed per kind makes the stream the same in each run, so encoder, decoder and zlib
    // see equal data.
    std::mt19937 rng(17 + kind);
    s[kind].resize(kValues);
    for (auto& v : s[kind]) {
      // r picks the class by percent. For offsets, 0 to 69 gives 1 to 8, 70 to 94 gives 1 to 300,
      // 95 to 98 gives up to 199999, and 99 gives a backward jump wrapped to 32 bits: 3 becomes
      // 4294967293. For types, 85 percent are 0 and 12 percent are 1.
      uint32_t r = rng() % 100;
      if (kind == 0)
        v = r < 70 ? 1 + rng() % 8 : r < 95 ? 1 + rng() % 300 : r < 99 ? rng() % 200000 : (uint32_t)-(int32_t)(rng() % 50);
      else
        v = r < 85 ? 0 : r < 97 ? 1 : rng() % 4;
    }
  }
  return s[kind];
}

// Indexed by the kind passed to stream, which is also the benchmark argument; the order must stay
// the same in all three.
const char* const kStreamNames[] = {"offsets", "types"};

void BM_CodecEncode(benchmark::State& state) {
  const auto& v = stream((int)state.range(0));
  uint32_t bits = 0, id = 0;
  for (auto _ : state) {
    // Choosing the codec is inside the timed loop, so the encoding rate includes that analysis of
    // the values.
    codec_o* c = choose_codec(v.data(), (uint32_t)v.size(), 1);
    bitarr* b = init_bitarr((uint32_t)v.size() * 8);
    bits = 0;
    for (uint32_t x : v) bits += c->encode(c, b, bits, x);
    // Read before release, since c must not be used afterwards.
    id = c->id;
    benchmark::DoNotOptimize(b->bytes);
    rm_bitarr(b);
    c->release(c, 0);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)v.size() * 4);
  state.counters["bits_per_value"] = (double)bits / v.size();
  state.counters["codec"] = id;
  bits_per_value[std::string("codec ") + kStreamNames[state.range(0)]] = (double)bits / v.size();
}
BENCHMARK(BM_CodecEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CodecDecode(benchmark::State& state) {
  const auto& v = stream((int)state.range(0));
  // Encoding and decoding go through the same codec object, so it is released only after the timed
  // loop.
  codec_o* c = choose_codec(v.data(), (uint32_t)v.size(), 1);
  bitarr* b = init_bitarr((uint32_t)v.size() * 8);
  uint32_t end = 0;
  for (uint32_t x : v) end += c->encode(c, b, end, x);
  std::vector<uint32_t> out(v.size());
  for (auto _ : state) {
    uint32_t pos = 0, used = 0;
    for (size_t i = 0; i < v.size(); i++, pos += used) out[i] = c->decode(c, b, pos, &used);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != v) state.SkipWithError("decoded values differ");
  rm_bitarr(b);
  c->release(c, 0);
  state.SetBytesProcessed(state.iterations() * (int64_t)v.size() * 4);
}
BENCHMARK(BM_CodecDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflateValues(benchmark::State& state) {
  const auto& v = stream((int)state.range(0));
  std::vector<unsigned char> out;
  size_t n = 0;
  for (auto _ : state) n = deflate_bytes(v.data(), v.size() * 4, out, 6, Z_DEFAULT_STRATEGY);
  state.SetBytesProcessed(state.iterations() * (int64_t)v.size() * 4);
  // n is in bytes for the whole stream: 500,000 bytes for 1,000,000 values would be 4 bits per
  // value.
  state.counters["bits_per_value"] = 8.0 * n / v.size();
  bits_per_value[std::string("zlib ") + kStreamNames[state.range(0)]] = 8.0 * n / v.size();
}
BENCHMARK(BM_ZlibDeflateValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateValues(benchmark::State& state) {
  const auto& v = stream((int)state.range(0));
  std::vector<unsigned char> packed;
  size_t n = deflate_bytes(v.data(), v.size() * 4, packed, 6, Z_DEFAULT_STRATEGY);
  std::vector<uint32_t> out(v.size());
  for (auto _ : state) {
    inflate_bytes(packed.data(), n, out.data(), out.size() * 4);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != v) state.SkipWithError("inflated values differ");
  state.SetBytesProcessed(state.iterations() * (int64_t)v.size() * 4);
}
BENCHMARK(BM_ZlibInflateValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Comes before the benchmarks run, and the matching free comes after the last of them.
  if (vqpm_speller_subsystem_init() != 0) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\nlinguistic codes against zlib (ratio > 1: the linguistic code is faster)\n");
  print_ratio(reporter, "encode_huff, word list", "MB/s", 1e6, "BM_HuffEncodeWords", "BM_ZlibHuffmanDeflateWords",
              "deflate Z_HUFFMAN_ONLY");
  print_ratio(reporter, "decode_huff, word list", "MB/s", 1e6, "BM_HuffDecodeWords", "BM_ZlibInflateWords", "inflate");
  for (int k = 0; k < 2; k++) {
    // Google Benchmark appends the argument to the name, so stream 0 is looked up as
    // BM_CodecEncode/0.
    std::string arg = "/" + std::to_string(k);
    std::string what = std::string("choose_codec + encode, ") + kStreamNames[k];
    print_ratio(reporter, what.c_str(), "MB/s", 1e6, "BM_CodecEncode" + arg, "BM_ZlibDeflateValues" + arg,
                "deflate level 6");
    what = std::string("decode, ") + kStreamNames[k];
    print_ratio(reporter, what.c_str(), "MB/s", 1e6, "BM_CodecDecode" + arg, "BM_ZlibInflateValues" + arg,
                "inflate");
  }
  // Here a ratio below 1 favours the linguistic code, unlike the speed ratios above. The deflate
  // size includes its header, code tables and checksum; coded_bits counts code bits alone.
  if (coded_bits > 0 && zlib_huffman_bytes > 0)
    printf("%-34s %12.0f bytes  %-32s %12.0f bytes  ratio %.3f\n", "coded size, word list", coded_bits / 8,
           "deflate Z_HUFFMAN_ONLY", zlib_huffman_bytes, coded_bits / 8 / zlib_huffman_bytes);
  for (int k = 0; k < 2; k++) {
    std::string ours = std::string("codec ") + kStreamNames[k], peer = std::string("zlib ") + kStreamNames[k];
    // The keys are tested first because operator[] would insert a 0 for a benchmark that did not
    // run.
    if (bits_per_value.count(ours) && bits_per_value.count(peer))
      printf("%-34s %12.2f bits/v %-32s %12.2f bits/v ratio %.3f\n", ("bits per value, " + std::string(kStreamNames[k])).c_str(),
             bits_per_value[ours], "deflate level 6", bits_per_value[peer], bits_per_value[ours] / bits_per_value[peer]);
  }
  vqpm_speller_subsystem_free();
  benchmark::Shutdown();
  return 0;
}

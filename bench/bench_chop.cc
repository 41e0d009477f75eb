// Chopping through the public call (vq_chop_string with the sample
// knowledge base's address chopper enusa_words: its character table and
// rules) over 10,000 distinct addresses and over 2,000 values of 1000
// characters, beside a plain C split on the same separators (white space
// and the table's separator characters) over the same values. Before
// timing, the words of every value are checked against the digests in
// testdata/chop/enusa_words_chops.txt, made from the chops of an earlier
// engine: a change that alters one word stops the benchmark.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_encoding.h"

namespace {

// A generated address: house number (sometimes run into the street name),
// street, unit, town, state and ZIP code.
std::string address(uint32_t i) {
  static const char* streets[] = {"Baker St.", "Park Avenue", "Oak Road", "Elm Drive",
                                  "North-East Lane", "Court St", "Hill Place", "Lake Parkway",
                                  "Mill Terrace", "Cedar Square", "Maple Blvd.", "Pine Way"};
  static const char* units[] = {"Apt12", "Suite 300", "#4", "Unit 7B", "", "Ste5", "Apt. 3"};
  static const char* towns[] = {"Springfield", "Riverton", "Fairview", "Georgetown",
                                "Ashland", "Clinton", "Madison", "Franklin"};
  static const char* states[] = {"IL", "NY", "CA", "TX", "OH", "WA"};
  uint32_t x = i * 2654435761u + 97;
  char text[200];
  snprintf(text, sizeof text, "%u%s%s %s, %s; %s (%s) %05u", 1 + x % 9973, (x >> 9) % 4 ? " " : "",
           streets[(x >> 3) % 12], units[(x >> 7) % 7], towns[(x >> 11) % 8],
           states[(x >> 15) % 6], i % 3 ? "USA" : "c/o Smith & Sons", (x >> 17) % 99999);
  return text;
}

// The separators of the sample chopper's table (ASCII ones) and white
// space.
bool separator(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ';' || c == ':' ||
         c == '.' || c == '-' || c == '/' || c == '&' || c == '#' || c == '(' || c == ')';
}

// The plain split: the words between separators copied into the buffers.
int split(const char* s, char** out, int room) {
  int n = 0;
  while (*s && n < room) {
    while (*s && separator((unsigned char)*s)) s++;
    const char* start = s;
    while (*s && !separator((unsigned char)*s)) s++;
    if (s > start) {
      memcpy(out[n], start, (size_t)(s - start));
      out[n][s - start] = 0;
      n++;
    }
  }
  return n;
}

// The line of one chop as the digests count it: the result code and
// "|word" for each word.
std::string chop_line(vq_session* h, int32_t chopper, const std::string& value,
                      std::vector<char*>& out) {
  int32_t n = (int32_t)out.size();
  int rc = vq_chop_string(h, chopper, value.c_str(), out.data(), &n);
  std::string line = std::to_string(rc);
  for (int32_t k = 0; rc >= 0 && k < n; k++) line += std::string("|") + out[(size_t)k];
  return line + "\n";
}

uint64_t fnv1a(const std::string& text, uint64_t hash = 0xcbf29ce484222325ull) {
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

// Compares the chops of the values with the stored digests; the number of
// values that agree (blocks that differ count none), -1 without the file.
long outputs_agree(vq_session* h, int32_t chopper, const std::vector<const std::string*>& values,
                   std::vector<char*>& out) {
  auto path = vqbench::source_dir() / "testdata" / "chop" /
              "enusa_words_chops.txt";
  std::ifstream in(path);
  if (!in) return -1;
  long agree = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    size_t first = 0, count = 0;
    std::string digest;
    fields >> first >> count >> digest;
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = first; i < first + count && i < values.size(); i++)
      hash = fnv1a(chop_line(h, chopper, *values[i], out), hash);
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)hash);
    if (digest == text)
      agree += (long)count;
    else
      fprintf(stderr, "bench_chop: values %zu to %zu chop otherwise than stored\n", first,
              first + count - 1);
  }
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  vq_session* h = vqbench::sample_kb_handle("vqbench-chop");
  vq_session_encoding_set(h, VQ_ENCODING_UTF8);
  int32_t chopper = -1;
  if (vq_chopper_load(h, "enusa_words", &chopper) < 0) {
    fprintf(stderr, "bench_chop: the chopper enusa_words does not load\n");
    return 1;
  }
  constexpr int kRoom = 1024;
  std::vector<std::vector<char>> storage(kRoom, std::vector<char>(VQ_EXPORT_SHORT_BUFFER));
  std::vector<char*> out;
  for (auto& b : storage) out.push_back(b.data());
  std::vector<std::string> short_values, long_values;
  for (uint32_t i = 0; i < 10000; i++) short_values.push_back(address(i));
  for (uint32_t i = 0, n = 0; i < 2000; i++) {
    std::string v;
    while (v.size() < 1000) v += address(100000 + n++) + " ";
    v.resize(1000);
    long_values.push_back(v);
  }
  for (int i = 1; i < argc; i++)
    if (strncmp(argv[i], "--dump=", 7) == 0) {
      FILE* f = fopen(argv[i] + 7, "w");
      if (!f) return 1;
      for (const auto* values : {&short_values, &long_values})
        for (const std::string& s : *values) fputs(chop_line(h, chopper, s, out).c_str(), f);
      fclose(f);
    }
  std::vector<const std::string*> all;
  for (const auto* values : {&short_values, &long_values})
    for (const std::string& v : *values) all.push_back(&v);
  long agree = outputs_agree(h, chopper, all, out);
  if (agree < 0) {
    fprintf(stderr, "bench_chop: testdata/chop/enusa_words_chops.txt is missing\n");
    return 1;
  }
  printf("chop outputs: %ld of %zu values as stored\n", agree, all.size());
  if ((size_t)agree != all.size()) return 1;
  if (vqbench::check_only()) return 0;
  size_t sink = 0;
  for (const auto* values : {&short_values, &long_values}) {
    auto engine = [&] {
      for (const std::string& s : *values) {
        int32_t n = kRoom;
        if (vq_chop_string(h, chopper, s.c_str(), out.data(), &n) < 0) abort();
        sink += (size_t)n;
      }
    };
    auto peer = [&] {
      for (const std::string& s : *values) sink += (size_t)split(s.c_str(), out.data(), kRoom);
    };
    vqbench::report(values == &short_values ? "chop, 10k addresses" : "chop, 1000-character values",
                    vqbench::compare_rates(engine, peer, values->size()),
                    "plain C split", 0.3);
  }
  if (sink == 1) printf(" ");
  vq_chopper_unload(h, chopper);
  vqbench::print_peak_rss("bench_chop");
  return 0;
}

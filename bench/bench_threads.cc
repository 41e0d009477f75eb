// Thread scaling on real work: each thread takes a clone of one handle on
// the sample knowledge base (vq_clone) and parses and standardizes its share
// of 8,000 distinct generated names and addresses ("Name" and "Address"
// parse and standardization definitions) through the public
// calls. The rate of 1, 2, 4 and 8 threads is printed with its efficiency:
// the rate over the single-thread rate times the threads.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"

namespace {

// Measures how throughput grows when 1 to 8 threads share a fixed batch of name and address pairs.
// Both lists are built once from index arithmetic, so each run sees the same input. main opens one
// clone per possible thread before any timing, and work runs on a slice of the lists with the
// clone it is given. The one-thread rate has to come first, since the later efficiencies divide by
// it.
std::vector<std::string> names(int count) {
  static const char* given[] = {"John", "Mary", "Robert", "Patricia", "Michael", "Jennifer",
                                "William", "Linda", "David", "Susan", "Ana", "Wei"};
  static const char* family[] = {"Smith", "Johnson", "Williams", "Brown", "Garcia", "Miller",
                                 "Davis", "Wilson", "Taylor", "Thompson", "Nguyen", "Patel"};
  static const char* titles[] = {"", "Mr. ", "Dr ", "Mrs ", "Prof. "};
  static const char* suffixes[] = {"", " Jr.", " III", " PhD", ""};
  std::vector<std::string> v;
  for (int i = 0; i < count; i++) {
    // Unsigned multiplication wraps, which scatters consecutive indexes; different shifts of x
    // then pick each part. Index 0 gives "John A. Smith", index 1 gives "Mr. William Brown Jr.".
    uint32_t x = (uint32_t)i * 2654435761u;
    v.push_back(std::string(titles[x % 5]) + given[(x >> 3) % 12] + " " +
                (x % 3 == 0 ? std::string(1, (char)('A' + (x >> 7) % 26)) + ". " : "") +
                family[(x >> 11) % 12] + suffixes[(x >> 15) % 5]);
  }
  return v;
}

std::vector<std::string> addresses(int count) {
  static const char* streets[] = {"Main St", "Washington Ave", "Oak Lane", "Maple Dr",
                                  "Lake Shore Dr", "Park Pl", "Elm St", "River Rd"};
  static const char* units[] = {"", " Apt 12", " Ste 100", " Unit 3", ""};
  static const char* directions[] = {"", "N ", "S ", "E ", "W "};
  std::vector<std::string> v;
  for (int i = 0; i < count; i++) {
    // The added 7 keeps x from being 0 at index 0, which yields "8 Main St"; index 1 yields "7231
    // E Park Pl".
    uint32_t x = (uint32_t)i * 2246822519u + 7;
    v.push_back(std::to_string(1 + x % 9999) + " " + directions[(x >> 5) % 5] +
                streets[(x >> 9) % 8] + units[(x >> 13) % 5]);
  }
  return v;
}

// Parses and standardizes values [from, to) of both lists on h.
void work(vq_session* h, const std::vector<std::string>& n, const std::vector<std::string>& a,
          size_t from, size_t to, int* failed) {
  // Both buffers are local to the call, so threads share no output space; each result is
  // overwritten by the next.
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  char out[VQ_SHORT_TEXT_SIZE];
  for (size_t i = from; i < to; i++) {
    uint32_t count = 0;
    // The first failing call skips the rest of this pair, but the loop goes on to the next one.
    if (vq_parse(h, "Name", n[i].c_str(), tokens, &count) < 0 ||
        vq_parse(h, "Address", a[i].c_str(), tokens, &count) < 0 ||
        vq_standardize(h, "Name", n[i].c_str(), out) < 0 ||
        vq_standardize(h, "Address", a[i].c_str(), out) < 0)
      *failed = 1;
  }
}

}  // namespace

int main() {
  constexpr int kValues = 8000;
  vq_session* base = vqbench::sample_kb_handle("vqbench-threads");
  std::vector<std::string> n = names(kValues), a = addresses(kValues);
  std::vector<vq_session*> clones;
  for (int t = 0; t < 8; t++) {
    vq_session* c = nullptr;
    if (vq_clone(base, &c) != 0) {
      fprintf(stderr, "bench_threads: no clone of the handle\n");
      return 1;
    }
    clones.push_back(c);
  }
  int failed = 0;
  // Runs before the clock starts, and a failure here ends the program before any rate is printed.
  work(clones[0], n, a, 0, 200, &failed);  // warm up
  if (failed) {
    fprintf(stderr, "bench_threads: a parse or standardization failed\n");
    return 1;
  }
  double single = 0;
  printf("thread scaling: parse and standardize a name and an address, %d of each\n", kValues);
  for (int threads : {1, 2, 4, 8}) {
    std::vector<double> rates;
    for (int round = 0; round < 3; round++) {
      rates.push_back(vqbench::rate_of(
          [&] {
            std::vector<std::thread> pool;
            // Slices are half-open and meet exactly: with 8 threads, t = 3 takes 3000 up to 4000.
            // std::cref is needed because std::thread would otherwise copy both lists.
            for (int t = 0; t < threads; t++)
              pool.emplace_back(work, clones[t], std::cref(n), std::cref(a),
                                (size_t)kValues * t / threads, (size_t)kValues * (t + 1) / threads,
                                &failed);
            for (std::thread& th : pool) th.join();
          },
          kValues));
    }
    double rate = vqbench::median(rates);
    if (threads == 1) single = rate;
    // A single rate of 1000 and 3000 on 4 threads give 3000 / 4000, printed as 75%.
    double efficiency = single > 0 ? rate / (single * threads) : 0;
    printf("  %d thread%s %10.0f values/s  efficiency %3.0f%%\n", threads, threads > 1 ? "s" : " ",
           rate, 100 * efficiency);
    if (threads > 1) {
      std::string op = "parse+standardize, " + std::to_string(threads) + " clones";
      vqbench::Comparison c{rate, single * threads};
      vqbench::report(op.c_str(), c, "1 clone times the threads", 0.0);
    }
  }
  for (vq_session* c : clones) vq_close(c);
  vqbench::print_peak_rss("bench_threads");
  // A failure during the timed rounds does not stop them; it shows up only as exit status 1.
  return failed;
}

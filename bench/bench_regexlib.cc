// Regex library application through the public calls
// (vq_regexlib_match_and_replace on a library made with vq_regexlib_create
// and vq_regexlib_element_info_set) beside a bare PCRE2 loop that applies
// the same rules in the same order with global substitution, over 5000
// distinct address values of about 40 bytes and of 1000 bytes, with 1, 10
// and 50 rules. Both give the same text for every value; the program stops
// when one differs.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "vqi_encoding.h"

namespace {

constexpr int kValues = 5000;

struct Rule {
  std::string regex;
  std::string sub;       // the library's substitution (\1)
  std::string pcre_sub;  // the same for pcre2_substitute ($1)
};

// Address clean-up rules: ten general ones, then street-word rules.
std::vector<Rule> rules(size_t count) {
  std::vector<Rule> r = {
      {"\\s+", " ", " "},
      {"^ | $", "", ""},
      {"[.,;:]", "", ""},
      {"\\bStreet\\b", "St", "St"},
      {"\\bAvenue\\b", "Ave", "Ave"},
      {"\\bApartment\\b", "Apt", "Apt"},
      {"\\bNorth\\b", "N", "N"},
      {"([0-9]+)-([0-9]+)", "\\1 \\2", "$1 $2"},
      {"(?i)\\bsuite\\b", "Ste", "Ste"},
      {"\\bP ?O Box\\b", "PO Box", "PO Box"},
  };
  const char* words[] = {"Road", "Drive", "Lane", "Court", "Place", "Square", "Boulevard",
                         "Highway", "Parkway", "Terrace"};
  for (int i = 0; r.size() < count; i++) {
    std::string w = words[i % 10];
    r.push_back({"\\b" + w + std::to_string(i / 10) + "\\b", w.substr(0, 2), w.substr(0, 2)});
  }
  r.resize(count);
  return r;
}

// One address of a generated street, number, unit and town.
std::string address(uint32_t i) {
  static const char* streets[] = {"Main Street", "Park Avenue", "Oak Road1", "Elm Drive2",
                                  "North Lane3", "South Court0", "Hill Place4", "Lake Parkway2",
                                  "Mill Terrace3", "Cedar Square1"};
  static const char* towns[] = {"Springfield", "Riverton", "Fairview", "Georgetown", "Ashland",
                                "Clinton", "Madison", "Franklin"};
  char text[200];
  uint32_t x = i * 2654435761u;
  snprintf(text, sizeof text, " %u  %s, Apartment %u; suite %u-%u, P.O. Box %u. %s ", x % 9973,
           streets[(x >> 8) % 10], (x >> 12) % 97, i % 89, (x >> 20) % 50, i, towns[(x >> 4) % 8]);
  return text;
}

std::vector<std::string> values(size_t bytes) {
  std::vector<std::string> v;
  uint32_t n = 0;
  for (int i = 0; i < kValues; i++) {
    std::string s = address(n++);
    while (s.size() < bytes) s += address(n++);
    if (bytes > 100) s.resize(bytes);
    v.push_back(s);
  }
  return v;
}

// The library made through the public calls on an edit handle.
int32_t make_library(vq_session* h, const std::vector<Rule>& r, const std::string& name) {
  int32_t index = -1;
  if (vq_regexlib_create(h, name.c_str(), &index) != 0 ||
      vq_regexlib_element_array_size_set(h, index, (int32_t)r.size()) != 0)
    abort();
  for (size_t i = 0; i < r.size(); i++)
    if (vq_regexlib_element_info_set(h, index, (int32_t)i, r[i].regex.c_str(), r[i].sub.c_str(),
                                     "") != 0)
      abort();
  return index;
}

// The bare loop: each rule compiled for UTF-8 and JIT, applied with
// pcre2_substitute over the whole text, in order.
struct Bare {
  std::vector<pcre2_code*> codes;
  std::vector<std::string> subs;
  pcre2_match_data* md = pcre2_match_data_create(10, nullptr);
  explicit Bare(const std::vector<Rule>& r) {
    for (const Rule& rule : r) {
      int err = 0;
      PCRE2_SIZE off = 0;
      pcre2_code* c = pcre2_compile((PCRE2_SPTR)rule.regex.c_str(), PCRE2_ZERO_TERMINATED,
                                    PCRE2_UTF, &err, &off, nullptr);
      if (!c) abort();
      pcre2_jit_compile(c, PCRE2_JIT_COMPLETE);
      codes.push_back(c);
      subs.push_back(rule.pcre_sub);
    }
  }
  ~Bare() {
    for (pcre2_code* c : codes) pcre2_code_free(c);
    pcre2_match_data_free(md);
  }
  Bare(const Bare&) = delete;
  Bare& operator=(const Bare&) = delete;
  // out receives the text; its length is returned.
  size_t apply(const std::string& in, char* out, size_t room) {
    char buffers[2][2048];
    size_t length = in.size();
    memcpy(buffers[0], in.data(), length);
    int current = 0;
    for (size_t i = 0; i < codes.size(); i++) {
      PCRE2_SIZE out_length = sizeof buffers[0];
      int rc = pcre2_substitute(codes[i], (PCRE2_SPTR)buffers[current], length, 0,
                                PCRE2_SUBSTITUTE_GLOBAL, md, nullptr, (PCRE2_SPTR)subs[i].data(),
                                subs[i].size(), (PCRE2_UCHAR*)buffers[1 - current], &out_length);
      if (rc > 0) {
        current = 1 - current;
        length = out_length;
      }
    }
    if (length >= room) length = room - 1;
    memcpy(out, buffers[current], length);
    out[length] = 0;
    return length;
  }
};

}  // namespace

int main() {
  vq_session* h = vqbench::edit_handle("vqbench-regexlib");
  int failed = 0;
  for (size_t count : {1, 10, 50}) {
    std::vector<Rule> r = rules(count);
    int32_t lib = make_library(h, r, "bench" + std::to_string(count));
    Bare bare(r);
    for (size_t bytes : {40, 1000}) {
      std::vector<std::string> v = values(bytes);
      char out[VQ_EXPORT_SHORT_BUFFER], peer[VQ_EXPORT_SHORT_BUFFER];
      size_t differ = 0;
      for (const std::string& s : v) {
        int32_t matched = 0;
        if (vq_regexlib_match_and_replace(h, lib, s.c_str(), out, &matched) < 0) abort();
        bare.apply(s, peer, sizeof peer);
        if (strcmp(out, peer) != 0 && differ++ == 0)
          printf("  differs: '%s'\n    engine '%s'\n    PCRE2  '%s'\n", s.c_str(), out, peer);
      }
      printf("regex library, %zu rules, %zu-byte values: %zu of %zu outputs identical\n", count,
             bytes, v.size() - differ, v.size());
      if (differ) failed = 1;
      size_t sink = 0;
      auto engine = [&] {
        for (const std::string& s : v) {
          int32_t matched = 0;
          vq_regexlib_match_and_replace(h, lib, s.c_str(), out, &matched);
          sink += (size_t)matched;
        }
      };
      auto peer_run = [&] {
        for (const std::string& s : v) sink += bare.apply(s, peer, sizeof peer);
      };
      std::string op = "regex library, " + std::to_string(count) + " rules, " +
                       std::to_string(bytes) + "-byte values";
      vqbench::report(op.c_str(), vqbench::compare_rates(engine, peer_run, v.size()),
                      "bare PCRE2 loop", 0.95);
      if (sink == 1) printf(" ");
    }
    vq_regexlib_unload(h, lib);
  }
  vq_close(h);
  vqbench::print_peak_rss("bench_regexlib");
  return failed;
}

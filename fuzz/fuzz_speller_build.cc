// Fuzzes the speller build: a speller is created from seven word lists cut
// from the input, the way the engine hands over its schemes, and the word
// of the first checking entry is spelled with it. A creation must end with
// 0, -202 (no phases) or -302 (a tool refused its input), leave no speller
// behind on failure, and a speller made must spell within its limits.
//
// Input: byte 0 the character set (its value modulo 6) and, in bit 7, no
// phase at all; byte 1 the most suggestions (modulo 8); then entries, one a
// line: the first byte of a line (modulo 7) names the list, the rest is the
// entry with its second field after the first tab. At most 200 entries.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "speller_lists.h"
#include "vqpm_speller.h"

namespace {

const size_t kMostEntries = 200;

bool started = [] { return vqpm_speller_subsystem_init() == 0; }();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!started) abort();
  if (size < 2) return 0;
  speller_lists::creation c;
  c.params.charset = data[0] % 6;
  if (data[0] & 0x80) c.phases.clear();
  c.params.max_suggestions = data[1] % 8;
  std::string rest((const char*)data + 2, size - 2);
  size_t start = 0, entries = 0;
  while (start < rest.size() && entries < kMostEntries) {
    size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) {
      std::string line = rest.substr(start + 1, end - start - 1);
      size_t tab = line.find('\t');
      std::string first = line.substr(0, tab), second = tab == std::string::npos ? "" : line.substr(tab + 1);
      c.lists[(uint8_t)rest[start] % VQPM_SPELLER_LIST_COUNT].items.push_back(
          {first.c_str(), second.c_str()});  // cut at a NUL, as the engine's texts are
      entries++;
    }
    start = end + 1;
  }

  vqpm_speller* s = (vqpm_speller*)1;
  int rc = vqpm_speller_create(&s, c.get());
  if (rc != 0) {
    if (s != nullptr) abort();
    if (rc != -202 && rc != -302) abort();
    if (rc == -202 && !c.phases.empty()) abort();
    return 0;
  }
  if (s == nullptr || c.phases.empty()) abort();

  std::string word = c.lists[0].items.empty() ? "word" : c.lists[0].items[0].first.substr(0, 1100);
  vqpm_speller_output out;
  vqpm_speller_output_init(&out);
  if (vqpm_speller_output_prepare(&out, 10) != 0) abort();
  int none = -1;
  rc = vqpm_speller_spell(s, word.c_str(), 45.0, 60.0, 3, 10, 1, -0.05, &out, &none);
  if (rc != 0 && rc != -302) abort();
  if (out.count > 10 || (none != 0 && none != 1)) abort();
  for (uint32_t i = 0; i < out.count; i++)
    if (strnlen(out.results[i].text, VQPM_SPELLER_TEXT_MAX + 1) > VQPM_SPELLER_TEXT_MAX) abort();
  vqpm_speller_output_free(&out);
  vqpm_speller_destroy(s);
  return 0;
}

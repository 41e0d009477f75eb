// lngtrain: trains the trigram training schemes of the sample language
// guesses from running text. Every line of <text dir>/<language>.txt is
// counted into an n-gram profile with the engine's vq_ngram calls (case
// folded, white space squashed, a blank before and after the line so that
// its first and last words have their boundary trigrams); the commonest
// trigrams, their counts scaled to the same sum in every language, become
// the records of <output dir>/scheme/<language>_trigrams.sch.xml.
//
//   lngtrain <engine home file> <knowledge base> <text dir> <output dir>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tamsel.h"
#include "xmlescape.h"

namespace fs = std::filesystem;

namespace {

struct Language {
  const char* key;
  const char* title;
};
const Language kLanguages[] = {{"english", "English"}, {"french", "French"},
                               {"german", "German"},   {"spanish", "Spanish"},
                               {"italian", "Italian"}, {"dutch", "Dutch"}};
// How many trigrams a scheme keeps, and the sum its counts are scaled to.
constexpr size_t kKeep = 3000;
constexpr double kScale = 100000.0;
constexpr uint32_t kFoldAndSquash = 4;  // case folded, no bookends, white space squashed

int fail(vq_session* h, const char* what) {
  int32_t code = 0;
  char text[VQ_NAME_TEXT_SIZE] = "";
  vq_error_info_get(h, &code, text);
  fprintf(stderr, "lngtrain: %s: %d %s\n", what, code, text);
  return 1;
}

std::string escape(const std::string& s) {
  std::string out;
  vqbXmlEscape(out, s.data(), s.size(), VQB_XML_GT | VQB_XML_QUOT);
  return out;
}

// The trigrams of one language's text with their counts.
int count(vq_session* h, const fs::path& text, std::vector<std::pair<std::string, uint32_t>>& out) {
  std::ifstream in(text);
  if (!in) {
    fprintf(stderr, "lngtrain: cannot read %s\n", text.c_str());
    return 1;
  }
  vq_ngram_profile* p = nullptr;
  if (vq_ngram_profile_create(h, &p) != 0 || vq_ngram_profile_options_set(h, p, kFoldAndSquash) != 0 ||
      vq_ngram_profile_window_size_set(h, p, 3) != 0)
    return fail(h, "profile");
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && vq_ngram_profile_update(h, p, (" " + line + " ").c_str(), 1) != 0)
      return fail(h, text.c_str());
  vq_ngram_iterator* it = nullptr;
  if (vq_ngram_iterator_create(h, &it) != 0 || vq_ngram_iterator_init(h, p, it) != 0)
    return fail(h, "iterator");
  for (;;) {
    uint32_t done = 0, n = 0;
    char gram[1028] = "";
    if (vq_ngram_iterator_done(h, it, &done) != 0) return fail(h, "iterator");
    if (done || vq_ngram_iterator_next(h, it, gram, &n) != 0) break;
    out.emplace_back(gram, n);
  }
  vq_ngram_iterator_free(h, it);
  vq_ngram_profile_free(h, p);
  return 0;
}

int write_scheme(const fs::path& dir, const Language& lang,
                 std::vector<std::pair<std::string, uint32_t>> grams) {
  double total = 0;
  for (const auto& g : grams) total += g.second;
  std::sort(grams.begin(), grams.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (grams.size() > kKeep) grams.resize(kKeep);
  std::sort(grams.begin(), grams.end());
  std::ofstream out(dir / (std::string(lang.key) + "_trigrams.sch.xml"));
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tmxml SYSTEM \"tmxml.dtd\">\n<tmxml>\n"
      << "    <file type=\"scheme\" version=\"7.0\">\n"
      << "        <property name=\"Vault Object Name\">" << lang.key << "_trigrams</property>\n"
      << "        <property name=\"Description\">The commonest " << lang.title
      << " trigrams of running text, with counts</property>\n"
      << "        <property name=\"Locale ISO Code\">ENUSA</property>\n"
      << "        <property name=\"Locale Description\">English (United States)</property>\n"
      << "        <property name=\"Locale Code\">29840</property>\n"
      << "        <property name=\"std_type\">phrase</property>\n"
      << "        <property name=\"Case Insensitive\">Yes</property>\n"
      << "        <data length=\"" << grams.size() << "\">\n";
  for (const auto& g : grams) {
    long scaled = std::max(1L, std::lround(g.second * kScale / total));
    out << "            <record key=\"" << escape(g.first) << "\"><value>" << scaled
        << "</value></record>\n";
  }
  out << "        </data>\n    </file>\n</tmxml>\n";
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: lngtrain <engine home file> <knowledge base> <text dir> <output dir>\n");
    return 2;
  }
  // The engine's home is found through PATH, as for every edit handle.
  std::string path = fs::absolute(fs::path(argv[1])).parent_path().string();
  const char* old = getenv("PATH");
  if (old && old[0]) path += std::string(":") + old;
  setenv("PATH", path.c_str(), 1);
  vq_session* h = nullptr;
  if (vq_init_edit_mode(&h, argv[2]) != 0) {
    fprintf(stderr, "lngtrain: no edit handle on %s\n", argv[2]);
    return 1;
  }
  if (vq_session_encoding_set(h, 13) != 0) return fail(h, "UTF-8");
  fs::path out_dir = fs::path(argv[4]) / "scheme";
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  int failures = 0;
  for (const Language& lang : kLanguages) {
    std::vector<std::pair<std::string, uint32_t>> grams;
    if (count(h, fs::path(argv[3]) / (std::string(lang.key) + ".txt"), grams) != 0 ||
        write_scheme(out_dir, lang, grams) != 0) {
      fprintf(stderr, "lngtrain: the %s scheme was not written\n", lang.title);
      failures++;
    }
  }
  vq_close(h);
  return failures ? 1 : 0;
}

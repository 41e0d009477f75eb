// vqinfo: the vocabularies section of the sample job. The two English word
// lists of the sample knowledge base, loaded by name: their sizes and
// categories, and a few words looked up exactly and by similarity, each with
// its categories and likelihoods.
//
// The public vocabulary calls read a vocabulary word by word (its words are
// kept in byte order), so the exact lookup here is a binary search over
// vq_vocab_word_get. They offer no similarity lookup; the section finds the
// closest word itself the way a fuzzy vocabulary lookup does: among the words
// that begin with the same character, the one with the highest positional
// similarity, accepted from 80 percent on.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "vqinfo.h"

namespace {

// The threshold of the similarity lookup, in percent.
constexpr int kFuzzyThreshold = 80;
// Words are compared on at most this many characters.
constexpr size_t kWordMax = 64;

struct Sample {
  const char* vocabulary;
  const char* words[5];
};

// Upper-cases text into out (kWordMax + 1 bytes), cut at kWordMax.
void upper_copy(const char* text, char* out) {
  size_t n = 0;
  for (; text[n] && n < kWordMax; n++) out[n] = (char)toupper((unsigned char)text[n]);
  out[n] = '\0';
}

// Counts the characters of a that find a partner in b at the same position
// or one further on, each position of b used once.
size_t partners(const char* a, const char* b) {
  bool used[kWordMax] = {false};
  size_t n = strlen(a), m = strlen(b), marks = 0;
  for (size_t i = 0; i < n; i++) {
    for (size_t k = i; k < i + 2 && k < m; k++) {
      if (!used[k] && b[k] == a[i]) {
        used[k] = true;
        marks++;
        break;
      }
    }
  }
  return marks;
}

// The positional similarity of two upper-case words in percent (truncated):
// the shares of partnered characters seen from either word, averaged.
int similarity(const char* a, const char* b) {
  char x[kWordMax + 1], y[kWordMax + 1];
  upper_copy(a, x);
  upper_copy(b, y);
  size_t n = strlen(x), m = strlen(y);
  if (n == 0 || m == 0) return 0;
  double share = ((double)partners(x, y) / n + (double)partners(y, x) / m) / 2.0;
  return (int)(share * 100.0);
}

// The position of word in the vocabulary, or -1: a binary search over the
// words in byte order.
int32_t exact_find(vq_session* h, int32_t vocab, int32_t count, const char* word) {
  static char entry[VQ_SHORT_TEXT_SIZE];
  int32_t low = 0, high = count - 1;
  while (low <= high) {
    int32_t mid = low + (high - low) / 2;
    int32_t cats = 0;
    if (vq_vocab_word_get(h, vocab, mid, entry, &cats) < 0) return -1;
    int c = strcmp(word, entry);
    if (c == 0) return mid;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;
}

// The most similar word that begins with word's first character, or -1
// below the threshold; *percent receives its similarity.
int32_t fuzzy_find(vq_session* h, int32_t vocab, int32_t count, const char* word,
                   int* percent) {
  static char entry[VQ_SHORT_TEXT_SIZE];
  int32_t best_at = -1;
  int best = 0;
  for (int32_t i = 0; i < count; i++) {
    int32_t cats = 0;
    if (vq_vocab_word_get(h, vocab, i, entry, &cats) < 0) break;
    if (entry[0] != word[0]) continue;
    int s = similarity(word, entry);
    if (s > best) {
      best = s;
      best_at = i;
    }
  }
  *percent = best;
  return best >= kFuzzyThreshold ? best_at : -1;
}

// Prints the categories and likelihoods of the word at position.
void categories_print(vq_session* h, int32_t vocab, int32_t position) {
  static char word[VQ_SHORT_TEXT_SIZE];
  int32_t cats = 0;
  if (vq_vocab_word_get(h, vocab, position, word, &cats) < 0) return;
  for (int32_t s = 0; s < cats; s++) {
    char abbrev[VQ_SHORT_TEXT_SIZE] = "";
    char name[VQ_SHORT_TEXT_SIZE] = "";
    int32_t likelihood = 0;
    if (vq_vocab_wordcat_get(h, vocab, position, s, abbrev, &likelihood) < 0) continue;
    vq_vocabulary_likelihood_name_get_by_value(h, likelihood, name);
    printf("%s %s %d (%s)", s ? "," : "", abbrev, (int)likelihood, name[0] ? name : "?");
  }
}

// The sizes, the categories and the lookups of one vocabulary.
void vocabulary_show(vq_session* h, const Sample& sample) {
  int32_t vocab = -1;
  int rc = vq_vocabulary_load(h, sample.vocabulary, nullptr, &vocab);
  if (rc < 0) {
    vqinfo_error(h, sample.vocabulary, rc);
    return;
  }
  int32_t words = 0, cats = 0;
  vq_vocab_numwords_get(h, vocab, &words);
  vq_vocab_numcats_get(h, vocab, &cats);
  printf("vocabulary:        %s: %d words, %d categories\n", sample.vocabulary, (int)words,
         (int)cats);
  for (int32_t c = 0; c < cats; c++) {
    static char name[VQ_SHORT_TEXT_SIZE];
    char abbrev[VQ_SHORT_TEXT_SIZE] = "";
    name[0] = '\0';
    if (vq_vocab_category_get(h, vocab, c, name, abbrev) < 0) continue;
    printf("  category         %-8s %s\n", abbrev, name);
  }
  for (const char* given : sample.words) {
    if (!given) continue;
    char word[kWordMax + 1];
    upper_copy(given, word);
    int32_t at = exact_find(h, vocab, words, word);
    if (at >= 0) {
      printf("  %-16s exact:", word);
      categories_print(h, vocab, at);
      printf("\n");
      continue;
    }
    int percent = 0;
    at = fuzzy_find(h, vocab, words, word, &percent);
    if (at < 0) {
      printf("  %-16s not found (closest %d%%, below %d%%)\n", word, percent, kFuzzyThreshold);
      continue;
    }
    static char found[VQ_SHORT_TEXT_SIZE];
    int32_t n = 0;
    vq_vocab_word_get(h, vocab, at, found, &n);
    printf("  %-16s fuzzy: %s (%d%%):", word, found, percent);
    categories_print(h, vocab, at);
    printf("\n");
  }
  vq_vocabulary_unload(h, vocab);
}

}  // namespace

void show_vocabularies(vq_session* h) {
  const Sample samples[] = {
      {"enusa_name_words", {"JOHN", "Smith", "SMYTH", "JOHNSEN", "XAVERIUS"}},
      {"enusa_address_words", {"AVENUE", "STREET", "AVENEU", "BOULEVRD", nullptr}},
  };
  for (const Sample& sample : samples) vocabulary_show(h, sample);
}

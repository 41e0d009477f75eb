// vqinfo: the vocabularies section of the sample job. The two English word
// lists of the sample knowledge base, loaded by name: their sizes and
// categories, and a few words looked up, each with its categories and
// likelihoods.
//
// The public vocabulary calls read a vocabulary word by word (its words are
// kept in byte order), so the lookup here is a binary search over
// vq_vocab_word_get. Lookups by similarity serve the analysis of parsed
// values (the morphology section shows them).
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "vqinfo.h"

namespace {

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
    if (at < 0) {
      printf("  %-16s not in the vocabulary\n", word);
      continue;
    }
    printf("  %-16s", word);
    categories_print(h, vocab, at);
    printf("\n");
  }
  vq_vocabulary_unload(h, vocab);
}

}  // namespace

void show_vocabularies(vq_session* h) {
  const Sample samples[] = {
      {"enusa_name_words", {"JOHN", "Smith", "van", "Jr", "XAVERIUS"}},
      {"enusa_address_words", {"AVENUE", "north", "Apt", "Box", "ELM"}},
  };
  for (const Sample& sample : samples) vocabulary_show(h, sample);
}

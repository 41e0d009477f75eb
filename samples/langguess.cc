// langguess: opens the sample knowledge base, scores a few sentences under
// each of its language-guess definitions and prints the best language of
// each sentence.
#include <stdint.h>
#include <stdio.h>

#include "tamsel.h"

// Each string serves twice, as the definition name given to vq_language_guess_score and as the
// printed label, so it must match a definition in the knowledge base exactly.
static const char* const kLanguages[] = {"English", "French", "German",
                                         "Spanish", "Italian", "Dutch"};

// Accented letters are written as UTF-8 byte escapes. The German literal is split after \xa4
// because a hex escape takes every hex digit that follows, and the f of "ft" would be read as part
// of it.
static const char* const kTexts[] = {
    "The quick brown fox jumps over the lazy dog while the children are watching",
    "Nous avons mang\xc3\xa9 des g\xc3\xa2teaux chez nos voisins avant de partir \xc3\xa0 la campagne",
    "Der kleine Hund schl\xc3\xa4" "ft ruhig neben dem warmen Ofen in der Wohnung",
    "El perro corre por la playa mientras los ni\xc3\xb1os juegan con la pelota",
    "Il gatto dorme tranquillamente sulla sedia della cucina durante la notte",
    "De kleine hond slaapt rustig naast de warme kachel in het huis van mijn ouders",
};

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: langguess <knowledge base>\n");
    return 2;
  }
  vq_session* h = nullptr;
  int rc = vq_init(&h, nullptr);
  if (rc < 0) {
    fprintf(stderr, "langguess: the engine did not start (%d)\n", rc);
    return 1;
  }
  // The path is set before the load, and || stops at the first failure, so rc still holds the
  // failing call's code for the message.
  if ((rc = vq_mrl_path_set(h, argv[1])) < 0 ||
      (rc = vq_mrl_locale_load(h, 29840, 0xFFFFFFFFu)) < 0) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    vq_error_info_get(h, &code, text);
    fprintf(stderr, "langguess: %s could not be opened (%d): %s\n", argv[1], rc, text);
    vq_close(h);
    return 1;
  }
  int failed = 0;
  for (const char* text : kTexts) {
    const char* best = nullptr;
    uint32_t best_score = 0;
    printf("%s\n ", text);
    for (const char* lang : kLanguages) {
      uint32_t score = 0;
      rc = vq_language_guess_score(h, lang, text, &score);
      if (rc < 0) {
        fprintf(stderr, "langguess: scoring under %s failed (%d)\n", lang, rc);
        failed = 1;
        continue;
      }
      printf(" %s %u", lang, score);
      // The strict comparison keeps the earlier language on a tie, and !best lets a first score of
      // 0 count: scores 0, 7, 7 select French.
      if (!best || score > best_score) best = lang, best_score = score;
    }
    printf("\n  best: %s\n", best ? best : "none");
  }
  vq_close(h);
  return failed;
}

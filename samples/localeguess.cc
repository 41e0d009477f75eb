// localeguess: opens the sample knowledge base, guesses the locale of a few
// addresses among its seven locales with the locale-guess definition
// "Address", and prints each candidate's scores from the info object (the
// language, regex and pattern evidence and the final score).
#include <stdint.h>
#include <stdio.h>

#include "tamsel.h"

// Entry i of kLocales belongs to entry i of kNames, and kCount must equal the length of both,
// since the loops and the engine call rely on it.
static const int32_t kLocales[] = {29840, 29826, 35250, 39276, 109724, 54380, 28528};
static const char* const kNames[] = {"ENUSA", "ENGBR", "FRFRA", "DEDEU", "ESESP", "ITITA", "NLNLD"};
static const int kCount = 7;

static const char* const kAddresses[] = {
    "1600 Pennsylvania Avenue Washington DC 20500 (202) 456-1111",
    "10 Downing Street London SW1A 2AA +44 20 7925 0918",
    "55 rue du Faubourg Saint Honore 75008 Paris 01 42 92 81 00",
    "Unter den Linden 77 Berliner Strasse 10117 Berlin +49 30 22730",
    "Calle de Alcala 45 28014 Madrid telefono +34 915 23 16 00",
    "Via del Corso 12 piazza Colonna 00186 Roma +39 06 6779 1",
    "Lange Voorhout 34 Binnenhof straat 2514 EE Den Haag +31 70 356 4000",
};

// Turns a code into its label by linear search; a code outside the table, such as the initial -1,
// gives "none".
static const char* name_of(int32_t code) {
  for (int i = 0; i < kCount; i++)
    if (kLocales[i] == code) return kNames[i];
  return "none";
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: localeguess <knowledge base>\n");
    return 2;
  }
  vq_session* h = nullptr;
  int rc = vq_init(&h, nullptr);
  if (rc < 0) {
    fprintf(stderr, "localeguess: the engine did not start (%d)\n", rc);
    return 1;
  }
  if ((rc = vq_mrl_path_set(h, argv[1])) >= 0) {
    // Runs from index 6 down to 0, so 29840 is loaded last. The rc test ends the loop at the first
    // failure and keeps that code for the report below.
    for (int i = kCount - 1; i >= 0 && rc >= 0; i--)
      rc = vq_mrl_locale_load(h, (uint32_t)kLocales[i], 0xFFFFFFFFu);
  }
  if (rc < 0) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    vq_error_info_get(h, &code, text);
    fprintf(stderr, "localeguess: %s could not be opened (%d): %s\n", argv[1], rc, text);
    vq_close(h);
    return 1;
  }
  vq_locale_set(h, kLocales[0]);
  // One info object serves every address, so its scores must be read before the next guess. It is
  // freed while the session is still open.
  vq_guess_info* info = nullptr;
  if (vq_guess_info_init(h, &info) != 0) {
    vq_close(h);
    return 1;
  }
  int failed = 0;
  for (const char* address : kAddresses) {
    int32_t locales[kCount];
    // Each guess gets a fresh copy of the codes, so nothing done to the array can carry over to
    // the next address.
    for (int i = 0; i < kCount; i++) locales[i] = kLocales[i];
    int32_t guessed = -1;
    rc = vq_guess_locale_with_info(h, "Address", address, locales, nullptr, kCount, &guessed, info);
    printf("%s\n", address);
    if (rc < 0) {
      int32_t code = 0;
      char text[VQ_NAME_TEXT_SIZE] = "";
      vq_error_info_get(h, &code, text);
      fprintf(stderr, "localeguess: the guess failed (%d): %s\n", rc, text);
      failed = 1;
      // A failed guess prints no score lines but sets the exit status to 1, and the remaining
      // addresses are still tried.
      continue;
    }
    uint32_t n = 0;
    vq_guess_info_pruned_locales_count_get(h, info, &n);
    // Here i counts the candidates held by info, not entries of kLocales, so each code is fetched
    // and then mapped to its name.
    for (uint32_t i = 0; i < n; i++) {
      int32_t code = 0;
      double lang = 0, regex = 0, pattern = 0, w = 0, total = 0;
      vq_guess_info_pruned_locale_get(h, info, i, &code);
      // The three evidence calls all write their last result to w, which is overwritten each time
      // and not printed.
      vq_guess_info_language_guess_score_get(h, info, i, &lang, &w);
      vq_guess_info_known_regexlib_score_get(h, info, i, &regex, &w);
      vq_guess_info_pattern_score_get(h, info, i, &pattern, &w);
      vq_guess_info_score_get(h, info, i, &total);
      printf("  %-6s language %4.0f  regex %5.0f  pattern %5.0f  score %4.0f\n", name_of(code),
             lang, regex, pattern, total);
    }
    printf("  guessed: %s\n", name_of(guessed));
  }
  vq_guess_info_free(h, info);
  vq_close(h);
  return failed;
}

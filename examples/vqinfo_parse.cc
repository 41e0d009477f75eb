// vqinfo: the parsing section of the sample job. It parses a few personal
// names with the sample "Name" parse definition and a few street addresses
// with the "Address" definition, and prints each value's tokens by the
// names of their data-type tokens (read from a parse info), the result of
// the parse (0, or 101 when no parse reached the definition's root and the
// words were placed by the no-solution rules) and the score of the best
// solution.
#include <stdio.h>

#include "vqinfo.h"

namespace {

void parse_value(vq_session* h, const char* defn, const char* value) {
  vq_parse_info* info = nullptr;
  int rc = vq_parse_info_init(h, &info);
  if (rc != 0) {
    vqinfo_error(h, "vq_parse_info_init", rc);
    return;
  }
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t count = 0;
  rc = vq_parse_with_info(h, defn, value, tokens, &count, info);
  if (rc < 0) {
    vqinfo_error(h, value, rc);
    vq_parse_info_free(h, info);
    return;
  }
  int32_t score = 0;
  vq_parse_info_best_solution_score_get(h, info, &score);
  printf("  \"%s\"  (result %d, best score %d)\n", value, rc, (int)score);
  for (uint32_t i = 0; i < count; i++) {
    if (!tokens[i].text[0]) continue;
    char name[VQ_SHORT_TEXT_SIZE] = "";
    vq_parse_info_token_name_get(h, info, i, name);
    printf("    %-26s %s\n", name, tokens[i].text);
  }
  vq_parse_info_free(h, info);
}

}  // namespace

void show_parsing(vq_session* h) {
  static const char* const names[] = {
      "John Smith",          "Mr. John Q. Public, Jr.",    "Dr Mary Ellen Jones",
      "Ludwig van Beethoven", "Smith, John",               "Lee, David",
      "Prof. Ana Lucia Garcia PhD", "Maria de la Cruz",    "Robert van der Berg",
  };
  static const char* const addresses[] = {
      "123 Main St",           "4500 N Washington Ave Apt 12", "77 Sunset Boulevard",
      "1600 Pennsylvania Ave NW", "PO Box 42",                 "P.O. Box 1234",
      "9 W 42nd St Ste 100",
  };
  printf("\nparsing\n");
  printf(" names (parse definition \"Name\")\n");
  for (const char* value : names) parse_value(h, "Name", value);
  printf(" addresses (parse definition \"Address\")\n");
  for (const char* value : addresses) parse_value(h, "Address", value);
}

// vqinfo: the phonetics section of the sample job. The sample knowledge
// base's English name-sounds library rewrites spelling variants of a name
// to one phonetic code; each line shows a group of names and their codes.
#include <stdio.h>
#include <string.h>

#include "vqinfo.h"

void show_phonetics(vq_session* h) {
  static const char* const groups[][5] = {
      {"Catherine", "Katherine", "Kathryn", "Cathryn", nullptr},
      {"Stephen", "Steven", "Stephan", nullptr, nullptr},
      {"Philip", "Phillip", "Filip", "Fillip", nullptr},
      {"Knight", "Night", "Nite", nullptr, nullptr},
      {"McDonald", "MacDonald", "Mcdonald", nullptr, nullptr},
      {"Christina", "Kristina", "Cristina", nullptr, nullptr},
      {"Thompson", "Thomson", "Tomson", nullptr, nullptr},
      {"Jackson", "Jaxon", "Jakson", nullptr, nullptr},
      {"Caitlin", "Katelyn", "Kaitlyn", nullptr, nullptr},
      {"Nicholas", "Nicolas", "Nickolas", nullptr, nullptr},
      {"Hailey", "Haley", "Hayley", "Haleigh", nullptr},
      {"Zoe Smith", "Zoey Smyth", "Zooey Smithe", nullptr, nullptr},
  };
  int32_t lib = -1;
  int rc = vq_rezizuz_load(h, "enusa_names", &lib);
  if (rc < 0) {
    vqinfo_error(h, "enusa_names", rc);
    return;
  }
  char name[VQ_SHORT_TEXT_SIZE] = "";
  vq_rezizuz_zmei_objname_get(h, lib, name);
  printf("phonetics library: enusa_names (%s)\n", name);
  for (const auto& group : groups) {
    char first[VQ_SHORT_TEXT_SIZE] = "";
    int same = 1;
    printf(" ");
    for (const char* const* n = group; n < group + 5 && *n; n++) {
      char code[VQ_SHORT_TEXT_SIZE] = "";
      rc = vq_rezizuz_execute(h, lib, *n, code, 1024);
      if (rc < 0) {
        vqinfo_error(h, *n, rc);
        break;
      }
      if (n == group)
        strcpy(first, code);
      else if (strcmp(first, code) != 0)
        same = 0;
      printf(" %s -> %s;", *n, code);
    }
    printf("%s\n", same ? "" : "  (codes differ)");
  }
  vq_rezizuz_unload(h, lib);
}

// vqinfo: the installed section of the sample job: the library files and
// the locale files the knowledge base's directories hold, listed without
// loading anything.
#include <stdio.h>

#include "vqinfo.h"

// Library types in the order of the library manager's type numbers.
static const char* const kLibraryTypes[] = {"chopper", "grammar", "rezizuz",
                                            "regex",   "scheme",  "vocabulary"};

// Prints every record of a library scan of one type; the count printed.
static int show_library_type(vq_session* h, uint32_t type) {
  vq_iterator* it = nullptr;
  int rc = vq_mrl_installed_library_scan(h, type, &it);
  if (rc < 0) {
    vqinfo_error(h, "scanning the installed libraries", rc);
    return 0;
  }
  static vq_mrl_library_md md;
  int count = 0;
  for (vq_iterator_reset(h, it); !vq_iterator_off(h, it); vq_iterator_next(h, it)) {
    rc = vq_mrl_installed_library_metadata_get(h, it, &md);
    if (rc < 0) {
      printf("  %-10s (unreadable: %d) %s\n", kLibraryTypes[type], rc, md.file_path);
    } else {
      printf("  %-10s %s, locale %d, owner \"%s\": %s\n", kLibraryTypes[type], md.object_name,
             md.locale_code, md.owner, md.file_path);
    }
    count++;
  }
  vq_iterator_destroy(h, it);
  return count;
}

void show_installed(vq_session* h) {
  printf("installed libraries:\n");
  int total = 0;
  for (uint32_t type = 0; type < sizeof kLibraryTypes / sizeof kLibraryTypes[0]; type++)
    total += show_library_type(h, type);
  if (total == 0) printf("  (none)\n");

  // Locale files: "<iso>.loc" in the scrambled or the plain kind.
  vq_filter* filter = nullptr;
  if (vq_filter_create(h, 1, &filter) != 0) return;
  int rc = vq_filter_append(h, filter, "^[A-Za-z0-9]+[.]loc[.](mrl|tmd)$");
  vq_iterator* it = nullptr;
  if (rc >= 0) rc = vq_mrl_installed_locale_scan(h, filter, &it);
  vq_filter_destroy(h, filter);
  if (rc < 0) {
    vqinfo_error(h, "scanning the installed locales", rc);
    return;
  }
  printf("installed locales:\n");
  static vq_mrl_locale_md md;
  for (vq_iterator_reset(h, it); !vq_iterator_off(h, it); vq_iterator_next(h, it)) {
    if (vq_mrl_installed_locale_metadata_get(h, it, &md) < 0) continue;
    printf("  %-6s %-8d %s: %s\n", md.iso_code, md.locale_code, md.description, md.file_path);
  }
  vq_iterator_destroy(h, it);
}

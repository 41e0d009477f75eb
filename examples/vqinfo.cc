// vqinfo: opens a knowledge base with the Tamsel engine and prints what the
// engine makes of it. The engine finds its home on PATH (or under
// VQEXEC_HOME/bin), as any host program's engine does.
//
//   vqinfo <knowledge-base root>
#include <stdio.h>
#include <stdint.h>

#include "tamsel.h"
#include "vqinfo.h"

void vqinfo_error(vq_session* h, const char* what, int rc) {
  int32_t code = 0;
  char text[VQ_NAME_TEXT_SIZE] = "";
  if (h) vq_error_info_get(h, &code, text);
  fprintf(stderr, "vqinfo: %s failed with %d%s%s\n", what, rc, text[0] ? ": " : "", text);
}

// What to do about a failure that leaves no handle to read a message from.
static const char* open_failure_words(int rc) {
  switch (rc) {
    case -708:
      return "the engine's home was not found: the engine looks for the folder holding "
             "libtamsl98.so on PATH (or in $VQEXEC_HOME/bin); put that folder on PATH, as "
             "`make run` does with build/engine";
    case -102:
      return "the engine's base library did not start";
    case -600:
      return "out of memory";
    default:
      return "the engine could not make a handle";
  }
}

// What a failure to open a knowledge base means when the engine recorded
// no message for it.
static const char* root_failure_words(int rc) {
  switch (rc) {
    case -302:
      return "the folder does not exist or has no readable vqx.meta, the file that makes a "
             "folder a knowledge base";
    case -404:
      return "a file of the knowledge base could not be opened or read";
    default:
      return "the knowledge base could not be opened";
  }
}

// Makes a run-time handle on the knowledge base at root. Null, with what
// went wrong printed in words, when the engine does not start or root is
// not a knowledge base.
static vq_session* open_knowledge_base(const char* root) {
  vq_session* h = nullptr;
  int rc = vq_init(&h, nullptr);
  if (rc < 0) {
    fprintf(stderr, "vqinfo: the engine did not start (%d): %s.\n", rc, open_failure_words(rc));
    return nullptr;
  }
  rc = vq_mrl_path_set(h, root);
  if (rc < 0) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    vq_error_info_get(h, &code, text);
    if (code == 0) snprintf(text, sizeof text, "%s.", root_failure_words(rc));
    fprintf(stderr, "vqinfo: %s is not a knowledge base the engine can open (%d): %s\n", root, rc,
            text);
    fprintf(stderr, "vqinfo: a knowledge base is a folder with a vqx.meta file beside its "
                    "locale, scheme, vocab, ... folders, as build/samples/kb (which the build "
                    "makes from samples/kb); point vqinfo at one.\n");
    vq_close(h);
    return nullptr;
  }
  if (rc > 0) printf("warning:           %d\n", rc);
  return h;
}

// The handle's mode, options, encoding and search path.
static void show_handle(vq_session* h) {
  uint32_t edit = 0;
  vq_edit_mode_get(h, &edit);
  printf("handle:            %s, options 0x%08x\n", edit ? "edit" : "run-time", vq_options_get(h));

  uint32_t enc = 0;
  char name[VQ_ENCODING_NAME_SIZE] = "";
  vq_session_encoding_get(h, &enc);
  vq_session_encoding_name_get(h, name);
  printf("session encoding:  %u, %s\n", enc, name);

  static char path[VQ_PATH_TEXT_SIZE];
  vq_root_path_get(h, path);
  printf("knowledge base:    %s\n", path);
  vq_path_get(h, path, sizeof path);
  printf("search path:\n");
  for (char* p = path; *p;) {
    char* end = p;
    while (*end && *end != ';') end++;
    printf("  %.*s\n", (int)(end - p), p);
    p = *end ? end + 1 : end;
  }

}

// The knowledge base's product and release, and the locales it has files for.
static void show_knowledge_base(vq_session* h) {
  vq_mrl_version_info info = {};
  int rc = vq_mrl_version_info_get(h, &info);
  printf("product, release:  %u, %s (result %d)\n", info.product_code, info.release_text, rc);

  // The locales whose files the knowledge base has.
  vq_locale_iterator* it = nullptr;
  if (vq_available_locale_code_get_begin(h, &it) == 0) {
    printf("available locales:");
    int32_t code = 0;
    while (vq_available_locale_code_get_next(h, it, &code) == 0 && code != -1) printf(" %d", code);
    printf("\n");
    vq_available_locale_code_get_end(h, it);
  }

}

// English (United States) with its parents and its data types; the
// result of the load.
static int show_locale(vq_session* h) {
  int rc = vq_mrl_locale_load(h, 29840, 0xFFFFFFFFu);
  if (rc < 0) {
    vqinfo_error(h, "loading English (United States)", rc);
    return rc;
  }
  {
    int32_t current = -1;
    vq_locale_get(h, &current);
    printf("current locale:    %d\n", current);
    for (int32_t code = current; code != -1;) {
      char desc[VQ_LOCALE_DESC_TEXT_SIZE] = "";
      vq_locale_description_get_by_code(h, code, desc);
      printf("  loaded:          %d %s\n", code, desc);
      int32_t parent = -1;
      if (vq_parent_locale_get(h, code, &parent) != 0) break;
      code = parent;
    }
    uint32_t count = 0;
    vq_datatype_count_get(h, &count);
    printf("data types:        %u\n", count);
    for (uint32_t i = 0; i < count; i++) {
      char dt[VQ_LOCALE_DESC_TEXT_SIZE] = "";
      uint32_t tokens = 0;
      vq_datatype_name_get_by_index(h, i, dt);
      vq_datatype_token_count_get(h, i, &tokens);
      printf("  %-16s", dt);
      for (uint32_t t = 0; t < tokens; t++) {
        char token[VQ_SHORT_TEXT_SIZE] = "";
        vq_datatype_token_value_get(h, i, t, token);
        printf("%s%s", t ? ", " : "", token);
      }
      printf("\n");
    }
  }
  return 0;
}

// How many definitions of each kind the current locale sees.
static void show_definition_counts(vq_session* h) {
  // The definitions of each kind the current locale sees, its own and
  // inherited ones.
  struct {
    const char* kind;
    int (*count)(vq_session*, uint32_t*);
  } kinds[] = {{"case", vq_case_defn_count_get},
               {"extraction", vq_extraction_defn_count_get},
               {"gender", vq_gender_defn_count_get},
               {"identification", vq_identification_defn_count_get},
               {"language guess", vq_lang_defn_count_get},
               {"locale guess", vq_guess_defn_count_get},
               {"match", vq_match_defn_count_get},
               {"parse", vq_parse_defn_count_get},
               {"pattern analysis", vq_patrn_defn_count_get},
               {"standardization", vq_stdzn_defn_count_get}};
  printf("definitions:      ");
  for (auto& k : kinds) {
    uint32_t n = 0;
    if (k.count(h, &n) == 0 && n > 0) printf(" %s %u", k.kind, n);
  }
  printf("\n");
  uint32_t proper = 0;
  if (vq_case_defn_index_get_by_name(h, "proper (name)", &proper) == 0)
    printf("  case definition \"Proper (Name)\" is index %u\n", proper);

}

// The sample regex libraries applied to a few values.
static void show_regex_samples(vq_session* h) {
  // The sample regex libraries applied to a few values.
  struct {
    const char* library;
    const char* values[3];
  } samples[] = {{"enusa_phone", {"919.555.0142", "+1 (919) 555 0142", "5550142"}},
                 {"enusa_address", {"100 north main street", "42  Elm   St.", "PO Box 7"}}};
  for (auto& sample : samples) {
    int32_t lib = -1;
    int rc = vq_regexlib_load(h, sample.library, nullptr, &lib);
    if (rc < 0) {
      vqinfo_error(h, sample.library, rc);
      continue;
    }
    printf("regex library:     %s\n", sample.library);
    for (const char* value : sample.values) {
      char out[VQ_SHORT_TEXT_SIZE] = "";
      int32_t matched = 0;
      vq_regexlib_match_and_replace(h, lib, value, out, &matched);
      printf("  %-22s -> %s%s\n", value, out, matched ? "" : " (no rule matched)");
    }
    vq_regexlib_unload(h, lib);
  }

}

// Sample names propercased and sample addresses upper-cased, with the
// sample case definitions and with the default casing of the locale.
static void show_casing(vq_session* h) {
  struct {
    const char* defn;
    int (*run)(vq_session*, const char*, const char*, char*, uint32_t);
    const char* values[3];
  } samples[] = {
      {"Proper (Name)", vq_propercase,
       {"mary van der berg", "ROBERT MCBRIDE III", "sean o'hara jr"}},
      {"Upper (Address)", vq_uppercase, {"100 north main street", "42 elm st. apt 3b", nullptr}}};
  printf("casing:\n");
  for (auto& sample : samples) {
    for (const char* value : sample.values) {
      if (!value) continue;
      char with[VQ_SHORT_TEXT_SIZE] = "", without[VQ_SHORT_TEXT_SIZE] = "";
      int rc = sample.run(h, sample.defn, value, with, sizeof with);
      if (rc < 0) vqinfo_error(h, sample.defn, rc);
      sample.run(h, nullptr, value, without, sizeof without);
      printf("  %-22s -> %s (%s), %s (default)\n", value, with, sample.defn, without);
    }
  }
}

// A clone of the handle, and transcoding through the session encoding.
static void show_clone_and_encoding(vq_session* h) {
  // A clone for a second thread shares the knowledge base.
  vq_session* clone = nullptr;
  int rc = vq_clone(h, &clone);
  if (rc != 0) {
    vqinfo_error(h, "cloning the handle", rc);
  } else {
    static char path[VQ_PATH_TEXT_SIZE];
    vq_root_path_get(clone, path);
    printf("clone:             shares %s\n", path);
    vq_close(clone);
  }

  // Transcoding through the session encoding (ISO-8859-1 for a new handle).
  char latin1[VQ_SHORT_TEXT_SIZE];
  char utf8[VQ_SHORT_TEXT_SIZE];
  vq_xcode_session(h, "Caf\xc3\xa9 M\xc3\xbcller", latin1);
  vq_xcode_utf8(h, latin1, utf8);
  printf("transcoding:       \"%s\" round-trips through ISO-8859-1\n", utf8);

  rc = vq_session_encoding_set(h, 99);
  int32_t code = 0;
  char text[VQ_NAME_TEXT_SIZE] = "";
  vq_error_info_get(h, &code, text);
  printf("bad encoding 99:   %d (%s)\n", rc, text);

}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: vqinfo <knowledge-base root>\n");
    return 2;
  }
  char version[VQ_VERSION_TEXT_SIZE];
  int number = vq_version_get(version);
  printf("engine:            %s (0x%x)\n", version, (unsigned)number);

  vq_session* h = open_knowledge_base(argv[1]);
  if (!h) return 1;
  show_handle(h);
  show_knowledge_base(h);
  if (show_locale(h) < 0) {
    fprintf(stderr, "vqinfo: without English (United States) there is nothing more to show.\n");
    vq_close(h);
    return 1;
  }
  show_definition_counts(h);
  show_regex_samples(h);
  show_casing(h);
  show_definitions(h);
  show_installed(h);
  show_vocabularies(h);
  show_chopping(h);
  show_morphology(h);
  show_schemes(h);
  show_phonetics(h);
  show_parsing(h);
  show_standardization(h);
  show_matching(h);
  show_identification(h);
  show_gender(h);
  show_extraction(h);
  show_extraction_editing(argv[1]);

  show_clone_and_encoding(h);
  vq_close(h);
  return 0;
}

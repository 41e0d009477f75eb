// vqinfo: the extraction section of the sample job. It splits a few
// free-form contact lines with the sample "Contact" extraction definition
// and prints each line's named tokens (the empty ones left out); then, on
// an edit handle over a temporary copy of the knowledge base, it adds a
// pattern to the definition, saves it and shows a line before and after.
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>

#include "vqinfo.h"

namespace {

constexpr const char* kDefinition = "Contact";

void extract_value(vq_session* h, const char* value, const char* const* names, uint32_t count) {
  vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
  uint32_t written = 0;
  int rc = vq_extract(h, kDefinition, value, tokens, &written);
  if (rc < 0) {
    vqinfo_error(h, value, rc);
    return;
  }
  printf("  %s\n", value);
  for (uint32_t i = 0; i < written && i < count; i++)
    if (tokens[i].text[0]) printf("      %-12s %s\n", names[i], tokens[i].text);
}

}  // namespace

void show_extraction(vq_session* h) {
  printf("\nExtraction with \"%s\":\n", kDefinition);
  static const char* const names[] = {"Title", "Given Name", "Family Name", "State", "Other"};
  static const char* const values[] = {"Dr John Smith Texas", "mary johnson NY ext 5",
                                       "Patricia Brown Ohio 555 0100", "call Robert Miller"};
  for (const char* value : values) extract_value(h, value, names, 5);
}

namespace {

// The line the editing step shows, before and after: a title alone, with
// no name for the NAME pattern to take.
constexpr const char* kEditedLine = "Dr Texas 555 0100";

// Prints the tokens of kEditedLine under the "Contact" definition of a
// fresh run-time handle on root.
void show_line(const char* root, const char* when) {
  vq_session* h = nullptr;
  if (vq_init(&h, nullptr) < 0 || vq_mrl_path_set(h, root) < 0 ||
      vq_mrl_locale_load(h, 29840, 0xFFFFFFFFu) < 0) {
    vqinfo_error(h, "the edited copy", -1);
    if (h) vq_close(h);
    return;
  }
  static const char* const names[] = {"Title", "Given Name", "Family Name", "State", "Other"};
  printf("  %s:\n", when);
  extract_value(h, kEditedLine, names, 5);
  vq_close(h);
}

}  // namespace

void show_extraction_editing(const char* root) {
  namespace fs = std::filesystem;
  printf("\nEditing \"%s\" in a copy of the knowledge base:\n", kDefinition);
  char pattern[] = "/tmp/vqinfo-kb-XXXXXX";
  if (!mkdtemp(pattern)) return;
  fs::path copy = fs::path(pattern) / "kb";
  std::error_code ec;
  fs::copy(root, copy, fs::copy_options::recursive, ec);
  if (ec) {
    printf("  the copy failed: %s\n", ec.message().c_str());
    fs::remove_all(pattern, ec);
    return;
  }
  show_line(copy.c_str(), "before");
  vq_session* e = nullptr;
  uint32_t index = 0, added = 0;
  vq_lock* lock = nullptr;
  // A word pattern that gives a title to the Title token on its own.
  int rc = vq_init_edit_mode(&e, copy.c_str());
  if (rc >= 0) rc = vq_mrl_locale_load(e, 29840, 0xFFFFFFFFu);
  if (rc >= 0) rc = vq_extraction_defn_index_get_by_name(e, kDefinition, &index);
  if (rc >= 0)
    rc = vq_extraction_defn_pattern_add(e, index, "enusa_name_grammar", "PREFIX", 0, 5, 1, &added);
  if (rc >= 0) rc = vq_extraction_defn_pattern_sought_cat_add(e, index, added, "PREFIX", 0);
  if (rc >= 0) rc = vq_extraction_defn_lock(e, index, &lock);
  if (rc >= 0) rc = vq_extraction_defn_save(e, index, &lock);
  if (lock) {
    vq_extraction_defn_unlock(e, &lock);
    vq_lock_free(e, lock);
  }
  if (rc < 0) vqinfo_error(e, "editing the copy", rc);
  else printf("  added pattern %u: PREFIX words to Title\n", added);
  if (e) vq_close(e);
  if (rc >= 0) show_line(copy.c_str(), "after");
  fs::remove_all(pattern, ec);
}

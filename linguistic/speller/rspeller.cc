/*
** The ranked speller object: creation and release, the one-line
** configuration, and the binary object "speller.rs" in its three layouts.
*/
#include "rspeller.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "sp_tokenizer.h"

namespace {

// The slot is taken by reference and left null, so dropping it a second time does nothing.
void drop_classifier(classifier_o*& c) {
  if (c != nullptr) free_classifier(c, 0);
  c = nullptr;
}

// A slot takes a new classifier; the one it held goes.
void replace_classifier(classifier_o*& slot, classifier_o* c) {
  // The old classifier is released before the new one is stored. Passing null would leave the slot
  // empty, which is why the callers check that a load succeeded before they come here.
  drop_classifier(slot);
  slot = c;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// A classifier file, or an entry file built in memory when the name does
// not hold ".cl".
classifier_o* classifier_or_entries(const std::string& name) {
  if (name.find(".cl") != std::string::npos) return load_classifier(name.c_str());
  return classifier_from_entry_file(name.c_str());
}

// The items of a configuration line, file values with their directory.
struct config_items {
  // One value per item. When an item is repeated in the line, the later value overwrites the
  // earlier one.
  std::string excluded, blacklist, user_dic, simple, compound, predefined, variations, user_variations,
      user_phrases, comp_predefined, user_simple, user_compound, speller;
  // The flags tell an item that was given from one that was not, whatever its value. The speller
  // file has its own flag in the parser.
  bool has_excluded = false, has_blacklist = false, has_user_dic = false, has_simple = false, has_compound = false,
       has_predefined = false, has_variations = false, has_comp_predefined = false, has_user_simple = false,
       has_user_compound = false;
  uint32_t restrict_whitespace = 0;
};

std::string with_directory(const std::string& value, const char* directory) {
  // A value that already holds a slash or backslash is a path of its own and is used as written. A
  // null directory means the configuration came without one.
  if (directory == nullptr || value.find('/') != std::string::npos || value.find('\\') != std::string::npos)
    return value;
  // The two extra bytes are for a separator and the closing NUL, because join_dir_name works
  // inside this buffer. With directory "g" and value "other.s" the buffer has 1 + 7 + 2 = 10
  // bytes, and "g\other.s" fills 9 of them. The later resize cuts the name at its NUL.
  std::string name(strlen(directory) + value.size() + 2, '\0');
  memcpy(name.data(), value.data(), value.size());
  join_dir_name(name.data(), directory);
  name.resize(strlen(name.c_str()));
  return name;
}

// Lets a loader give up in one statement. The object passed in is still new, with one reference
// and keep at 0, so rm_rspeller really frees it together with the parts loaded so far.
rspeller* fail(rspeller* r) {
  rm_rspeller(r);
  return nullptr;
}

}  // namespace

extern "C" {

rspeller* init_rspeller(void) {
  // The fields not set here rely on zeroed memory: rm_rspeller may be called on a half-filled
  // object and must find null in the slots that were not reached.
  rspeller* r = (rspeller*)p_calloc(sizeof(rspeller));
  r->ref_count = 1;
  r->retained = RSPELLER_SETTING;
  return r;
}

void rm_rspeller(rspeller* r) {
  if (r == nullptr) return;
  // A keep value other than 0 and 0xFFFFFFFF pins the object: the call returns without even
  // lowering the reference count.
  if (r->keep != 0 && r->keep != 0xFFFFFFFFu) return;
  // With several holders only the count goes down. The holder that finds it at 1 releases the
  // parts and the object.
  if (r->ref_count > 1) {
    r->ref_count--;
    return;
  }
  free_speller_bundle(r->speller);
  for (classifier_o** c : {&r->variations, &r->user_variations, &r->simple_freq, &r->user_simple_freq,
                           &r->compound_freq, &r->user_compound_freq, &r->spare, &r->compound_predefined,
                           &r->blacklist})
    drop_classifier(*c);
  p_free(r);
}

rspeller* read_rspeller_config_file(const char* path) {
  vstream* vs = p_fopen(path, "r");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "%s: cannot open file\n", path);
    return nullptr;
  }
  dstr* line = init_dstr(100);
  // Only the first line of the file is used; later lines have no effect.
  read_line_dstr(line, vs);
  p_fclose(vs);
  const char* cut = nullptr;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') cut = p;
  // The last separator is left out: "d/rspeller.config" gives "d". A path without a separator
  // passes a null directory, and the values then stay as they are.
  std::string directory = cut != nullptr ? std::string(path, cut - path) : "";
  rspeller* r = read_rspeller_config(line->text, cut != nullptr ? directory.c_str() : nullptr);
  rm_dstr(line);
  return r;
}

rspeller* read_rspeller_config(const char* line, const char* directory) {
  const char* p = line;
  while (blank(*p)) p++;
  while (*p && !blank(*p) && *p != ':') p++;  // the prefix, not used
  while (blank(*p)) p++;
  if (*p != ':') {
    p_reportf(P_WARNING, "Ignoring invalid line in config file. %s", line);
    return nullptr;
  }
  p++;
  config_items c;
  struct file_item {
    const char* name;
    std::string* value;
    bool* seen;
  };
  // USER_VARIATIONS and USER_PHRASES have no flag because nothing is loaded from them. They must
  // stay in the table all the same, or their text would be taken for the speller file name.
  const file_item items[] = {
      {"EXCLUDED_WORDS=", &c.excluded, &c.has_excluded},
      {"BLACKLISTED_SUGG=", &c.blacklist, &c.has_blacklist},
      {"USER_DIC=", &c.user_dic, &c.has_user_dic},
      {"SIMPLE_FREQ=", &c.simple, &c.has_simple},
      {"COMPOUND_FREQ=", &c.compound, &c.has_compound},
      {"PREDEFINED=", &c.predefined, &c.has_predefined},
      {"VARIATIONS=", &c.variations, &c.has_variations},
      {"USER_VARIATIONS=", &c.user_variations, nullptr},
      {"USER_PHRASES=", &c.user_phrases, nullptr},
      {"COMP_PREDEFINED=", &c.comp_predefined, &c.has_comp_predefined},
      {"USER_SIMPLE_FREQ=", &c.user_simple, &c.has_user_simple},
      {"USER_COMPOUND_FREQ=", &c.user_compound, &c.has_user_compound},
  };
  static const char kRestrict[] = "RESTRICT_WHITESPACE_TO_COMPOUND=";
  static const char kHyphen[] = "HYPHENATED_WORDS";
  bool has_speller = false;
  auto value = [&p]() {
    // A value runs to the next comma or the end of the line, so blanks before the comma become
    // part of it.
    const char* start = p;
    while (*p && *p != ',') p++;
    return std::string(start, p - start);
  };
  while (*p) {
    while (blank(*p)) p++;
    if (!*p) break;
    if (strncmp(p, kRestrict, sizeof kRestrict - 1) == 0) {
      p += sizeof kRestrict - 1;
      // For "=10" atoi gives 10, which is not 1, so the switch stays off. Only the "1" is then
      // stepped over, and the remaining "0" is read as the next item.
      c.restrict_whitespace = atoi(p) == 1;  // the number there; one character is taken
      if (*p) p++;
    } else if (strncmp(p, kHyphen, sizeof kHyphen - 1) == 0) {
      p += sizeof kHyphen - 1;
      // The table is shared by the whole process. The change takes effect while the line is being
      // parsed and outlasts this call, even when no object is returned.
      speller_separators[(uint8_t)'-'] = 0;  // the hyphen becomes a blank, which already separates
    } else {
      const file_item* found = nullptr;
      for (const file_item& it : items)
        if (strncmp(p, it.name, strlen(it.name)) == 0) found = &it;
      if (found != nullptr) {
        p += strlen(found->name);
        *found->value = with_directory(value(), directory);
        if (found->seen != nullptr) *found->seen = true;
      } else {
        // Text that matches no known item names the speller file. The last such text wins, and the
        // earlier ones are not opened.
        c.speller = with_directory(value(), directory);
        has_speller = true;
      }
    }
    if (*p == ',') p++;
  }
  if (!has_speller) return nullptr;

  // the base object
  rspeller* r = nullptr;
  const std::string& name = c.speller;
  // The name ".srs" does not contain ".rs", so without this test it would go on to
  // load_speller_bundle.
  if (name.find(".srs") != std::string::npos) return nullptr;
  if (name.find(".rs") == std::string::npos) {
    speller_bundle* b = load_speller_bundle(name.c_str());
    if (b == nullptr) return nullptr;
    r = init_rspeller();
    r->speller = b;
  } else {
    // A saved object brings its own classifiers. The items below replace them one by one, and a
    // slot without an item keeps what was loaded.
    r = load_rspeller(name.c_str());
    if (r == nullptr) return nullptr;
  }
  speller_bundle* b = r->speller;

  // This has to come before USER_DIC, which adds its words to the excluded list; in the other
  // order this replacement would throw them away. A list that cannot be read leaves the present
  // one in place.
  if (c.has_excluded) {
    sdic* d = read_sdic_words(c.excluded.c_str());
    if (d != nullptr) {
      if (b->excluded != nullptr) rm_sdic(b->excluded);
      b->excluded = d;
    }
  }
  if (c.has_blacklist) {
    classifier_o* k = load_classifier(c.blacklist.c_str());
    if (k != nullptr) {
      replace_classifier(r->blacklist, k);
      r->has_blacklist = 1;
    }
  }
  if (c.has_simple) {
    classifier_o* k = load_classifier(c.simple.c_str());
    if (k != nullptr) replace_classifier(r->simple_freq, k);
  }
  if (c.has_user_simple) {
    classifier_build_progress = 0;
    classifier_o* k = classifier_or_entries(c.user_simple);
    if (k != nullptr) replace_classifier(r->user_simple_freq, k);
  }
  if (c.has_compound) {
    classifier_build_progress = 0;
    classifier_o* k = load_classifier(c.compound.c_str());
    if (k != nullptr) replace_classifier(r->compound_freq, k);
  }
  if (c.has_user_compound) {
    classifier_o* k = classifier_or_entries(c.user_compound);
    if (k != nullptr) replace_classifier(r->user_compound_freq, k);
  }
  // Set even when the line does not name the switch, so a value of 1 stored in a ".rs" base object
  // becomes 0 unless the configuration repeats it.
  r->restrict_whitespace = c.restrict_whitespace;
  if (c.has_user_dic && b->speller != nullptr) {
    vstream* vs = p_fopen(c.user_dic.c_str(), "rb");
    if (vs == nullptr) {
      p_reportf(P_ERROR, "%s: cannot open file\n", c.user_dic.c_str());
    } else {
      // The file is used twice: here through the stream as a user dictionary, and below by its
      // name as excluded words. A file that cannot be opened is reported, and the object is still
      // returned.
      user_dic* u = read_user_dic_words(vs, b->speller);
      p_fclose(vs);
      if (u != nullptr) {
        uint32_t id = add_user_dic(b->speller->user_dics, u);
        rm_user_dic(u);
        activate_user_dic_sp(b->speller, id);
      }
      if (b->excluded != nullptr) add_sdic_words(b->excluded, c.user_dic.c_str());
      else b->excluded = read_sdic_words(c.user_dic.c_str());
    }
  }
  if (c.has_variations) {
    classifier_o* k = load_classifier(c.variations.c_str());
    // From here on a named classifier that does not load refuses the whole object, unlike the
    // frequency and blacklist items above, which keep the old slot.
    if (k == nullptr) return fail(r);
    replace_classifier(r->variations, k);
  }
  if (c.has_predefined) {
    classifier_build_progress = 0;
    classifier_o* k = classifier_or_entries(c.predefined);
    if (k == nullptr) return fail(r);
    // This classifier is held by the bundle, while the compound one below is held by the ranked
    // speller itself.
    replace_classifier(b->predefined, k);
  }
  if (c.has_comp_predefined) {
    classifier_build_progress = 0;
    classifier_o* k = classifier_or_entries(c.comp_predefined);
    if (k == nullptr) return fail(r);
    replace_classifier(r->compound_predefined, k);
  }
  return r;
}

void write_rspeller(vstream* vs, rspeller* r) {
  // The conditions are tried in order and the first gap is the one reported. This happens before
  // the first write, so a refused object leaves the stream untouched.
  const char* missing = r->speller == nullptr || r->speller->speller == nullptr ? "SPELLER"
                        : r->variations == nullptr                            ? "variations classifier"
                        : r->simple_freq == nullptr                           ? "simple-frequency classifier"
                        : r->compound_freq == nullptr                         ? "compound-frequency classifier"
                                                                              : nullptr;
  if (missing != nullptr) {
    p_reportf(P_ERROR, "The ranked speller is missing its %s.", missing);
    return;
  }
  bool blacklist = r->blacklist != nullptr;
  // Date 0 means no compatibility is asked for. With 20020101, which is below 20030729, the older
  // layout is written.
  bool current = compatibility_date == 0 || compatibility_date >= RSPELLER_NEW_LAYOUT_DATE;
  write_u32_fs(vs, T_RSPELLER);
  if (current) {
    write_u32_fs(vs, 3);
    write_u32_fs(vs, r->retained);
  } else {
    // The older layout has neither the retained word nor a blacklist marker, so the version number
    // alone tells the reader whether a blacklist follows.
    write_u32_fs(vs, blacklist ? 2 : 1);
  }
  // Only the SPELLER inside the bundle is written. The excluded words, the predefined corrections
  // and the user frequencies are not part of the file and have to come from the configuration
  // again.
  write_speller(vs, r->speller->speller);
  write_classifier(vs, r->variations);
  write_classifier(vs, r->simple_freq);
  write_classifier(vs, r->compound_freq);
  write_u32_fs(vs, r->restrict_whitespace);
  if (current) {
    if (blacklist) {
      write_u32_fs(vs, RSPELLER_BLACKLIST_MARK);
      write_classifier(vs, r->blacklist);
    } else {
      write_u32_fs(vs, FSO_NONE);
    }
  } else if (blacklist) {
    write_classifier(vs, r->blacklist);
  }
}

rspeller* read_rspeller(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  if (type != T_RSPELLER) {
    p_reportf(P_ERROR, "Incorrect file type (%u)\n", type);
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version < 1 || version > 3) {
    p_reportf(P_ERROR, "Unknown format version (%u)\n", version);
    return nullptr;
  }
  rspeller* r = init_rspeller();
  // Versions 1 and 2 do not store this word and keep the value from init_rspeller.
  if (version == 3) r->retained = read_u32_fs(vs);
  SPELLER* s = vs->eof ? nullptr : read_speller(vs);
  if (s == nullptr) return fail(r);
  r->speller = init_speller_bundle();
  r->speller->speller = s;
  // a cut or damaged object is refused whole
  auto next = [vs](classifier_o*& slot) {
    // The result goes straight into a slot of the object, so a classifier read just before the
    // stream ran out is still released by fail.
    if (!vs->eof) slot = read_classifier(vs);
    return slot != nullptr && !vs->eof;
  };
  if (vs->eof || !next(r->variations) || !next(r->simple_freq) || !next(r->compound_freq)) return fail(r);
  r->restrict_whitespace = read_u32_fs(vs);
  if (version == 2) {
    if (!next(r->blacklist)) return fail(r);
    r->has_blacklist = 1;
  } else if (version == 3) {
    uint32_t mark = read_u32_fs(vs);
    if (mark == RSPELLER_BLACKLIST_MARK) {
      if (!next(r->blacklist)) return fail(r);
      r->has_blacklist = 1;
    } else if (mark != FSO_NONE) {
      return fail(r);
    }
  }
  // Catches a stream that ended inside the last plain word, where no classifier read would have
  // noticed it.
  if (vs->eof) return fail(r);
  return r;
}

rspeller* load_rspeller(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "%s: cannot open file\n", name);
    return nullptr;
  }
  // The file starts with two words of its own, and the first is skipped unchecked. The type in the
  // second is tested here so that the message can name the file.
  read_u32_fs(vs);
  uint32_t type = read_u32_fs(vs);  // the object that follows repeats it
  if (type != T_RSPELLER) {
    p_fclose(vs);
    p_reportf(P_ERROR, "%s: unknown file type (%u)\n", name, type);
    return nullptr;
  }
  rspeller* r = read_rspeller(vs);
  p_fclose(vs);
  return r;
}

}  // extern "C"

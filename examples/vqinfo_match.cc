// vqinfo: the match-definition section of the sample job. It lists each
// match definition of the current locale with its tokens and the code
// positions of each token at the sensitivities 95, 85 and 50, read from
// the definition's file through the document calls (the file is written
// out plain once, and its "Sensitivities" records are read from the text),
// and the objects the sample Name definition needs (its prerequisites).
// It then computes the match codes of sample names and addresses at 95,
// 85, 70 and 50, shows the candidate codes of a multicode run with their
// scores (also of a misspelled family name, which the speller corrects),
// and the sensitivity at which pairs of variants share a code.

// OS headers kept: a host of the public headers only takes the system's calls as any host does.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "vqinfo.h"

namespace {

// Document flags of the file calls: scrambled form, name with extension.
constexpr uint32_t kScrambled = 0x1, kNameComplete = 0x8;
constexpr uint32_t kUtf8 = 13;

// The plain text of the definition file of name (empty when it cannot be
// had).
std::string definition_text(vq_session* h, const char* name) {
  // The file is found through the knowledge base's search path.
  std::string file = std::string("enusa.mat.") + name + ".loc";
  vq_xml* doc = nullptr;
  int rc = vq_xml_read(h, file.c_str(), kScrambled, &doc);
  if (rc != 0) return "";
  char plain[] = "/tmp/vqinfo_match_XXXXXX";
  int fd = mkstemp(plain);
  std::string text;
  if (fd >= 0) {
    close(fd);
    int w = vq_xml_write(h, kUtf8, plain, kNameComplete, doc);
    if (w == 0) {
      FILE* f = fopen(plain, "rb");
      if (f) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
      }
    }
    unlink(plain);
  }
  vq_xml_free(h, doc);
  return text;
}

// The text between "<tag ...>" (open) and the next '<' after at, or "?".
std::string value_after(const std::string& text, size_t at, const std::string& open) {
  size_t p = text.find(open, at);
  if (p == std::string::npos) return "?";
  p += open.size();
  return text.substr(p, text.find('<', p) - p);
}

// The positions "start-end" of a token at sensitivity sens in the text of
// its definition: the "Sens 95" properties for 95, else the record of
// that sensitivity.
std::string positions(const std::string& text, const char* token, int sens) {
  size_t t = text.find(std::string("<property name=\"Name\">") + token + "</property>");
  if (t == std::string::npos) return "?";
  size_t s = text.find("<file type=\"Sensitivities\"", t);
  if (s == std::string::npos) return "?";
  if (sens == 95)
    return value_after(text, s, "<property name=\"Sens 95 Start pos\">") + "-" +
           value_after(text, s, "<property name=\"Sens 95 End pos\">");
  size_t r = text.find("<field column=\"Sensitivity\">" + std::to_string(sens) + "</field>", s);
  if (r == std::string::npos) return "?";
  return value_after(text, r, "<field column=\"Start pos\">") + "-" +
         value_after(text, r, "<field column=\"End pos\">");
}

// Room for a code of any length.
constexpr size_t kCodeBuffer = 4 * 1024 + 4;

// A code for printing: bytes below the space as \xNN.
std::string printable(const char* code) {
  std::string out;
  for (const unsigned char* p = (const unsigned char*)code; *p; p++) {
    if (*p < 0x20) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", *p);
      out += hex;
    } else {
      out += (char)*p;
    }
  }
  return "|" + out + "|";
}

// A family name the speller corrects: the candidates of a misspelled name
// at 85, the one that is the code of the corrected name marked.
void show_spelled_family_name(vq_session* h) {
  const char* typed = "Robert Smiht";
  const char* meant = "Robert Smith";
  uint32_t index = 0;
  if (vq_match_defn_index_get_by_name(h, "Name", &index) != 0) return;
  std::string want(kCodeBuffer, '\0');
  if (vq_match(h, "Name", 85, meant, &want[0]) < 0) {
    vqinfo_error(h, "vq_match", -1);
    return;
  }
  vq_match_multicode_output output = nullptr;
  if (vq_match_multicode_output_create(h, "Name", &output) != 0) return;
  uint32_t num = 0;
  int rc = vq_match_multicode(h, "Name", 85, typed, &output, &num);
  if (rc >= 0) {
    printf("  candidates of %s at 85, spelled by the family names' speller:\n", typed);
    for (uint32_t k = 0; k < num; k++)
      printf("    %s score %.1f%s\n", printable(output[k].code).c_str(), output[k].score,
             strcmp(output[k].code, want.c_str()) == 0 ? "  (the code of Robert Smith)" : "");
  } else {
    vqinfo_error(h, "vq_match_multicode", rc);
  }
  vq_match_multicode_output_destroy(h, output);
}

// Codes at four sensitivities, candidates of a multicode run and the
// thresholds of variant pairs, for the sample Name and Address definitions.
void show_match_codes(vq_session* h) {
  const uint32_t levels[4] = {95, 85, 70, 50};
  const struct {
    const char* defn;
    const char* values[3];
  } samples[] = {{"Name", {"Robert J. Smith", "Katherine O'Neil", "Bob Smyth"}},
                 {"Address", {"100 Main Street", "42 North Oak Avenue Apt 7", "100 Main St"}}};
  for (const auto& s : samples) {
    uint32_t index = 0;
    if (vq_match_defn_index_get_by_name(h, s.defn, &index) != 0) continue;
    printf("match codes of %s:\n", s.defn);
    std::string buffers[4];
    char* outs[4];
    for (int i = 0; i < 4; i++) {
      buffers[i].assign(kCodeBuffer, '\0');
      outs[i] = &buffers[i][0];
    }
    for (const char* value : s.values) {
      int rc = vq_match_multiple_sens(h, s.defn, levels, 4, value, outs);
      if (rc < 0) {
        vqinfo_error(h, "vq_match_multiple_sens", rc);
        continue;
      }
      printf("  %-28s", value);
      for (int i = 0; i < 4; i++) printf(" %u:%s", levels[i], printable(outs[i]).c_str());
      printf("\n");
    }
    vq_match_multicode_output output = nullptr;
    if (vq_match_multicode_output_create(h, s.defn, &output) == 0) {
      uint32_t num = 0;
      int rc = vq_match_multicode(h, s.defn, 85, s.values[2], &output, &num);
      if (rc >= 0) {
        printf("  candidates of %s at 85:\n", s.values[2]);
        for (uint32_t k = 0; k < num; k++)
          printf("    %s score %.1f\n", printable(output[k].code).c_str(), output[k].score);
      } else {
        vqinfo_error(h, "vq_match_multicode", rc);
      }
      vq_match_multicode_output_destroy(h, output);
    }
  }
  show_spelled_family_name(h);
  const char* pairs[][2] = {{"Bob Smith", "Robert Smith"},       // a nickname
                            {"Katherine Smith", "Kathryn Smith"},  // a spelling variant
                            {"Smith John", "John Smith"}};         // a swapped order
  uint32_t index = 0;
  if (vq_match_defn_index_get_by_name(h, "Name", &index) != 0) return;
  printf("thresholds of Name:\n");
  for (const auto& p : pairs) {
    uint32_t sens = 0;
    int rc = vq_match_sensitivity_threshold_get(h, index, p[0], p[1], 0, &sens, nullptr);
    if (rc < 0) {
      vqinfo_error(h, "vq_match_sensitivity_threshold_get", rc);
      continue;
    }
    if (sens)
      printf("  %-18s ~ %-18s share a code up to %u\n", p[0], p[1], sens);
    else
      printf("  %-18s ~ %-18s share no code\n", p[0], p[1]);
  }
}

// The objects the sample Name definition needs from its knowledge base,
// as an export tool would list them before moving it: kind, name and the
// code of the locale that holds each.
void show_match_prerequisites(vq_session* h) {
  static const char* const kinds[] = {"chopper", "grammar", "phonetics rules", "regex library",
                                      "scheme", "vocabulary", "data type"};
  uint32_t index = 0;
  if (vq_match_defn_index_get_by_name(h, "Name", &index) != 0) return;
  vq_zmei_item** items = nullptr;
  uint32_t count = 0;
  int rc = vq_match_defn_zmei_prereqs_get(h, index, &items, &count);
  if (rc < 0) {
    vqinfo_error(h, "vq_match_defn_zmei_prereqs_get", rc);
    return;
  }
  char file[VQ_SHORT_TEXT_SIZE] = "";
  vq_match_defn_zmei_filename_get(h, index, file);
  printf("prerequisites of Name (%s): %u\n", file, count);
  for (uint32_t i = 0; i < count; i++) {
    std::string name(16385, '\0');
    uint32_t type = 0, code = 0;
    vq_zmei_item_name_get(h, items[i], &name[0]);
    vq_zmei_item_type_get(h, items[i], &type);
    vq_zmei_item_locale_code_get(h, items[i], &code);
    const char* kind = type < sizeof kinds / sizeof kinds[0] ? kinds[type]
                       : type == 8                          ? "extraction definition"
                       : type == 14                         ? "parse definition"
                                                            : "definition";
    printf("  %-22s %-34s locale %d\n", kind, name.c_str(), (int)code);
  }
  vq_match_defn_zmei_prereqs_free(h, items, count);
}

}  // namespace

void show_matching(vq_session* h) {
  uint32_t count = 0;
  int rc = vq_match_defn_count_get(h, &count);
  if (rc != 0) {
    vqinfo_error(h, "vq_match_defn_count_get", rc);
    return;
  }
  printf("match definitions: %u\n", count);
  for (uint32_t i = 0; i < count; i++) {
    char name[VQ_SHORT_TEXT_SIZE] = "";
    if (vq_match_defn_name_get_by_index(h, i, name) != 0) continue;
    uint32_t tokens = 0;
    vq_match_defn_token_count_get(h, i, &tokens);
    std::string text = definition_text(h, name);
    printf("  %s (%u tokens)               at 95    at 85    at 50\n", name, tokens);
    for (uint32_t t = 0; t < tokens; t++) {
      char token[VQ_SHORT_TEXT_SIZE] = "";
      if (vq_match_defn_token_name_get(h, i, t, token) != 0) continue;
      printf("    %-26s %-8s %-8s %-8s\n", token, positions(text, token, 95).c_str(),
             positions(text, token, 85).c_str(), positions(text, token, 50).c_str());
    }
  }
  show_match_prerequisites(h);
  show_match_codes(h);
}

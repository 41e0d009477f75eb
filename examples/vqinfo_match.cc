// vqinfo: the match-definition section of the sample job. It lists each
// match definition of the current locale with its tokens and the code
// positions of each token at the sensitivities 95, 85 and 50, read from
// the definition's file through the document calls (the file is written
// out plain once, and its "Sensitivities" records are read from the text).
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
}

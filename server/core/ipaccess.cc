/*
** Address restriction: parsing the three restriction texts at start and
** deciding each client address. A range matches when low <= address <=
** high as 32-bit numbers; a part above 255 makes the address invalid.
*/
#include "ipaccess.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "zns_calls.h"

namespace {

// Turns each restriction text into an array of rules at start, then decides addresses from that
// array alone. ip_access_init hands the configured texts to ip_access_parse, which checks
// addresses through parse_ipv4 before the list gets its rules. ip_access_allowed reads the lists
// without a lock, so parsing and ip_access_free must not overlap with it.
uint32_t as_number(const uint8_t a[4]) {
  return (uint32_t)a[0] << 24 | (uint32_t)a[1] << 16 | (uint32_t)a[2] << 8 | a[3];
}

bool rule_matches(const ip_rule& rule, const uint8_t addr[4]) {
  uint32_t a = as_number(addr);
  if (rule.kind == 2) return a == as_number(rule.low);
  if (rule.kind == 3) return as_number(rule.low) <= a && a <= as_number(rule.high);
  return false;
}

}  // namespace

extern "C" int parse_ipv4(const char* text, uint8_t out[4]) {
  if (text == nullptr) return -1;
  int part = 0;
  const char* p = text;
  while (true) {
    if (*p < '0' || *p > '9') return -1;
    unsigned value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + (unsigned)(*p++ - '0');
      // Checked at every digit, so a long run of digits cannot wrap value: 300 stops as soon as 30
      // * 10 + 0 passes 255.
      if (value > 255) return -1;
    }
    out[part++] = (uint8_t)value;
    if (*p == '\0') return part == 4 ? 0 : -1;
    // A dot after the fourth part ends here, which keeps out[part] inside the four bytes.
    if (*p != '.' || part == 4) return -1;
    p++;
  }
}

extern "C" int ip_access_parse(ip_list* list, const char* text) {
  const char* rest;
  // The old rules are freed first, so list->rules must be null or come from malloc. A failed parse
  // leaves the list empty, which restricts nobody, so callers must heed the result.
  list->count = 0;
  free(list->rules);
  list->rules = nullptr;
  if (strncmp(text, "allow", 5) == 0) {
    list->deny = 0;
    rest = text + 5;
  } else if (strncmp(text, "deny", 4) == 0) {
    list->deny = 1;
    rest = text + 4;
  } else {
    log_message("restrict access value must start with %s or %s", "allow", "deny");
    return -7;
  }
  std::vector<ip_rule> rules;
  // Either word gives a single rule of kind 0 or 1, which ip_access_allowed looks for at index 0.
  if (strstr(rest, "all") != nullptr || strstr(rest, "none") != nullptr) {
    ip_rule rule{};
    rule.kind = strstr(rest, "all") != nullptr ? 0 : 1;
    rules.push_back(rule);
  } else {
    std::string all = rest;
    size_t pos = 0;
    while (pos < all.size()) {
      size_t start = all.find_first_not_of(" \t", pos);
      if (start == std::string::npos) break;
      size_t end = all.find_first_of(" \t", start);
      std::string token = all.substr(start, end == std::string::npos ? end : end - start);
      pos = end == std::string::npos ? all.size() : end;
      ip_rule rule{};
      size_t dash = token.find('-');
      int bad;
      if (dash == std::string::npos) {
        rule.kind = 2;
        bad = parse_ipv4(token.c_str(), rule.low);
      } else {
        rule.kind = 3;
        bad = parse_ipv4(token.substr(0, dash).c_str(), rule.low) ||
              parse_ipv4(token.substr(dash + 1).c_str(), rule.high);
      }
      if (bad) {
        log_message("found invalid IP in restrict access config value line");
        return -7;
      }
      rules.push_back(rule);
    }
  }
  if (rules.empty()) return 0;
  // Copied to malloc memory because the vector ends with this call and ip_access_free uses free.
  list->rules = static_cast<ip_rule*>(malloc(rules.size() * sizeof(ip_rule)));
  if (list->rules == nullptr) {
    log_message("failed to allocate array for restrict access values");
    return -2;
  }
  memcpy(list->rules, rules.data(), rules.size() * sizeof(ip_rule));
  list->count = (int)rules.size();
  return 0;
}

extern "C" int ip_access_init(zns_core* core) {
  zns_note_call("ip_access_init");
  ip_access* acc = &core->ipacc;
  // The order must follow the IPACC_ list numbers, as i picks both the text and its list.
  const char* texts[3] = {acc->all_requests, acc->post_delete, acc->nosecurity};
  for (int i = 0; i < 3; i++) {
    acc->lists[i].count = 0;
    if (texts[i] == nullptr || texts[i][0] == '\0') continue;
    int rc = ip_access_parse(&acc->lists[i], texts[i]);
    if (rc != 0) return rc;
  }
  return 0;
}

extern "C" int ip_access_allowed(const ip_access* acc, const uint8_t addr[4], int list) {
  if (acc == nullptr || list < 0 || list > 2) return 1;
  const ip_list& l = acc->lists[list];
  if (l.count == 0 || l.rules == nullptr) return 1;
  if (l.rules[0].kind == 0) return l.deny ? 0 : 1;
  if (l.rules[0].kind == 1) return l.deny ? 1 : 0;
  for (int i = 0; i < l.count; i++)
    if (rule_matches(l.rules[i], addr)) return l.deny ? 0 : 1;
  return l.deny ? 1 : 0;
}

extern "C" void ip_access_free(ip_access* acc) {
  if (acc == nullptr) return;
  free(acc->all_requests);
  free(acc->post_delete);
  free(acc->nosecurity);
  acc->all_requests = acc->post_delete = acc->nosecurity = nullptr;
  for (ip_list& l : acc->lists) {
    free(l.rules);
    l.rules = nullptr;
    l.count = 0;
    l.deny = 0;
  }
}

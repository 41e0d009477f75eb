/*
** What the tests of the two real-time cluster steps share: generated
** person rows whose keys join clusters in chains, a host set up for
** either step, and the partition that a run's outputs describe (each row's
** cluster number joined with the collapsed numbers it reported), so that
** runs that number clusters differently can be compared.
*/
#ifndef STEPPLUGINS_TESTING_RTC_TESTING_H
#define STEPPLUGINS_TESTING_RTC_TESTING_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "step_testing.h"

namespace steptest {

/* count person rows "ID:integer,PHONE:string(12),MAIL:string(20)" from
** first; phones and mails repeat so that rows chain into clusters. */
inline std::string people_csv(int first, int count, int spread = 97) {
  std::string t = "ID:integer,PHONE:string(12),MAIL:string(20)\n";
  for (int i = first; i < first + count; i++) {
    unsigned h = (unsigned)i * 2654435761u;
    t += std::to_string(i) + "," + std::to_string(h % (unsigned)spread) + "," + "m" +
         std::to_string((h >> 12) % (unsigned)(spread + 13)) + "\n";
  }
  return t;
}

/* The partition of rows given by output rows whose column id holds the row
** id, cluster the number and collapsed.. collapsed + n - 1 the collapsed
** numbers: a set of sets of ids. */
inline std::set<std::set<std::string>> partition(const std::vector<std::vector<std::string>>& out, size_t id,
                                                 size_t cluster, size_t collapsed, size_t n) {
  std::map<std::string, std::string> parent;
  auto find = [&](std::string x) {
    while (parent.count(x) && parent[x] != x) x = parent[x];
    return x;
  };
  auto join = [&](const std::string& a, const std::string& b) {
    std::string ra = find(a), rb = find(b);
    if (ra != rb) parent[rb] = ra;
  };
  for (const auto& row : out) {
    parent.emplace(row[cluster], row[cluster]);
    for (size_t k = 0; k < n; k++)
      if (row[collapsed + k] != "<null>") parent.emplace(row[collapsed + k], row[collapsed + k]), join(row[cluster], row[collapsed + k]);
  }
  std::map<std::string, std::set<std::string>> groups;
  for (const auto& row : out) groups[find(row[cluster])].insert(row[id]);
  std::set<std::set<std::string>> result;
  for (auto& g : groups) result.insert(g.second);
  return result;
}

/* A host over parent csv for a real-time step: ID passed through, the
** conditions PHONE (0) and MAIL (1), the outputs CLID and C1 (collapsed). */
inline void rtc_host(StepHost& h, const std::string& table, const std::string& state) {
  h.addParent(csv(table));
  h.setParameterList("FIELD_MAP", rows({{"ID", "ID"}}));
  h.setParameterList("CONDITIONS", rows({{"0", "PHONE"}, {"1", "MAIL"}}));
  h.setParameter("OUTPUTNAME", text("CLID"));
  h.setParameter("OUTCOLLAPSEDID", text("C"));
  h.setParameter("STATEFILE", text(state.c_str()));
  h.setRunMode(1);
}

/* The whole content of a file ("" when missing). */
inline std::string file_text(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return "";
  std::string t;
  char b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, f)) > 0) t.append(b, n);
  fclose(f);
  return t;
}

/* The names and contents of the files of a folder. */
inline std::map<std::string, std::string> folder(const char* path) {
  std::map<std::string, std::string> m;
  for (const auto& e : std::filesystem::directory_iterator(path))
    m[e.path().filename().string()] = file_text(e.path().string());
  return m;
}

}  // namespace steptest

#endif /* STEPPLUGINS_TESTING_RTC_TESTING_H */

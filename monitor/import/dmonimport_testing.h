/*
** What the tests and the benchmark of the import compare of two repository
** files after a copy: every row of every table as a line "TABLE|v|v..."
** (each value with its type: i:12, r:0.5, t:text, null), the lines sorted.
** What each copy makes anew is masked, so that two copies of one source
** into two equal targets read the same: a text in the form of vqbGetUUID
** reads "t:<uuid>" and a real within the copy's time reads "r:<now>".
** Header only, over SQLite: it reads the files behind the library's back.
*/
#ifndef MONITOR_IMPORT_DMONIMPORT_TESTING_H
#define MONITOR_IMPORT_DMONIMPORT_TESTING_H

#include <sqlite3.h>
#include <stdio.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace vqmon_testing {

/* Whether a text is a version 4 UUID in lowercase, as vqbGetUUID writes. */
inline bool isUuid(const char* text, int length) {
  static const char k_shape[] = "xxxxxxxx-xxxx-4xxx-vxxx-xxxxxxxxxxxx";
  if (length != 36) return false;
  for (int i = 0; i < 36; i++) {
    char c = text[i], want = k_shape[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (want == 'x' ? !hex : want == 'v' ? !(c == '8' || c == '9' || c == 'a' || c == 'b') : c != want) return false;
  }
  return true;
}

/* The lines of the file's tables; dates of the real form from "from" to
** "to" (inclusive) are masked. Empty with the reason in *error when the
** file cannot be read. */
inline std::vector<std::string> repositoryLines(const std::string& path, double from, double to,
                                                std::string* error = nullptr) {
  std::vector<std::string> lines;
  sqlite3* db = nullptr;
  auto failed = [&](const char* what) {
    if (error != nullptr) *error = std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return std::vector<std::string>();
  };
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return failed(path.c_str());
  sqlite3_busy_timeout(db, 10000);
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
                         &st, nullptr) != SQLITE_OK)
    return failed("the tables");
  while (sqlite3_step(st) == SQLITE_ROW) tables.push_back((const char*)sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  for (const std::string& table : tables) {
    std::string sql = "SELECT * FROM \"" + table + "\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return failed(table.c_str());
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string line = table;
      for (int c = 0; c < sqlite3_column_count(st); c++) {
        line += "|";
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: line += "i:" + std::to_string(sqlite3_column_int64(st, c)); break;
          case SQLITE_FLOAT: {
            double v = sqlite3_column_double(st, c);
            char text[64];
            snprintf(text, sizeof text, "%.17g", v);
            line += v >= from && v <= to ? std::string("r:<now>") : std::string("r:") + text;
            break;
          }
          case SQLITE_NULL: line += "null"; break;
          default: {
            const char* v = (const char*)sqlite3_column_text(st, c);
            int n = sqlite3_column_bytes(st, c);
            line += isUuid(v, n) ? std::string("t:<uuid>") : "t:" + std::string(v, (size_t)n);
            break;
          }
        }
      }
      lines.push_back(line);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  std::sort(lines.begin(), lines.end());
  return lines;
}

/* The first lines in which two listings differ, for a failure's text. */
inline std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> onlyA, onlyB;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
  std::string text = std::to_string(onlyA.size()) + " lines only in the first, " + std::to_string(onlyB.size()) +
                     " only in the second";
  for (size_t i = 0; i < onlyA.size() && i < 5; i++) text += "\n  first:  " + onlyA[i];
  for (size_t i = 0; i < onlyB.size() && i < 5; i++) text += "\n  second: " + onlyB[i];
  return text;
}

}  // namespace vqmon_testing

#endif /* MONITOR_IMPORT_DMONIMPORT_TESTING_H */

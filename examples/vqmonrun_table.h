// The table reader of vqmonrun: a CSV text into named columns and rows of
// cells, and a cell into a value of its field's type. It lives apart from
// the program so that its fuzz target (fuzz/fuzz_vqmonrun_table.cc) reads
// bytes exactly as the program does.
//
// The text: an optional UTF-8 byte-order mark, then lines ending in LF or
// CRLF; the first line names the columns, each further line is a row of as
// many cells. Cells are separated by commas; a cell that begins with a
// double quote runs to the next lone double quote and may hold commas,
// line ends and "" for a quote; an empty cell without quotes is null, ""
// is the empty text. Blank lines between rows are passed over.
// Tested by docs/test_docs.py (docs/monitoring.md) and the fuzz target.
#ifndef EXAMPLES_VQMONRUN_TABLE_H
#define EXAMPLES_VQMONRUN_TABLE_H

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "baseclass.h"

struct MonTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<bool>> quoted; /* per cell: it was written in quotes */
};

/* Reads text into table; false with *why naming the line for a text
** without a header, a quote left open or a row of another width. */
inline bool monReadTable(const std::string& text, MonTable* table, std::string* why) {
  *table = MonTable();
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line = 1;
  bool header = true;
  while (at < text.size()) {
    int first = line;
    std::vector<std::string> cells(1);
    std::vector<bool> quoted(1, false);
    bool ended = false;
    while (!ended) {
      if (at < text.size() && text[at] == '"' && cells.back().empty() && !quoted.back()) {
        quoted.back() = true;
        for (at++;; at++) {
          if (at >= text.size()) {
            *why = "line " + std::to_string(first) + ": a quote is not closed";
            return false;
          }
          if (text[at] == '"' && at + 1 < text.size() && text[at + 1] == '"') {
            cells.back() += '"';
            at++;
          } else if (text[at] == '"') {
            at++;
            break;
          } else {
            if (text[at] == '\n') line++;
            cells.back() += text[at];
          }
        }
      }
      if (at >= text.size()) {
        ended = true;
      } else if (text[at] == ',') {
        cells.emplace_back();
        quoted.push_back(false);
        at++;
      } else if (text[at] == '\n' || (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
        at += text[at] == '\r' ? 2 : 1;
        line++;
        ended = true;
      } else if (quoted.back()) {
        *why = "line " + std::to_string(line) + ": text after a closing quote";
        return false;
      } else {
        cells.back() += text[at++];
      }
    }
    if (cells.size() == 1 && cells[0].empty() && !quoted[0]) continue; /* a blank line */
    if (header) {
      table->columns = cells;
      header = false;
    } else if (cells.size() != table->columns.size()) {
      *why = "line " + std::to_string(first) + ": " + std::to_string(cells.size()) + " cells for " +
             std::to_string(table->columns.size()) + " columns";
      return false;
    } else {
      table->rows.push_back(cells);
      table->quoted.push_back(quoted);
    }
  }
  if (header) {
    *why = "line 1: no header line";
    return false;
  }
  return true;
}

/* The value types of the library by the task file's names; -1 for another. */
inline int monTypeOf(const std::string& name) {
  static const std::map<std::string, int> types = {
      {"boolean", VQB_TYPE_BOOL}, {"integer", VQB_TYPE_INT}, {"real", VQB_TYPE_REAL},
      {"text", VQB_TYPE_TEXT},    {"date", VQB_TYPE_DATE}};
  auto found = types.find(name);
  return found == types.end() ? -1 : found->second;
}

/* A cell as a value of its field's type; false when it is not one. An
** empty cell that was not quoted is null; dates are written YYYY-MM-DD. */
inline bool monValueOf(const std::string& cell, bool quoted, int type, VqbDatavar* value) {
  if (cell.empty() && !quoted) {
    value->setNull(type);
    return true;
  }
  const char* text = cell.c_str();
  char* end = nullptr;
  switch (type) {
    case VQB_TYPE_INT: {
      long long n = strtoll(text, &end, 10);
      if (end == text || *end != '\0' || strlen(text) != cell.size()) return false;
      value->setInt(n);
      return true;
    }
    case VQB_TYPE_REAL: {
      double d = strtod(text, &end);
      if (end == text || *end != '\0' || strlen(text) != cell.size()) return false;
      value->setReal(d);
      return true;
    }
    case VQB_TYPE_BOOL:
      if (cell != "true" && cell != "false" && cell != "1" && cell != "0") return false;
      value->setBool(cell == "true" || cell == "1");
      return true;
    case VQB_TYPE_DATE: {
      struct tm tm = {};
      end = strptime(text, "%Y-%m-%d", &tm);
      if (end == nullptr || *end != '\0' || strlen(text) != cell.size()) return false;
      /* days since 1899-12-30, the real form of a date */
      value->setDate((double)(timegm(&tm) / 86400) + 25569.0);
      return true;
    }
    default:
      value->assign(text);
      return true;
  }
}

#endif  // EXAMPLES_VQMONRUN_TABLE_H

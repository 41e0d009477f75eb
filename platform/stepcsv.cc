/*
** The CSV reader of the step host's parent tables (the format is stated
** with stepReadCsv in stepengine.h). It reads outside files, so every
** refusal names the line and the column (the cell's number, from 1) and
** leaves the table empty; nothing it reads can make it write past a
** buffer or run without end.
**
** Tested by stephost_test.cc and fuzz/fuzz_step_csv.cc.
*/
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "stepengine.h"

namespace {

/* One cell as read: its text, whether it was quoted, where it began. */
struct Cell {
  std::string text;
  bool quoted = false;
  size_t line = 0;
};

/* Reads the record that begins at *at into cells; false at the end of the
** text. A quote left open is an error. */
bool read_record(const char* text, size_t size, size_t* at, size_t* line, std::vector<Cell>* cells,
                 std::string* error) {
  cells->clear();
  if (*at >= size) return false;
  size_t i = *at;
  Cell cell;
  cell.line = *line;
  for (;;) {
    if (i < size && text[i] == '"' && cell.text.empty() && !cell.quoted) {
      cell.quoted = true;
      size_t opened = *line;
      i++;
      for (;;) {
        if (i >= size) {
          *error = "line " + std::to_string(opened) + ", column " + std::to_string(cells->size() + 1) +
                   ": a quoted cell is not closed";
          return false;
        }
        if (text[i] == '"') {
          if (i + 1 < size && text[i + 1] == '"') {
            cell.text.push_back('"');
            i += 2;
            continue;
          }
          i++;
          break;
        }
        if (text[i] == '\n') ++*line;
        cell.text.push_back(text[i++]);
      }
      if (i < size && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        *error = "line " + std::to_string(*line) + ", column " + std::to_string(cells->size() + 1) +
                 ": text follows a closing quote";
        return false;
      }
    }
    if (i >= size || text[i] == '\n' || (text[i] == '\r' && (i + 1 >= size || text[i + 1] == '\n'))) {
      cells->push_back(std::move(cell));
      if (i < size && text[i] == '\r') i++;
      if (i < size) i++;
      ++*line;
      *at = i;
      return true;
    }
    if (text[i] == ',') {
      cells->push_back(std::move(cell));
      cell = Cell();
      cell.line = *line;
      i++;
      continue;
    }
    if (text[i] == '"' && !cell.quoted) {
      *error = "line " + std::to_string(*line) + ", column " + std::to_string(cells->size() + 1) +
               ": a quote inside a cell that does not begin with one";
      return false;
    }
    cell.text.push_back(text[i++]);
  }
}

/* The type of a header cell's type part: "integer", "string(30)" ... */
bool read_type(const std::string& spec, int* type, int* size) {
  static const struct {
    const char* name;
    int type;
  } k_types[] = {{"boolean", STEP_TYPE_BOOLEAN}, {"integer", STEP_TYPE_INTEGER}, {"real", STEP_TYPE_REAL},
                 {"string", STEP_TYPE_STRING},   {"date", STEP_TYPE_DATE}};
  *size = 0;
  std::string name = spec;
  size_t open = spec.find('(');
  if (open != std::string::npos) {
    if (spec.back() != ')' || open + 2 >= spec.size()) return false;
    std::string digits = spec.substr(open + 1, spec.size() - open - 2);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    *size = atoi(digits.c_str());
    name = spec.substr(0, open);
  }
  for (const auto& t : k_types)
    if (name == t.name) {
      if (open != std::string::npos && t.type != STEP_TYPE_STRING) return false;
      *type = t.type;
      return true;
    }
  return false;
}

/* A cell's value of its field's type into *out; false when it does not
** read as one. */
bool read_value(const Cell& cell, const StepTable::Field& field, VqbDatavar* out) {
  if (cell.text.empty() && !cell.quoted) return out->setNull(field.type), true;
  VqbDatavar v;
  v.assign(STEP_TYPE_STRING, cell.text.data(), cell.text.size());
  if (field.type == STEP_TYPE_STRING) {
    if (field.maxBytes > 0 && cell.text.size() > (size_t)field.maxBytes) return false;
    *out = v;
    return true;
  }
  if (cell.text.find('\0') != std::string::npos || !v.convertTo(field.type)) return false;
  *out = v;
  return true;
}

}  // namespace

const char* stepTypeName(int type) {
  switch (type) {
    case STEP_TYPE_BOOLEAN: return "boolean";
    case STEP_TYPE_INTEGER: return "integer";
    case STEP_TYPE_REAL: return "real";
    case STEP_TYPE_DATE: return "date";
    default: return "string";
  }
}

bool stepReadCsv(const char* text, size_t size, StepTable* table, std::string* error) {
  *table = StepTable();
  size_t at = 0, line = 1;
  std::vector<Cell> cells;
  std::string why;
  if (!read_record(text, size, &at, &line, &cells, &why)) {
    *error = why.empty() ? "line 1, column 1: the header is missing" : why;
    return false;
  }
  StepTable read;
  for (size_t c = 0; c < cells.size(); c++) {
    const std::string& h = cells[c].text;
    size_t colon = h.rfind(':');
    int type = 0, width = 0;
    if (colon == std::string::npos || colon == 0 || h.find('\0') != std::string::npos ||
        !read_type(h.substr(colon + 1), &type, &width)) {
      *error = "line 1, column " + std::to_string(c + 1) +
               ": a header cell is not NAME:TYPE with a type of boolean, integer, real, string, string(N) or date";
      return false;
    }
    read.addField(h.substr(0, colon).c_str(), type, width, width);
  }
  std::vector<VqbDatavar> values(cells.size());
  for (;;) {
    size_t record_line = line;
    if (!read_record(text, size, &at, &line, &cells, &why)) {
      if (!why.empty()) return *error = why, false;
      break;
    }
    /* A blank line is a row of one null in a table of one field; in a
    ** table of more it cannot be a row and is passed over. */
    if (cells.size() == 1 && cells[0].text.empty() && !cells[0].quoted && read.fieldCount() > 1) continue;
    if (cells.size() != read.fieldCount()) {
      *error = "line " + std::to_string(record_line) + ", column " +
               std::to_string((cells.size() < read.fieldCount() ? cells.size() : read.fieldCount()) + 1) +
               ": the row has " + std::to_string(cells.size()) + " cells where the header has " +
               std::to_string(read.fieldCount());
      return false;
    }
    for (size_t c = 0; c < cells.size(); c++) {
      if (!read_value(cells[c], read.field(c), &values[c])) {
        *error = "line " + std::to_string(cells[c].line) + ", column " + std::to_string(c + 1) + ": \"" +
                 cells[c].text.substr(0, 40) + "\" is not a value of type " + stepTypeName(read.field(c).type) +
                 (read.field(c).maxBytes > 0 ? " of at most " + std::to_string(read.field(c).maxBytes) + " bytes"
                                             : std::string());
        return false;
      }
    }
    read.appendRow(values.data());
  }
  *table = std::move(read);
  return true;
}

bool stepReadCsvFile(const char* path, StepTable* table, std::string* error) {
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!in) {
    *error = std::string(path ? path : "(none)") + ": " + strerror(errno ? errno : ENOENT);
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  if (!stepReadCsv(text.data(), text.size(), table, error)) {
    *error = std::string(path) + ", " + *error;
    return false;
  }
  return true;
}

/*
** wfstate_dump: prints every table of a workflow state file as text, one
** line per row with its columns separated by tabs (NULL for a null value,
** tabs and line breaks inside values written as \t and \n), each table
** under a line "== <table> (<n> rows)".
**
**   wfstate_dump <file.wfs>
**
** Exit status 0, or 1 with a message when the file cannot be read.
*/
#include <stdio.h>

#include <string>

#include "sqlitewrap.h"

namespace {

const char* const k_tables[] = {"wfs_priv", "wfs_keyval", "wfs_event", "wfs_exeptr", "wfs_jobvars",
                                "wfs_jobfile"};

std::string escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\t')
      out += "\\t";
    else if (*p == '\n')
      out += "\\n";
    else if (*p == '\r')
      out += "\\r";
    else if (*p == '\\')
      out += "\\\\";
    else
      out += *p;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: wfstate_dump <file.wfs>\n");
    return 1;
  }
  VqbString error;
  SqlwDatabase* db = openSqliteDatabase(argv[1], &error);
  if (db == nullptr) {
    fprintf(stderr, "wfstate_dump: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  for (const char* table : k_tables) {
    std::string sql = "SELECT * FROM \"" + std::string(table) + "\" ORDER BY ID";
    int64_t count = 0;
    SqlwCursor* c = db->queryAll(sql.c_str(), &count);
    if (c == nullptr) {
      fprintf(stderr, "wfstate_dump: %s: %s\n", table, db->lastError());
      status = 1;
      continue;
    }
    SqlwCursor* names = db->query(("PRAGMA table_info(\"" + std::string(table) + "\")").c_str());
    std::string header;
    int columns = 0;
    while (names != nullptr && names->next() == SQLW_ROW) {
      header += (columns++ ? "\t" : "") + std::string(names->text(1) ? names->text(1) : "");
    }
    if (names != nullptr) names->release();
    printf("== %s (%lld rows)\n%s\n", table, (long long)count, header.c_str());
    while (c->next() == SQLW_ROW) {
      std::string line;
      for (int i = 0; i < columns; ++i) {
        const char* v = c->text(i);
        line += (i ? "\t" : "") + (v == nullptr ? std::string("NULL") : escaped(v));
      }
      printf("%s\n", line.c_str());
    }
    c->release();
  }
  db->close();
  return status;
}

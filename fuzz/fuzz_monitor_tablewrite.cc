// Fuzzes the table write action's reading of its event data and the INSERT
// it builds from the names in it: any bytes as the "tablewrite" document,
// against a SQLite data source whose identifier quote is '"' (first byte
// even) or empty (odd). Whatever the names, a quoted statement is well
// formed (each name one quoted identifier with its inner quotes doubled,
// checked on the statement text itself, since an error text may echo a
// name), with an empty quote only plain identifiers reach it, and a
// second run ends as the first did.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "cfgfile.h"
#include "evplugin_tablewrite.h"
#include "evt_plugin_test_fakes.h"

namespace {


std::string g_dir;

void removeDir() {
  for (const char* f : {"/t.db", "/t.db-journal", "/quoted.dsn", "/plain.dsn"}) unlink((g_dir + f).c_str());
  rmdir(g_dir.c_str());
}

/* A data source of each quote, made once per process. */
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  dir += "/vq_fuzz_tablewrite_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  g_dir = dir;
  atexit(removeDir);
  std::ofstream(dir + "/quoted.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir << "/t.db\n";
  std::ofstream(dir + "/plain.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir << "/t.db\nIdentifierQuote =\n";
  vqb_cfg_set(vqbGetConfigOptions(), "DAC/DSN", dir.c_str(), nullptr, 0);
  std::string error;
  DacConnection* c = dacConnect("quoted", &error);
  if (c == nullptr) abort();
  DacStatement* s = c->prepare(VqbString("CREATE TABLE IF NOT EXISTS T (A TEXT, \"B\"\"C\" TEXT)"));
  if (s == nullptr || !s->execute(nullptr)) abort();
  s->release();
  c->release();
}

bool isPlain(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("_$#", c); }

/* Steps over one name between double quotes, inner quotes doubled, at i. */
bool quotedName(const std::string& s, size_t& i) {
  if (i >= s.size() || s[i] != '"') return false;
  for (i++; i < s.size(); i++) {
    if (s[i] != '"') continue;
    if (i + 1 < s.size() && s[i + 1] == '"') {
      i++;
      continue;
    }
    i++;
    return true;
  }
  return false;
}

/* INSERT INTO "S"."T" ("A","B") VALUES (?,?), the schema optional. */
bool wellQuoted(const std::string& sql) {
  size_t i = 12;
  if (!quotedName(sql, i)) return false;
  if (i < sql.size() && sql[i] == '.') {
    i++;
    if (!quotedName(sql, i)) return false;
  }
  if (sql.compare(i, 2, " (") != 0) return false;
  i += 2;
  size_t columns = 0;
  for (;;) {
    if (!quotedName(sql, i)) return false;
    columns++;
    if (i >= sql.size() || sql[i] != ',') break;
    i++;
  }
  std::string tail = ") VALUES (";
  for (size_t c = 0; c < columns; c++) tail += c ? ",?" : "?";
  tail += ")";
  return sql.compare(i, std::string::npos, tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size == 0 || size > 4096) return 0;
  bool plain = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  /* The connect text is not the fuzzer's: every document reaches a source. */
  std::string xml = std::string("<tablewrite><connect>DSN=") + (plain ? "plain" : "quoted") + "</connect>" + text;
  if (text.find("</tablewrite>") == std::string::npos) xml += "</tablewrite>";
  FakeRow row;
  row.text("F", "v");
  FakeEngine engine;
  EvtPluginTableWrite* p = static_cast<EvtPluginTableWrite*>(createEvtPluginTableWrite());
  VqbString code("TABLEWRITE"), doc(xml.c_str());
  bool ok = p->init(&engine, &row, 1, code, doc);
  const std::string& sql = p->statementText();
  if (!sql.empty()) {
    if (sql.compare(0, 12, "INSERT INTO ") != 0) abort();
    /* A quoted name never breaks the statement. (Without a quote, SQLite
    ** itself refuses a '#' inside a plain identifier, which other data
    ** sources accept; that fails the prepare and is no text of the name's.) */
    if (!plain && !wellQuoted(sql)) abort();
    if (plain) {
      size_t values = sql.rfind(") VALUES (");
      for (size_t i = 12; i < values; i++)
        if (!isPlain(sql[i]) && !strchr(" (,.", sql[i])) abort();
    }
  }
  /* The statement reaches the data source at the action's first run, which
  ** may refuse it (a column the table lacks; SQLite refuses a '#' in a plain
  ** identifier): a run fails then, as a refusal, and the action goes on
  ** refusing; one that ran goes on running. */
  if (ok && p->run(&row) != p->run(&row)) abort();
  p->release();
  return 0;
}

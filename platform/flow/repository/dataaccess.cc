/*
** The data-access layer over ODBC. A connection is one ODBC connection
** handle of the process's one environment (ODBC 3, no connection pooling),
** connected with SQLDriverConnect and without a prompt; statements are
** prepared and bound by number, result sets fetch forward, transactions
** turn auto-commit off and end with SQLEndTran, and table definitions make
** the statements of their tables and indexes.
**
** Why ODBC. The monitoring repository, its administration and the table
** write event action reach "a data source"; on Linux that is a data source
** of unixODBC with its driver, so that the same code runs on a SQLite file
** (the embedded default, through the SQLite ODBC driver) and on a server
** such as PostgreSQL (through psqlODBC).
**
** Dialects. Everything that differs between the databases is one row of
** k_dialects, picked by SQL_DBMS_NAME at connect: the data-source kind the
** connection reports, the SQL types of the type codes, the catalogue query
** of table definitions, whether unquoted names fold to lower case (their
** result-set column names are then reported in upper case, as SQLite gives
** the names written in upper case), whether schemas are attached files,
** whether a column's values may be of any type (SQLite's: each is read as
** text and typed by its form), and whether a connection stays in its one
** database (psqlODBC reports catalogs and takes SQL_ATTR_CURRENT_CATALOG,
** but a PostgreSQL connection never leaves its database, so it reports no
** catalog switching). A database without a row of its own takes the last,
** generic one. Only kind 14 on SQLite changes a text before the database
** sees it: its identity column type and the trailing primary index clause
** become INTEGER PRIMARY KEY. Both drivers check a statement when it first
** runs, not at its prepare.
**
** Drivers. What a driver needs beyond its data source's attributes is one
** row of k_driver_options, picked before the connect by the file name of
** the driver library (odbcinst.ini): psqlODBC prepares on the client
** (UseServerSidePrepare=0) unless the data source says otherwise, since
** the repository prepares each statement for its one run and a server-side
** prepare costs a round trip more per statement. psqlODBC's own
** statement-level rollback is kept: a failed statement inside a
** transaction leaves the transaction and what it wrote before, as SQLite
** does.
**
** Lost connections. A driver may answer a commit on a connection it lost
** with success, and take a catalog switch it does not make: the commit
** then asks whether the connection is dead, the switch reads the catalog
** back, and either fails with its reason. A connection keeps its
** connection string and a list of its statement handles, so that it can
** connect again (dataaccess.h): the old handles are freed before the old
** connection goes, and each is prepared again from its text when its
** statement next runs (a handle knows the connect it was prepared on).
**
** Bulk rows. A batch is written by one prepared INSERT in one transaction
** (a savepoint inside an open one): as one execution over arrays of
** parameters (SQL_ATTR_PARAMSET_SIZE) when the driver says it takes them
** (SQL_PARAM_ARRAY_ROW_COUNTS), and one execution per row otherwise. A
** failed batch is rolled back whole.
**
** Bounds. A DSN file is read whole and refused above 1 MB; a driver's
** messages are kept up to 8 records of 1 KB each; an array execution takes
** at most 1000 rows. Tested by dataaccess_test.cc.
*/
#include "dataaccess.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <time.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "cfgfile.h"
#include "syscore.h"

/* One database's way with SQL. */
struct DacDialect {
  const char* dbms;        /* SQL_DBMS_NAME, compared without regard to case; none: any */
  int kind;                /* the data-source kind its connections report */
  const char* integerType; /* SQL types of the type codes 1 and 2, 3 and 5, 4: 64-bit */
  const char* realType;
  const char* textType;
  /* The catalogue query of a table's columns (name, type) in column order:
  ** %s is the schema prefix of SQLite's pragma or the schema test of the
  ** others; the table name is bound. */
  const char* columnsQuery;
  const char* columnsInSchema; /* the text that takes %s for a named schema (bound) */
  const char* columnsInOwn;    /* the text that takes %s for the connection's own schema */
  bool foldsToLower;           /* unquoted names fold to lower case */
  bool attaches;               /* schemas are further files attached by "Attach" */
  bool dynamicTypes;           /* a column's values may be of any type: read as text, then typed */
  bool oneCatalog;             /* a connection stays in its database, whatever the driver says */
};

namespace {

const DacDialect k_dialects[] = {
    {"SQLite", 0, "INTEGER", "REAL", "TEXT", "SELECT name, type FROM %spragma_table_info(?) ORDER BY cid", "", "",
     false, true, true, true},
    {"PostgreSQL", 17, "BIGINT", "DOUBLE PRECISION", "TEXT",
     "SELECT column_name, data_type FROM information_schema.columns WHERE %s AND table_name = ?"
     " ORDER BY ordinal_position",
     "table_schema = ?", "table_schema = current_schema()", true, false, false, true},
    /* Any other database: the standard's catalogue. */
    {nullptr, 0, "INTEGER", "DOUBLE PRECISION", "VARCHAR(4000)",
     "SELECT column_name, data_type FROM information_schema.columns WHERE %s AND table_name = ?"
     " ORDER BY ordinal_position",
     "table_schema = ?", "1=1", false, false, false, false},
};

const size_t k_max_dsn_file = 1u << 20;
/* The defaults and bounds of DAC/RECONNECT_TRIES and DAC/STATEMENT_TIMEOUT. */
const int k_default_tries = 5, k_max_tries = 100;
const int k_default_timeout = 300, k_max_timeout = 86400;
/* The wait before the second connect again, doubled up to the last. */
const int k_first_wait_ms = 250, k_last_wait_ms = 2000;
/* After a round of tries that failed, no connect for this long. */
const int k_pause_ms = 1000;
const int k_max_array_rows = 1000;
const char k_identity_type[] = "INTEGER GENERATED BY DEFAULT AS IDENTITY (";
const char k_primary_index[] = " PRIMARY INDEX (";
const char k_masked[] = "*****";

/* The connection-string attributes a driver gets unless its data source
** gives them: by the start of the file name of the driver library. */
const struct {
  const char* library;
  const char* key;
  const char* value;
} k_driver_options[] = {
    {"psqlodbc", "UseServerSidePrepare", "0"},
};

/* The file name of the SQLite driver's library begins so. */
const char k_sqlite_driver[] = "libsqlite3odbc";

/* This layer's own attributes of a data source. */
const char* const k_own_keys[] = {"DataSourceKind", "BulkKind", "Attach", "IdentifierQuote", "Catalogs"};

/* The process's ODBC environment, made at the first connect. */
SQLHENV g_env = SQL_NULL_HENV;
std::once_flag g_env_once;

SQLHENV environment() {
  std::call_once(g_env_once, [] {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    g_env = env;
  });
  return g_env;
}

std::string trimmed(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && isspace((unsigned char)text[a])) a++;
  while (b > a && isspace((unsigned char)text[b - 1])) b--;
  return text.substr(a, b - a);
}

bool same_key(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool own_key(const std::string& key) {
  for (const char* k : k_own_keys)
    if (same_key(key, k)) return true;
  return false;
}

/* A key whose value is a credential. */
bool secret_key(const std::string& key) {
  std::string upper = key;
  for (char& c : upper) c = (char)toupper((unsigned char)c);
  return upper.find("PWD") != std::string::npos || upper.find("PASS") != std::string::npos;
}

/* The value of a key among pairs, or none. */
const std::string* find_value(const std::vector<std::pair<std::string, std::string>>& pairs, const char* key) {
  for (const auto& p : pairs)
    if (same_key(p.first, key)) return &p.second;
  return nullptr;
}

/* Writes pairs as a connection string, bracing a value that needs it. */
std::string join_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& p : pairs) {
    if (!out.empty()) out += ';';
    out += p.first + "=";
    const std::string& v = p.second;
    if (v.find_first_of(";{}") != std::string::npos || (!v.empty() && (isspace((unsigned char)v[0]) ||
                                                                       isspace((unsigned char)v.back())))) {
      out += '{';
      for (char c : v) out += c == '}' ? std::string("}}") : std::string(1, c);
      out += '}';
    } else {
      out += v;
    }
  }
  return out;
}

/* The driver's records of a handle as "SQLSTATE <s>: <text>", joined by
** "; ", and its first SQLSTATE into *state (may be none). */
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle, std::string* state = nullptr) {
  std::string out;
  for (SQLSMALLINT i = 1; i <= 8; i++) {
    SQLCHAR sqlstate[6] = "", text[1024] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, i, sqlstate, &native, text, sizeof text, &length);
    if (!SQL_SUCCEEDED(rc)) break;
    std::string message = trimmed(reinterpret_cast<const char*>(text));
    if (state != nullptr && state->empty()) *state = reinterpret_cast<const char*>(sqlstate);
    if (!out.empty()) out += "; ";
    out += std::string("SQLSTATE ") + reinterpret_cast<const char*>(sqlstate) + ": " + message;
  }
  return out.empty() ? std::string("the driver gave no reason") : out;
}

/* Whether an SQLSTATE says that the connection is gone: class 08, or
** PostgreSQL's administrator, crash and start-up shutdowns. */
bool lost_state(const std::string& state) {
  return state.compare(0, 2, "08") == 0 || state == "57P01" || state == "57P02" || state == "57P03";
}

/* Milliseconds of the monotonic clock. */
long long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* An integer setting within [0, most], or its default when it is not set
** or is not such a number. */
int setting(const char* key, int fallback, int most) {
  char text[64] = "";
  if (vqb_cfg_get(vqbGetConfigOptions(), key, text, sizeof text) != 0) return fallback;
  std::string t = text;
  size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
  if (a == std::string::npos) return fallback;
  t = t.substr(a, b - a + 1);
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return fallback;
  return std::min(atoi(t.c_str()), most);
}

const DacDialect* dialect_of(const std::string& dbms) {
  for (const DacDialect& d : k_dialects)
    if (d.dbms == nullptr || strncasecmp(dbms.c_str(), d.dbms, strlen(d.dbms)) == 0) return &d;
  return &k_dialects[sizeof k_dialects / sizeof k_dialects[0] - 1];
}

/* A whole decimal number within int. */
bool parse_int(const std::string& text, int* out) {
  std::string t = trimmed(text);
  if (t.empty() || t.size() > 10) return false;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  long long v = 0;
  for (; i < t.size(); i++) {
    if (!isdigit((unsigned char)t[i])) return false;
    v = v * 10 + (t[i] - '0');
  }
  if (t[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = (int)v;
  return true;
}

/* A schema name of an attachment: a letter or '_' first, then letters,
** digits and '_'. */
bool schema_name_ok(const std::string& name) {
  if (name.empty() || !(isalpha((unsigned char)name[0]) || name[0] == '_')) return false;
  for (char c : name)
    if (!(isalnum((unsigned char)c) || c == '_')) return false;
  return true;
}

/* The attachments of an "Attach" value; false with a reason. */
bool parse_attach(const std::string& value, std::vector<std::pair<std::string, std::string>>* out,
                  std::string* reason) {
  size_t p = 0;
  while (p <= value.size()) {
    size_t q = value.find(',', p);
    if (q == std::string::npos) q = value.size();
    std::string one = trimmed(value.substr(p, q - p));
    p = q + 1;
    if (one.empty()) continue;
    size_t colon = one.find(':');
    if (colon == std::string::npos)
      return *reason = "the attachment '" + one + "' has no ':' between schema and file", false;
    std::string schema = trimmed(one.substr(0, colon)), path = trimmed(one.substr(colon + 1));
    if (!schema_name_ok(schema))
      return *reason = "the schema name '" + schema + "' of an attachment is not a name", false;
    if (path.empty()) return *reason = "the attachment " + schema + " names no file", false;
    out->emplace_back(schema, path);
  }
  return true;
}

/* A DSN directory's file of a name, or empty; false with *error for a
** name the directory cannot hold. */
bool dsn_file_of(const std::string& name, std::string* path, std::string* error) {
  path->clear();
  char dir[4096] = "";
  if (vqb_cfg_get(vqbGetConfigOptions(), "DAC/DSN", dir, sizeof dir) != 0 || dir[0] == '\0') {
    /* The server's own default: etc/vqtkdsn of its installation home. */
    const char* home = getenv("VQEXEC_HOME");
    if (home == nullptr || *home == '\0') return true;
    snprintf(dir, sizeof dir, "%s/etc/vqtkdsn", home);
  }
  if (name.find('/') != std::string::npos || name[0] == '.' || name.find('\0') != std::string::npos) {
    *error = "The data source name \"" + name + "\" is refused: a name holds no '/' and does not begin with '.'.";
    return false;
  }
  std::string base = dir;
  if (base.back() != '/') base += '/';
  for (const std::string& candidate : {base + name, base + name + ".dsn"}) {
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      *path = candidate;
      return true;
    }
  }
  return true;
}

/* Reads a DSN file's [ODBC] pairs; false with *error. */
bool read_dsn_file(const std::string& path, std::vector<std::pair<std::string, std::string>>* out,
                   std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "The DSN file " + path + " cannot be read.";
    return false;
  }
  if ((size_t)st.st_size > k_max_dsn_file) {
    *error = "The DSN file " + path + " cannot be read: it is larger than 1 MB.";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  if (!in) {
    *error = "The DSN file " + path + " cannot be read.";
    return false;
  }
  std::string text = all.str();
  if (!dacParseDsnFile(text.data(), text.size(), out, error)) {
    *error = "The DSN file " + path + " is refused: " + *error;
    return false;
  }
  return true;
}

/* The file name of the driver library of a driver's name or path. */
std::string driver_library(const std::string& driver) {
  std::string path = driver;
  if (driver.find('/') == std::string::npos) {
    char value[4096] = "";
    if (SQLGetPrivateProfileString(driver.c_str(), "Driver", "", value, sizeof value, "odbcinst.ini") > 0) path = value;
  }
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* A data source's own attribute of unixODBC's odbc.ini, or empty. */
std::string odbc_ini_value(const std::string& dsn, const char* key) {
  char value[4096] = "";
  int n = SQLGetPrivateProfileString(dsn.c_str(), key, "", value, sizeof value, "odbc.ini");
  return n > 0 ? std::string(value) : std::string();
}

/* What a resolved connect text gives this layer beside the connection
** string itself. */
struct Attributes {
  std::string driver; /* the driver's name or path, when known */
  std::vector<std::pair<std::string, std::string>> given; /* every attribute of the data source */
  int kind = -1; /* -1: the dialect's */
  int bulk = DAC_BULK_STATEMENT;
  std::vector<std::pair<std::string, std::string>> attach;
  bool quoteGiven = false; /* the quote is quote, not the driver's */
  std::string quote;
  int catalogs = -1; /* 0 or 1 instead of the driver's */
};

/* The layer's attributes of a connect text (its pairs, the DSN file it
** names, or its odbc.ini section); false with *error. */
bool read_attributes(const std::vector<std::pair<std::string, std::string>>& pairs, Attributes* out,
                     std::string* error) {
  std::vector<std::pair<std::string, std::string>> all;
  if (const std::string* file = find_value(pairs, "FILEDSN")) {
    if (!read_dsn_file(*file, &all, error)) return false;
  } else if (const std::string* dsn = find_value(pairs, "DSN")) {
    for (const char* key : k_own_keys) {
      std::string v = odbc_ini_value(*dsn, key);
      if (!v.empty()) all.emplace_back(key, v);
    }
    std::string driver = odbc_ini_value(*dsn, "Driver");
    if (!driver.empty()) all.emplace_back("Driver", driver);
    for (const auto& o : k_driver_options) {
      std::string v = odbc_ini_value(*dsn, o.key);
      if (!v.empty()) all.emplace_back(o.key, v);
    }
  }
  /* The connect text's own pairs win over the file's. */
  all.insert(all.end(), pairs.begin(), pairs.end());
  out->given = all;
  for (const auto& p : all) {
    if (same_key(p.first, "Driver")) out->driver = p.second;
    std::string reason;
    if (same_key(p.first, "DataSourceKind")) {
      if (!parse_int(p.second, &out->kind)) reason = "DataSourceKind '" + p.second + "' is not a number";
    } else if (same_key(p.first, "BulkKind")) {
      std::string v = trimmed(p.second);
      if (v != "0" && v != "1" && v != "2") reason = "BulkKind '" + v + "' is not 0, 1 or 2";
      else out->bulk = v[0] - '0';
    } else if (same_key(p.first, "Attach")) {
      out->attach.clear();
      parse_attach(p.second, &out->attach, &reason);
    } else if (same_key(p.first, "IdentifierQuote")) {
      out->quoteGiven = true;
      out->quote = trimmed(p.second);
    } else if (same_key(p.first, "Catalogs")) {
      std::string v = trimmed(p.second);
      if (v != "yes" && v != "no") reason = "Catalogs '" + v + "' is not yes or no";
      else out->catalogs = v == "yes";
    }
    if (!reason.empty()) {
      *error = "The data source is refused: " + reason + ".";
      return false;
    }
  }
  return true;
}

/* Appends a text to a VqbDatavar-free buffer of a column read in parts. */
bool read_text(SQLHSTMT stmt, SQLUSMALLINT column, std::string* text, bool* isNull) {
  text->clear();
  *isNull = false;
  char buffer[4096];
  for (;;) {
    SQLLEN got = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &got);
    if (rc == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (got == SQL_NULL_DATA) {
      *isNull = true;
      return true;
    }
    if (rc == SQL_SUCCESS_WITH_INFO && (got == SQL_NO_TOTAL || got >= (SQLLEN)sizeof buffer)) {
      text->append(buffer, sizeof buffer - 1);
      continue;
    }
    text->append(buffer, (size_t)got);
    return true;
  }
}

/* A text read from a column: on a database whose columns hold values of
** any type, a number of a numeric column in its text form becomes that
** number (SQLite gives a REAL column's whole numbers as "3.0"). */
VqbDatavar typed_text(const std::string& text, SQLSMALLINT type, bool dynamic) {
  VqbDatavar value = VqbDatavar::owning(text.c_str());
  bool numeric = type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT ||
                 type == SQL_BIT || type == SQL_REAL || type == SQL_FLOAT || type == SQL_DOUBLE ||
                 type == SQL_NUMERIC || type == SQL_DECIMAL;
  if (!dynamic || !numeric || text.empty()) return value;
  int64_t whole = 0;
  double real = 0;
  bool integer = type != SQL_REAL && type != SQL_FLOAT && type != SQL_DOUBLE;
  if (integer && value.asInt64(&whole)) {
    value.setInt(whole);
  } else if (value.asReal(&real)) {
    value.setReal(real);
  }
  return value;
}

}  // namespace

/* ======================================================================
** Connect texts
*/

bool dacParseConnectText(const std::string& text, std::vector<std::pair<std::string, std::string>>* out,
                         std::string* error) {
  out->clear();
  size_t at = 0, n = text.size();
  while (at < n) {
    size_t eq = text.find('=', at), semi = text.find(';', at);
    if (semi != std::string::npos && (eq == std::string::npos || semi < eq)) {
      if (!trimmed(text.substr(at, semi - at)).empty()) {
        *error = "the entry '" + trimmed(text.substr(at, semi - at)) + "' has no '='";
        out->clear();
        return false;
      }
      at = semi + 1;
      continue;
    }
    if (eq == std::string::npos) {
      if (!trimmed(text.substr(at)).empty()) {
        *error = "the entry '" + trimmed(text.substr(at)) + "' has no '='";
        out->clear();
        return false;
      }
      break;
    }
    std::string key = trimmed(text.substr(at, eq - at));
    if (key.empty()) {
      *error = "an entry has no key before '='";
      out->clear();
      return false;
    }
    size_t p = eq + 1;
    while (p < n && text[p] == ' ') p++;
    std::string value;
    if (p < n && text[p] == '{') {
      bool closed = false;
      for (p++; p < n; p++) {
        if (text[p] == '}') {
          if (p + 1 < n && text[p + 1] == '}') {
            value += '}';
            p++;
            continue;
          }
          closed = true;
          p++;
          break;
        }
        value += text[p];
      }
      if (!closed) {
        *error = "the value of " + key + " opens a '{' that is not closed";
        out->clear();
        return false;
      }
      while (p < n && isspace((unsigned char)text[p])) p++;
      if (p < n && text[p] != ';') {
        *error = "the braced value of " + key + " is followed by more than ';'";
        out->clear();
        return false;
      }
      at = p < n ? p + 1 : n;
    } else {
      size_t end = text.find(';', p);
      if (end == std::string::npos) end = n;
      value = trimmed(text.substr(p, end - p));
      at = end < n ? end + 1 : n;
    }
    out->emplace_back(key, value);
  }
  if (out->empty()) {
    *error = "it holds no entry";
    return false;
  }
  return true;
}

bool dacParseDsnFile(const char* text, size_t size, std::vector<std::pair<std::string, std::string>>* out,
                     std::string* error) {
  out->clear();
  bool inOdbc = false, found = false;
  size_t at = 0;
  int number = 0;
  while (at < size) {
    const char* nl = static_cast<const char*>(memchr(text + at, '\n', size - at));
    size_t end = nl != nullptr ? (size_t)(nl - text) : size;
    std::string line = trimmed(std::string(text + at, end - at));
    at = end + 1;
    number++;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    std::string reason;
    if (line.find('\0') != std::string::npos) {
      reason = "it holds a NUL character";
    } else if (line[0] == '[') {
      if (line.back() != ']') reason = "the section name has no ']'";
      inOdbc = same_key(trimmed(line.substr(1, line.size() - 2)), "ODBC");
      found = found || inOdbc;
    } else {
      size_t eq = line.find('=');
      if (eq == std::string::npos) reason = "it has no '=' after a key";
      else if (trimmed(line.substr(0, eq)).empty()) reason = "it has no key before '='";
      else if (inOdbc) out->emplace_back(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)));
    }
    if (!reason.empty()) {
      out->clear();
      *error = "line " + std::to_string(number) + " does not read: " + reason + ".";
      return false;
    }
  }
  if (!found) {
    *error = "it has no [ODBC] section.";
    return false;
  }
  return true;
}

bool dacConnectTextHasSecret(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string why;
  if (text.find('=') == std::string::npos || !dacParseConnectText(text, &pairs, &why)) return false;
  for (const auto& p : pairs)
    if (secret_key(p.first) && !p.second.empty()) return true;
  return false;
}

std::string dacMaskConnectText(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string why;
  if (text.find('=') == std::string::npos) return trimmed(text);
  if (!dacParseConnectText(text, &pairs, &why)) return "(a connect text)";
  for (auto& p : pairs)
    if (secret_key(p.first)) p.second = k_masked;
  return join_pairs(pairs);
}

bool dacResolveConnectText(const std::string& text, std::string* connection, std::string* error) {
  std::string t = trimmed(text);
  connection->clear();
  if (t.empty()) {
    *error = "The connect text names no data source.";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  if (t.find('=') == std::string::npos) {
    pairs.emplace_back("DSN", t);
  } else if (!dacParseConnectText(t, &pairs, error)) {
    *error = "The connect text " + dacMaskConnectText(t) + " does not read: " + *error + ".";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& p : pairs) {
    if (own_key(p.first)) continue;
    if (same_key(p.first, "DSN")) {
      std::string file;
      if (p.second.empty()) {
        *error = "The connect text " + dacMaskConnectText(t) + " names no data source.";
        return false;
      }
      if (!dsn_file_of(p.second, &file, error)) return false;
      if (!file.empty()) {
        out.emplace_back("FILEDSN", file);
        continue;
      }
    }
    out.push_back(p);
  }
  /* Keep the own attributes for the connect; the driver never sees them. */
  for (auto& p : pairs)
    if (own_key(p.first)) out.push_back(p);
  *connection = join_pairs(out);
  return true;
}

/* ======================================================================
** Result sets and statements
*/

struct DacResultSet::Handle {
  SQLHSTMT stmt = SQL_NULL_HSTMT; /* none while the connection is made again */
  DacConnection* owner = nullptr; /* the connection that lists it; none once it went */
  std::string sql;                /* the text prepared, to prepare it again */
  unsigned epoch = 0;             /* the connect of the owner it was prepared on */
  unsigned generation = 0;        /* raised by every run of the statement */
  bool open = false;              /* a cursor of the current run is open */
  bool foldsToLower = false;
  bool dynamicTypes = false;
  struct Column {
    std::string name;
    SQLSMALLINT type;
    SQLSMALLINT digits;
  };
  std::vector<Column> columns;
  ~Handle() {
    if (owner != nullptr) {
      auto& list = owner->handles_;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    free();
  }
  void close() {
    if (open && stmt != SQL_NULL_HSTMT) SQLFreeStmt(stmt, SQL_CLOSE);
    open = false;
  }
  /* Frees the statement handle (before its connection goes). */
  void free() {
    close();
    if (stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    stmt = SQL_NULL_HSTMT;
  }
  /* Describes the columns of the run's result; false with *error. */
  bool describe(std::string* error) {
    columns.clear();
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count))) {
      *error = diagnostics(SQL_HANDLE_STMT, stmt);
      return false;
    }
    for (SQLSMALLINT i = 1; i <= count; i++) {
      SQLCHAR name[512] = "";
      SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      if (!SQL_SUCCEEDED(SQLDescribeCol(stmt, (SQLUSMALLINT)i, name, sizeof name, &length, &type, &size, &digits,
                                        &nullable))) {
        *error = diagnostics(SQL_HANDLE_STMT, stmt);
        return false;
      }
      std::string text = reinterpret_cast<const char*>(name);
      /* A name the database folded to lower case is the name as written
      ** in upper case, as the names of the statements are. */
      if (foldsToLower && std::none_of(text.begin(), text.end(), [](char c) { return isupper((unsigned char)c); }))
        for (char& c : text) c = (char)toupper((unsigned char)c);
      columns.push_back(Column{text, type, digits});
    }
    return true;
  }
};

DacResultSet::DacResultSet(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {
  generation_ = handle_->generation;
}

DacResultSet::~DacResultSet() {
  if (handle_ != nullptr && handle_->generation == generation_) handle_->close();
}

int DacResultSet::next() {
  if (done_) return DAC_END;
  if (handle_->generation != generation_ || !handle_->open) {
    error_ = "The statement of the result set has run again or was closed.";
    return DAC_FAIL;
  }
  if (handle_->columns.empty()) {
    done_ = true;
    handle_->close();
    return DAC_END;
  }
  SQLRETURN rc = SQLFetch(handle_->stmt);
  if (rc == SQL_NO_DATA) {
    done_ = true;
    row_.clear();
    handle_->close();
    return DAC_END;
  }
  if (!SQL_SUCCEEDED(rc)) {
    std::string state;
    error_ = diagnostics(SQL_HANDLE_STMT, handle_->stmt, &state);
    if (handle_->owner != nullptr) handle_->owner->noteFailure(state);
    return DAC_FAIL;
  }
  row_.assign(handle_->columns.size(), VqbDatavar());
  for (size_t i = 0; i < handle_->columns.size(); i++) {
    SQLUSMALLINT column = (SQLUSMALLINT)(i + 1);
    SQLLEN indicator = 0;
    SQLSMALLINT type = handle_->columns[i].type;
    if (handle_->dynamicTypes) type = SQL_VARCHAR;
    bool whole = type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT ||
                 type == SQL_BIT || ((type == SQL_NUMERIC || type == SQL_DECIMAL) && handle_->columns[i].digits == 0);
    bool real = type == SQL_REAL || type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_NUMERIC ||
                type == SQL_DECIMAL;
    if (whole) {
      SQLBIGINT v = 0;
      rc = SQLGetData(handle_->stmt, column, SQL_C_SBIGINT, &v, sizeof v, &indicator);
      if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) row_[i].setInt((int64_t)v);
    } else if (real) {
      double v = 0;
      rc = SQLGetData(handle_->stmt, column, SQL_C_DOUBLE, &v, sizeof v, &indicator);
      if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) row_[i].setReal(v);
    } else {
      std::string text;
      bool isNull = false;
      rc = read_text(handle_->stmt, column, &text, &isNull) ? SQL_SUCCESS : SQL_ERROR;
      if (rc == SQL_SUCCESS && !isNull) row_[i] = typed_text(text, handle_->columns[i].type, handle_->dynamicTypes);
    }
    if (!SQL_SUCCEEDED(rc)) {
      error_ = diagnostics(SQL_HANDLE_STMT, handle_->stmt);
      return DAC_FAIL;
    }
  }
  return DAC_ROW;
}

int DacResultSet::getColumnCount() { return (int)handle_->columns.size(); }

VqbString DacResultSet::getColumnName(int index) {
  if (index < 0 || index >= (int)handle_->columns.size()) return VqbString();
  return VqbString(handle_->columns[(size_t)index].name.c_str());
}

VqbDatavar DacResultSet::getValue(int index) {
  if (done_ || index < 0 || index >= (int)row_.size()) return VqbDatavar();
  return row_[(size_t)index];
}

/* A statement's bound values in the buffers handed to the driver. */
struct DacStatement::Parameters {
  struct Slot {
    int declared = -1;   /* the declared type code, -1 none */
    int size = 0;        /* the declared size */
    bool set = false;    /* a value was bound */
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLBIGINT integer = 0;
    double real = 0;
    std::string text;
    SQLLEN indicator = SQL_NULL_DATA;
    bool bound = false;         /* handed to the driver as it is now */
    const void* boundAt = nullptr;
  };
  std::vector<Slot> slots;
};

DacStatement::DacStatement(std::shared_ptr<DacResultSet::Handle> handle)
    : handle_(std::move(handle)), params_(new Parameters()) {
  SQLSMALLINT count = 0;
  if (SQL_SUCCEEDED(SQLNumParams(handle_->stmt, &count)) && count > 0) params_->slots.resize((size_t)count);
}

DacStatement::~DacStatement() = default;

bool DacStatement::declareParameter(int index, int type, int size, int) {
  if (index < 0 || index >= (int)params_->slots.size()) {
    error_ = "The statement has no parameter " + std::to_string(index) + ".";
    return false;
  }
  params_->slots[(size_t)index].declared = type;
  params_->slots[(size_t)index].size = size > 0 ? size : 0;
  params_->slots[(size_t)index].bound = false;
  return true;
}

bool DacStatement::bind(int index, const VqbDatavar& value) {
  if (index < 0 || index >= (int)params_->slots.size()) {
    error_ = "The statement has no parameter " + std::to_string(index) + ".";
    return false;
  }
  Parameters::Slot& s = params_->slots[(size_t)index];
  SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
  s.set = true;
  if (value.isNull()) {
    /* A null takes the declared type, so that the database reads it as
    ** one of the column's kind. */
    int t = s.declared;
    if (t == VQB_TYPE_INT || t == VQB_TYPE_BOOL) cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT;
    else if (t == VQB_TYPE_REAL || t == VQB_TYPE_DATE) cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE;
    s.indicator = SQL_NULL_DATA;
  } else if (value.type() == VQB_TYPE_INT) {
    cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT;
    s.integer = (SQLBIGINT)value.toInt64();
    s.indicator = 0;
  } else if (value.type() == VQB_TYPE_REAL || value.type() == VQB_TYPE_DATE) {
    cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE;
    s.real = value.toReal();
    s.indicator = 0;
  } else {
    s.text.assign(value.text() != nullptr ? value.text() : "");
    s.indicator = (SQLLEN)s.text.size();
  }
  SQLULEN columnSize = 0;
  if (cType == SQL_C_CHAR) columnSize = std::max<SQLULEN>({1, (SQLULEN)s.size, (SQLULEN)s.text.size()});
  const void* at = cType == SQL_C_SBIGINT ? (const void*)&s.integer
                   : cType == SQL_C_DOUBLE ? (const void*)&s.real
                                           : (const void*)s.text.data();
  if (cType != s.cType || sqlType != s.sqlType || columnSize > s.columnSize || at != s.boundAt) s.bound = false;
  s.cType = cType;
  s.sqlType = sqlType;
  if (!s.bound) s.columnSize = columnSize;
  return true;
}

bool DacStatement::run() {
  DacConnection* connection = handle_->owner;
  if (connection == nullptr) {
    error_ = "The connection of the statement was released.";
    return false;
  }
  for (int attempt = 0;; attempt++) {
    bool prepared = false;
    if (!connection->ready(handle_.get(), &prepared, &error_)) return false;
    /* A handle prepared again has no value bound yet. */
    if (prepared)
      for (Parameters::Slot& s : params_->slots) s.bound = false;
    handle_->close();
    handle_->generation++;
    for (size_t i = 0; i < params_->slots.size(); i++) {
      Parameters::Slot& s = params_->slots[i];
      if (!s.set) {
        error_ = "The parameter " + std::to_string(i) + " of the statement has no value.";
        return false;
      }
      if (s.bound) continue;
      void* at = s.cType == SQL_C_SBIGINT ? (void*)&s.integer
                 : s.cType == SQL_C_DOUBLE ? (void*)&s.real
                                           : (void*)s.text.data();
      SQLRETURN rc = SQLBindParameter(handle_->stmt, (SQLUSMALLINT)(i + 1), SQL_PARAM_INPUT, s.cType, s.sqlType,
                                      s.columnSize, 0, at, s.cType == SQL_C_CHAR ? (SQLLEN)s.text.size() : 0,
                                      &s.indicator);
      if (!SQL_SUCCEEDED(rc)) {
        error_ = "A value cannot be bound: " + diagnostics(SQL_HANDLE_STMT, handle_->stmt);
        return false;
      }
      s.bound = true;
      s.boundAt = at;
    }
    SQLRETURN rc = SQLExecute(handle_->stmt);
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) break;
    std::string state;
    error_ = "The statement failed: " + diagnostics(SQL_HANDLE_STMT, handle_->stmt, &state);
    /* Run once more on a connection made again, outside a transaction. */
    if (!connection->noteFailure(state) || attempt > 0 || connection->inTransaction()) return false;
    std::string why;
    if (!connection->reconnect(&why)) {
      error_ += "; " + why;
      return false;
    }
  }
  handle_->open = true;
  return true;
}

bool DacStatement::execute(int* rows) {
  if (!run()) return false;
  if (rows != nullptr) {
    SQLLEN n = 0;
    *rows = SQL_SUCCEEDED(SQLRowCount(handle_->stmt, &n)) && n > 0 ? (int)n : 0;
  }
  handle_->close();
  return true;
}

DacResultSet* DacStatement::executeQuery() {
  if (!run()) return nullptr;
  if (!handle_->describe(&error_)) {
    handle_->close();
    return nullptr;
  }
  return new DacResultSet(handle_);
}

/* ======================================================================
** Table definitions
*/

DacTableDefinition::~DacTableDefinition() {
  for (DacColumn* c : columns_) delete c;
}

bool DacTableDefinition::sqlTypeOf(int type, VqbString* text) {
  switch (type) {
    case VQB_TYPE_BOOL:
    case VQB_TYPE_INT: *text = "INTEGER"; return true;
    case VQB_TYPE_REAL:
    case VQB_TYPE_DATE: *text = "REAL"; return true;
    case VQB_TYPE_TEXT: *text = "TEXT"; return true;
    default: return false;
  }
}

DacColumn* DacTableDefinition::addColumn(const VqbString& name, int type, int size) {
  VqbString sql;
  if (name.isEmpty()) {
    error_ = "A column needs a name.";
    return nullptr;
  }
  if (!sqlTypeOf(type, &sql)) {
    error_ = "The column " + name.str() + " has the type code " + std::to_string(type) + ", which has no SQL type.";
    return nullptr;
  }
  if (dialect_ != nullptr)
    sql = type == VQB_TYPE_TEXT ? dialect_->textType
          : type == VQB_TYPE_REAL || type == VQB_TYPE_DATE ? dialect_->realType
                                                           : dialect_->integerType;
  DacColumn* column = new DacColumn();
  column->name_ = name;
  column->type_ = type;
  column->size_ = size;
  column->sqlType_ = sql;
  columns_.push_back(column);
  return column;
}

DacColumn* DacTableDefinition::getColumn(int index) {
  if (index < 0 || index >= (int)columns_.size()) {
    error_ = "The table definition has no column " + std::to_string(index) + ".";
    return nullptr;
  }
  return columns_[(size_t)index];
}

std::string DacTableDefinition::quoted(const std::string& name) const { return quote_ + name + quote_; }

std::string DacTableDefinition::tableName() const {
  std::string name = quoted(name_.str());
  return schema_.isEmpty() ? name : quoted(schema_.str()) + "." + name;
}

VqbString DacTableDefinition::getCreateTableStatement() {
  std::string sql = "CREATE TABLE " + tableName() + " (";
  for (size_t i = 0; i < columns_.size(); i++) {
    if (i > 0) sql += ", ";
    sql += columns_[i]->name_.str() + " " + columns_[i]->sqlType_.str();
  }
  return VqbString(sql + ")");
}

DacColumn* DacTableDefinition::indexColumn(int index) {
  int j = 0;
  for (DacColumn* c : columns_)
    if (c->index_ && j++ == index) return c;
  return nullptr;
}

int DacTableDefinition::getIndexCount() {
  return (int)std::count_if(columns_.begin(), columns_.end(), [](DacColumn* c) { return c->index_; });
}

/* The index name in its schema: "schema.name" is placed in schema. */
static std::string index_name(const std::string& quote, const std::string& name) {
  size_t dot = name.find('.');
  if (dot == std::string::npos) return quote + name + quote;
  return quote + name.substr(0, dot) + quote + "." + quote + name.substr(dot + 1) + quote;
}

VqbString DacTableDefinition::getCreateIndexStatement(int index, const VqbString& indexName) {
  DacColumn* column = indexColumn(index);
  if (column == nullptr) {
    error_ = "The table definition has no index " + std::to_string(index) + ".";
    return VqbString();
  }
  /* SQLite places an index in the table's schema, so its name carries the
  ** schema and the table is named without one; elsewhere an index is made
  ** in its table's schema and named without one. */
  std::string name = indexName.str();
  bool attaches = dialect_ == nullptr || dialect_->attaches;
  if (attaches) {
    if (name.find('.') == std::string::npos && !schema_.isEmpty()) name = schema_.str() + "." + name;
    return VqbString("CREATE INDEX " + index_name(quote_, name) + " ON " + quoted(name_.str()) + " (" +
                     column->name_.str() + ")");
  }
  size_t dot = name.find('.');
  if (dot != std::string::npos) name = name.substr(dot + 1);
  return VqbString("CREATE INDEX " + quoted(name) + " ON " + tableName() + " (" + column->name_.str() + ")");
}

VqbString DacTableDefinition::getDropIndexStatement(int index, const VqbString& indexName) {
  if (indexColumn(index) == nullptr) {
    error_ = "The table definition has no index " + std::to_string(index) + ".";
    return VqbString();
  }
  std::string name = indexName.str();
  if (name.find('.') == std::string::npos && !schema_.isEmpty()) name = schema_.str() + "." + name;
  return VqbString("DROP INDEX " + index_name(quote_, name));
}

VqbString DacTableDefinition::getDropTableStatement() { return VqbString("DROP TABLE " + tableName()); }

/* ======================================================================
** Bulk inserters
*/

DacBatchInserter::DacBatchInserter(DacConnection* connection, std::string table, std::string columns,
                                   int columnCount, int rowsPerBatch)
    : connection_(connection), table_(std::move(table)), columns_(std::move(columns)),
      columnCount_(columnCount), rowsPerBatch_(rowsPerBatch) {}

bool DacBatchInserter::declareColumn(int column, int, int, int) {
  if (column >= 0 && column < columnCount_) return true;
  error_ = "The inserter has no column " + std::to_string(column) + ".";
  return false;
}

bool DacBatchInserter::setValue(int row, int column, const VqbDatavar& value) {
  if (row < 0 || row >= rowsPerBatch_ || column < 0 || column >= columnCount_) {
    error_ = "The inserter has no cell at row " + std::to_string(row) + ", column " + std::to_string(column) + ".";
    return false;
  }
  while ((int)rows_.size() <= row) rows_.emplace_back((size_t)columnCount_);
  rows_[(size_t)row][(size_t)column] = value;
  return true;
}

bool DacBatchInserter::executeBatch() {
  bool ok = connection_->writeRows(table_, columns_, columnCount_, rows_, &error_);
  if (ok) rows_.clear();
  return ok;
}

DacResultSetInserter::DacResultSetInserter(DacConnection* connection, std::string table,
                                           std::string columns, int columnCount, int rowsPerBatch)
    : connection_(connection), table_(std::move(table)), columns_(std::move(columns)),
      columnCount_(columnCount), rowsPerBatch_(rowsPerBatch), current_((size_t)columnCount) {}

bool DacResultSetInserter::setValue(int column, const VqbDatavar& value) {
  if (column < 0 || column >= columnCount_) {
    error_ = "The inserter has no column " + std::to_string(column) + ".";
    return false;
  }
  current_[(size_t)column] = value;
  return true;
}

bool DacResultSetInserter::addRow() {
  rows_.push_back(current_);
  current_.assign((size_t)columnCount_, VqbDatavar());
  if ((int)rows_.size() < rowsPerBatch_) return true;
  return flush();
}

bool DacResultSetInserter::flush() {
  bool ok = connection_->writeRows(table_, columns_, columnCount_, rows_, &error_);
  if (ok) rows_.clear();
  return ok;
}

/* ======================================================================
** Connections
*/

DacConnection* DacConnection::open(const std::string& connectText, std::string* error) {
  std::string display = dacMaskConnectText(connectText);
  std::vector<std::pair<std::string, std::string>> pairs, driver;
  std::string why;
  if (!dacParseConnectText(connectText, &pairs, &why)) {
    *error = "The connect text " + display + " does not read: " + why + ".";
    return nullptr;
  }
  Attributes attributes;
  if (!read_attributes(pairs, &attributes, &why)) {
    *error = "The data source " + display + " cannot be connected: " + why;
    return nullptr;
  }
  for (const auto& p : pairs)
    if (!own_key(p.first)) driver.push_back(p);
  std::string library = driver_library(attributes.driver);
  for (const auto& o : k_driver_options)
    if (library.compare(0, strlen(o.library), o.library) == 0 && find_value(attributes.given, o.key) == nullptr)
      driver.emplace_back(o.key, o.value);
  int timeout = setting("DAC/STATEMENT_TIMEOUT", k_default_timeout, k_max_timeout);
  /* The SQLite driver waits for a lock for its own time instead. */
  if (timeout > 0 && library.compare(0, strlen(k_sqlite_driver), k_sqlite_driver) == 0 &&
      find_value(attributes.given, "Timeout") == nullptr)
    driver.emplace_back("Timeout", std::to_string(timeout * 1000));
  DacConnection* c = new DacConnection();
  c->display_ = display;
  c->connection_ = join_pairs(driver);
  c->attach_ = attributes.attach;
  c->timeout_ = timeout;
  c->tries_ = setting("DAC/RECONNECT_TRIES", k_default_tries, k_max_tries);
  std::string why2;
  if (!c->connectHandle(&why2)) {
    *error = "The data source " + display + " cannot " + why2;
    delete c;
    return nullptr;
  }
  SQLHDBC dbc = (SQLHDBC)c->dbc_;
  char info[512] = "";
  SQLSMALLINT length = 0;
  if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, info, sizeof info, &length))) c->dbms_ = info;
  c->dialect_ = dialect_of(c->dbms_);
  info[0] = '\0';
  if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, info, sizeof info, &length)))
    c->quote_ = trimmed(info);
  info[0] = '\0';
  c->catalog_ = !c->dialect_->oneCatalog &&
                SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_CATALOG_NAME, info, sizeof info, &length)) && info[0] == 'Y';
  SQLUINTEGER counts = 0;
  c->arrays_ = SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_PARAM_ARRAY_ROW_COUNTS, &counts, sizeof counts, nullptr)) &&
               (counts == SQL_PARC_BATCH || counts == SQL_PARC_NO_BATCH);
  c->kind_ = attributes.kind >= 0 ? attributes.kind : c->dialect_->kind;
  c->bulk_ = attributes.bulk;
  if (attributes.quoteGiven) c->quote_ = attributes.quote;
  if (attributes.catalogs >= 0) c->catalog_ = attributes.catalogs == 1;
  if (!attributes.attach.empty() && !c->dialect_->attaches) {
    *error = "The data source " + display + " cannot be connected: only SQLite attaches files (Attach).";
    delete c;
    return nullptr;
  }
  if (!c->attachAll(&why2)) {
    *error = "The data source " + display + " cannot " + why2;
    delete c;
    return nullptr;
  }
  char log[4096] = "";
  if (vqb_cfg_get(vqbGetConfigOptions(), "DAC/STATEMENT_LOG", log, sizeof log) == 0 && log[0] != '\0')
    c->logFd_ = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  return c;
}

bool DacConnection::connectHandle(std::string* error) {
  SQLHENV env = environment();
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (env == SQL_NULL_HENV || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    *error = "be connected: no ODBC environment can be made.";
    return false;
  }
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, (SQLPOINTER)30, 0);
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connection_.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    *error = "be connected: " + diagnostics(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    return false;
  }
  dbc_ = dbc;
  return true;
}

bool DacConnection::attachAll(std::string* error) {
  for (const auto& one : attach_) {
    std::string text = "ATTACH DATABASE ? AS \"" + one.first + "\"";
    log(text);
    DacResultSet::Handle handle;
    handle.sql = text;
    std::string state;
    bool ok = prepareHandle(&handle, error, &state);
    SQLLEN length = (SQLLEN)one.second.size();
    ok = ok && SQL_SUCCEEDED(SQLBindParameter(handle.stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                              std::max<SQLULEN>(1, one.second.size()), 0,
                                              (SQLPOINTER)one.second.data(), length, &length));
    if (ok && !SQL_SUCCEEDED(SQLExecute(handle.stmt))) {
      ok = false;
      *error = diagnostics(SQL_HANDLE_STMT, handle.stmt);
    }
    if (!ok) {
      *error = "attach " + one.first + ": " + *error;
      return false;
    }
  }
  return true;
}

bool DacConnection::noteFailure(const std::string& state) {
  bool lost = lost_state(state);
  SQLUINTEGER dead = SQL_CD_FALSE;
  if (!lost && dbc_ != nullptr &&
      SQL_SUCCEEDED(SQLGetConnectAttr((SQLHDBC)dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
    lost = dead == SQL_CD_TRUE;
  if (lost) lost_ = true;
  return lost;
}

bool DacConnection::reconnect(std::string* why) {
  if (reconnecting_) {
    *why = "the connection was lost while it was made again";
    return false;
  }
  if (tries_ <= 0) {
    *why = "the connection was lost (DAC/RECONNECT_TRIES is 0)";
    return false;
  }
  long long now = now_ms();
  if (failedRound_ && now < retryAfter_) {
    *why = "the connection was lost and could not be made again a moment ago";
    return false;
  }
  reconnecting_ = true;
  /* The old connection's statements go before it does; their result sets
  ** then answer that their statement was closed. */
  for (DacResultSet::Handle* h : handles_) {
    h->free();
    h->generation++;
  }
  if (dbc_ != nullptr) {
    SQLDisconnect((SQLHDBC)dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, (SQLHDBC)dbc_);
    dbc_ = nullptr;
  }
  inTransaction_ = false;
  /* After a round that failed, one try; otherwise all of them. */
  int tries = failedRound_ ? 1 : tries_, wait = k_first_wait_ms;
  std::string error;
  bool ok = false;
  for (int i = 0; i < tries && !ok; i++) {
    if (i > 0) {
      np_sleep_ms(wait);
      wait = std::min(wait * 2, k_last_wait_ms);
    }
    ok = connectHandle(&error) && attachAll(&error) && (catalogSet_.empty() || setCatalog(VqbString(catalogSet_)));
    if (!ok && dbc_ != nullptr && !catalogSet_.empty()) error = "switch its catalog: " + error_;
    if (!ok && dbc_ != nullptr) {
      SQLDisconnect((SQLHDBC)dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, (SQLHDBC)dbc_);
      dbc_ = nullptr;
    }
  }
  reconnecting_ = false;
  if (!ok) {
    failedRound_ = true;
    retryAfter_ = now_ms() + k_pause_ms;
    *why = "the connection was lost and could not " + error + " (" + std::to_string(tries) +
           (tries == 1 ? " try)" : " tries)");
    return false;
  }
  log("-- connected again");
  failedRound_ = false;
  lost_ = false;
  epoch_++;
  reconnects_++;
  return true;
}

bool DacConnection::prepareHandle(DacResultSet::Handle* handle, std::string* error, std::string* state) {
  if (dbc_ == nullptr) {
    *error = "SQLSTATE 08003: the connection to the database is not open.";
    *state = "08003";
    return false;
  }
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, (SQLHDBC)dbc_, &handle->stmt))) {
    handle->stmt = SQL_NULL_HSTMT;
    *error = diagnostics(SQL_HANDLE_DBC, (SQLHDBC)dbc_, state);
    return false;
  }
  if (timeout_ > 0) SQLSetStmtAttr(handle->stmt, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)(SQLULEN)timeout_, 0);
  if (!SQL_SUCCEEDED(SQLPrepare(handle->stmt, (SQLCHAR*)handle->sql.c_str(), (SQLINTEGER)handle->sql.size()))) {
    *error = diagnostics(SQL_HANDLE_STMT, handle->stmt, state);
    handle->free();
    return false;
  }
  handle->epoch = epoch_;
  return true;
}

bool DacConnection::ready(DacResultSet::Handle* handle, bool* prepared, std::string* error) {
  *prepared = false;
  if (lost_ && inTransaction_) {
    *error = "SQLSTATE 08S01: the connection to the database was lost inside a transaction.";
    return false;
  }
  std::string why;
  if (lost_ && !reconnect(&why)) {
    *error = "SQLSTATE 08S01: " + why + ".";
    return false;
  }
  if (handle->stmt != SQL_NULL_HSTMT && handle->epoch == epoch_) return true;
  handle->free();
  std::string state;
  if (!prepareHandle(handle, error, &state)) {
    noteFailure(state);
    return false;
  }
  *prepared = true;
  return true;
}

DacConnection::~DacConnection() {
  /* Objects of the connection are released before it; one that is not
  ** fails from now on instead of reaching a freed handle. */
  for (DacResultSet::Handle* h : handles_) {
    h->free();
    h->owner = nullptr;
  }
  if (dbc_ != nullptr) {
    if (inTransaction_) endTransaction(false);
    SQLDisconnect((SQLHDBC)dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, (SQLHDBC)dbc_);
  }
  if (logFd_ >= 0) ::close(logFd_);
}

const char* DacConnection::getSqlType(int type) const {
  switch (type) {
    case VQB_TYPE_BOOL:
    case VQB_TYPE_INT: return dialect_->integerType;
    case VQB_TYPE_REAL:
    case VQB_TYPE_DATE: return dialect_->realType;
    case VQB_TYPE_TEXT: return dialect_->textType;
    default: return nullptr;
  }
}

void DacConnection::log(const std::string& sql) {
  if (logFd_ < 0) return;
  std::string line = sql;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  line += '\n';
  /* One write, so that the lines of two connections do not mix. */
  ssize_t n = ::write(logFd_, line.data(), line.size());
  (void)n;
}

std::string DacConnection::dialect(const std::string& sql) const {
  if (kind_ != 14 || !dialect_->attaches) return sql;
  std::string text = sql;
  size_t at = text.find(k_identity_type);
  if (at != std::string::npos) {
    /* The identity's options run to the matching ')'. */
    size_t p = at + strlen(k_identity_type);
    int depth = 1;
    while (p < text.size() && depth > 0) {
      if (text[p] == '(') depth++;
      if (text[p] == ')') depth--;
      p++;
    }
    text.replace(at, p - at, "INTEGER PRIMARY KEY");
  }
  size_t pi = text.rfind(k_primary_index);
  if (pi != std::string::npos && !text.empty() && text.back() == ')' &&
      text.find(')', pi + strlen(k_primary_index)) == text.size() - 1)
    text.erase(pi);
  return text;
}

bool DacConnection::runPlain(const std::string& sql, std::string* error) {
  log(sql);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  std::string state;
  if (dbc_ == nullptr) {
    *error = "SQLSTATE 08003: the connection to the database is not open.";
    state = "08003";
  } else if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, (SQLHDBC)dbc_, &stmt))) {
    *error = diagnostics(SQL_HANDLE_DBC, (SQLHDBC)dbc_, &state);
    stmt = SQL_NULL_HSTMT;
  }
  if (stmt == SQL_NULL_HSTMT) {
    noteFailure(state);
    return false;
  }
  if (timeout_ > 0) SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)(SQLULEN)timeout_, 0);
  SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
  bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  if (!ok) {
    *error = diagnostics(SQL_HANDLE_STMT, stmt, &state);
    noteFailure(state);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return ok;
}

bool DacConnection::beginTransaction() {
  log("BEGIN TRANSACTION");
  if (inTransaction_) {
    error_ = "A transaction of the connection is open already.";
    return false;
  }
  /* A transaction begins on a connection that is there. */
  std::string why;
  if (lost_ && !reconnect(&why)) {
    error_ = "SQLSTATE 08S01: " + why + ".";
    return false;
  }
  SQLRETURN rc = dbc_ != nullptr ? SQLSetConnectAttr((SQLHDBC)dbc_, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0)
                                 : SQL_ERROR;
  if (!SQL_SUCCEEDED(rc)) {
    std::string state = "08003";
    error_ = dbc_ != nullptr ? diagnostics(SQL_HANDLE_DBC, (SQLHDBC)dbc_, &state)
                             : "SQLSTATE 08003: the connection to the database is not open.";
    noteFailure(state);
    return false;
  }
  inTransaction_ = true;
  return true;
}

bool DacConnection::endTransaction(bool commit) {
  inTransaction_ = false;
  if (dbc_ == nullptr) {
    error_ = "SQLSTATE 08003: the connection to the database is not open; the transaction was not committed.";
    return false;
  }
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, (SQLHDBC)dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
  bool ok = SQL_SUCCEEDED(rc);
  std::string state;
  if (!ok) {
    error_ = diagnostics(SQL_HANDLE_DBC, (SQLHDBC)dbc_, &state);
    noteFailure(state);
  }
  /* A driver may answer a commit on a connection it lost with success:
  ** nothing of the transaction reached the database then. */
  SQLUINTEGER dead = SQL_CD_FALSE;
  if (ok && commit && SQL_SUCCEEDED(SQLGetConnectAttr((SQLHDBC)dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
      dead == SQL_CD_TRUE) {
    error_ = "SQLSTATE 08S01: the connection to the database was lost; the transaction was not committed.";
    ok = false;
    lost_ = true;
  }
  /* After a failed commit nothing of the transaction is kept either. */
  if (!ok && commit) SQLEndTran(SQL_HANDLE_DBC, (SQLHDBC)dbc_, SQL_ROLLBACK);
  SQLSetConnectAttr((SQLHDBC)dbc_, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
  inTransaction_ = false;
  return ok;
}

bool DacConnection::commit() {
  log("COMMIT TRANSACTION");
  if (!inTransaction_) {
    error_ = "No transaction of the connection is open.";
    return false;
  }
  return endTransaction(true);
}

bool DacConnection::rollback() {
  log("ROLLBACK TRANSACTION");
  if (!inTransaction_) {
    error_ = "No transaction of the connection is open.";
    return false;
  }
  return endTransaction(false);
}

DacStatement* DacConnection::prepare(const VqbString& sql) {
  log(sql.str());
  std::string text = dialect(sql.str());
  if (trimmed(text).empty()) {
    error_ = "The statement text is empty.";
    return nullptr;
  }
  auto handle = std::make_shared<DacResultSet::Handle>();
  handle->foldsToLower = dialect_->foldsToLower;
  handle->dynamicTypes = dialect_->dynamicTypes;
  handle->sql = text;
  bool prepared = false;
  for (int attempt = 0; attempt < 2 && !prepared; attempt++) {
    std::string why;
    if (lost_ && !inTransaction_ && !reconnect(&why)) {
      error_ = "SQLSTATE 08S01: " + why + ".";
      return nullptr;
    }
    std::string state;
    prepared = prepareHandle(handle.get(), &error_, &state);
    if (!prepared && (!noteFailure(state) || inTransaction_)) return nullptr;
  }
  if (!prepared) return nullptr;
  handle->owner = this;
  handles_.push_back(handle.get());
  return new DacStatement(std::move(handle));
}

DacResultSet* DacConnection::openResultSet(const VqbString& sql) {
  DacStatement* statement = prepare(sql);
  if (statement == nullptr) return nullptr;
  DacResultSet* results = statement->executeQuery();
  if (results == nullptr) error_ = statement->getLastError().str();
  statement->release();
  return results;
}

DacTableDefinition* DacConnection::getTableDefinition(const VqbString& name, const VqbString& schema,
                                                      const VqbString& third) {
  DacTableDefinition* def = new DacTableDefinition(quote_, dialect_);
  if (name.isEmpty() && schema.isEmpty() && third.isEmpty()) return def;
  def->setName(name);
  def->setSchema(schema);
  /* The catalogue of the schema; names are bound, SQLite's schema is
  ** quoted. */
  char sql[1024];
  std::string where;
  if (dialect_->attaches) {
    if (!schema.isEmpty()) {
      if (schema.str().find('"') != std::string::npos) {
        error_ = "The schema name " + schema.str() + " is not a name.";
        def->release();
        return nullptr;
      }
      where = "\"" + schema.str() + "\".";
    }
  } else {
    where = schema.isEmpty() ? dialect_->columnsInOwn : dialect_->columnsInSchema;
  }
  snprintf(sql, sizeof sql, dialect_->columnsQuery, where.c_str());
  DacStatement* statement = prepare(VqbString(sql));
  bool ok = statement != nullptr;
  int at = 0;
  if (ok && !dialect_->attaches && !schema.isEmpty()) ok = statement->bind(at++, VqbDatavar::owning(schema.c_str()));
  ok = ok && statement->bind(at, VqbDatavar::owning(name.c_str()));
  DacResultSet* rows = ok ? statement->executeQuery() : nullptr;
  if (rows == nullptr) {
    if (statement != nullptr) error_ = statement->getLastError().str();
    if (statement != nullptr) statement->release();
    def->release();
    return nullptr;
  }
  while (rows->next() == DAC_ROW) {
    std::string type = rows->getValue(1).asString().str();
    for (char& ch : type) ch = (char)toupper((unsigned char)ch);
    int code = type.find("INT") != std::string::npos ? VQB_TYPE_INT
               : type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
                       type.find("DOUB") != std::string::npos || type.find("NUMERIC") != std::string::npos
                   ? VQB_TYPE_REAL
                   : VQB_TYPE_TEXT;
    DacColumn* column = def->addColumn(rows->getValue(0).asString(), code, 0);
    if (column != nullptr) column->setSqlType(VqbString(type));
  }
  rows->release();
  statement->release();
  if (def->getColumnCount() == 0) {
    error_ = "The table " + name.str() + " does not exist.";
    def->release();
    return nullptr;
  }
  return def;
}

bool DacConnection::getInfo(int item, VqbDatavar* value) {
  if (item != DAC_INFO_CATALOG) {
    error_ = "The data source has no information item " + std::to_string(item) + ".";
    return false;
  }
  value->setBool(catalog_);
  return true;
}

bool DacConnection::setCatalog(const VqbString& catalog) {
  log("-- catalog " + catalog.str());
  if (dbc_ == nullptr) {
    error_ = "The catalog " + catalog.str() + " cannot be switched to: the connection to the database is not open.";
    return false;
  }
  SQLRETURN rc = SQLSetConnectAttr((SQLHDBC)dbc_, SQL_ATTR_CURRENT_CATALOG, (SQLPOINTER)catalog.c_str(), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) {
    error_ = "The catalog " + catalog.str() + " cannot be switched to: " + diagnostics(SQL_HANDLE_DBC, (SQLHDBC)dbc_);
    return false;
  }
  /* A driver may take the attribute and stay where it is. */
  char now[1024] = "";
  SQLINTEGER length = 0;
  if (SQL_SUCCEEDED(SQLGetConnectAttr((SQLHDBC)dbc_, SQL_ATTR_CURRENT_CATALOG, now, sizeof now, &length)) &&
      strcasecmp(now, catalog.c_str()) == 0) {
    /* A connection made again switches to it again. */
    catalogSet_ = catalog.str();
    return true;
  }
  error_ = "The catalog " + catalog.str() + " cannot be switched to: the connection stays in " +
           (now[0] != '\0' ? std::string(now) : std::string("its database")) + ".";
  return false;
}

/* Splits "<head> <table> (<columns>) <tail>" of an INSERT, or "SELECT
** <columns> FROM <table> WHERE 1=0". */
static bool split_insert(const std::string& sql, std::string* table, std::string* columns) {
  const char head[] = "INSERT INTO ";
  if (sql.compare(0, strlen(head), head) != 0) return false;
  size_t open = sql.find(" (", strlen(head)), close = sql.find(") VALUES", strlen(head));
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  *table = sql.substr(strlen(head), open - strlen(head));
  *columns = sql.substr(open + 2, close - open - 2);
  return true;
}

static bool split_query(const std::string& sql, std::string* table, std::string* columns) {
  const char head[] = "SELECT ", tail[] = " WHERE 1=0";
  size_t from = sql.find(" FROM ");
  if (sql.compare(0, strlen(head), head) != 0 || from == std::string::npos || sql.size() < strlen(tail) ||
      sql.compare(sql.size() - strlen(tail), strlen(tail), tail) != 0)
    return false;
  *columns = sql.substr(strlen(head), from - strlen(head));
  *table = sql.substr(from + 6, sql.size() - strlen(tail) - from - 6);
  return true;
}

static int count_columns(const std::string& columns) {
  return columns.empty() ? 0 : 1 + (int)std::count(columns.begin(), columns.end(), ',');
}

DacBatchInserter* DacConnection::createBatchInserter(const VqbString& insert, int rowsPerBatch) {
  std::string table, columns;
  if (bulk_ != DAC_BULK_STATEMENT) {
    error_ = "The data source " + display_ + " has no statement inserter.";
    return nullptr;
  }
  if (!split_insert(insert.str(), &table, &columns) || rowsPerBatch < 1) {
    error_ = "The statement of a statement inserter must be INSERT INTO <table> (<columns>) VALUES (...).";
    return nullptr;
  }
  log(insert.str());
  return new DacBatchInserter(this, table, columns, count_columns(columns), rowsPerBatch);
}

DacResultSetInserter* DacConnection::createResultSetInserter(const VqbString& query, int rowsPerBatch) {
  std::string table, columns;
  if (bulk_ != DAC_BULK_RESULT_SET) {
    error_ = "The data source " + display_ + " has no result-set inserter.";
    return nullptr;
  }
  if (!split_query(query.str(), &table, &columns) || rowsPerBatch < 1) {
    error_ = "The query of a result-set inserter must be SELECT <columns> FROM <table> WHERE 1=0.";
    return nullptr;
  }
  log(query.str());
  return new DacResultSetInserter(this, table, columns, count_columns(columns), rowsPerBatch);
}

namespace {

/* The column buffers of one array execution: a column of whole numbers
** as 64-bit integers, of numbers as reals, of anything else as texts of
** the column's widest length. */
struct ArrayColumn {
  SQLSMALLINT cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT;
  size_t width = 1;
  std::vector<SQLBIGINT> integers;
  std::vector<double> reals;
  std::vector<char> texts;
  std::vector<SQLLEN> indicators;
};

}  // namespace

bool DacConnection::writeRows(const std::string& table, const std::string& columns, int columnCount,
                              const std::vector<std::vector<VqbDatavar>>& rows, std::string* error) {
  if (rows.empty()) return true;
  bool outer = !inTransaction_;
  bool ok = writeRowsOnce(table, columns, columnCount, rows, error);
  /* A batch of its own transaction is written again whole on a connection
  ** made again. */
  std::string why;
  if (!ok && outer && lost_) {
    if (reconnect(&why)) return writeRowsOnce(table, columns, columnCount, rows, error);
    *error += "; " + why;
  }
  return ok;
}

bool DacConnection::writeRowsOnce(const std::string& table, const std::string& columns, int columnCount,
                                  const std::vector<std::vector<VqbDatavar>>& rows, std::string* error) {
  bool outer = !inTransaction_;
  if (outer ? !beginTransaction() : !runPlain("SAVEPOINT dac_batch", &error_)) {
    *error = error_;
    return false;
  }
  std::string marks;
  for (int c = 0; c < columnCount; c++) marks += c == 0 ? "?" : ",?";
  auto handle = std::make_shared<DacResultSet::Handle>();
  handle->sql = "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")";
  handle->owner = this;
  std::string state;
  bool ok = prepareHandle(handle.get(), error, &state);
  if (!ok) noteFailure(state);
  if (ok && arrays_) {
    /* One execution per at most k_max_array_rows rows. */
    for (size_t at = 0; ok && at < rows.size(); at += k_max_array_rows) {
      size_t n = std::min(rows.size() - at, (size_t)k_max_array_rows);
      std::vector<ArrayColumn> buffers((size_t)columnCount);
      for (int c = 0; c < columnCount; c++) {
        ArrayColumn& b = buffers[(size_t)c];
        bool whole = true, number = true;
        for (size_t r = 0; r < n; r++) {
          const std::vector<VqbDatavar>& row = rows[at + r];
          if ((size_t)c >= row.size() || row[(size_t)c].isNull()) continue;
          int t = row[(size_t)c].type();
          if (t != VQB_TYPE_INT) whole = false;
          if (t != VQB_TYPE_INT && t != VQB_TYPE_REAL && t != VQB_TYPE_DATE) number = false;
          if (!number) b.width = std::max(b.width, strlen(row[(size_t)c].text() ? row[(size_t)c].text() : "") + 1);
        }
        if (!number) {
          /* Texts of every value of the column, numbers in their text form. */
          for (size_t r = 0; r < n; r++) {
            const std::vector<VqbDatavar>& row = rows[at + r];
            if ((size_t)c < row.size() && !row[(size_t)c].isNull())
              b.width = std::max(b.width, strlen(row[(size_t)c].text() ? row[(size_t)c].text() : "") + 1);
          }
          b.cType = SQL_C_CHAR, b.sqlType = SQL_VARCHAR;
          b.texts.assign(n * b.width, '\0');
        } else if (!whole) {
          b.cType = SQL_C_DOUBLE, b.sqlType = SQL_DOUBLE;
          b.reals.assign(n, 0.0);
        } else {
          b.integers.assign(n, 0);
        }
        b.indicators.assign(n, SQL_NULL_DATA);
        for (size_t r = 0; r < n; r++) {
          const std::vector<VqbDatavar>& row = rows[at + r];
          if ((size_t)c >= row.size() || row[(size_t)c].isNull()) continue;
          const VqbDatavar& v = row[(size_t)c];
          if (b.cType == SQL_C_SBIGINT) {
            b.integers[r] = (SQLBIGINT)v.toInt64();
            b.indicators[r] = 0;
          } else if (b.cType == SQL_C_DOUBLE) {
            b.reals[r] = v.toReal();
            b.indicators[r] = 0;
          } else {
            const char* t = v.text() != nullptr ? v.text() : "";
            size_t len = strlen(t);
            memcpy(&b.texts[r * b.width], t, len);
            b.indicators[r] = (SQLLEN)len;
          }
        }
      }
      std::vector<SQLUSMALLINT> status(n, 0);
      SQLULEN processed = 0;
      ok = SQL_SUCCEEDED(SQLSetStmtAttr(handle->stmt, SQL_ATTR_PARAM_BIND_TYPE, (SQLPOINTER)SQL_PARAM_BIND_BY_COLUMN, 0)) &&
           SQL_SUCCEEDED(SQLSetStmtAttr(handle->stmt, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)(SQLULEN)n, 0)) &&
           SQL_SUCCEEDED(SQLSetStmtAttr(handle->stmt, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0)) &&
           SQL_SUCCEEDED(SQLSetStmtAttr(handle->stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
      for (int c = 0; ok && c < columnCount; c++) {
        ArrayColumn& b = buffers[(size_t)c];
        void* at_ = b.cType == SQL_C_SBIGINT ? (void*)b.integers.data()
                    : b.cType == SQL_C_DOUBLE ? (void*)b.reals.data()
                                              : (void*)b.texts.data();
        ok = SQL_SUCCEEDED(SQLBindParameter(handle->stmt, (SQLUSMALLINT)(c + 1), SQL_PARAM_INPUT, b.cType, b.sqlType,
                                            b.cType == SQL_C_CHAR ? b.width : 0, 0, at_,
                                            b.cType == SQL_C_CHAR ? (SQLLEN)b.width : 0, b.indicators.data()));
      }
      SQLRETURN rc = ok ? SQLExecute(handle->stmt) : SQL_ERROR;
      ok = ok && (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) && processed == n;
      for (size_t r = 0; ok && r < n; r++)
        if (status[r] == SQL_PARAM_ERROR) ok = false;
      if (!ok) {
        *error = diagnostics(SQL_HANDLE_STMT, handle->stmt, &state);
        noteFailure(state);
      }
      SQLFreeStmt(handle->stmt, SQL_RESET_PARAMS);
      SQLSetStmtAttr(handle->stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
      SQLSetStmtAttr(handle->stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    }
  } else if (ok) {
    /* Row by row with the one prepared statement. */
    DacStatement statement(handle);
    for (size_t r = 0; ok && r < rows.size(); r++) {
      for (int c = 0; ok && c < columnCount; c++)
        ok = statement.bind(c, (size_t)c < rows[r].size() ? rows[r][(size_t)c] : VqbDatavar());
      ok = ok && statement.execute(nullptr);
      if (!ok) *error = statement.getLastError().str();
    }
  }
  handle.reset();
  std::string why;
  if (outer) {
    if (!endTransaction(ok) && ok) {
      *error = error_;
      ok = false;
    }
  } else if (!ok) {
    runPlain("ROLLBACK TO SAVEPOINT dac_batch", &why);
    runPlain("RELEASE SAVEPOINT dac_batch", &why);
  } else if (!runPlain("RELEASE SAVEPOINT dac_batch", &why)) {
    *error = why;
    ok = false;
  }
  return ok;
}

/* ======================================================================
** The data source object
*/

DacDataSource* dacCreateDataSource(int flags) { return flags == 0 ? new DacDataSource() : nullptr; }

bool DacDataSource::resolveConnectText(const VqbString& text, VqbString* connection, int, int) {
  std::string resolved;
  if (!dacResolveConnectText(text.isNull() ? std::string() : text.str(), &resolved, &error_)) return false;
  *connection = VqbString(resolved.c_str());
  return true;
}

DacConnection* DacDataSource::connect(const VqbString& connection, int, int) {
  return DacConnection::open(connection.isNull() ? std::string() : connection.str(), &error_);
}

DacConnection* dacConnect(const char* text, std::string* error) {
  std::string resolved;
  if (!dacResolveConnectText(text != nullptr ? text : "", &resolved, error)) return nullptr;
  return DacConnection::open(resolved, error);
}

/*
** The monitoring repository's file form: the one place that holds the SQL
** that makes the tables of a monitoring repository and its first rows, and
** the creation of such a file beside repoadmin's own tables. The monitoring
** library creates only its historic metric tables (HSM<n>, HCM<n>); every
** table here exists before it opens a repository.
**
** Keys. Every id column of its own table is the primary key (MFLD's is
** FI_NAME, EVENT's EV_CODE); key columns are NOT NULL. UCURID has no unique
** key on NI_KEY: two processes that create a counter at the same moment
** both succeed, and the guarded UPDATE of the id counter still hands out
** each id once. Texts are TEXT, integers INTEGER, reals and dates REAL, in
** a data source the words its database takes for them (DacConnection::
** getSqlType: a REAL is DOUBLE PRECISION on PostgreSQL). Every statement
** binds its values to plain "?" markers, as every database takes them.
** Indexes serve the lookups of every insert (the counters by name, rules
** by name, tasks by code) and of every rewrite of an object's lists (the
** list tables by their owner's id), which would otherwise read the whole
** table once per object saved.
**
** Older files. A repository made before an index joined the list lacks
** it, and its reads stay as slow as they were; its opener calls
** raUpgradeMonitorFile or raUpgradeMonitorDataSource, which add what is
** missing (found by name in the database's catalogue) and drop what a
** newer index replaced. An index that changes its columns therefore takes
** a new name and its old one goes to k_replaced_indexes. An opener that
** cannot write (a read-only file or database) keeps the repository as it
** is and goes on.
** Tested by repoadmin_test.cc and ../../../monitor/repos/mon_repos_open_test.cc.
*/
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>

#include "cfgfile.h"
#include "dataaccess.h"
#include "repoadmin.h"
#include "repoadmin_internal.h"
#include "sqlitewrap.h"

namespace {

/* One table: its name and column list. */
struct MonitorTable {
  const char* name;
  const char* columns;
};

const MonitorTable k_monitor_tables[] = {
    {"INFO", "I_TYPE TEXT NOT NULL, I_VERS INTEGER, I_UUID TEXT"},
    {"UCURID", "NI_KEY TEXT NOT NULL, NI_VAL INTEGER NOT NULL"},
    {"BIGSTR", "BS_REFID INTEGER NOT NULL, BS_SEQ INTEGER NOT NULL, BS_DATA TEXT"},
    {"MFLD", "FI_NAME TEXT NOT NULL PRIMARY KEY, FI_DESC TEXT"},
    {"FLDSET", "FS_ID INTEGER NOT NULL PRIMARY KEY, FS_DESC TEXT"},
    {"FIFSME", "FS_ID INTEGER NOT NULL, FI_NAME TEXT NOT NULL"},
    {"RULE",
     "RU_ID INTEGER NOT NULL PRIMARY KEY, RU_DESC TEXT, RU_TYPE TEXT, RU_EXPR TEXT, RU_GROUP TEXT,"
     " RU_META TEXT, RU_USER TEXT, RU_CRDAT REAL, RU_EDDAT REAL, RU_CRUSR TEXT, RU_UUID TEXT,"
     " FLDR_ID INTEGER, RU_COMM TEXT, RU_DISP TEXT"},
    {"RUFIME", "RU_ID INTEGER NOT NULL, FI_NAME TEXT NOT NULL, RF_SEQ INTEGER NOT NULL"},
    {"RULSET", "RS_ID INTEGER NOT NULL PRIMARY KEY, RS_DESC TEXT"},
    {"RURSME", "RU_ID INTEGER NOT NULL, RS_ID INTEGER NOT NULL"},
    {"CUSTM",
     "CM_ID INTEGER NOT NULL PRIMARY KEY, CM_DESC TEXT, CM_PREXP TEXT, CM_EXP TEXT, CM_POSTXP TEXT,"
     " CM_UUID TEXT"},
    {"CMFLD", "CM_ID INTEGER NOT NULL, CM_FLDNM TEXT NOT NULL, CM_TYPE TEXT"},
    {"RUCMME", "RU_ID INTEGER NOT NULL, CM_ID INTEGER NOT NULL, RM_SEQ INTEGER NOT NULL"},
    {"CMFMAP",
     "CM_ID INTEGER NOT NULL, RU_ID INTEGER NOT NULL, RM_SEQ INTEGER NOT NULL, CM_FLDNM TEXT,"
     " CM_TYPE TEXT, FI_NAME TEXT"},
    {"JTBLME", "CM_ID INTEGER NOT NULL"},
    {"MJOB",
     "JB_ID INTEGER NOT NULL PRIMARY KEY, JB_DESC TEXT, JB_CODE TEXT, JB_CRDAT REAL, JB_EDDAT REAL,"
     " JB_CRUSR TEXT, JB_EDUSR TEXT, FLDR_ID INTEGER, JB_COMM TEXT, JB_DISP TEXT"},
    {"JBRUME",
     "RU_ID INTEGER NOT NULL, JB_ID INTEGER NOT NULL, DIM_ID INTEGER, THR_ID INTEGER, WGHT REAL"},
    {"RULEVT",
     "JB_ID INTEGER NOT NULL, RU_ID INTEGER NOT NULL, EV_SEQ INTEGER NOT NULL, EV_CODE TEXT,"
     " EV_DATA TEXT"},
    {"EVENT", "EV_CODE TEXT NOT NULL PRIMARY KEY, EV_DESC TEXT, EV_ISDEF INTEGER"},
    {"EXSRC",
     "ES_ID INTEGER NOT NULL PRIMARY KEY, ES_DESC TEXT, ES_NAME TEXT, ES_UUID TEXT, FLDR_ID INTEGER,"
     " ES_CRDAT REAL, ES_EDDAT REAL, ES_CRUSR TEXT, ES_EDUSR TEXT"},
    {"EXEC",
     "EX_ID INTEGER NOT NULL PRIMARY KEY, JB_ID INTEGER, EX_DATE REAL, EX_DESC TEXT, ES_ID INTEGER,"
     " EX_USER TEXT, GRP_ID INTEGER, EX_RESLT TEXT, EX_NROWS INTEGER"},
    {"TRIG", "EX_ID INTEGER NOT NULL, RU_ID INTEGER NOT NULL, TR_CNT INTEGER"},
    {"ROWLOG",
     "RU_ID INTEGER NOT NULL, EX_ID INTEGER NOT NULL, RL_ROWID INTEGER NOT NULL,"
     " RL_SEQ INTEGER NOT NULL, RL_DATA TEXT"},
    {"EXPROP", "EX_ID INTEGER NOT NULL, RU_ID INTEGER NOT NULL, PR_NAME TEXT, PR_VALUE TEXT"},
    /* The resource manager's tables (repoassets.cc): dimensions,
    ** dashboards, their members, thresholds with seven level slots, and
    ** execution results. */
    {"DIMENS",
     "DIM_ID INTEGER NOT NULL PRIMARY KEY, DIM_NAME TEXT, DIM_DESC TEXT, DIM_UUID TEXT, DIM_CRDAT REAL,"
     " DIM_EDDAT REAL, DIM_CRUSR TEXT, DIM_EDUSR TEXT, FLDR_ID INTEGER"},
    {"RPTGRP",
     "GRP_ID INTEGER NOT NULL PRIMARY KEY, GRP_NAME TEXT, GRP_DESC TEXT, GRP_NINT INTEGER,"
     " GRP_HOURS INTEGER, THR_ID INTEGER, GRP_DATE REAL, GRP_UUID TEXT, GRP_CRDAT REAL, GRP_EDDAT REAL,"
     " GRP_CRUSR TEXT, GRP_EDUSR TEXT, FLDR_ID INTEGER"},
    {"RGMEMB", "GRP_ID INTEGER NOT NULL, DIM_ID INTEGER NOT NULL, THR_ID INTEGER, WGHT REAL"},
    {"THRESH",
     "THR_ID INTEGER NOT NULL PRIMARY KEY, THR_NAME TEXT, THR_DESC TEXT, THR_UUID TEXT, THR_CRDAT REAL,"
     " THR_EDDAT REAL, THR_CRUSR TEXT, THR_EDUSR TEXT, FLDR_ID INTEGER,"
     " LV1_NAME TEXT, LV1_LOW REAL, LV1_HIGH REAL, LV1_VAL INTEGER,"
     " LV2_NAME TEXT, LV2_LOW REAL, LV2_HIGH REAL, LV2_VAL INTEGER,"
     " LV3_NAME TEXT, LV3_LOW REAL, LV3_HIGH REAL, LV3_VAL INTEGER,"
     " LV4_NAME TEXT, LV4_LOW REAL, LV4_HIGH REAL, LV4_VAL INTEGER,"
     " LV5_NAME TEXT, LV5_LOW REAL, LV5_HIGH REAL, LV5_VAL INTEGER,"
     " LV6_NAME TEXT, LV6_LOW REAL, LV6_HIGH REAL, LV6_VAL INTEGER,"
     " LV7_NAME TEXT, LV7_LOW REAL, LV7_HIGH REAL, LV7_VAL INTEGER"},
    {"EXRES",
     "EX_ID INTEGER NOT NULL, RS_ID INTEGER NOT NULL, RS_KEY TEXT NOT NULL, RS_VALUE TEXT, RS_FLAG INTEGER"},
    {"HGMETA",
     "HGM_ID INTEGER NOT NULL PRIMARY KEY, EX_ID INTEGER NOT NULL, GRP1 TEXT, GRP2 TEXT, GRP3 TEXT,"
     " GRP4 TEXT, GRP5 TEXT, TYPE1 TEXT, TYPE2 TEXT, TYPE3 TEXT, TYPE4 TEXT, TYPE5 TEXT"},
    {"HSMMAP", "HGM_ID INTEGER NOT NULL, FLDIDIX INTEGER NOT NULL, FLDNAME TEXT, \"TYPE\" TEXT"},
    {"HCMMAP",
     "HGM_ID INTEGER NOT NULL, METFLDNUM INTEGER NOT NULL, RU_ID INTEGER, OUTNAME TEXT,"
     " \"TYPE\" TEXT"},
};

/* The indexes of the lookups that every insert makes (the id counters by
** name, the name and code checks of rules and tasks), of the rewrites of
** the list tables by their owner, and of the join of a run's trigger
** counts with its task's rule entries that the dashboard scores read
** (index, table, columns): without the rule in JBRUME_TASK_RULE that join
** looks through all the task's rules for each rule, the square of a task's
** rules. */
const struct {
  const char* name;
  const char* table;
  const char* columns;
} k_monitor_indexes[] = {
    {"UCURID_KEY", "UCURID", "NI_KEY"},
    {"RULE_DESC", "RULE", "RU_DESC"},
    {"MJOB_CODE", "MJOB", "JB_CODE"},
    {"RUFIME_RULE", "RUFIME", "RU_ID"},
    {"CMFMAP_RULE", "CMFMAP", "RU_ID"},
    {"RUCMME_RULE", "RUCMME", "RU_ID"},
    {"JBRUME_TASK_RULE", "JBRUME", "JB_ID, RU_ID"},
    {"RULEVT_TASK", "RULEVT", "JB_ID"},
    {"FIFSME_SET", "FIFSME", "FS_ID"},
    {"CMFLD_METRIC", "CMFLD", "CM_ID"},
    {"RURSME_SET", "RURSME", "RS_ID"},
};

/* The indexes of older repositories that one of k_monitor_indexes
** replaced: JBRUME_TASK held a task's rule entries by task alone, and
** JBRUME_TASK_RULE holds them by task and rule. */
const char* const k_replaced_indexes[] = {"JBRUME_TASK"};

/* The built-in event types of the executor, with what users read of them. */
const struct {
  const char* code;
  const char* description;
} k_builtin_events[] = {
    {"EMAIL", "Send an e-mail"},
    {"TABLEWRITE", "Write the event's fields into a table"},
    {"LOGREPOS", "Write the event into the repository log"},
    {"TOLVSVC", "Call a real-time service on a remote server"},
    {"TOLVJOB", "Launch a batch job on a remote server"},
    {"EXEC", "Run a program"},
    {"LOGFILE", "Append the event to a log file"},
    {"TOLVCONF", "Set named values in the executor"},
    {"TOLVERN", "Run a local batch job"},
    {"PROFILE", "Run a local profile job"},
    {"RAISEEVENT", "Raise a further event"},
};

/* Where the monitoring tables are written: a repository file or a data
** source. Table names are those of the statements' double-quoted names,
** with the schema and the prefix of the target. */
class SchemaTarget {
 public:
  SchemaTarget(std::string schema, std::string prefix) : schema_(std::move(schema)), prefix_(std::move(prefix)) {}
  virtual ~SchemaTarget() = default;
  /* Runs one statement (whose quoted names are table names) with text
  ** values bound to its markers; false with the reason in err. */
  bool run(const char* sql, const char* const* texts, int count, char* err, size_t err_size) {
    return runText(raQualifyQuotedNames(sql, schema_.c_str(), prefix_.c_str()), texts, count, err, err_size);
  }
  /* A CREATE TABLE, whose column list is kept as it is but for the SQL
  ** types of the target's database. */
  bool createTable(const MonitorTable& table, char* err, size_t err_size) {
    std::string quoted = std::string("\"") + table.name + "\"";
    std::string sql = "CREATE TABLE " + raQualifyQuotedNames(quoted.c_str(), schema_.c_str(), prefix_.c_str()) +
                      " (" + columnTypes(table.columns) + ")";
    return runText(sql, nullptr, 0, err, err_size);
  }
  /* A CREATE INDEX; with only_missing none when the index exists. */
  virtual bool createIndex(const char* name, const char* table, const char* column, bool only_missing, char* err,
                           size_t err_size) {
    /* The index is named in the schema; its table without one. */
    std::string index = std::string("\"") + name + "\"";
    std::string sql = std::string(only_missing ? "CREATE INDEX IF NOT EXISTS " : "CREATE INDEX ") +
                      raQualifyQuotedNames(index.c_str(), schema_.c_str(), prefix_.c_str()) + " ON \"" + prefix_ +
                      table + "\" (" + column + ")";
    return runText(sql, nullptr, 0, err, err_size);
  }
  /* Drops the index of the name (and of the table) when it exists. */
  virtual bool dropIndex(const char* name, const char* table, char* err, size_t err_size) {
    (void)table;
    std::string index = std::string("\"") + name + "\"";
    return runText("DROP INDEX IF EXISTS " + raQualifyQuotedNames(index.c_str(), schema_.c_str(), prefix_.c_str()),
                   nullptr, 0, err, err_size);
  }
  /* The names of the indexes in the target's schema, upper-cased, into
  ** names; false when the target's database keeps them where this does not
  ** know to look, or the catalogue cannot be read. */
  virtual bool listIndexes(std::set<std::string>* names) = 0;
  /* The name an index of the schema has in the target's catalogue,
  ** upper-cased. */
  std::string catalogueName(const char* name) const { return upper(prefix_ + name); }
  /* One transaction of the target around the upgrade's changes. */
  virtual bool begin(char* err, size_t err_size) = 0;
  virtual bool end(bool commit, char* err, size_t err_size) = 0;

 protected:
  virtual bool runText(const std::string& sql, const char* const* texts, int count, char* err,
                       size_t err_size) = 0;
  /* A column list with the target's own words for TEXT, INTEGER and REAL. */
  virtual std::string columnTypes(const char* columns) { return columns; }
  static std::string upper(std::string text) {
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
  }
  std::string schema_, prefix_;
};

/* A repository file, reached through SQLite. */
class FileTarget final : public SchemaTarget {
 public:
  explicit FileTarget(SqlwDatabase* db) : SchemaTarget("", ""), db_(db) {}
  bool listIndexes(std::set<std::string>* names) override {
    SqlwStatement* stmt = db_->prepare("SELECT name FROM sqlite_master WHERE type = ?");
    if (stmt == nullptr) return false;
    stmt->bindText(0, "index");
    SqlwCursor* rows = stmt->query();
    int rc = rows != nullptr ? SQLW_ROW : SQLW_FAIL;
    while (rows != nullptr && (rc = rows->next()) == SQLW_ROW) names->insert(upper(rows->text(0)));
    if (rows != nullptr) rows->release();
    stmt->release();
    return rc == SQLW_END;
  }
  /* BEGIN IMMEDIATE: a file that cannot be written fails here, before any
  ** change. */
  bool begin(char* err, size_t err_size) override { return runText("BEGIN IMMEDIATE", nullptr, 0, err, err_size); }
  /* A COMMIT that fails (a reader holding the file) leaves no transaction
  ** open behind it either. */
  bool end(bool commit, char* err, size_t err_size) override {
    if (commit && runText("COMMIT", nullptr, 0, err, err_size)) return true;
    db_->execute("ROLLBACK");
    return !commit;
  }

 protected:
  bool runText(const std::string& sql, const char* const* texts, int count, char* err,
               size_t err_size) override {
    SqlwStatement* stmt = db_->prepare(sql.c_str());
    if (stmt == nullptr) {
      vqb_set_error(err, err_size, "the repository cannot be written: %s", db_->lastError());
      return false;
    }
    for (int i = 0; i < count; i++) stmt->bindText(i, texts[i]);
    bool ok = stmt->execute();
    if (!ok) vqb_set_error(err, err_size, "the repository cannot be written: %s", stmt->lastError());
    stmt->release();
    return ok;
  }

 private:
  SqlwDatabase* db_;
};

/* A data source, reached through its connection. */
class DataSourceTarget final : public SchemaTarget {
 public:
  DataSourceTarget(DacConnection* connection, std::string schema, std::string prefix)
      : SchemaTarget(std::move(schema), std::move(prefix)), connection_(connection) {}
  /* The index statement of the connection's table definition, which knows
  ** where its database keeps an index. */
  bool createIndex(const char* name, const char* table, const char* column, bool only_missing, char* err,
                   size_t err_size) override {
    return runIndexStatement(name, table, column, only_missing ? "CREATE INDEX IF NOT EXISTS " : nullptr, err,
                             err_size);
  }
  bool dropIndex(const char* name, const char* table, char* err, size_t err_size) override {
    return runIndexStatement(name, table, nullptr, "DROP INDEX IF EXISTS ", err, err_size);
  }
  /* SQLite's and PostgreSQL's catalogues; another database's indexes are
  ** left as they are. */
  bool listIndexes(std::set<std::string>* names) override {
    int kind = connection_->getDataSourceKind();
    std::string sql;
    bool bind_schema = false;
    if (kind == 17) {
      sql = "SELECT indexname FROM pg_indexes WHERE schemaname = ";
      sql += schema_.empty() ? "current_schema()" : "?";
      bind_schema = !schema_.empty();
    } else if (kind == 0) {
      std::string q = connection_->getIdentifierQuote().str();
      sql = "SELECT name FROM " + (schema_.empty() ? std::string() : q + schema_ + q + ".") +
            "sqlite_master WHERE type = 'index'";
    } else {
      return false;
    }
    DacStatement* statement = connection_->prepare(VqbString(sql));
    if (statement == nullptr) return false;
    DacResultSet* rows =
        !bind_schema || statement->bind(0, VqbDatavar::owning(schema_.c_str())) ? statement->executeQuery() : nullptr;
    int rc = rows != nullptr ? DAC_ROW : DAC_FAIL;
    while (rows != nullptr && (rc = rows->next()) == DAC_ROW) names->insert(upper(rows->getValue(0).asString().str()));
    if (rows != nullptr) rows->release();
    statement->release();
    return rc == DAC_END;
  }
  bool begin(char* err, size_t err_size) override {
    if (connection_->beginTransaction()) return true;
    vqb_set_error(err, err_size, "the data source cannot be written: %s", connection_->getLastError().c_str());
    return false;
  }
  bool end(bool commit, char* err, size_t err_size) override {
    if (!commit) {
      connection_->rollback();
      return true;
    }
    if (connection_->commit()) return true;
    vqb_set_error(err, err_size, "the data source cannot be written: %s", connection_->getLastError().c_str());
    connection_->rollback();
    return false;
  }

 protected:
  /* A data source of kind 17 keeps names in lower case, so that its
  ** quoted column names are written so too (HSMMAP's "type"). */
  std::string columnTypes(const char* columns) override {
    std::string out;
    const char* p = columns;
    bool lower = connection_->getDataSourceKind() == 17;
    while (*p != '\0') {
      if (*p == '"') {
        const char* e = strchr(p + 1, '"');
        if (e == nullptr) e = p + strlen(p) - 1;
        std::string name(p, e + 1);
        if (lower)
          for (char& c : name) c = (char)tolower((unsigned char)c);
        out += name;
        p = e + 1;
        continue;
      }
      if (isalpha((unsigned char)*p) && (p == columns || !(isalnum((unsigned char)p[-1]) || p[-1] == '_'))) {
        const char* e = p;
        while (isalnum((unsigned char)*e) || *e == '_') e++;
        std::string word(p, e);
        const char* type = word == "TEXT" ? connection_->getSqlType(VQB_TYPE_TEXT)
                           : word == "INTEGER" ? connection_->getSqlType(VQB_TYPE_INT)
                           : word == "REAL" ? connection_->getSqlType(VQB_TYPE_REAL)
                                            : nullptr;
        out += type != nullptr ? type : word;
        p = e;
        continue;
      }
      out += *p++;
    }
    return out;
  }

  /* The index statement of the connection's table definition, which knows
  ** where its database keeps an index: its CREATE INDEX, or with lead
  ** the same statement led by lead instead of its first two words. */
  bool runIndexStatement(const char* name, const char* table, const char* column, const char* lead, char* err,
                         size_t err_size) {
    DacTableDefinition* def = connection_->getTableDefinition(VqbString(""), VqbString(""), VqbString(""));
    def->setName(VqbString((prefix_ + table).c_str()));
    def->setSchema(VqbString(schema_.c_str()));
    def->addColumn(VqbString(column != nullptr ? column : "X"), VQB_TYPE_INT, 0)->setIndex(true);
    std::string index = schema_.empty() ? prefix_ + name : schema_ + "." + prefix_ + name;
    std::string sql = (column != nullptr ? def->getCreateIndexStatement(0, VqbString(index.c_str()))
                                         : def->getDropIndexStatement(0, VqbString(index.c_str())))
                          .str();
    def->release();
    if (lead != nullptr) {
      size_t second = sql.find(' ', sql.find(' ') + 1); /* after "CREATE INDEX" or "DROP INDEX" */
      sql = lead + sql.substr(second + 1);
    }
    return runText(sql, nullptr, 0, err, err_size);
  }

  bool runText(const std::string& sql, const char* const* texts, int count, char* err,
               size_t err_size) override {
    DacStatement* statement = connection_->prepare(VqbString(sql));
    if (statement == nullptr) {
      vqb_set_error(err, err_size, "the data source cannot be written: %s", connection_->getLastError().c_str());
      return false;
    }
    bool ok = true;
    for (int i = 0; ok && i < count; i++) ok = statement->bind(i, VqbDatavar::owning(texts[i]));
    ok = ok && statement->execute(nullptr);
    if (!ok) vqb_set_error(err, err_size, "the data source cannot be written: %s", statement->getLastError().c_str());
    statement->release();
    return ok;
  }

 private:
  DacConnection* connection_;
};

bool run_plain(SqlwDatabase* db, const char* sql, char* err, size_t err_size) {
  if (db->execute(sql)) return true;
  vqb_set_error(err, err_size, "the repository cannot be written: %s", db->lastError());
  return false;
}

/* The built-in dimensions, threshold and dashboard of every repository.
** Level bounds are the integer bound plus 0.1 when it is inclusive. */
bool write_builtin_resources(SchemaTarget& target, char* err, size_t err_size) {
  static const char* const k_dimensions[] = {"General", "Accuracy", "Consistency", "Structure",
                                             "Integrity", "Validity", "Completeness"};
  double now = VqbDate().asDouble();
  std::string created = std::to_string(now), due = std::to_string(now + 365.0);
  for (int i = 0; i < 7; i++) {
    std::string id = std::to_string(i + 1);
    const char* row[] = {id.c_str(), k_dimensions[i], created.c_str(), created.c_str()};
    if (!target.run("INSERT INTO \"DIMENS\"(DIM_ID, DIM_NAME, DIM_DESC, DIM_CRDAT, DIM_EDDAT, FLDR_ID)"
                    " VALUES(?,?,'',?,?,0)", row, 4, err, err_size))
      return false;
  }
  const char* threshold[] = {created.c_str(), created.c_str()};
  if (!target.run("INSERT INTO \"THRESH\"(THR_ID, THR_NAME, THR_DESC, THR_CRDAT, THR_EDDAT, FLDR_ID,"
                  " LV1_NAME, LV1_LOW, LV1_HIGH, LV1_VAL, LV2_NAME, LV2_LOW, LV2_HIGH, LV2_VAL,"
                  " LV3_NAME, LV3_LOW, LV3_HIGH, LV3_VAL) VALUES(1,'Default','',?,?,0,"
                  " 'Poor',0.1,50,1, 'Fair',50.1,80,2, 'Good',80.1,100.1,3)", threshold, 2, err, err_size))
    return false;
  const char* dashboard[] = {due.c_str(), created.c_str(), created.c_str()};
  if (!target.run("INSERT INTO \"RPTGRP\"(GRP_ID, GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID,"
                  " GRP_DATE, GRP_CRDAT, GRP_EDDAT, FLDR_ID) VALUES(1,'Default','',7,24,1,?,?,?,0)",
                  dashboard, 3, err, err_size))
    return false;
  return target.run("INSERT INTO \"RGMEMB\"(GRP_ID, DIM_ID, THR_ID, WGHT) SELECT 1, DIM_ID, 1, 1.0"
                    " FROM \"DIMENS\"", nullptr, 0, err, err_size);
}

/* Writes every monitoring table and its first rows into the target, in the
** caller's transaction. */
bool write_monitor_tables(SchemaTarget& target, const char* uuid, ra_progress_fn progress, void* ctx,
                          char* err, size_t err_size) {
  std::string version = std::to_string(RA_MONITOR_VERSION);
  for (const MonitorTable& table : k_monitor_tables) {
    if (progress != nullptr) {
      std::string text = std::string("Creating table ") + table.name;
      progress(ctx, text.c_str());
    }
    if (!target.createTable(table, err, err_size)) return false;
  }
  for (const auto& index : k_monitor_indexes)
    if (!target.createIndex(index.name, index.table, index.columns, false, err, err_size)) return false;
  const char* info[] = {"VQREPOSITORY", version.c_str(), uuid};
  if (!target.run("INSERT INTO \"INFO\"(I_TYPE, I_VERS, I_UUID) VALUES(?,?,?)", info, 3, err, err_size))
    return false;
  if (!write_builtin_resources(target, err, err_size)) return false;
  for (const auto& event : k_builtin_events) {
    const char* row[] = {event.code, event.description};
    if (!target.run("INSERT INTO \"EVENT\"(EV_CODE, EV_DESC, EV_ISDEF) VALUES(?,?,1)", row, 2, err, err_size))
      return false;
  }
  return true;
}

/* Writes every table and the first rows of a repository file in the open
** transaction: repoadmin's own tables with the record, then the monitoring
** tables. */
bool write_monitor_schema(SqlwDatabase* db, int max_text, const char* uuid, ra_progress_fn progress,
                          void* ctx, char* err, size_t err_size) {
  if (!run_plain(db, ra_repos_schema_sql(), err, err_size)) return false;
  std::string version = std::to_string(RA_MONITOR_VERSION), longest = std::to_string(max_text);
  FileTarget target(db);
  const char* repository[] = {"File", version.c_str(), uuid, longest.c_str()};
  if (!target.run("INSERT INTO repository(kind, version, uuid, max_text) VALUES(?,?,?,?)", repository, 4, err,
                  err_size))
    return false;
  return write_monitor_tables(target, uuid, progress, ctx, err, err_size);
}

/* Adds the indexes of k_monitor_indexes that the target's catalogue lacks
** and drops the replaced ones there, in one transaction of the target; see
** raUpgradeMonitorFile. */
int upgrade_monitor_indexes(SchemaTarget& target, char* err, size_t err_size) {
  std::set<std::string> have;
  if (!target.listIndexes(&have)) return 0;
  bool missing = false;
  for (const auto& index : k_monitor_indexes) missing = missing || have.count(target.catalogueName(index.name)) == 0;
  for (const char* old : k_replaced_indexes) missing = missing || have.count(target.catalogueName(old)) != 0;
  if (!missing) return 0;
  if (!target.begin(err, err_size)) return -1;
  /* Another opener may have made them since the catalogue was read: only
  ** what is still missing is made. */
  bool ok = true;
  for (const auto& index : k_monitor_indexes)
    if (ok && have.count(target.catalogueName(index.name)) == 0)
      ok = target.createIndex(index.name, index.table, index.columns, true, err, err_size);
  /* The replaced indexes are on JBRUME, the table of the one that replaced
  ** them. */
  for (const char* old : k_replaced_indexes)
    if (ok && have.count(target.catalogueName(old)) != 0) ok = target.dropIndex(old, "JBRUME", err, err_size);
  if (!target.end(ok, err, err_size)) ok = false;
  return ok ? 1 : -1;
}

}  // namespace

int raUpgradeMonitorFile(SqlwDatabase* db, char* err, size_t err_size) {
  if (db == nullptr) {
    vqb_set_error(err, err_size, "no repository file is open");
    return -1;
  }
  FileTarget target(db);
  return upgrade_monitor_indexes(target, err, err_size);
}

int raUpgradeMonitorDataSource(DacConnection* connection, const VqbString& schema, const VqbString& prefix,
                               char* err, size_t err_size) {
  if (connection == nullptr) {
    vqb_set_error(err, err_size, "no data source is connected");
    return -1;
  }
  DataSourceTarget target(connection, schema.str(), prefix.str());
  return upgrade_monitor_indexes(target, err, err_size);
}

extern "C" int ra_create_monitor_file(const char* path, int max_text, const char* uuid,
                                      ra_progress_fn progress, void* ctx, char* err,
                                      size_t err_size) {
  if (path == nullptr || *path == '\0') {
    vqb_set_error(err, err_size, "no repository file is named");
    return -1;
  }
  if (max_text < 1) {
    vqb_set_error(err, err_size, "the longest column text must be at least 1, not %d", max_text);
    return -1;
  }
  /* Made exclusively and private: the file will hold row data and event
  ** settings. An existing file is left as it was. */
  std::string reason;
  SqlwDatabase* db = openSqliteFile(path, SQLW_OPEN_NEW, RA_BUSY_TIMEOUT_MS, &reason);
  if (db == nullptr) {
    vqb_set_error(err, err_size, "the repository file %s cannot be created: %s", path, reason.c_str());
    return -1;
  }
  bool ok = run_plain(db, "BEGIN IMMEDIATE", err, err_size);
  if (ok) {
    ok = write_monitor_schema(db, max_text, uuid != nullptr ? uuid : "", progress, ctx, err, err_size) &&
         run_plain(db, "COMMIT", err, err_size);
    if (!ok) db->execute("ROLLBACK");
  }
  db->close();
  if (!ok) unlink(path);
  return ok ? 0 : -1;
}

extern "C" int ra_create_monitor_data_source(const char* data_source, const char* qualifier, const char* uuid,
                                             char* err, size_t err_size) {
  std::string why;
  DacConnection* connection = dacConnect(data_source != nullptr ? data_source : "", &why);
  if (connection == nullptr) {
    vqb_set_error(err, err_size, "%s", why.c_str());
    return -1;
  }
  VqbString stored, schema, prefix, error;
  if (!raSplitQualifier(VqbString(qualifier != nullptr ? qualifier : ""), connection->getDataSourceKind(),
                        connection->getIdentifierQuote(), &stored, &schema, &prefix, &error)) {
    vqb_set_error(err, err_size, "%s", error.c_str());
    connection->release();
    return -1;
  }
  bool ok = connection->beginTransaction();
  if (!ok) {
    vqb_set_error(err, err_size, "the data source cannot be written: %s", connection->getLastError().c_str());
  } else {
    DataSourceTarget target(connection, schema.str(), prefix.str());
    ok = write_monitor_tables(target, uuid != nullptr ? uuid : "", nullptr, nullptr, err, err_size);
    if (ok && !connection->commit()) {
      vqb_set_error(err, err_size, "the data source cannot be written: %s", connection->getLastError().c_str());
      ok = false;
    }
    if (!ok) connection->rollback();
  }
  connection->release();
  return ok ? 0 : -1;
}

/*
** The data-source back end. Every statement is prepared on the connection
** and released after its call; values are bound by type, and a text longer
** than the repository's longest column text is, when the caller asks for
** it, stored in chunks of BIGSTR and replaced by a marker that the
** long-text cursor resolves again. Table names come from qualifyName: the
** qualifier (checked at open, so that it is a name and holds no quote) and
** the table's own name, in the connection's identifier quote.
**
** Transactions follow the rule shared with the SQLite back end
** (mon_repos.cc): an end asked to roll back, at the outermost level or
** below it, rolls the connection back, so a failed change of several
** statements never commits the rows it had written.
**
** Chunks. A chunk takes at least one character. On kind 9 a chunk whose
** text begins with white space or with the protection text gets it in
** front, and one whose taken characters end with white space or with it
** gets it behind (and then in front as well when the two would begin like
** it); the reader removes one leading and one trailing
** protection text, so every text reads back as written.
**
** Tested by mon_repos_dac_test.cc and mon_repos_open_test.cc.
*/
#include "mon_repos_dac.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>

#include "mon_trace.h"
#include "repoadmin.h"

/* ======================================================================
** The bulk facilities of the connection, as MrBulkInsert sees them
*/

namespace {

// Lends a connection's batch inserter to MrBulkInsert. The wrapper owns the inserter it was given:
// the private destructor releases it, so release() is the one way to end both.
class DacBatch final : public MrBatchInserter {
 public:
  explicit DacBatch(DacBatchInserter* inserter) : inserter_(inserter) {}
  bool declareColumn(int column, int type, int size, int flags) override {
    return inserter_->declareColumn(column, type, size, flags);
  }
  bool setValue(int row, int column, const VqbDatavar& value) override {
    return inserter_->setValue(row, column, value);
  }
  bool executeBatch() override { return inserter_->executeBatch(); }
  VqbString getLastError() override { return inserter_->getLastError(); }
  void release() override { delete this; }

 private:
  // Private, so the object can neither live on the stack nor be deleted from outside. Each wrapper
  // is made with new and ended with release().
  ~DacBatch() override { inserter_->release(); }
  DacBatchInserter* inserter_;
};

// The same wrapping for the row-by-row inserter. Here a row is closed by addRow() instead of being
// addressed by a row number, and release() again ends the wrapper and the inserter together.
class DacRows final : public MrResultSetInserter {
 public:
  explicit DacRows(DacResultSetInserter* inserter) : inserter_(inserter) {}
  bool setValue(int column, const VqbDatavar& value) override { return inserter_->setValue(column, value); }
  bool addRow() override { return inserter_->addRow(); }
  bool flush() override { return inserter_->flush(); }
  VqbString getLastError() override { return inserter_->getLastError(); }
  void release() override { delete this; }

 private:
  ~DacRows() override { inserter_->release(); }
  DacResultSetInserter* inserter_;
};

}  // namespace

// What MonReposDAC::getConnection hands to the bulk inserter. It borrows the connection and does
// not release it; the repository owns this adapter in bulk_ and deletes it in its destructor.
class MrDacBulkConnection final : public MrDataConnection {
 public:
  explicit MrDacBulkConnection(DacConnection* connection) : connection_(connection) {}
  ~MrDacBulkConnection() override = default;
  int getBulkKind() override { return connection_->getBulkKind(); }
  MrBatchInserter* createBatchInserter(const VqbString& insert, int rowsPerBatch) override {
    DacBatchInserter* inserter = connection_->createBatchInserter(insert, rowsPerBatch);
    // A null inserter is passed on as null instead of being wrapped, because the wrapper calls
    // through its pointer without a check. The reason can then be read from getLastError() of the
    // connection.
    return inserter != nullptr ? new DacBatch(inserter) : nullptr;
  }
  MrResultSetInserter* createResultSetInserter(const VqbString& query, int rowsPerBatch) override {
    DacResultSetInserter* inserter = connection_->createResultSetInserter(query, rowsPerBatch);
    return inserter != nullptr ? new DacRows(inserter) : nullptr;
  }
  VqbString getLastError() override { return connection_->getLastError(); }

 private:
  DacConnection* connection_;
};

/* ======================================================================
** Chunks and markers
*/

static bool blank_at(const std::string& text, size_t at) {
  return at < text.size() && isspace((unsigned char)text[at]);
}

// Tells whether the first end bytes of text finish with tail. The end is a parameter so that
// cut_chunk can test the part it is about to take without copying it.
static bool ends_with(const std::string& text, size_t end, const char* tail) {
  size_t n = strlen(tail);
  return end >= n && text.compare(end - n, n, tail) == 0;
}

/* The byte length of the character at a byte offset of text. */
static size_t char_size(const std::string& text, size_t at) {
  // A UTF-8 character has at most four bytes, so a window of four is enough and the cost does not
  // grow with the length of the text.
  return VqbString(text.data() + at, std::min<size_t>(4, text.size() - at)).charOffset(1);
}

/* The bytes of the characters of rest whose start offset is below limit,
** at least one character. */
static size_t take_below(const std::string& rest, long limit) {
  // The limit applies to where a character starts, not where it ends. With nine ASCII letters and
  // limit 6 the result is 6; a two-byte character starting at offset 5 is still taken whole and
  // makes it 7. Because the test comes after the first step, a limit of 0 or below still yields
  // one character, which keeps writeLongText moving. The text must not be empty.
  size_t at = 0;
  do {
    at += char_size(rest, at);
  } while (at < rest.size() && (long)at < limit);
  return at;
}

/* Cuts one chunk with or without the front protection. */
static size_t cut_chunk(const std::string& rest, int longest, bool protect, bool front, std::string* chunk) {
  // The three bytes are the length of the protection text, taken off the room for the text itself.
  long f = front ? 3 : 0;
  size_t taken = take_below(rest, (long)longest - f - 1);
  bool back = false;
  if (protect) {
    // Walks the characters from the start to find where the last taken one begins, since a step
    // back by one byte could land inside a longer character.
    size_t last = 0;
    for (size_t at = 0; at < taken; at += char_size(rest, at)) last = at;
    if (blank_at(rest, last) || ends_with(rest, taken, MR_DAC_PROTECT)) {
      // Cuts again, shorter by three, to make room for the end protection. With longest 10 and
      // "abcdefgh ijk", the first cut takes nine bytes and ends in the blank; the second takes
      // "abcdef" and stores "abcdef_@_". The protection is added even though the new end is no
      // blank, which does no harm because the reader removes it.
      taken = take_below(rest, (long)longest - f - 4);
      back = true;
    }
  }
  chunk->assign(front ? MR_DAC_PROTECT : "");
  chunk->append(rest, 0, taken);
  if (back) chunk->append(MR_DAC_PROTECT);
  // The count is of bytes used up from rest, not of bytes stored: the chunk may be up to six bytes
  // longer through its protection.
  return taken;
}

// Fills chunk with the next piece of rest and returns how far the caller must advance. The front
// is decided first, as it takes room from the text; the end is decided inside cut_chunk, where the
// last character is known.
size_t mrDacCutChunk(const std::string& rest, int longest, bool protect, std::string* chunk) {
  bool front = protect && (blank_at(rest, 0) || rest.compare(0, 3, MR_DAC_PROTECT) == 0);
  size_t taken = cut_chunk(rest, longest, protect, front, chunk);
  /* A few characters and the end protection may begin like the front
  ** protection ("_@" then "_@_"); such a chunk gets the front one too. */
  if (protect && !front && chunk->compare(0, 3, MR_DAC_PROTECT) == 0)
    taken = cut_chunk(rest, longest, protect, true, chunk);
  return taken;
}

// Undoes the protection of one stored chunk; without protect the text is returned as stored. It
// has to stay the exact reverse of mrDacCutChunk, or texts already in BIGSTR would read back
// changed.
std::string mrDacChunkText(const std::string& stored, bool protect) {
  if (!protect) return stored;
  size_t begin = stored.compare(0, 3, MR_DAC_PROTECT) == 0 ? 3 : 0;
  size_t end = stored.size();
  // The end protection counts only if it does not overlap the front one. A stored "_@_@_" has
  // begin 3 and size 5, and 5 is less than 6, so just the front is removed and "@_" remains.
  if (end >= begin + 3 && ends_with(stored, end, MR_DAC_PROTECT)) end -= 3;
  return stored.substr(begin, end - begin);
}

// Accepts a marker only when the whole text is prefix, digits and end, so an ordinary text that
// merely starts like a marker stays a text. The reference is left untouched when the result is
// false.
bool mrDacParseMarker(const char* text, int* reference) {
  size_t prefix = strlen(MR_DAC_MARKER_PREFIX);
  if (text == nullptr || strncmp(text, MR_DAC_MARKER_PREFIX, prefix) != 0) return false;
  const char* digits = text + prefix;
  size_t n = 0;
  while (isdigit((unsigned char)digits[n])) n++;
  // Fifteen digits always fit into a long long, so the sum below cannot overflow before it is
  // compared with the largest int.
  if (n == 0 || n > 15 || strcmp(digits + n, MR_DAC_MARKER_END) != 0) return false;
  long long value = 0;
  for (size_t i = 0; i < n; i++) value = value * 10 + (digits[i] - '0');
  if (value > 2147483647LL) return false;
  *reference = (int)value;
  return true;
}

/* ======================================================================
** Open and close
*/

MonReposDAC::~MonReposDAC() { delete bulk_; }

// Opens in a fixed order: the administration opens the repository object, this object adopts it,
// the qualifier is split, and only then can qualifyName build the name of the INFO table whose
// version is checked. On failure the reason is in lastError_ and connection_ is null.
bool MonReposDAC::open(const VqbString& dataSource, const VqbString& qualifier) {
  RepositoryAdmin* admin = createRepositoryAdmin(1, nullptr);
  if (admin == nullptr) {
    lastError_ = getRepositoryAdminError();
    return false;
  }
  RepositoryObject* object = admin->openDataSourceRepository(dataSource, qualifier, nullptr, nullptr);
  if (object == nullptr) {
    // The error is copied before the administration is released, since it is asked for it through
    // the object itself.
    lastError_ = admin->getLastError();
    admin->release();
    return false;
  }
  adoptRepositoryObject(object);
  admin->release();

  // Borrowed from the adopted object. That is why the failure paths below and close() just clear
  // the pointer and do not release the connection.
  connection_ = object->getConnection();
  kind_ = connection_->getDataSourceKind();
  dataSourceKind_ = kind_;
  /* The administration has checked the qualifier already; this gives its
  ** cased form and parts. */
  VqbString error;
  if (!raSplitQualifier(qualifier, kind_, connection_->getIdentifierQuote(), &qualifier_, &schema_, &prefix_,
                        &error)) {
    lastError_ = error;
    connection_ = nullptr;
    return false;
  }
  // Made before the version query, and kept when that query fails; getConnection still answers
  // null then because it looks at connection_ first.
  bulk_ = new MrDacBulkConnection(connection_);

  VqbString sql;
  sql.format("SELECT I_VERS FROM %s WHERE I_TYPE = ?", qualifyName("INFO", true).c_str());
  VqbDatavar type = VqbDatavar::owning("VQREPOSITORY");
  int version = 0;
  bool ok = queryInt(false, sql, &version, 1, &type);
  if (!ok) {
    setMessage(1050);
  } else {
    schemaVersion_ = version;
    // A newer and an older schema get different messages, and skipVersionCheck_ lets both through.
    // The version found is stored in schemaVersion_ either way, so the index upgrade below runs
    // only for an exact match.
    if (!skipVersionCheck_ && version > MON_SCHEMA_VERSION) {
      setMessage(1051);
      ok = false;
    } else if (!skipVersionCheck_ && version < MON_SCHEMA_VERSION) {
      setMessage(1052);
      ok = false;
    }
  }
  if (!ok) {
    /* The repository object releases the connection with itself. */
    connection_ = nullptr;
    return false;
  }
  /* Tables made before an index joined their form get it now; a database
  ** that cannot be written (or that gives no right to make an index) is
  ** read as it is. */
  if (schemaVersion_ == MON_SCHEMA_VERSION) {
    char why[512] = "";
    // A negative result is a failure. It is written to the trace and does not fail the open, so a
    // read-only database can still be used.
    if (raUpgradeMonitorDataSource(connection_, schema_, prefix_, why, sizeof why) < 0) {
      VqbString text;
      text.format("The indexes of %s stay as they are: %s", dataSource.c_str(), why);
      vqmon_trace_write(text, -1, false);
    }
  }
  lastError_ = "";
  return true;
}

// The pointer is cleared before the base class closes, so that nothing here can reach the
// connection once the adopted object lets it go. getIdentifierQuote then falls back to the double
// quote and getConnection to null.
void MonReposDAC::close() {
  connection_ = nullptr;
  MonitorRepository::close();
}

/* ======================================================================
** Names
*/

VqbString MonReposDAC::qualifyName(const char* table, bool quoted) {
  // With the qualifier "dbo.vq_", table "INFO" and a double quote as the identifier quote, the
  // quoted form is "dbo"."vq_INFO" and the unquoted one vq_INFO. The unquoted form drops the
  // schema because table definitions are given it separately, through getSchema(). Without a dot
  // the qualifier is simply a prefix of the name.
  std::string name = table != nullptr ? table : "";
  std::string qualifier = qualifier_.str();
  size_t dot = qualifier.find('.');
  if (!quoted) return VqbString((dot == std::string::npos ? qualifier : qualifier.substr(dot + 1)) + name);
  std::string q = getIdentifierQuote().str();
  if (dot != std::string::npos) qualifier.replace(dot, 1, q + "." + q);
  return VqbString(q + qualifier + name + q);
}

VqbString MonReposDAC::getSchema() { return schema_; }

VqbString MonReposDAC::getIdentifierQuote() {
  return connection_ != nullptr ? connection_->getIdentifierQuote() : VqbString("\"");
}

bool MonReposDAC::needsJoinParentheses() { return kind_ == 1; }

// The cast to the base class comes before the conversion to void*, because a void pointer may only
// be turned back into the very type it was made from.
void* MonReposDAC::getConnection() { return connection_ != nullptr ? static_cast<MrDataConnection*>(bulk_) : nullptr; }

/* ======================================================================
** Transactions
*/

bool MonReposDAC::beginTransaction() {
  lastError_ = "";
  // When transactionBegin answers false the level is only counted, and the connection is not told
  // of it.
  if (!transactionBegin(transactionDepth_)) return true;
  if (connection_->beginTransaction()) return true;
  lastError_ = connection_->getLastError();
  transactionBeginFailed(transactionDepth_);
  return false;
}

// Unlike beginTransaction, this does not clear lastError_ first: an error that led to the rollback
// must survive, and is joined with the connection's own error below if the rollback fails too.
bool MonReposDAC::endTransaction(bool commit) {
  bool rollback = false, innerRolledBack = false;
  int end = transactionEnd(transactionDepth_, commit, &rollback, &innerRolledBack);
  // Zero means that nothing has to reach the connection and the call succeeds; a negative value is
  // a refused end.
  if (end <= 0) return end == 0;
  if (!(rollback ? connection_->rollback() : connection_->commit())) {
    if (!lastError_.isEmpty())
      setMessage(1066, lastError_, connection_->getLastError());
    else
      setMessage(1067, connection_->getLastError());
    return false;
  }
  // The rollback itself succeeded, but the caller asked for a commit. For example begin, begin,
  // end(false), end(true) rolls back at the last call and returns false, so that the caller does
  // not take its rows for stored.
  if (commit && innerRolledBack) {
    setMessage(1067, "an inner level of the transaction rolled back, so all of it was rolled back");
    return false;
  }
  return true;
}

/* ======================================================================
** Statements
*/

bool MonReposDAC::bindParameter(DacStatement* statement, const VqbDatavar& value, int index, bool longTexts) {
  // Declares and binds one value, choosing the declared type and size from the value itself. With
  // longTexts a text that is too long is first stored in BIGSTR, and the marker is bound in its
  // place.
  int type = value.type();
  VqbDatavar bound = value;
  int size = 0;
  // A value without a type is accepted only as a null, and is then declared as text, since a
  // parameter must be declared with some type.
  if (type == VQB_TYPE_NONE) {
    if (!value.isNull()) {
      lastError_ = "DAC Repository: Invalid parameter value";
      return false;
    }
    type = VQB_TYPE_TEXT;
  }
  if (type == VQB_TYPE_DATE) {
    bound = VqbDatavar();
    // A null date becomes a null of type real, so that the bound value agrees with the type
    // declared for it.
    if (value.isNull()) bound.setNull(VQB_TYPE_REAL);
    else bound.setReal(value.toReal());
    type = VQB_TYPE_REAL;
  } else if (type == VQB_TYPE_TEXT) {
    size_t length = value.isNull() ? 0 : strlen(value.text());
    /* A repository whose longest column text is 0 or less moves nothing. */
    if (length == 0) {
      // Null and empty texts are declared with size 1, so a text parameter is not declared with
      // size 0.
      size = 1;
    } else if (!longTexts || maxTextLength_ <= 0 || length <= (size_t)maxTextLength_) {
      // Lengths are in bytes. With a longest text of 250, a text of 250 bytes is bound whole and
      // one of 251 goes to chunks; without longTexts both are bound whole.
      size = (int)std::min<size_t>(length, 2147483647u);
    } else {
      int reference = 0;
      // The chunks are written while the caller's statement is prepared but not yet run, so they
      // are in the table before the row that names them.
      if (!writeLongText(value.asString(), reference)) return false;
      VqbString marker;
      marker.format(MR_DAC_MARKER_PREFIX "%d" MR_DAC_MARKER_END, reference);
      bound = VqbDatavar::owning(marker.c_str());
      size = (int)marker.length();
    }
  }
  if (!statement->declareParameter(index, type, size, 0) || !statement->bind(index, bound)) {
    setMessage(687, index, statement->getLastError());
    return false;
  }
  return true;
}

// Prepares a statement and binds count values, which must be passed as pointers to VqbDatavar; a
// null pointer stands for a default value. If one value fails, the statement is released here and
// null is returned, so callers have nothing to clean up. The caller's va_list is used up and may
// only be given to va_end.
DacStatement* MonReposDAC::prepareBound(const VqbString& sql, bool longTexts, int count, va_list args) {
  DacStatement* statement = connection_->prepare(sql);
  if (statement == nullptr) {
    lastError_ = connection_->getLastError();
    return nullptr;
  }
  for (int i = 0; i < count; i++) {
    const VqbDatavar* value = va_arg(args, const VqbDatavar*);
    VqbDatavar none;
    if (!bindParameter(statement, value != nullptr ? *value : none, i, longTexts)) {
      statement->release();
      return nullptr;
    }
  }
  return statement;
}

// Runs a statement that returns no rows. rows may be null when the count is of no interest. The
// error is read from the statement before it is released.
bool MonReposDAC::execute(bool longTexts, const VqbString& sql, int* rows, int count, ...) {
  lastError_ = "";
  va_list args;
  va_start(args, count);
  DacStatement* statement = prepareBound(sql, longTexts, count, args);
  va_end(args);
  if (statement == nullptr) return false;
  bool ok = statement->execute(rows);
  if (!ok) lastError_ = statement->getLastError();
  statement->release();
  return ok;
}

DmonCursor* MonReposDAC::openQuery(bool longTexts, const VqbString& sql, int count, ...) {
  lastError_ = "";
  va_list args;
  va_start(args, count);
  // Parameters of a query are bound as they are, whatever longTexts says: that flag only chooses
  // the cursor, and a query must not write chunks.
  DacStatement* statement = prepareBound(sql, false, count, args);
  va_end(args);
  if (statement == nullptr) return nullptr;
  DacResultSet* results = statement->executeQuery();
  if (results == nullptr) {
    lastError_ = statement->getLastError();
    statement->release();
    return nullptr;
  }
  // The result set is used after its statement is released, here and in queryInt, so it has to
  // stay valid without the statement.
  statement->release();
  if (!longTexts) return new MrDacCursor(results);
  MrDacLongStringCursor* cursor = new MrDacLongStringCursor();
  // init() takes over the result set and releases it whether it succeeds or not, so it must not be
  // released again here.
  if (!cursor->init(this, results)) {
    cursor->release();
    return nullptr;
  }
  return cursor;
}

// Reads the first column of the first row. A query without rows is a failure with its own message,
// and out is written only on success, so a caller's default survives.
bool MonReposDAC::queryInt(bool, const VqbString& sql, int* out, int count, ...) {
  lastError_ = "";
  va_list args;
  va_start(args, count);
  DacStatement* statement = prepareBound(sql, false, count, args);
  va_end(args);
  if (statement == nullptr) return false;
  DacResultSet* results = statement->executeQuery();
  if (results == nullptr) {
    lastError_ = statement->getLastError();
    statement->release();
    return false;
  }
  statement->release();
  bool ok = false;
  switch (results->next()) {
    case DAC_ROW:
      *out = results->getValue(0).toInt();
      ok = true;
      break;
    case DAC_END: setMessage(1053); break;
    default: lastError_ = results->getLastError(); break;
  }
  results->release();
  return ok;
}

// The returned object owns the statement, and the caller ends both with release(). Values bound
// through it do not pass through bindParameter, so a long text is not moved to BIGSTR.
MonitorRepositoryStatement* MonReposDAC::prepare(const VqbString& sql) {
  DacStatement* statement = connection_->prepare(sql);
  if (statement == nullptr) {
    lastError_ = connection_->getLastError();
    return nullptr;
  }
  return new MonReposStmtDAC(statement);
}

bool MonReposStmtDAC::declareParameter(int index, int type, int size) {
  // Booleans are declared as integers, as createTable does for metric columns.
  if (statement_->declareParameter(index, type == VQB_TYPE_BOOL ? VQB_TYPE_INT : type, size, 0)) return true;
  lastError_ = statement_->getLastError();
  return false;
}

bool MonReposStmtDAC::bind(int index, const VqbDatavar& value) {
  if (statement_->bind(index, value)) return true;
  lastError_ = statement_->getLastError();
  return false;
}

bool MonReposStmtDAC::execute() {
  if (statement_->execute(nullptr)) return true;
  lastError_ = statement_->getLastError();
  return false;
}

void MonReposStmtDAC::release() {
  statement_->release();
  delete this;
}

/* ======================================================================
** Long texts
*/

bool MonReposDAC::writeLongText(const VqbString& text, int& reference) {
  int longest = maxTextLength_;
  // A text that fits is refused without a message; bindParameter calls this only for longer ones.
  if (longest <= 0 || text.length() <= (size_t)longest) return false;
  VqbDatavar id;
  if (!nextUniqueId("BIGSTR", &id)) return false;
  int ref = id.toInt();
  VqbString sql;
  sql.format("INSERT INTO %s (BS_REFID, BS_SEQ, BS_DATA) VALUES (?,?,?)", qualifyName("BIGSTR", true).c_str());
  DacStatement* statement = connection_->prepare(sql);
  if (statement == nullptr) {
    lastError_ = connection_->getLastError();
    return false;
  }
  statement->declareParameter(0, VQB_TYPE_INT, 0, 0);
  statement->declareParameter(1, VQB_TYPE_INT, 0, 0);
  statement->declareParameter(2, VQB_TYPE_TEXT, longest, 0);
  const std::string& all = text.str();
  std::string chunk;
  VqbDatavar refValue, seqValue;
  refValue.setInt(ref);
  // With longest 10, no protection and 25 ASCII letters, the chunks hold 9, 9 and 7 letters under
  // the sequence numbers 0, 1 and 2. The position advances by the bytes used up, not by the
  // chunk's length, which may include protection.
  for (size_t at = 0, seq = 0; at < all.size(); seq++) {
    seqValue.setInt((int64_t)seq);
    // The few bytes beyond longest keep the last character whole: it starts at longest - 2 at the
    // latest and has at most four bytes, so it ends inside the window. The copy also stays small
    // for a very long text.
    at += mrDacCutChunk(all.substr(at, (size_t)longest + 8), longest, protects(), &chunk);
    if (!statement->bind(0, refValue) || !statement->bind(1, seqValue) ||
        !statement->bind(2, VqbDatavar::owning(chunk.c_str())) || !statement->execute(nullptr)) {
      lastError_ = statement->getLastError();
      statement->release();
      return false;
    }
  }
  statement->release();
  reference = ref;
  return true;
}

// Joins the chunks of a reference in the order of BS_SEQ. The count lets a caller tell an empty
// text from a reference without chunks, and text is replaced only if the rows were read to their
// end, so no half text is returned.
bool MonReposDAC::readChunks(int reference, VqbString& text, int* chunks) {
  *chunks = 0;
  VqbString sql;
  sql.format("SELECT BS_DATA FROM %s WHERE BS_REFID = %d ORDER BY BS_SEQ", qualifyName("BIGSTR", true).c_str(),
             reference);
  DacResultSet* results = connection_->openResultSet(sql);
  if (results == nullptr) {
    lastError_ = connection_->getLastError();
    return false;
  }
  std::string all;
  int rc;
  while ((rc = results->next()) == DAC_ROW) {
    VqbDatavar value = results->getValue(0);
    all += mrDacChunkText(value.isNull() ? "" : value.text(), protects());
    ++*chunks;
  }
  bool ok = rc == DAC_END;
  if (!ok) lastError_ = results->getLastError();
  results->release();
  if (ok) text = VqbString(all);
  return ok;
}

// A reference without chunks gives an empty text and true here; getString of the long-text cursor
// calls readChunks itself because it needs to tell the two apart.
bool MonReposDAC::readLongText(int reference, VqbString& text) {
  int chunks = 0;
  return readChunks(reference, text, &chunks);
}

/* ======================================================================
** Cursors
*/

MrDacCursor::~MrDacCursor() {
  if (cache_ != nullptr) cache_->release();
  if (results_ != nullptr) results_->release();
}

void MrDacCursor::release() { delete this; }

// Returns 1 for a row, 0 at the end and 2 for an error. The result set is released as soon as its
// end is reached, so a further call without a cache returns 2, and the value methods then give
// empty values.
int MrDacCursor::next() {
  if (cache_ != nullptr) return cache_->next();
  if (results_ == nullptr) return 2;
  switch (results_->next()) {
    case DAC_ROW: return 1;
    case DAC_END:
      results_->release();
      results_ = nullptr;
      return 0;
    default: return 2;
  }
}

int MrDacCursor::getColumnCount() {
  if (cache_ != nullptr) return cache_->getColumnCount();
  return results_ != nullptr ? results_->getColumnCount() : 0;
}

VqbString MrDacCursor::getColumnName(int index) {
  if (cache_ != nullptr) return cache_->getColumnName(index);
  return results_ != nullptr ? results_->getColumnName(index) : VqbString();
}

VqbDatavar MrDacCursor::getValue(int index) {
  if (cache_ != nullptr) return cache_->getValue(index);
  return results_ != nullptr ? results_->getValue(index) : VqbDatavar();
}

VqbString MrDacCursor::getString(int index) {
  if (cache_ != nullptr) return cache_->getString(index);
  return results_ != nullptr ? results_->getValue(index).asString() : VqbString();
}

int MrDacCursor::getInt(int index) {
  if (cache_ != nullptr) return cache_->getInt(index);
  return results_ != nullptr ? results_->getValue(index).toInt() : 0;
}

double MrDacCursor::getDouble(int index) {
  if (cache_ != nullptr) return cache_->getDouble(index);
  return results_ != nullptr ? results_->getValue(index).toReal() : 0.0;
}

bool MrDacCursor::isNull(int index) {
  if (cache_ != nullptr) return cache_->isNull(index);
  return results_ == nullptr || results_->getValue(index).isNull();
}

// Reads the remaining rows into memory, after which the other methods answer from the cache. A row
// that was already passed is not in it, so call this before the first next() if the whole result
// is wanted.
bool MrDacCursor::cacheRows() {
  if (cache_ != nullptr) return true;
  MrCacheCursor* cache = new MrCacheCursor();
  if (!cache->load(this)) {
    cache->release();
    return false;
  }
  // Set only after loading: load() reads through this same cursor, and with cache_ already set
  // next() would ask the cache being filled.
  cache_ = cache;
  return true;
}

bool MrDacCursor::reset() {
  // The first reset makes the cache, because the live result set is only read forwards.
  if (cache_ == nullptr && !cacheRows()) return false;
  return cache_->reset();
}

MrDacLongStringCursor::~MrDacLongStringCursor() {
  if (cache_ != nullptr) cache_->release();
}

// Loads the rows before the first text is resolved, so the result set is released by the time
// getString runs its own queries on the same connection. The repository pointer is kept for those
// queries and must outlive the cursor.
bool MrDacLongStringCursor::init(MonReposDAC* repository, DacResultSet* results) {
  repository_ = repository;
  MrDacCursor* wrapper = new MrDacCursor(results);
  bool ok = wrapper->cacheRows();
  // takeCache() hands the cache over, so that releasing the wrapper ends the result set but not
  // the rows.
  if (ok) cache_ = wrapper->takeCache();
  wrapper->release();
  return ok;
}

VqbString MrDacLongStringCursor::getString(int index) {
  if (cache_ == nullptr) return VqbString();
  VqbString stored = cache_->getString(index);
  int reference = 0;
  if (!mrDacParseMarker(stored.c_str(), &reference)) return stored;
  /* A reference that names no chunks is no long text. */
  VqbString text;
  int chunks = 0;
  // If the chunks cannot be read, or there are none, the stored text is returned unchanged. A
  // user's text that happens to look like a marker therefore still reads as written, unless its
  // number is a reference in use.
  return repository_->readChunks(reference, text, &chunks) && chunks > 0 ? text : stored;
}

/* ======================================================================
** Historic metric tables
*/

bool MonReposDAC::createTable(bool standard, int n, int g, const int* groupTypes, const int* groupSizes, int m,
                              const int* metricTypes, const int* metricSizes) {
  // Without metrics there is nothing to store, so no table is made and the call succeeds.
  if (m <= 0) return true;
  bool lower = usesLowerCaseNames();
  DacTableDefinition* def = connection_->getTableDefinition(VqbString(""), VqbString(""), VqbString(""));
  if (def == nullptr) return false;
  VqbString table, column;
  table.format("%s%d", standard ? "HSM" : "HCM", n);
  def->setName(qualifyName(table.c_str(), false));
  def->setSchema(getSchema());
  bool ok = true;
  // The order of the columns is relied on later: markHistoricIndexes and dropIndexes find them by
  // position. With n 4, two groups and two metrics the standard table is HSM4 with FIELDIDX,
  // GRPFLD1, GRPFLD2, SM1, SM2; the custom one, HCM4, starts at GRPFLD1.
  if (standard) ok = def->addColumn(VqbString(lower ? "fieldidx" : "FIELDIDX"), VQB_TYPE_INT, 0) != nullptr;
  const char* group = standard && lower ? "grpfld" : "GRPFLD";
  const char* metric = standard ? (lower ? "sm" : "SM") : (lower ? "cm" : "CM");
  for (int i = 0; ok && i < g; i++)
    ok = def->addColumn(column.format("%s%d", group, i + 1), groupTypes[i], groupSizes[i]) != nullptr;
  for (int i = 0; ok && i < m; i++)
    ok = def->addColumn(column.format("%s%d", metric, i + 1),
                        metricTypes[i] == VQB_TYPE_BOOL ? VQB_TYPE_INT : metricTypes[i], metricSizes[i]) != nullptr;
  if (ok && kind_ == 14) {
    // Added last, so the positions of the other columns stay the same. The clause appended to the
    // statement below names this column, so the two must change together.
    DacColumn* identity = def->addColumn(VqbString("TDPIFLD"), VQB_TYPE_INT, 0);
    ok = identity != nullptr;
    if (ok)
      identity->setSqlType(VqbString(
          "INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 1 MAXVALUE 2147483647 NO CYCLE)"));
  }
  if (!ok) {
    lastError_ = def->getLastError();
    def->release();
    return false;
  }
  VqbString sql = def->getCreateTableStatement();
  def->release();
  if (kind_ == 14) sql.append(" PRIMARY INDEX (TDPIFLD)");
  return execute(false, sql, nullptr, 0);
}

bool MonReposDAC::createStandardMetricTable(int n, int g, const int* groupTypes, const int* groupSizes, int m,
                                            const int* metricTypes, const int* metricSizes) {
  return createTable(true, n, g, groupTypes, groupSizes, m, metricTypes, metricSizes);
}

bool MonReposDAC::createCustomMetricTable(int n, int g, const int* groupTypes, const int* groupSizes, int m,
                                          const int* metricTypes, const int* metricSizes) {
  return createTable(false, n, g, groupTypes, groupSizes, m, metricTypes, metricSizes);
}

// Returns the definition of a table in the database, which the caller must release, or null. The
// name is filled in either way, for use in a message. Creating indexes treats null as a failure,
// while the drops treat it as work already done.
DacTableDefinition* MonReposDAC::existingTable(bool standard, int n, VqbString* name) {
  VqbString table;
  table.format("%s%d", standard ? "HSM" : "HCM", n);
  *name = qualifyName(table.c_str(), false);
  return connection_->getTableDefinition(*name, getSchema(), VqbString(""));
}

// Marks a column for indexing only if the expected name stands at that position, so a table of
// another shape gets no index on the wrong column.
bool MonReposDAC::markIndexColumn(DacTableDefinition* definition, int column, const VqbString& expected) {
  if (column < 0 || column >= definition->getColumnCount()) return false;
  DacColumn* c = definition->getColumn(column);
  if (c == nullptr) {
    setMessage(1055, definition->getLastError());
    return false;
  }
  /* Column names of SQL compare without regard to case. */
  if (!c->getName().equals(expected, false)) {
    setMessage(1056, column, expected);
    return false;
  }
  c->setIndex(true);
  return true;
}

// For a standard table with two groups this marks columns 0, 1 and 2; for a custom one, which has
// no FIELDIDX, columns 0 and 1.
bool MonReposDAC::markHistoricIndexes(DacTableDefinition* definition, bool standard, int g) {
  VqbString name;
  int first = 0;
  if (standard) {
    if (!markIndexColumn(definition, 0, VqbString(usesLowerCaseNames() ? "fieldidx" : "FIELDIDX"))) return false;
    first = 1;
  }
  for (int i = 1; i <= g; i++)
    if (!markIndexColumn(definition, first + i - 1, name.format("GRPFLD%d", i))) return false;
  return true;
}

// With the qualifier "vq_" and n 4, a standard table's indexes are vq_HS4F, vq_HS4G0 and vq_HS4G1,
// and a custom table's vq_HC4G0 and vq_HC4G1. Creating and dropping both get their names here, so
// a change would leave existing indexes that can no longer be dropped by name.
VqbString MonReposDAC::indexName(bool standard, int n, int j) {
  VqbString name;
  if (standard)
    name.format("%s%s%d%s", qualifier_.c_str(), "HS", n, j == 0 ? "F" : ("G" + std::to_string(j - 1)).c_str());
  else
    name.format("%s%s%dG%d", qualifier_.c_str(), "HC", n, j);
  return name;
}

bool MonReposDAC::indexes(bool standard, int n, int g) {
  VqbString table;
  DacTableDefinition* def = existingTable(standard, n, &table);
  if (def == nullptr) {
    setMessage(1054, table);
    return false;
  }
  // The marks exist only in this definition in memory; the statements below turn them into indexes
  // in the database. The loop stops at the first one that fails, and the indexes made before it
  // are not taken back here.
  bool ok = markHistoricIndexes(def, standard, g);
  for (int j = 0; ok && j < def->getIndexCount(); j++)
    ok = execute(false, def->getCreateIndexStatement(j, indexName(standard, n, j)), nullptr, 0);
  def->release();
  return ok;
}

bool MonReposDAC::createStandardMetricIndexes(int n, int g) { return indexes(true, n, g); }

bool MonReposDAC::createCustomMetricIndexes(int n, int g) { return indexes(false, n, g); }

bool MonReposDAC::dropIndexes(bool standard, int n) {
  VqbString table;
  DacTableDefinition* def = existingTable(standard, n, &table);
  if (def == nullptr) return true;
  int g = 0;
  // Marks the same columns in the same order as at creation, so that index j gets the same name
  // again. The number of groups is not passed in, so it is counted from the repository.
  bool ok = (!standard || markIndexColumn(def, 0, VqbString("FIELDIDX"))) && countHistoricGroupFields(n, &g);
  for (int i = 1; ok && i <= g; i++) {
    VqbString name;
    ok = markIndexColumn(def, standard ? i : i - 1, name.format("GRPFLD%d", i));
  }
  if (!ok) {
    def->release();
    return false;
  }
  // The results are ignored on purpose: an index that is already gone must not keep the others
  // from being dropped. lastError_ is cleared afterwards so that no such failure shows through a
  // successful call.
  for (int j = 0; j < def->getIndexCount(); j++)
    execute(false, def->getDropIndexStatement(j, indexName(standard, n, j)), nullptr, 0);
  def->release();
  lastError_ = "";
  return true;
}

bool MonReposDAC::dropStandardMetricIndexes(int n) { return dropIndexes(true, n); }

bool MonReposDAC::dropCustomMetricIndexes(int n) { return dropIndexes(false, n); }

bool MonReposDAC::dropTable(bool standard, int n) {
  VqbString table;
  DacTableDefinition* def = existingTable(standard, n, &table);
  if (def == nullptr) return true;
  // The statement is copied out before the definition that builds it is released.
  VqbString sql = def->getDropTableStatement();
  def->release();
  return execute(false, sql, nullptr, 0);
}

bool MonReposDAC::dropStandardMetricTable(int n) { return dropTable(true, n); }

bool MonReposDAC::dropCustomMetricTable(int n) { return dropTable(false, n); }

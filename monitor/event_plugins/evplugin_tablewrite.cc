/* The table write action and the connection pool that the table write
** actions of a process share.
**
** Names. Schema, table and column names come from the event data, so the
** statement never takes them raw: each is written between the
** connection's identifier quotes with every quote inside doubled, and a
** connection without a quote text accepts only plain identifiers (a
** letter or '_', then letters, digits, '_', '$' or '#'). Values are always
** bound, one "?" per column.
**
** Tested by evplugin_tablewrite_test.cc. */
#include "evplugin_tablewrite.h"

#include "evt_plugin_dom.h"

namespace {

const char kSource[] = "event_plugins/evplugin_tablewrite";

// Tells whether a name may stand in the statement without quotes. The ranges are spelled out, so
// the result does not depend on the locale and letters outside ASCII are refused. RULE_1 passes;
// 1STAGE, RULE VAL and an empty name do not.
bool plainIdentifier(const std::string& name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '$' && c != '#') return false;
  return true;
}

}  // namespace

/* ---- the pool -------------------------------------------------------- */

TableWriteConnPool* TableWriteConnPool::take() {
  // getRef counts a reference for this caller when the pool is registered, so a successful take
  // needs one drop.
  if (void* held = VqbSingleton::getRef(TABLE_WRITE_POOL_NAME)) return static_cast<TableWriteConnPool*>(held);
  // Made before anything is registered, so a failure here leaves no pool under the name.
  DacDataSource* source = dacCreateDataSource(0);
  if (source == nullptr) return nullptr;
  TableWriteConnPool* made = new TableWriteConnPool(source);
  void* shared = VqbSingleton::createRef(TABLE_WRITE_POOL_NAME, made);
  /* Another thread registered its pool first: use that one. */
  if (shared != made) delete made;
  return static_cast<TableWriteConnPool*>(shared);
}

void TableWriteConnPool::drop(TableWriteConnPool* pool) {
  /* The name is forgotten with the last reference, so a later take makes
  ** a new pool while this one is freed. */
  if (VqbSingleton::decRef(TABLE_WRITE_POOL_NAME)) delete pool;
}

// Releases the connections, whatever their use counts, before the data source that made them.
TableWriteConnPool::~TableWriteConnPool() {
  for (auto& e : entries_) e.second.connection->release();
  entries_.clear();
  source_->release();
}

// The mutex is held during the connect too, so two threads asking for the same new text cannot
// both make a connection. Other users of the pool wait meanwhile.
DacConnection* TableWriteConnPool::acquire(const VqbString& connectText, VqbString* error) {
  std::lock_guard<std::mutex> hold(mutex_);
  // The key is the text as the caller gave it, not the resolved one, so two spellings of one data
  // source get two connections.
  auto it = entries_.find(connectText.str());
  if (it != entries_.end()) {
    it->second.uses++;
    return it->second.connection;
  }
  VqbString resolved;
  DacConnection* connection = nullptr;
  if (source_->resolveConnectText(connectText, &resolved, 0, 0)) connection = source_->connect(resolved, 0, 0);
  if (connection == nullptr) {
    if (error != nullptr) *error = source_->getLastError();
    return nullptr;
  }
  entries_[connectText.str()] = Entry{connection, 1};
  return connection;
}

void TableWriteConnPool::release(const VqbString& connectText) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = entries_.find(connectText.str());
  if (it == entries_.end()) return;
  // With two uses the first release leaves one and keeps the connection; the second reaches 0,
  // releases it and removes the entry, so the next acquire connects anew.
  if (--it->second.uses > 0) return;
  it->second.connection->release();
  entries_.erase(it);
}

int TableWriteConnPool::useCount(const VqbString& connectText) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = entries_.find(connectText.str());
  return it == entries_.end() ? 0 : it->second.uses;
}

/* ---- the action ------------------------------------------------------ */

bool EvtPluginTableWrite::appendName(std::string& sql, const VqbString& name, const std::string& quote) {
  const std::string& text = name.str();
  if (quote.empty()) {
    if (!plainIdentifier(text)) {
      lastError_.format("The table write name %s is not a plain identifier", text.c_str());
      return false;
    }
    sql += text;
    return true;
  }
  sql += quote;
  // The quote text may be longer than one character, so it is compared and skipped as a whole.
  // With the quote " the name RE"S becomes "RE""S".
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, quote.size(), quote) == 0) {
      sql += quote;
      sql += quote;
      at += quote.size();
    } else {
      sql += text[at++];
    }
  }
  sql += quote;
  return true;
}

// The pointer is set to null so that a run after a failed init stops at its first check and a
// second drop does nothing.
void EvtPluginTableWrite::dropStatement() {
  if (statement_ != nullptr) statement_->release();
  statement_ = nullptr;
}

bool EvtPluginTableWrite::init(DmonEventMonEngine* engine, DmonEventData* data, int, VqbString&,
                               VqbString& eventXml) {
  engine_ = engine;
  macros_.setEngine(engine);
  macros_.setEventData(data);
  // Dropped before any step can fail, and before the connection it was prepared on is given back
  // further down.
  dropStatement();
  sql_.clear();
  VqDom dom;
  if (!evtPluginLoad(dom, eventXml, lastError_)) return false;
  VqDomNode root = dom.getRoot();
  if (!evtPluginNameIs(root, "tablewrite")) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 383, kSource, __LINE__);
    return false;
  }
  VqbString table, schema, catalog, connect;
  std::vector<VqbString> columns, rowFields;
  fieldIndex_.clear();
  // The children may come in any order. Of a repeated table, schema, catalog or connect the last
  // one counts, while several fields elements add their columns together.
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (evtPluginNameIs(c, "table")) {
      table = c.getValue();
    } else if (evtPluginNameIs(c, "schema")) {
      schema = c.getValue();
    } else if (evtPluginNameIs(c, "catalog")) {
      catalog = c.getValue();
    } else if (evtPluginNameIs(c, "connect")) {
      connect = c.getValue();
    } else if (evtPluginNameIs(c, "fields")) {
      for (VqDomNode f = c.getFirstChild(); !f.null(); f = f.getNextSibling()) {
        if (!evtPluginNameIs(f, "field")) continue;
        VqbString name = f.getAttributeValue("name");
        columns.push_back(name.isNull() ? VqbString("") : name);
        rowFields.push_back(f.getValue());
        // Keeps fieldIndex_ as long as columns and rowFields; the real index is looked up after
        // the prepare.
        fieldIndex_.push_back(-1);
      }
    }
  }
  if (table.isEmpty()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 384, kSource, __LINE__);
    return false;
  }
  if (connect.isEmpty()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 390, kSource, __LINE__);
    return false;
  }
  VqbString expanded;
  // Expanded before it becomes the pool's key: DSN=%%WHERE%% with quoted in the field WHERE shares
  // the connection of DSN=quoted. If the expansion fails, the text is used as written.
  if (macros_.expand(connect, expanded)) connect = expanded;
  columnCount_ = (int)columns.size();
  if (columnCount_ == 0) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 386, kSource, __LINE__);
    return false;
  }
  if (pool_ == nullptr) pool_ = TableWriteConnPool::take();
  if (pool_ == nullptr) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 387, kSource, __LINE__, "no data source object");
    return false;
  }
  /* A second init gives back the connection of the first. */
  if (!connectKey_.isNull()) pool_->release(connectKey_);
  // Stays null until the new acquire succeeds; otherwise release would give the old use back a
  // second time.
  connectKey_.setNull();
  VqbString why;
  connection_ = pool_->acquire(connect, &why);
  if (connection_ == nullptr) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 387, kSource, __LINE__, why);
    return false;
  }
  // From here the action holds one use. The error returns below keep it until release or a later
  // init gives it back.
  connectKey_ = connect;
  std::string quote = connection_->getIdentifierQuote().str();
  catalogSwitch_ = false;
  catalog_ = "";
  VqbDatavar info;
  bool switches = false;
  // The catalog counts only if the connection reports that it can switch and the event names one;
  // elsewhere it is ignored without an error.
  if (connection_->getInfo(DAC_INFO_CATALOG, &info) && info.asBool(&switches) && switches && !catalog.isEmpty()) {
    catalogSwitch_ = true;
    catalog_ = catalog;
    connection_->setCatalog(catalog_);
  }
  std::string sql = "INSERT INTO ";
  if (!schema.isEmpty()) {
    if (!appendName(sql, schema, quote)) return false;
    sql += '.';
  }
  if (!appendName(sql, table, quote)) return false;
  sql += " (";
  for (int c = 0; c < columnCount_; c++) {
    if (c > 0) sql += ',';
    if (!appendName(sql, columns[(size_t)c], quote)) return false;
  }
  sql += ") VALUES (";
  // Two columns give ?,? in the order of the column list, so column c is also parameter c below.
  for (int c = 0; c < columnCount_; c++) sql += c > 0 ? ",?" : "?";
  sql += ')';
  sql_ = sql;
  statement_ = connection_->prepare(VqbString(sql));
  if (statement_ == nullptr) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 388, kSource, __LINE__, connection_->getLastError());
    return false;
  }
  int fieldCount = data != nullptr ? data->getFieldCount() : 0;
  for (int c = 0; c < columnCount_; c++) {
    int found = -1;
    // The first row field that matches without regard to case feeds the column. Without a match
    // the index stays -1, and the parameter is declared as text so that run can still bind a null
    // to it.
    for (int f = 0; f < fieldCount && found < 0; f++)
      if (data->getFieldName(f).compare(rowFields[(size_t)c], false) == 0) found = f;
    fieldIndex_[(size_t)c] = found;
    if (found >= 0)
      statement_->declareParameter(c, data->getFieldType(found), data->getFieldLength(found), 0);
    else
      statement_->declareParameter(c, VQB_TYPE_TEXT, 1, 0);
  }
  return true;
}

bool EvtPluginTableWrite::run(DmonEventData* data) {
  if (statement_ == nullptr) return false;
  for (int c = 0; c < columnCount_; c++) {
    int f = fieldIndex_[(size_t)c];
    statement_->bind(c, f < 0 || data == nullptr ? VqbDatavar() : data->getFieldValue(f));
  }
  bool took = false;
  // Another action may have moved the shared connection to its own catalog since init, so the
  // catalog is set again before the insert. The acquire finds the connection the statement was
  // prepared on, because this action still holds a use of it.
  if (catalogSwitch_ && !catalog_.isEmpty()) {
    VqbString why;
    DacConnection* connection = pool_->acquire(connectKey_, &why);
    if (connection == nullptr) {
      lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 387, kSource, __LINE__, why);
      return false;
    }
    took = true;
    connection->setCatalog(catalog_);
  }
  bool ok = statement_->execute(nullptr);
  // Given back before the result is looked at, so a failed insert leaves no extra use behind.
  if (took) pool_->release(connectKey_);
  if (ok) return true;
  lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 389, kSource, __LINE__, statement_->getLastError());
  return false;
}

// The order matters: the statement goes before the connection it was prepared on, and the use is
// given back before the pool reference, whose drop may free the pool.
void EvtPluginTableWrite::release() {
  dropStatement();
  if (pool_ != nullptr) {
    if (!connectKey_.isNull()) pool_->release(connectKey_);
    TableWriteConnPool::drop(pool_);
    pool_ = nullptr;
  }
  delete this;
}

DmonEventPlugin* createEvtPluginTableWrite() { return new EvtPluginTableWrite(); }

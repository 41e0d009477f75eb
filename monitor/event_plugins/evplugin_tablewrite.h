/* The action of the event code "TABLEWRITE": each firing inserts one row
** into a table of a data source, its columns fed from fields of the
** triggering row. The INSERT is built and prepared once, at init, on a
** connection that every table-write action of the process with the same
** connect text shares through one pool. Tested by
** evplugin_tablewrite_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVPLUGIN_TABLEWRITE_H
#define MONITOR_EVENT_PLUGINS_EVPLUGIN_TABLEWRITE_H

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dataaccess.h"
#include "evt_plugin_macros.h"
#include "vqmon_plugin.h"

/* The name under which the pool is shared in the process (VqbSingleton). */
#define TABLE_WRITE_POOL_NAME "EVTPLUGINTABLEWRITE_CONNPOOL"

/* The connections of the table-write actions of the process: one per
** connect text, with a use count. Its operations take the pool's mutex,
** so that executors on several threads may share it. */
class TableWriteConnPool {
 public:
  /* The process's pool with one more reference, made and registered by
  ** the first caller; null when no data source object can be made. */
  static TableWriteConnPool* take();
  /* Gives a reference back; the last one frees the pool (the connections
  ** still in it and its data source). */
  static void drop(TableWriteConnPool* pool);

  /* The connection of the connect text with its use count raised, made on
  ** the first use. Null with the data source's text in *error; the map is
  ** unchanged then. */
  DacConnection* acquire(const VqbString& connectText, VqbString* error);
  /* Lowers the use count; the last use releases the connection. */
  void release(const VqbString& connectText);
  /* The use count of a connect text (0: no connection). */
  int useCount(const VqbString& connectText);

 private:
  struct Entry {
    DacConnection* connection;
    int uses;
  };
  explicit TableWriteConnPool(DacDataSource* source) : source_(source) {}
  ~TableWriteConnPool();
  std::mutex mutex_;
  DacDataSource* source_;
  std::map<std::string, Entry> entries_;
};

/* Derives from the contract directly: the class has no destructor slot,
** release frees it. */
class EvtPluginTableWrite final : public DmonEventPlugin {
 public:
  VqbString getLastError() override { return lastError_; }
  void setOption(int, void*) override {}
  bool init(DmonEventMonEngine* engine, DmonEventData* data, int ruleId, VqbString& eventCode,
            VqbString& eventXml) override;
  /* false, doing nothing, after a failed init. */
  bool run(DmonEventData* data) override;
  bool end(DmonEventData*) override { return true; }
  void release() override;

  /* The INSERT text built by the last init (empty before). */
  const std::string& statementText() const { return sql_; }

 private:
  ~EvtPluginTableWrite() = default;
  /* Writes name between the quote text, every quote inside doubled; with
  ** an empty quote only a plain identifier, else false with the last
  ** error set. */
  bool appendName(std::string& sql, const VqbString& name, const std::string& quote);
  void dropStatement();

  DacStatement* statement_ = nullptr;
  DmonEventMonEngine* engine_ = nullptr;
  VqbString lastError_;
  int columnCount_ = 0;
  std::vector<int> fieldIndex_; /* per column: the row field feeding it, -1 none */
  EvtPluginMacros macros_;
  VqbString connectKey_;        /* null while no connection is held */
  TableWriteConnPool* pool_ = nullptr;
  DacConnection* connection_ = nullptr;
  bool catalogSwitch_ = false;
  VqbString catalog_;
  std::string sql_;
};

DmonEventPlugin* createEvtPluginTableWrite();

#endif /* MONITOR_EVENT_PLUGINS_EVPLUGIN_TABLEWRITE_H */

/*
** Job lineage: the rows of the outside objects that a job's nodes name
** (files, profiles, rules, tables and the others), gathered from each
** node's "__LINEAGE" discovery into one cursor, and handed row by row to
** the resource manager of the repository resources, which records the job
** as a process job and answers the analysis as text.
**
** The handlers fix the order in which each type's parameters reach its
** operation; "PROFILE" and "RULE" swap their second and third parameters.
** Tested by job_lineage_test.cc.
*/
#include "flowbase.h"
#include "impl_we_job.h"
#include "repoassets.h"
#include "wfcall.h"

namespace {

// Gathers lineage rows from the nodes and replays them as calls on the resource manager.
// buildLineageCursor runs each node's discovery and copies the rows; getLineageCursor hands that
// cursor out, while analyzeLineage picks a handler by the type in column 0 and then analyses the
// object for the job path. buildLineageCursor takes no lock itself, so both callers hold the job
// lock around it. fillLineageHandlers must have run before an analysis, or the rows pass without
// effect.
const char* const k_lineage_columns[] = {"Lineage type", "Param 1", "Param 2", "Param 3", "Param 4", "Param 5"};

/* The texts of parameters 1 to 5 of the cursor's row. */
struct LineageRow {
  // Six slots let the index equal the column number; slot 0 stays empty because the type is passed
  // separately.
  VqbString p[6];
  explicit LineageRow(WECursor* row) {
    for (int i = 1; i <= 5; i++) row->getValue(p[i], i);
  }
  // The pointer is good only while this LineageRow lives, which covers the one call a handler
  // makes.
  const char* operator[](int i) const { return p[i].c_str(); }
};

// The call argument is pasted in as written, so it must use the macro's own names m, f, c and r.
#define LINEAGE_HANDLER(fn, name, call)                                                                    \
  void fn(WEJobImpl*, LineageResourceManager* m, LineageObjectFactory* f, LineageContext* c,              \
          const VqbString& type, WECursor* row) {                                                         \
    if (!type.equals(VqbString(name))) return;                                                            \
    LineageRow r(row);                                                                                    \
    call;                                                                                                 \
  }

// r[n] is column n of the row: a PROFILE row with a, b, c reaches addProfile as a, c, b. FILE and
// SOURCE share addFile, which takes the path ahead of f and c.
LINEAGE_HANDLER(on_file, "FILE", m->addFile(r[1], f, c))
LINEAGE_HANDLER(on_profile, "PROFILE", m->addProfile(f, c, r[1], r[3], r[2]))
LINEAGE_HANDLER(on_rule, "RULE", m->addRule(f, c, r[1], r[3], r[2], r[4]))
LINEAGE_HANDLER(on_table, "TABLE", m->addTable(f, c, r[1], r[2], r[3], r[4], r[5]))
LINEAGE_HANDLER(on_data, "DATA", m->addData(f, c, r[1], r[2]))
LINEAGE_HANDLER(on_monitor, "MONITOR", m->addMonitor(f, c, r[1], r[2], r[3], r[4]))
LINEAGE_HANDLER(on_source, "SOURCE", m->addFile(r[1], f, c))
LINEAGE_HANDLER(on_zmsjob, "ZMSJOB", m->addZmsJob(f, c, r[1], r[2], r[3], r[4], r[5]))
LINEAGE_HANDLER(on_orvanefile, "ORVANEFILE", m->addOrvaneFile(f, c, r[1], r[2], r[3], r[4], r[5]))

}  // namespace

// Each key must equal the name inside its handler, since the handler compares the type again and
// returns without a call when they differ.
void WEJobImpl::fillLineageHandlers() {
  lineageHandlers_ = {{"FILE", on_file},     {"PROFILE", on_profile}, {"RULE", on_rule},
                      {"TABLE", on_table},   {"DATA", on_data},       {"MONITOR", on_monitor},
                      {"SOURCE", on_source}, {"ZMSJOB", on_zmsjob},   {"ORVANEFILE", on_orvanefile}};
}

// On success the caller owns the cursor and must release it; on failure *out is null and the rows
// gathered so far are released. out itself must not be null.
bool WEJobImpl::buildLineageCursor(WECallCtx* ctx, ResidentCursor** out) {
  *out = nullptr;
  ResidentCursor* rows = createResidentCursor();
  if (rows == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "lineage cursor");
    return false;
  }
  for (const char* column : k_lineage_columns) rows->addColumn(VqbString(column));
  for (WEJobNodeImpl* node : nodes_) {
    /* a node without lineage discovery (2) is skipped and leaves no message */
    WECallCtx local;
    int ready = node->initDiscovery(&local, "__LINEAGE");
    if (ready == 2) continue;
    // Only a result of 0 passes the local message on to the caller and ends the build.
    if (ready == 0) {
      if (ctx != nullptr) *ctx = local;
      rows->release();
      return false;
    }
    bool failed = false;
    WECursor* found = node->executeDiscovery(ctx, &failed);
    // A cursor that arrives together with failed is released as well, so neither cursor outlives
    // the failure.
    if (found == nullptr || failed) {
      if (found != nullptr) found->release();
      rows->release();
      return false;
    }
    while (found->next() == 1) {
      int row = rows->addRow();
      for (int c = 0; c < 6; c++) {
        VqbString value;
        found->getValue(value, c);
        rows->setValue(c, row, value);
      }
    }
    found->release();
  }
  *out = rows;
  return true;
}

// With a null cursor the discovery still runs, so a failing node is reported, and the rows are
// then released.
bool WEJobImpl::getLineageCursor(WECallCtx* ctx, WECursor** cursor) {
  if (cursor) *cursor = nullptr;
  JobLockScope hold(this);
  ResidentCursor* rows = nullptr;
  if (!buildLineageCursor(ctx, &rows)) return false;
  if (cursor) *cursor = rows;
  else rows->release();
  return true;
}

bool WEJobImpl::analyzeLineage(WECallCtx* ctx, const char* jobPath, VqbString& text) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  ResidentCursor* rows = nullptr;
  {
    // The lock covers only the gathering; the service calls below work from the gathered rows,
    // while the change guard stays for the whole call.
    JobLockScope hold(this);
    if (!buildLineageCursor(ctx, &rows)) return false;
  }
  // Emptied only once the rows are built, so a refused guard or a failing node leaves the caller's
  // text as it was.
  text = "";
  const char* path = jobPath == nullptr ? "" : jobPath;
  LineageAnalysisService* service = getLineageAnalysisService();
  // The manager is asked for only when there is a service. If either is absent, the call succeeds
  // with an empty text.
  LineageResourceManager* manager = service != nullptr ? getLineageResourceManager() : nullptr;
  bool result = true;
  if (service != nullptr && manager != nullptr) {
    if (LineageContext* context = service->createContext()) {
      LineageObjectFactory* factory = service->getObjectFactory();
      rows->reset();
      while (rows->next() == 1) {
        VqbString type;
        rows->getValue(type, 0);
        if (type.isEmpty()) continue;
        // The lookup enters an empty handler for an unknown type, hence the test below; such a row
        // makes no call.
        WELineageHandler& handler = lineageHandlers_[type.str()];
        if (handler != nullptr) handler(this, manager, factory, context, type, rows);
      }
      LineageObject* object = manager->findResource(factory, "ProcessJob", path);
      if (object == nullptr) {
        VqbString first, second;
        // Reached when the job is not yet known as a resource: "/jobs/daily.wfj" splits into
        // "/jobs" and "daily.wfj", from which the object is made.
        if (manager->splitPath(path, &first, &second) && factory != nullptr)
          object = factory->createObject(first.c_str(), second.c_str(), path);
      }
      if (object != nullptr) {
        // A failed analysis fails the whole call and writes no text; without an object the result
        // stays true.
        result = service->analyze(object, context);
        if (result) service->writeAnalysis(&text);
        object->release();
      }
      context->release();
    }
  }
  if (manager != nullptr) manager->release();
  if (service != nullptr) service->release();
  rows->release();
  return result;
}

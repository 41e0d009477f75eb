/*
** Node discovery: how a job node asks its plug-in's discovery object what
** the node is (requirements, events, inputs, outputs, output slots,
** expression classes and functions) and renders the answers, with the
** node's own default values, mappings and properties, as one bean
** document. The plug-in catalogue writes the same node beans from a
** node-type record (api/plugin_catalogue.cc).
**
** The document is built in one std::string; an allocation failure while
** appending is the "append failure" that ends a writer with message 29.
** Every text that comes from a plug-in or a job document is escaped
** (bean_text.h), also where the texts were once written unescaped (the key
** of input and output rows, table names and column headers, property
** names): a plug-in's "<" or "&" would otherwise break the document for
** every client. Texts without those characters are written unchanged.
**
** An id that is left out (refused, no rows, too few columns) takes its
** message with it: the context is cleared, so that the next id does not
** report it as its own error property.
**
** Locks: initDiscovery, getRequirements, forward and executeDiscovery hold
** the job lock for their call; discoverNode holds the change guard for its
** whole run and calls them one by one. Tested by
** impl_we_jobnode_discovery_test.cc.
*/
#include <ctype.h>
#include <stdarg.h>

#include <new>

#include "bean_text.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "logcore.h"
#include "plugin_registrar.h"
#include "wf_upper.h"
#include "wfcall.h"
#include "worktable.h"
#include "wt_helpers.h"

/* How discoverId renders one discovery id. */
struct WEJobNodeImpl::Descriptor {
  // discoverId picks the descriptor whose requestedId equals the wanted id exactly, case included;
  // an id without a descriptor is logged and left out.
  const char* requestedId;
  // The id given to initDiscovery, and so the key of the object cache. The requirements descriptor
  // names __INPUTS here, so a reusable object made for the requirements serves the inputs as well.
  const char* initId;
  // Opens a property and its list; discoverId closes both with one fixed ending, so a new
  // descriptor must open exactly these two elements.
  const char* listOpen;
  // Receives the message of a discovery that failed but still delivered rows; it is written before
  // the list opens.
  const char* errorProperty;
  // Opens the bean of one row. Where keyColumn is set it must end inside the constructor
  // argument's value, because the key text follows directly and afterKey closes it.
  const char* rowOpen;
  // Appended without a null check, so it must be set wherever keyColumn is 0 or more.
  const char* afterKey;  /* written after the key value, or null */
  // The column written as constructor argument and therefore skipped among the properties; -1 for
  // none.
  int keyColumn;
  const char* tableId;   /* the id of a row's table discovery, or null */
  // The column that names the row for the nested steps (class functions, default value, table); -1
  // for none.
  int nameColumn;
  // The column whose number is matched with the slots of the node's successor links; -1 for none.
  int slotColumn;
  // A cursor with fewer columns drops the whole id, so this must cover the columns that the
  // descriptor reads.
  int minColumns;
  // Entry c names cursor column c. All six entries may be used, in which case no null follows; the
  // count in discoverId stops at six for that reason.
  const char* columns[6]; /* the property of each column, null after the last */
  bool metrics;           /* the name column may mark a metric output */
};

namespace {

// An input row ("a", "STRING", "d", "TRUE") has key column 1: STRING becomes the constructor
// argument, then name, description and needsEncoding follow as properties. The entry "type" in the
// column list just holds the position, since the key column is skipped.
const WEJobNodeImpl::Descriptor k_descriptors[] = {
    {"", "__INPUTS", "<property name='requirements'><list>", "requirementsError",
     "<bean factory-bean='NodeRequirementFactoryBean' factory-method='createInstance'>", nullptr, -1, nullptr, -1, -1,
     4, {"name", "scope", "type", "description", nullptr, nullptr}, false},
    {"__EVENTS", "__EVENTS", "<property name='events'><list>", "eventsError",
     "<bean factory-bean='NodeEventFactoryBean' factory-method='createInstance'>", nullptr, -1, nullptr, -1, -1, 1,
     {"event", nullptr, nullptr, nullptr, nullptr, nullptr}, false},
    {"EXPCLASSES", "EXPCLASSES", "<property name='expressionClasses'><list>", "expressionClassesError",
     "<bean factory-bean='ExprClassFactoryBean' factory-method='createInstance'>", nullptr, -1, nullptr, 0, -1, 2,
     {"name", "description", nullptr, nullptr, nullptr, nullptr}, false},
    {"EXPFUNCS", "EXPFUNCS", "<property name='expressionFunctions'><list>", "expressionFunctionsError",
     "<bean factory-bean='ExprFunctionFactoryBean' factory-method='createInstance'>", nullptr, -1, nullptr, -1, -1, 6,
     {"name", "description", "returnType", "parameters", "minParameters", "maxParameters"}, false},
    {"__INPUTS", "__INPUTS", "<property name='inputs'><list>", "inputsError",
     "<bean factory-bean='NodeInputFactoryBean' factory-method='createInstance'><constructor-arg index='0'><value>",
     "</value></constructor-arg>", 1, "__INPUTS_TABLE", 0, -1, 4,
     {"name", "type", "description", "needsEncoding", nullptr, nullptr}, false},
    {"__OUTPUTS", "__OUTPUTS", "<property name='outputs'><list>", "outputsError",
     "<bean factory-bean='NodeOutputFactoryBean' factory-method='createInstance'><constructor-arg index='0'><value>",
     "</value></constructor-arg>", 1, "__OUTPUTS_TABLE", 0, -1, 4,
     {"name", "type", "description", "needsEncoding", nullptr, nullptr}, true},
    {"__OUTPUT_SLOTS", "__OUTPUT_SLOTS", "<property name='slots'><list>", "slotsError",
     "<bean factory-bean='NodeOutputSlotFactoryBean' factory-method='createInstance'>", nullptr, -1, nullptr, -1, 0,
     2, {"slot", "label", nullptr, nullptr, nullptr, nullptr}, false},
};

/* The outputs whose name marks them as metrics. */
const char* const k_metric_names[] = {"__ELAPSED", "__END_TIME", "__ERRORMSG", "__START_TIME",
                                      "__START_TIX", "__SUMMARY", "__WARNING"};

/* The output rows every node has, in this order. */
const char* const k_builtin_outputs[][3] = {
    {"__ERRORMSG", "STRING", "Node error message"},
    {"__WARNING", "STRING", "Node warning message"},
    {"__ELAPSED", "STRING", "Number of seconds node was running"},
    {"__START_TIME", "STRING", "Node execution start time"},
    {"__START_TIX", "STRING", "Node execution start tix (more granular start time)"},
    {"__END_TIME", "STRING", "Node execution end time"},
    {"__SUMMARY", "STRING", "Summary of node's lifetime accomplishments"},
};

// Headers for an __OUTPUTS cursor that the plug-in left without columns, so that the built-in rows
// have cells to go into. The four match minColumns of the __OUTPUTS descriptor.
const char* const k_output_columns[] = {"Name", "Type", "Description", "Needs Encoding"};
const char* const k_lineage_columns[] = {"Lineage type", "Param 1", "Param 2", "Param 3", "Param 4", "Param 5"};

bool ids_equal(const char* a, const char* b, bool exact) { return VqbString(a).equals(VqbString(b), exact); }

/* The handled-set key of a default value name (names compare without
** regard to ASCII case). */
std::string folded(const VqbString& name) {
  // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
  // char holds for bytes above 127. "MyTable" and "MYTABLE" both give "mytable".
  std::string key = name.str();
  for (char& c : key) c = (char)tolower((unsigned char)c);
  return key;
}

// Hands a plug-in's or the registrar's own text to the caller, where wf_message would build a
// numbered message. A null context is accepted and the text is then dropped.
void fail_with_text(WECallCtx* ctx, const VqbString& text) {
  if (ctx == nullptr) return;
  ctx->failed = 1;
  ctx->message = text;
}

// Resets flag and text together, because discoverId takes either one as a sign of an error still
// to be written.
void clear_context(WECallCtx* ctx) {
  if (ctx == nullptr) return;
  ctx->failed = 0;
  ctx->message = "";
}

/* A decimal integer of the whole text. */
bool whole_int(const VqbString& text, int64_t* out) { return VqbDatavar(text.c_str()).asInt64(out); }

/* Adds a row of texts to a discovery cursor. */
void add_row(ResidentCursor* cursor, std::initializer_list<const char*> cells) {
  // The cells fill the columns from 0 upwards, so the cursor must have its columns before a row is
  // added.
  int row = cursor->addRow();
  int column = 0;
  for (const char* cell : cells) cursor->setValue(column++, row, VqbString(cell));
}

}  // namespace

// The line is formatted first and passed on through "%s", so a percent sign in an id or a plug-in
// message is not read as a format a second time.
void WEJobNodeImpl::logLine(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VqbString line;
  line.vformat(format, args);
  va_end(args);
  vq_log_write(logger_, level, __FILE__, __LINE__, "%s", line.c_str());
}

/* ---- the discovery objects ---------------------------------------------------------- */

void WEJobNodeImpl::dropCurrentDiscovery() {
  // The current object is either one of the cached ones or held by discovery_ alone. Releasing a
  // cached one here would leave a dead pointer in discoveries_, which a later initDiscovery would
  // hand out again.
  if (discovery_ == nullptr) return;
  bool cached = false;
  for (const auto& entry : discoveries_) cached = cached || entry.second == discovery_;
  if (!cached) discovery_->release();
  discovery_ = nullptr;
}

void WEJobNodeImpl::releaseDiscoveries() {
  // Must come before the map is emptied: the map is what shows that the current object is cached.
  // In the other order that object would be released twice.
  dropCurrentDiscovery();
  for (auto& entry : discoveries_) entry.second->release();
  discoveries_.clear();
  discoveryId_ = "";
}

// Returns 1 when a discovery object is current and ready, 0 when making or initialising it failed,
// and 2 when the node type has no discovery or the plug-in has nothing for this id. After 0 or 2
// no object is current.
int WEJobNodeImpl::initDiscovery(WECallCtx* ctx, const char* discoveryId) {
  JobLockScope hold(owner_);
  return initDiscoveryLocked(ctx, discoveryId);
}

int WEJobNodeImpl::initDiscoveryLocked(WECallCtx* ctx, const char* discoveryId) {
  // A null id is treated as an empty one, since std::string cannot be built from a null pointer.
  std::string id = discoveryId == nullptr ? "" : discoveryId;
  auto cached = discoveries_.find(id);
  if (cached != discoveries_.end()) {
    // When the cached object is already current it stays; otherwise the object it replaces is
    // released here if the cache does not hold it.
    if (discovery_ != cached->second) dropCurrentDiscovery();
    // A cached object has served an earlier call, so it is reset before it is used again. The
    // objects set on it and initDiscovery are not repeated.
    cached->second->resetDiscovery();
    discovery_ = cached->second;
    discoveryId_ = id;
    return 1;
  }
  // The old object goes before the new one is made, so at most one object outside the cache is
  // held at a time. It also means that a failure below leaves none current.
  dropCurrentDiscovery();
  WEEngineImpl* engine = owner_->getEngine();
  WPDiscovery* made = nullptr;
  // Separates the two failures: true means that the type is unknown or has no discovery creator
  // (result 2), false that a creator exists but gave no object (result 0). It stays true without
  // an engine.
  bool lookupFailed = true;
  VqbString error;
  if (engine != nullptr) {
    PluginRegistrar& registrar = wfEngineRegistrar(engine);
    bool failed = false;
    WENodeTypeInfo* info = registrar.getNodeTypeInfo(type_.c_str(), &failed);
    lookupFailed = info == nullptr || info->discoveryCreator == nullptr;
    made = lookupFailed ? nullptr : registrar.createDiscovery(type_.c_str());
    // The result is not used here: made stays null, so the method ends with 2. The error text is
    // read after this call.
    if (info != nullptr && info->discoveryCreator == nullptr) registrar.createDiscovery(type_.c_str());
    error = registrar.getLastError();
  } else {
    // Message 284 is built in a context of its own, so both branches leave their text in error and
    // ctx is filled at one place.
    WECallCtx local;
    wf_message(&local, __FILE__, __LINE__, 284, type_.c_str());
    error = local.message;
  }
  if (made == nullptr) {
    fail_with_text(ctx, error);
    return lookupFailed ? 2 : 0;
  }
  discovery_ = made;
  discoveryId_ = id;
  VqbString jobId = owner_->idNoLock();
  // The engine cannot be null here, because made is set only in the branch that has one. The
  // objects are set before initDiscovery so that the plug-in can use them during that call.
  made->setObject("__WE_ENGINE__", wfEngineInterface(engine));
  made->setObject("__WE_JOB__", static_cast<WEJob*>(owner_));
  made->setObject("__WE_JOB_ID__", &jobId);
  made->setObject("__WE_JOBNODE_ID__", &id_);
  // The view of the node is reset before the plug-in gets it; its inputs are filled later, by
  // prepareDiscoveryInputs.
  discoveryNode_.reset(owner_->getWorkTableManagerNoLock(), type_);
  bool reusable = false;
  int result = made->initDiscovery(&discoveryNode_, id.c_str(), &reusable);
  // The error text belongs to the object and must be fetched before the release. The object is not
  // in the cache yet, so it is released directly.
  if (result == 0) {
    VqbString text;
    made->getLastError(text);
    fail_with_text(ctx, text);
    made->release();
    discovery_ = nullptr;
    discoveryId_ = "";
    return 0;
  }
  // With 2 the object is given up, except for __OUTPUTS: there it stays current, because
  // executeDiscovery adds the built-in output rows even when the plug-in has none of its own.
  if (result == 2 && id != "__OUTPUTS") {
    made->release();
    discovery_ = nullptr;
    discoveryId_ = "";
    return 2;
  }
  // An object that is not reusable stays current until the next initDiscovery replaces it.
  if (reusable) discoveries_[id] = made;
  return 1;
}

bool WEJobNodeImpl::forward(WECallCtx*, const char* name, const char* value) {
  JobLockScope hold(owner_);
  // Parameters go to the current object, so a forward before initDiscovery has no effect and still
  // returns true. Null texts are passed as empty ones.
  if (discovery_ != nullptr) discovery_->setParameter(name == nullptr ? "" : name, value == nullptr ? "" : value);
  return true;
}

/* ---- the inputs of a discovery -------------------------------------------------------- */

bool WEJobNodeImpl::prepareDiscoveryInputs(WECallCtx* ctx) {
  // A separate context keeps a failure to get the execution out of ctx, where discoverId would
  // write it as the error property of the id.
  WECallCtx local;
  owner_->getExec(&local); /* made when needed; its absence is no error here */
  VqWorkTableManager* manager = owner_->getWorkTableManagerNoLock();
  // Runs again for each discovery of the node, so the inputs of the previous one are removed
  // first.
  discoveryNode_.clearInputs();
  for (size_t i = 0; i < defaults_.count(); i++) {
    ImplWEJobNodeDefaultValue* value = defaults_.valueAt(i);
    const VqbString& name = value->table.getName();
    int type = value->table.getType();
    // A table value is handed over by the name of a work table made for it. The name is noted in
    // tempTables_ at once, so the table is dropped even when a later input fails.
    if (type == 1) {
      VqbString table;
      if (!makeWorkTableFromValue(ctx, manager, value, table)) return false;
      tempTables_.push_back(table);
      discoveryNode_.setInput(name, table, 1);
    } else if (type == 2) {
      // A resource becomes its location, given as a plain text input of type 0. The lookup has no
      // context, so an unknown resource raises no message and gives an input without a location.
      WEResourceImpl* resource = owner_->findResource(nullptr, value->table.getValue(0, 0).c_str());
      VqbString location;
      if (resource != nullptr) resource->getLocation(location);
      discoveryNode_.setInput(name, location, 0);
    } else {
      // The remaining types are single values, kept in the first cell of the value's table.
      discoveryNode_.setInput(name, value->table.getValue(0, 0), type);
    }
  }
  for (size_t i = 0; i < mappings_.count(); i++) {
    ImplWEJobNodeMapping* mapping = mappings_.valueAt(i);
    if (mapping->getMappingType() != 1) {
      /* Other mappings name a value of a run; without the execution's
      ** resolution of references they give no input, as a failed
      ** resolution does. */
      continue;
    }
    VqbString table, name;
    // On failure the inputs stay half filled; both callers then skip the plug-in call and drop the
    // work tables made so far.
    if (!makeWorkTableFromMapping(ctx, manager, mapping, table)) return false;
    tempTables_.push_back(table);
    mapping->getName(name);
    discoveryNode_.setInput(name, table, 1);
  }
  discoveryNode_.setJobInputs(owner_->inputs());
  return true;
}

void WEJobNodeImpl::dropTemporaryTables() {
  VqWorkTableManager* manager = owner_->getWorkTableManagerNoLock();
  if (manager != nullptr)
    for (const VqbString& table : tempTables_) manager->dropTable(table.c_str(), nullptr);
  // The names are forgotten even without a manager, so the next discovery starts with an empty
  // list.
  tempTables_.clear();
}

WECursor* WEJobNodeImpl::getRequirements(WECallCtx* ctx) {
  JobLockScope hold(owner_);
  // Whatever follows, the method runs on to dropTemporaryTables, as a failed preparation may
  // already have made some tables.
  bool prepared = prepareDiscoveryInputs(ctx);
  WECursor* result = nullptr;
  // Without a current discovery the result is null and no message is set.
  if (prepared && discovery_ != nullptr) {
    ImplWPDiscoveryCursor* cursor = ImplWPDiscoveryCursor::make();
    if (cursor == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1585, "discovery cursor");
    } else if (!discovery_->getRequirements(cursor->writer())) {
      VqbString text;
      discovery_->getLastError(text);
      fail_with_text(ctx, text);
      // On failure the cursor is released here; on success the caller gets its reader and must
      // release it.
      cursor->release();
    } else {
      result = cursor->reader();
    }
  }
  dropTemporaryTables();
  return result;
}

// A cursor may come back together with failed = true: it holds the rows that exist in spite of the
// failure. Callers must test both, and release the cursor in either case.
WECursor* WEJobNodeImpl::executeDiscovery(WECallCtx* ctx, bool* failed) {
  JobLockScope hold(owner_);
  bool bad = false;
  ImplWPDiscoveryCursor* cursor = ImplWPDiscoveryCursor::make();
  // Leaves before any input is prepared, so there are no work tables to drop.
  if (cursor == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "discovery cursor");
    if (failed) *failed = true;
    return nullptr;
  }
  ResidentCursor* rows = cursor->reader();
  const char* id = discoveryId_.c_str();
  if (!prepareDiscoveryInputs(ctx)) {
    bad = true;
  } else if (discovery_ == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1629);
    bad = true;
  } else {
    // After a failure the method goes on, so that rows the plug-in wrote before failing are kept
    // and the fixed rows below are still added.
    if (!discovery_->executeDiscovery(cursor->writer())) {
      VqbString text;
      discovery_->getLastError(text);
      fail_with_text(ctx, text);
      bad = true;
      // A failed __OUTPUTS without columns gets the standard headers, so the built-in rows can
      // still be listed while the call reports the failure.
      if (rows->getColumnCount() == 0 && ids_equal(id, "__OUTPUTS", false)) {
        for (const char* column : k_output_columns) rows->addColumn(VqbString(column));
      } else if (rows->getColumnCount() == 0 && ids_equal(id, "__LINEAGE", false)) {
        for (const char* column : k_lineage_columns) rows->addColumn(VqbString(column));
        // A failed __LINEAGE without columns counts as an empty result: the caller gets the
        // headers, no rows and failed = false.
        bad = false;
      }
    }
    if (ids_equal(id, "__INPUTS", false) && (discovery_->getFlags() & 1) != 0)
      add_row(rows, {"__MAX_REUSE", "STRING", "Reuse maximum (-1: unlimited  0: never, >0: count)", "FALSE"});
    // These rows follow the plug-in's own, also after its failure. An __OUTPUTS discovery that
    // gets this far therefore has at least seven rows.
    if (ids_equal(id, "__OUTPUTS", false)) {
      if (rows->getColumnCount() == 0)
        for (const char* column : k_output_columns) rows->addColumn(VqbString(column));
      for (const auto& output : k_builtin_outputs) add_row(rows, {output[0], output[1], output[2], "FALSE"});
    }
  }
  // The inputs name these tables, so they may go only after the plug-in has run.
  dropTemporaryTables();
  if (failed) *failed = bad;
  return rows;
}

/* ---- the document ------------------------------------------------------------------------ */

bool WEJobNodeImpl::discoverNode(WECallCtx* ctx, VqbString& text) {
  VqbString prefix = getLogPrefix();
  logLine(2, "%sdiscoverNode(%s:%s)", prefix.c_str(), type_.c_str(), id_.c_str());
  bool ok = false;
  {
    JobChangeScope guard(owner_, ctx);
    // Without the guard nothing is discovered: the result is false and text keeps its old content.
    if (guard.held()) {
      std::string out;
      try {
        // The prolog is joined to the text by literal concatenation, so the macro must stay a
        // string literal.
        out = WF_BEANS_PROLOG "<bean id='Node' factory-bean='NodeFactoryBean' factory-method='createInstance'>";
        ok = discoverNodeIn(ctx, nullptr, out);
        if (ok) {
          // The inner try gives the closing tags a message text of their own; a failure anywhere
          // before them is reported by the outer one.
          try {
            out += "</bean></beans>";
          } catch (const std::bad_alloc&) {
            wf_message(ctx, __FILE__, __LINE__, 29, "(node discovery epilog)");
            ok = false;
          }
        }
      } catch (const std::bad_alloc&) {
        wf_message(ctx, __FILE__, __LINE__, 29, "(node discovery)");
        ok = false;
      }
      // The document is handed over only when complete; after any failure the caller gets a null
      // text, not a part of it.
      if (ok) text = out;
      else text.setNull();
    }
  }
  if (ok) logLine(2, "%strue = discoverNode(%s:%s)", prefix.c_str(), type_.c_str(), id_.c_str());
  else
    logLine(2, "%sfalse = discoverNode(%s:%s), %s", prefix.c_str(), type_.c_str(), id_.c_str(),
            ctx ? ctx->message.c_str() : "");
  return ok;
}

bool WEJobNodeImpl::discoverNodeIn(WECallCtx* ctx, const WENodeTypeInfo* record, std::string& text) {
  VqbString prefix = getLogPrefix();
  logLine(2, "%sdiscoverNode_IN(%s:%s)", prefix.c_str(), type_.c_str(), id_.c_str());
  HandledSet handled;
  bool ok = true;
  // Kept apart from ok because an allocation failure still needs its message, while ok = false
  // comes from a discoverId that has set one.
  bool appended = true;
  try {
    bool discover = true;
    // Without a record the enclosing node bean was opened by discoverNode, which also closes it.
    // With a record this method opens and closes the bean itself.
    if (record == nullptr) {
      appendBeanProperty(text, "type", type_.c_str());
      appendBeanProperty(text, "id", id_.c_str());
      ok = discoverId(ctx, "", nullptr, nullptr, handled, text);
    } else {
      bool dynamic = (record->flags & WE_NODE_FLAG_DYNAMIC_DISCOVERY) != 0;
      text += "<bean factory-bean='NodeFactoryBean' factory-method='createInstance'>";
      appendBeanProperty(text, "type", record->typeId.c_str());
      appendBeanProperty(text, "description", record->description.c_str());
      appendBeanProperty(text, "hasExec", record->haveExec ? "true" : "false");
      appendBeanProperty(text, "hasDisc", record->haveDiscovery ? "true" : "false");
      appendBeanProperty(text, "dynDisc", dynamic ? "true" : "false");
      // A type without discovery gets just the five properties above. The requirements of a
      // catalogue entry are asked for only when its discovery is dynamic.
      discover = record->haveDiscovery;
      if (discover && dynamic) ok = discoverId(ctx, "", nullptr, nullptr, handled, text);
    }
    if (discover) {
      // The order matters: __INPUTS and __OUTPUTS enter the default values they write into
      // handled, and the end of __OUTPUTS lists the ones not entered. With __OUTPUTS first, the
      // defaults of inputs would be written twice.
      for (const char* id : {"__EVENTS", "__INPUTS", "__OUTPUTS", "__OUTPUT_SLOTS", "EXPCLASSES", "EXPFUNCS"})
        if (ok) ok = discoverId(ctx, id, nullptr, nullptr, handled, text);
      // False here means that the text is no longer usable, so nothing more is appended. An id
      // that was merely left out has returned true.
      if (ok) {
        writeMappings(text);
        writeProperties(text);
      }
    }
    if (ok && record != nullptr) text += "</bean>";
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) {
    wf_message(ctx, __FILE__, __LINE__, 29, "(node discovery)");
    logLine(2, "%sfalse = discoverNode_IN(%s:%s), %s", prefix.c_str(), type_.c_str(), id_.c_str(),
            ctx ? ctx->message.c_str() : "");
    return false;
  }
  if (ok) logLine(2, "%strue = discoverNode_IN(%s:%s)", prefix.c_str(), type_.c_str(), id_.c_str());
  return ok;
}

// Writes one id as a property with a list of beans. True also when the id is left out; false means
// that the document must be given up. For EXPCLASSES it calls itself once per class to put the
// functions into the class bean.
bool WEJobNodeImpl::discoverId(WECallCtx* ctx, const char* id, const char* parameterName, const char* parameterValue,
                               HandledSet& handled, std::string& text) {
  // p points into prefix, as type and node point into the members, so prefix must live until the
  // last log line of the method.
  VqbString prefix = getLogPrefix();
  const char* p = prefix.c_str();
  const char* type = type_.c_str();
  const char* node = id_.c_str();
  logLine(2, "%sdiscoverId(%s:%s, %s, %s)", p, type, node, id, parameterName ? parameterName : "");
  const Descriptor* desc = nullptr;
  for (const Descriptor& d : k_descriptors)
    if (ids_equal(d.requestedId, id, true)) {
      desc = &d;
      break;
    }
  if (desc == nullptr) {
    logLine(4, "%sUnable to discover %s for node type %s.", p, id, type);
    return true;
  }
  bool classes = ids_equal(id, "EXPCLASSES", true);
  bool inputsOrOutputs = ids_equal(id, "__INPUTS", true) || ids_equal(id, "__OUTPUTS", true);
  bool outputs = ids_equal(id, "__OUTPUTS", true);
  // Results 0 and 2 are treated alike: the id is left out and the document goes on.
  if (initDiscovery(ctx, desc->initId) != 1) {
    logLine(2, "%sinitDiscovery(%s:%s, %s) was not successful", p, type, node, id);
    clear_context(ctx);
    return true;
  }
  // Must follow initDiscovery, since forward writes to the object that is current at that moment.
  if (parameterName != nullptr) forward(ctx, parameterName, parameterValue);
  WECursor* cursor = nullptr;
  // An empty id stands for the requirements, which the plug-in answers through getRequirements;
  // every other id goes through executeDiscovery.
  if (id[0] == '\0') {
    cursor = getRequirements(ctx);
    if (cursor == nullptr) {
      logLine(2, "%sexecuteDiscovery(%s:%s, %s) did not return a cursor", p, type, node, id);
      clear_context(ctx);
      return true;
    }
  } else {
    bool failed = false;
    cursor = executeDiscovery(ctx, &failed);
    if (cursor == nullptr) {
      logLine(2, "%sexecuteDiscovery(%s:%s, %s) did not return a cursor", p, type, node, id);
      clear_context(ctx);
      return true;
    }
    // A failure that still brought a cursor is only logged; its message stays in ctx and becomes
    // the error property if there are rows.
    if (failed)
      logLine(2, "%sexecuteDiscovery(%s:%s, %s) was not successful (%s)", p, type, node, id,
              ctx ? ctx->message.c_str() : "");
  }
  int rowCount = 0;
  if (!cursor->getRowCount(rowCount) || rowCount == 0) {
    cursor->release();
    logLine(2, "%sexecuteDiscovery(%s:%s, %s) did not return any rows", p, type, node, id);
    clear_context(ctx);
    return true;
  }
  int columns = cursor->getColumnCount();
  if (columns < desc->minColumns) {
    cursor->release();
    logLine(4, "%sexecuteDiscovery(%s:%s, %s) did not return enough columns.", p, type, node, id);
    clear_context(ctx);
    return true;
  }
  int named = 0;
  while (named < 6 && desc->columns[named] != nullptr) named++;
  // Two ways to fail: appendFailed is reported at the end of this method, while result = false
  // comes from a nested call that has already set its message.
  bool appendFailed = false;
  bool result = true;
  try {
    // Clearing the context after writing keeps the message from showing up again at the next id or
    // in a nested call.
    if (ctx != nullptr && (ctx->failed || !ctx->message.isEmpty())) {
      appendBeanProperty(text, desc->errorProperty, ctx->message.c_str());
      clear_context(ctx);
    }
    text += desc->listOpen;
    for (int row = 0; result && !appendFailed && row < rowCount; row++) {
      // Fewer rows than announced is no error; the list is closed after the ones read.
      if (cursor->next() != 1) break;
      text += desc->rowOpen;
      bool isTable = false;
      VqbString key;
      if (desc->keyColumn >= 0) {
        cursor->getValue(key, desc->keyColumn);
        beanEscape(text, key.c_str());
        text += desc->afterKey;
        // Tests the row's type, not its name: only a row of type TABLE leads to the table
        // discovery below.
        isTable = key.equals(VqbString("TABLE"), false);
      }
      VqbString name;
      // Columns beyond the named ones are ignored, so a plug-in may deliver more than the document
      // shows.
      for (int c = 0; c < columns && c < named; c++) {
        if (c == desc->keyColumn) continue;
        VqbString value;
        cursor->getValue(value, c);
        if (c == desc->nameColumn) name = value;
        appendBeanProperty(text, desc->columns[c], value.c_str());
        // The comparison is exact. All seven built-in outputs are in the metric list, so their
        // rows get the mark.
        if (desc->metrics && c == desc->nameColumn)
          for (const char* metric : k_metric_names)
            if (value == VqbString(metric)) {
              appendBeanProperty(text, "isMetric", "true");
              break;
            }
      }
      // Covers a name column beyond the named ones, which the loop above does not reach.
      if (desc->nameColumn >= 0 && desc->nameColumn >= named) cursor->getValue(name, desc->nameColumn);
      if (classes) {
        logLine(2, "%sDiscovering class %s", p, name.c_str());
        // The nested call makes another discovery object current; this loop goes on reading the
        // cursor it already holds. The functions list lands inside the class bean, which is closed
        // afterwards.
        if (!discoverId(ctx, "EXPFUNCS", "CLASSNAME", name.c_str(), handled, text)) result = false;
      } else if (desc->slotColumn >= 0) {
        VqbString slot;
        cursor->getValue(slot, desc->slotColumn);
        // Trimmed, so " 2 " matches a link with slot 2. An empty slot text gives a row without an
        // id.
        slot.trim();
        if (!slot.isEmpty()) {
          int64_t number = 0;
          if (!whole_int(slot, &number)) {
            // A slot text that is no whole number ends the id like an append failure: the text is
            // cleared and message 29 is set. The break leaves the row loop, not just this branch.
            appendFailed = true;
            break;
          }
          // When several links use the slot, the first one in link order gives the id.
          for (const Successor& s : successors_)
            if (s.slot == number) {
              appendBeanProperty(text, "id", s.node->id_.c_str());
              break;
            }
        }
      } else if (inputsOrOutputs) {
        logLine(2, "%sDiscovering defaultValue %s", p, name.c_str());
        // The node's own default value takes precedence: the plug-in is asked for the table's
        // columns only when the node has none under this name.
        const ImplWEJobNodeDefaultValue* const* value = defaults_.find(name);
        if (value != nullptr) {
          handled.insert(folded(name));
          writeDefaultValue(*value, text);
        } else if (isTable) {
          logLine(2, "%sDiscovering table %s", p, name.c_str());
          // This replaces the current discovery object, so the outer loop must not use discovery_
          // after it; it needs only its cursor.
          if (initDiscovery(ctx, desc->tableId) != 1) {
            logLine(2, "%sinitDiscovery(%s:%s, %s) was not successful", p, type, node, desc->tableId);
            clear_context(ctx);
          } else {
            forward(ctx, "TABLE", name.c_str());
            bool failed = false;
            WECursor* table = executeDiscovery(ctx, &failed);
            int tableRows = 0;
            // Unlike the outer discovery, a failed one is not used here even if it has rows, and
            // its message is dropped instead of written.
            if (table == nullptr || failed) {
              logLine(2, "%sexecuteDiscovery(%s:%s, %s) was not successful (%s)", p, type, node, desc->tableId,
                      ctx ? ctx->message.c_str() : "");
              clear_context(ctx);
            } else if (!table->getRowCount(tableRows) || tableRows == 0) {
              logLine(2, "%sexecuteDiscovery(%s:%s, %s) did not return any rows", p, type, node, desc->tableId);
            } else if (table->getColumnCount() > 0) {
              // The table is described by its name, its columns and an empty list of rows. Each
              // row of the cursor stands for one column of the table, with the header in cell 0.
              text += "<property name='defaultValue'><bean factory-bean='TableFactoryBean' "
                      "factory-method='createInstance'><constructor-arg index='0'><value>";
              beanEscape(text, name.c_str());
              text += "</value></constructor-arg><constructor-arg index='1'><list>";
              while (table->next() == 1) {
                VqbString column;
                table->getValue(column, 0);
                text += "<value>";
                beanEscape(text, column.c_str());
                text += "</value>";
              }
              text += "</list></constructor-arg><constructor-arg index='2'><list>"
                      "</list></constructor-arg></bean></property>";
            }
            // Reached from every branch above, so a cursor that came with a failure is released
            // too.
            if (table != nullptr) table->release();
          }
        }
      }
      text += "</bean>";
    }
    if (result && !appendFailed) text += "</list></property>";
    // Defaults that match neither an input nor an output row are listed here, so that they are not
    // lost to the client. If a node has defaults a and b and just a is an input, b alone appears.
    // Values of type 2 are left out.
    if (result && !appendFailed && outputs) {
      bool opened = false;
      for (size_t i = 0; i < defaults_.count(); i++) {
        const ImplWEJobNodeDefaultValue* value = defaults_.valueAt(i);
        int kind = value->table.getType();
        if (handled.count(folded(value->table.getName())) != 0 || (kind != 0 && kind != 1)) continue;
        // The list is opened at the first entry, so a node without loose defaults gets no empty
        // property.
        if (!opened) text += "<property name='looseDefaults'><list>";
        opened = true;
        text += "<bean factory-bean='DefaultValueFactoryBean' factory-method='createInstance'>"
                "<constructor-arg index='0'><value>";
        text += kind == 0 ? "STRING" : "TABLE";
        text += "</value></constructor-arg>";
        appendBeanProperty(text, "name", value->table.getName().c_str());
        writeDefaultValue(value, text);
        text += "</bean>";
      }
      if (opened) text += "</list></property>";
    }
  } catch (const std::bad_alloc&) {
    appendFailed = true;
  }
  // Placed after the catch so that the cursor is released on the failure path as well.
  cursor->release();
  if (appendFailed) {
    // Clears the whole document built so far, not just the part of this id; the caller must not
    // continue with it.
    text.clear();
    wf_message(ctx, __FILE__, __LINE__, 29, "(node discovery id)");
    logLine(2, "%sfalse = discoverId(%s:%s), %s", p, type, node, ctx ? ctx->message.c_str() : "");
    return false;
  }
  return result;
}

/* ---- the writers of values, mappings and properties ------------------------------------- */

void WEJobNodeImpl::writeDefaultValue(const ImplWEJobNodeDefaultValue* value, std::string& text) {
  // Types 0 and 2 are written as the text of the first cell, type 1 as a table bean. Another type
  // gives nothing but the nullMacro property.
  const BaseDefaultValue& table = value->table;
  int type = table.getType();
  if (type == 0 || type == 2) {
    appendBeanProperty(text, "defaultValue", table.getValue(0, 0).c_str());
  } else if (type == 1) {
    text += "<property name='defaultValue'><bean factory-bean='TableFactoryBean' factory-method='createInstance'>"
            "<constructor-arg index='0'><value></value></constructor-arg><constructor-arg index='1'><list>";
    for (int c = 0; c < table.getColumnCount(); c++) {
      text += "<value>";
      beanEscape(text, table.getColumnHeader(c).c_str());
      text += "</value>";
    }
    text += "</list></constructor-arg><constructor-arg index='2'><list>";
    // One inner list per row, cells in header order. Columns A and B with one row 1, 2 give the
    // headers A, B and then a single list holding 1 and 2. getValue takes the column first.
    for (int r = 0; r < table.getRowCount(); r++) {
      text += "<list>";
      for (int c = 0; c < table.getColumnCount(); c++) {
        text += "<value>";
        beanEscape(text, table.getValue(c, r).c_str());
        text += "</value>";
      }
      text += "</list>";
    }
    text += "</list></constructor-arg></bean></property>";
  }
  appendBeanProperty(text, "nullMacro", value->nullMacro ? "true" : "false");
}

void WEJobNodeImpl::writeMappings(std::string& text) {
  // No mappings means no property at all, whereas writeProperties writes an empty list for an
  // empty set.
  if (mappings_.count() == 0) return;
  text += "<property name='mappings'><list>";
  for (size_t i = 0; i < mappings_.count(); i++) {
    ImplWEJobNodeMapping* mapping = mappings_.valueAt(i);
    text += "<bean factory-bean='MappingFactoryBean' factory-method='createInstance'><constructor-arg index='0'><value>";
    // A type without a case leaves the constructor argument empty; the bean is still written with
    // its source and target.
    switch (mapping->getMappingType()) {
      case 0: text += "STRING"; break;
      case 1: text += "TABLE"; break;
      case 2: text += "RESOURCE"; break;
      default: break;
    }
    text += "</value></constructor-arg>";
    VqbString source, target;
    mapping->getSource(source);
    mapping->getName(target);
    appendBeanProperty(text, "source", source.c_str());
    appendBeanProperty(text, "target", target.c_str());
    int pairs = mapping->getColumnMappingCount();
    // The columns property appears only when there are column pairs, so a mapping without them has
    // just source and target.
    if (pairs > 0) {
      text += "<property name='columns'><list>";
      for (int j = 0; j < pairs; j++) {
        VqbString from, to;
        mapping->getColumnMapping(j, from, to);
        text += "<bean factory-bean='MappingColumnFactoryBean' factory-method='createInstance'>";
        appendBeanProperty(text, "source", from.c_str());
        appendBeanProperty(text, "target", to.c_str());
        text += "</bean>";
      }
      text += "</list></property>";
    }
    text += "</bean>";
  }
  text += "</list></property>";
}

void WEJobNodeImpl::writeProperties(std::string& text) {
  // A node without a property set gets no property at all, as opposed to the empty list of an
  // empty set.
  if (properties_ == nullptr) return;
  text += "<property name='properties'><list>";
  for (int i = 0; i < properties_->getCount(); i++) {
    FlowProperty* property = properties_->getPropertyAt(i);
    // A null entry is skipped before its bean is opened, so the list stays well formed.
    if (property == nullptr) continue;
    text += "<bean factory-bean='PropertyFactoryBean' factory-method='createInstance'><constructor-arg index='0'><value>";
    beanEscapeText(text, property->getName().c_str());
    text += "</value></constructor-arg><constructor-arg index='1'><list>";
    // A property can hold several values, so they are written as a list even when there is one or
    // none.
    for (int j = 0; j < property->getValueCount(); j++) {
      text += "<value>";
      beanEscapeText(text, property->getValue(j).c_str());
      text += "</value>";
    }
    text += "</list></constructor-arg></bean>";
  }
  text += "</list></property>";
}

/*
** The family of export items. An item stands for one object of the source
** repository inside a selective export (dmonexportimpl.h): it carries the
** reference state that keeps it in the set, loads the object, checks the
** target for a like object and copies the object there. The family is
** written once here; each kind gives only its row (dmonexitems.h): how its
** object is loaded, searched for, created, fetched and filled, and the
** message and line of its conflict.
**
** Two searches. Custom metrics, rules, tasks and exec sources are searched
** by name in the target and the first row answers; thresholds, dimensions
** and dashboards are listed whole and filtered on the exact name, so that
** several like-named objects are seen and the last one's id is kept.
**
** A target that cannot be asked does not pass a check: the item keeps the
** target session's text, state 0 and existing id -1 and answers false, so
** that a copy without the replace switch stops instead of making a second
** object of the name. Tested by dmonexitem_test.cc.
*/
#ifndef MONITOR_IMPORT_DMONEXITEM_H
#define MONITOR_IMPORT_DMONEXITEM_H

#include "vqmon.h"

class DmonExportImpl;

/* The catalogue component of the export's and the items' messages. */
#define MON_IMPORT_COMPONENT "Monitor Import"

/* What keeps an item in its export's set, and what its last check found. */
struct DmonExItemState {
  DmonExportImpl* owner;  /* the export; none after reset */
  VqbString error;        /* the text of the item's last failure */
  VqbString name;         /* no operation sets it: the null text */
  int state;              /* 0 none, 1 like name in the target, 2 task code in use */
  int sourceId;           /* id in the source repository (0 for fields) */
  int newId;              /* id in the target once known */
  int existingId;         /* the like object the last check found, -1 for none */
  bool explicitly;        /* the caller added the object itself */
  int references;         /* reasons that keep the item, the caller's add once */

  DmonExItemState() { reset(); }
  void reset() {
    owner = nullptr;
    name.setNull();
    state = sourceId = newId = 0;
    existingId = -1;
    explicitly = false;
    references = 0;
  }
  /* A dependency adds one; the caller's own add counts once however often
  ** it is made. Answers the new count. */
  int addReference(bool byCaller) {
    if (!byCaller) return ++references;
    if (!explicitly) {
      explicitly = true;
      ++references;
    }
    return references;
  }
  /* The caller takes back its own reference only; a dependency never takes
  ** away the caller's last one. Answers the remaining count. */
  int releaseReference(bool byCaller) {
    if (byCaller) {
      if (explicitly) {
        explicitly = false;
        --references;
      }
    } else if (references > 1 || !explicitly) {
      --references;
    }
    return references;
  }
  bool isExplicitOnly() const { return references == 1 && explicitly; }
};

/* The repository access and the two checks that every kind shares. */
class DmonExItemCore {
 public:
  DmonExItemState& itemState() { return state_; }
  int addReference(bool byCaller) { return state_.addReference(byCaller); }
  int releaseReference(bool byCaller) { return state_.releaseReference(byCaller); }

  /* The facade of the export's source or target session; none (the reason
  ** in that session's last error) while it has no open repository. */
  DmonAdmin* sourceAdmin();
  DmonAdmin* targetAdmin();
  /* The target or source session's last error as the item's error text. */
  void takeTargetError();
  void takeSourceError();
  bool replaceExisting();
  /* A catalogue message of "Monitor Import" as the item's error text. */
  void setMessage(int number, const char* file, int line);

 protected:
  /* The check against a search-by-name cursor: a first row is a conflict,
  ** its id in idColumn. Releases the cursor; a read error is a failed
  ** query, as no cursor is. */
  bool checkFirstRow(DmonCursor* found, int idColumn, int message, const char* file, int line);
  /* The check against a list of every object: each row whose column 1 is
  ** the name exactly is a conflict, the last one's id kept. */
  bool checkListed(DmonCursor* listed, const VqbString& name, int message, const char* file,
                   int line);
  /* An in-memory cursor of the listed rows whose column 1 is the name
  ** exactly, every column kept; the list is released. None when the list
  ** is none (the target's text stays in its session) or the new cursor
  ** cannot be made ("Monitor View" 29 at viewLine as the item's text). */
  DmonCursor* filterByName(DmonCursor* listed, const VqbString& name, const char* file, int viewLine);
  /* A failed target query: false, the target's text, no conflict kind. */
  bool queryFailed();

  DmonExItemState state_;
};

/* The item of one kind. Kind is the kind's row: Object, file, listed,
** message, line, viewLine, idColumn and the static load, search, create,
** fetch, name, rename and fill. fill writes the source object's values
** into the target object (fetched: an existing one, whose references it
** empties first); when it fails it leaves its own text as the item's
** error, or none, and the target session's text is taken. */
template <class Iface, class Kind>
class DmonExItemImpl : public Iface, public DmonExItemCore {
 public:
  using Object = typename Kind::Object;

  VqbString getName() override { return state_.name; }
  bool isExplicitOnly() override { return state_.isExplicitOnly(); }
  int getReferenceCount() override { return state_.references; }
  int getState() override { return state_.state; }
  DmonCursor* findInTarget() override {
    DmonAdmin* target = targetAdmin();
    if (target == nullptr) return nullptr;
    DmonCursor* found = Kind::search(target, getSourceName());
    if (!Kind::listed || found == nullptr) return found;
    return filterByName(found, getSourceName(), Kind::file, Kind::viewLine);
  }
  bool check() override {
    if (state_.newId > 0) return true;
    VqbString name = getSourceName();
    DmonAdmin* target = targetAdmin();
    DmonCursor* found = target == nullptr ? nullptr : Kind::search(target, name);
    if (found == nullptr) return queryFailed();
    if (Kind::listed) return checkListed(found, name, Kind::message, Kind::file, Kind::line);
    return checkFirstRow(found, Kind::idColumn, Kind::message, Kind::file, Kind::line);
  }
  int getSourceId() override { return state_.sourceId; }
  VqbString getSourceName() override { return object_ == nullptr ? VqbString() : Kind::name(object_); }
  bool setSourceName(const VqbString& name) override {
    return object_ != nullptr && Kind::rename(object_, name);
  }
  int getNewId() override { return state_.newId; }
  void setNewId(int id) override { state_.newId = id; }

  /* Resets the item and loads the object of that id from the source. */
  bool init(DmonExportImpl* owner, int id) {
    releaseObject();
    state_.reset();
    state_.owner = owner;
    state_.sourceId = id;
    DmonAdmin* source = sourceAdmin();
    object_ = source == nullptr ? nullptr : Kind::load(source, id);
    return object_ != nullptr;
  }
  /* Creates the object in the target, or with the replace switch updates
  ** the like object the check found, and saves it; the new id is then the
  ** target object's. */
  bool copy() {
    if (replaceExisting()) state_.newId = state_.existingId;
    DmonAdmin* target = targetAdmin();
    bool fetched = state_.newId >= 1;
    Object* copied = nullptr;
    if (target != nullptr) copied = fetched ? Kind::fetch(target, state_.newId) : Kind::create(target);
    if (copied == nullptr) {
      takeTargetError();
      return false;
    }
    state_.error.setNull();
    bool done = Kind::fill(*this, object_, copied, fetched);
    if (done && copied->save(false) == 1) {
      state_.error.setNull();
      done = false;
    }
    if (!done) {
      if (state_.error.isNull()) takeTargetError();
      copied->release();
      return false;
    }
    state_.newId = copied->getId();
    copied->release();
    return true;
  }
  /* Releases the loaded object and deletes the item. */
  void destroy() {
    releaseObject();
    delete this;
  }
  /* The loaded source object, owned by the item. */
  Object* object() const { return object_; }

 protected:
  DmonExItemImpl() = default;
  ~DmonExItemImpl() override = default;
  void releaseObject() {
    if (object_ != nullptr) object_->release();
    object_ = nullptr;
  }

  Object* object_ = nullptr;
};

#endif /* MONITOR_IMPORT_DMONEXITEM_H */

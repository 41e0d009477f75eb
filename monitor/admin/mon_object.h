/*
** What every monitoring object of the facade shares: the common members
** (the facade that made it, its last error, its id) and the common save
** protocol, written once here and used by every id-keyed kind. A kind
** gives the protocol its steps: whether a compared value changed, the
** comparison of the stored row with the remembered values, the update,
** the insert, the remembering and the child lists. Fields are keyed by
** name and have a save of their own (mon_field.cc) over the same helpers.
** Tested by mon_field_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_OBJECT_H
#define MONITOR_ADMIN_MON_OBJECT_H

#include <memory>

#include "mon_repos.h"
#include "vqmon.h"

class DmonAdminImpl;
class DmonSessionImpl;

/* The columns of a dimension's or threshold's row of the resource manager. */
enum {
  MON_RESOURCE_COL_NAME = 1,
  MON_RESOURCE_COL_DESCRIPTION = 2,
  MON_RESOURCE_COL_UUID = 3,
  MON_RESOURCE_COL_CREATE_DATE = 4,
  MON_RESOURCE_COL_EDIT_DATE = 5,
  MON_RESOURCE_COL_FOLDER = 8
};

/* What dimensions and thresholds share: the head of their row in the
** resource manager, with the values remembered at load. */
struct MonResourceHead {
  int folder = 0, rememberedFolder = 0;
  VqbString name, rememberedName;
  VqbString description, rememberedDescription;
  VqbString uuid = "";
  VqbString editUser;                      /* the operating-system user at creation or load */
  VqbDate createDate{0.0}, editDate{0.0};  /* the real form's day 0 until read */

  /* Takes the head of the current row of cursor, also as remembered. */
  void read(DmonCursor* cursor);
};

/* Results of save. */
#define MON_SAVE_OK 0        /* saved, or nothing to write */
#define MON_SAVE_FAILED 1    /* the text is in the object's and the session's last error */
#define MON_SAVE_CONFLICT 2  /* changed or removed by another program; nothing written */

/* The catalogue component of the facade's and the objects' messages. */
#define MON_ADMIN_COMPONENT "Monitor Admin"

/* What the comparison of a stored row with the remembered values found. */
enum MonStoredRow {
  MON_STORED_SAME,    /* the row is there with the remembered values */
  MON_STORED_CHANGED, /* a compared column differs: someone else changed it */
  MON_STORED_GONE,    /* the row was deleted */
  MON_STORED_FAILED   /* the row could not be read (the repository's last error says why) */
};

class MonObjectCore {
 public:
  explicit MonObjectCore(DmonAdminImpl* admin);

  MonitorRepository* repository() const;
  DmonSessionImpl* session() const;
  const VqbString& lastError() const { return lastError_; }

  /* Stores text as the object's and the session's last error; 1. */
  int fail(const VqbString& text);
  /* The repository's last error to the object and the session; 1. */
  int failFromRepository();
  /* A catalogue message of "Monitor Admin" to the object and the session; 1. */
  template <class... A>
  int failWithMessage(int number, const A&... args) {
    return fail(vqb_get_message(MON_ADMIN_COMPONENT, number, __FILE__, __LINE__, args...));
  }

  /* The stored row of a load: true with the row current; false after
  ** releasing the cursor, with message notFound and the id when there is
  ** no row, or the repository's text. */
  bool readStoredRow(DmonCursor* cursor, int notFound, int id);
  /* The same for a resource-manager kind: message 1779 with the kind, the
  ** id, "Repository" and the repository's UUID. */
  bool readStoredResource(DmonCursor* cursor, const char* kind, int id);
  /* A stored row of the resource manager (dimensions and thresholds) against the remembered
  ** values: texts ignoring case, the folder exactly. */
  MonStoredRow compareResourceRow(DmonCursor* cursor, const MonResourceHead& head);
  /* Calls read with every row of a list cursor and releases it; false with
  ** the repository's text for no cursor or a failed read. */
  template <class Read>
  bool readRows(DmonCursor* cursor, Read read) {
    if (cursor == nullptr) return failFromRepository(), false;
    int next;
    while ((next = cursor->next()) == 1) read(cursor);
    cursor->release();
    if (next == 2) return failFromRepository(), false;
    return true;
  }

  /* After a failed write with overwrite (the save began no transaction):
  ** a transaction the caller holds is marked to roll back, so that its own
  ** end fails and nothing of the group is committed; without one nothing
  ** happens. Callers take the repository's text first: this changes it. */
  void markCallerRollback();

  /* A transaction that the save began itself, ended exactly once: commit
  ** or roll back; destroying an open one rolls it back. */
  class Transaction {
   public:
    explicit Transaction(MonitorRepository* repository) : repository_(repository) {}
    ~Transaction() { rollback(); }
    bool begin() { return open_ = repository_->beginTransaction(); }
    bool commit() {
      open_ = false;
      return repository_->endTransaction(true);
    }
    void rollback() {
      if (open_) repository_->endTransaction(false);
      open_ = false;
    }

    /* A failed write of a save: with overwrite the save began nothing, so
    ** a transaction the caller holds is marked to roll back; otherwise the
    ** save's own is rolled back. The repository's text to the object; 1. */
    int failWrite(MonObjectCore* object, bool overwrite) {
      VqbString text = repository_->getLastError();
      if (overwrite)
        object->markCallerRollback();
      else
        rollback();
      return object->fail(text);
    }

    /* Fails the object's save with the repository's text after rolling
    ** back; 1. */
    int fail(MonObjectCore* object) {
      VqbString text = repository_->getLastError();
      rollback();
      return object->fail(text);
    }

   private:
    MonitorRepository* repository_;
    bool open_ = false;
  };

 protected:
  DmonAdminImpl* admin_;
  VqbString lastError_ = "";
};

/* The common save protocol of the id-keyed kinds. */
class MonSavedObject : public MonObjectCore {
 public:
  explicit MonSavedObject(DmonAdminImpl* admin) : MonObjectCore(admin) {}

  /* The protocol: nothing changed on a stored object writes only the child
  ** lists; a stored object without overwrite is re-read and compared in a
  ** transaction of its own and updated there; with overwrite it is updated
  ** directly; a new one is inserted. Then the child lists. */
  int saveObject(bool overwrite);

 protected:
  virtual ~MonSavedObject() = default;
  /* Whether a compared value differs from its remembered one (ignoring case). */
  virtual bool changed() = 0;
  /* Reads the stored row by id and compares it with the remembered values. */
  virtual MonStoredRow compareStored() = 0;
  virtual bool updateRow() = 0;
  /* Inserts the row; the new id into *id. */
  virtual bool insertRow(int* id) = 0;
  /* The remembered values become the current ones. */
  virtual void remember() = 0;
  /* The child lists, after the main row; true when the kind has none. */
  virtual bool saveChildren() { return true; }
  /* Whether a failed update with overwrite marks the caller's transaction
  ** to roll back (markCallerRollback). */
  virtual bool marksCallerOnFailedUpdate() { return false; }
  /* Whether a new object is to be inserted at all (true but for kinds
  ** whose own rule says otherwise). */
  virtual bool insertWhenNew() { return true; }

  int id_ = -1; /* -1 until the first save */
};

/* Gives an object of the library back through its own release: the
** objects that other objects and operations hold while they work. */
struct MonReleaser {
  template <class T>
  void operator()(T* object) const {
    if (object != nullptr) object->release();
  }
};
template <class T>
using MonOwned = std::unique_ptr<T, MonReleaser>;

/* A compared text changed: texts compared without regard to case, the null
** text equal only to the null text. */
inline bool monTextChanged(const VqbString& current, const VqbString& remembered) {
  return current.compare(remembered, false) != 0;
}

/* Whether a text holds a NUL byte: the repository binds texts as C texts,
** so such a name would be stored and looked up cut at the NUL. */
inline bool monHasNul(const VqbString& text) { return text.str().find('\0') != std::string::npos; }

/* A new UUID for a new object; the empty text when the system gives none. */
VqbString monNewUuid();

/* The text of the std::out_of_range that the indexed list getters throw. */
#define MON_BAD_SUBSCRIPT "invalid vector<T> subscript"

/* Reads one row of a cursor made to find a stored row: 1 with the row
** current, 0 when there is none, 2 on a failure (a null cursor is one;
** the cursor is then released). */
int monReadOneRow(DmonCursor* cursor);

#endif /* MONITOR_ADMIN_MON_OBJECT_H */

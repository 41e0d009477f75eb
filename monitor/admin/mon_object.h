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

#include "mon_repos.h"
#include "vqmon.h"

class DmonAdminImpl;
class DmonSessionImpl;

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
  /* Whether a new object is to be inserted at all (true but for kinds
  ** whose own rule says otherwise). */
  virtual bool insertWhenNew() { return true; }

  int id_ = -1; /* -1 until the first save */
};

/* A compared text changed: texts compared without regard to case, the null
** text equal only to the null text. */
inline bool monTextChanged(const VqbString& current, const VqbString& remembered) {
  return current.compare(remembered, false) != 0;
}

/* Whether a text holds a NUL byte: the repository binds texts as C texts,
** so such a name would be stored and looked up cut at the NUL. */
inline bool monHasNul(const VqbString& text) { return text.str().find('\0') != std::string::npos; }

/* Reads one row of a cursor made to find a stored row: 1 with the row
** current, 0 when there is none, 2 on a failure (a null cursor is one;
** the cursor is then released). */
int monReadOneRow(DmonCursor* cursor);

#endif /* MONITOR_ADMIN_MON_OBJECT_H */

/*
** The job documents an engine has read (WEEngine::loadJob), kept parsed
** while their files stay as they were, so that loading an unchanged job
** file again reads and parses nothing: a runner that serves the same job
** file job after job builds each job from the kept document. A job is
** always built anew from it (jobFromDocument), so that it is the job a
** first load would make.
**
** When a file is unchanged. Its path, size, time stamps (of its content
** and of its status, in nanoseconds) and its file number are those it had
** when it was read. A time stamp is only as fine as the file system's
** clock, so one taken within a second before the file was read cannot
** tell a later change in the same tick: such a document is used only when
** the file's text, read again, is the text it was parsed from, and it is
** trusted on its stamp alone once a later reading finds the stamp a second
** old (as a build tool treats a "racy" file).
**
** Bounds. At most WF_DOCUMENTS_KEPT documents of at most WF_DOCUMENTS_BYTES
** bytes of text in all are kept, none larger than WF_DOCUMENT_MAX_BYTES
** (its tree takes some times its text); the one used longest ago goes
** first. Threads: the documents have a mutex of their own;
** building a job holds the document's. Tested by we_engine_test.cc.
*/
#ifndef WORKFLOW_API_JOB_DOCUMENTS_H
#define WORKFLOW_API_JOB_DOCUMENTS_H

#include <stddef.h>
#include <stdint.h>

#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "domxml.h"

#define WF_DOCUMENTS_KEPT 32
#define WF_DOCUMENTS_BYTES (8u << 20)
#define WF_DOCUMENT_MAX_BYTES (2u << 20)

/* What tells that a file is the one read: size, time stamps, file number. */
struct WEFileStamp {
  int64_t size = -1;
  int64_t mtimeNs = 0, ctimeNs = 0;
  uint64_t device = 0, inode = 0;
  bool operator==(const WEFileStamp& o) const {
    return size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs && device == o.device && inode == o.inode;
  }
};

/* One kept document: its text, the parsed tree and the mutex held while a
** job is built from it. */
struct WEKeptDocument {
  std::string text;
  VqDom document;
  std::mutex building;
  uint64_t serial = 0; /* its number among the engine's, given by keep */
};

class JobDocuments {
 public:
  /* The stamp of the file at path now; false when it cannot be had (no
  ** file, not a regular file). */
  static bool stampOf(const char* path, WEFileStamp* stamp);
  /* The time now as file stamps count it, in nanoseconds since 1970. */
  static int64_t nowNs();

  /* The document kept for path when stamp is the one it was read with and
  ** the stamp alone tells (an old enough one); else null. */
  std::shared_ptr<WEKeptDocument> trusted(const std::string& path, const WEFileStamp& stamp);
  /* The document kept for path with that stamp whose text is text, or
  ** null; when readAt (the time the text was read) shows the stamp a
  ** second old, the document is trusted on its stamp from now on. */
  std::shared_ptr<WEKeptDocument> sameText(const std::string& path, const WEFileStamp& stamp,
                                           const std::string& text, int64_t readAt);
  /* Keeps a document of path read at readAt with stamp (replacing the one
  ** kept for path), within the bounds; answers the serial it gives it, 0
  ** when it is not kept (larger than a document may be). */
  uint64_t keep(const std::string& path, const WEFileStamp& stamp, int64_t readAt,
                std::shared_ptr<WEKeptDocument> document);
  /* The document kept under serial, or null once it is gone. */
  std::shared_ptr<WEKeptDocument> bySerial(uint64_t serial);
  /* Forgets every document. */
  void clear();
  size_t count() const;

 private:
  struct Entry {
    std::string path;
    WEFileStamp stamp;
    bool trusted;
    std::shared_ptr<WEKeptDocument> document;
  };
  /* The entry of path, moved to the front (used last); end() when none. */
  std::list<Entry>::iterator touch(const std::string& path);
  static bool oldEnough(const WEFileStamp& stamp, int64_t readAt);

  mutable std::mutex mutex_;
  std::list<Entry> entries_; /* the one used last first */
  size_t bytes_ = 0;
  uint64_t serials_ = 0;
};

#endif /* WORKFLOW_API_JOB_DOCUMENTS_H */

/*
** Failing writes for the tests of state files: a SQLite file system (VFS)
** around the default one, made the default of the test process by
** install(). It passes every call through, and for the files under one
** directory it can
**   - keep a budget of bytes (arm_budget): a write that would grow those
**     files past it is refused with SQLITE_FULL, as a small file system
**     that is full refuses it (writing what fits first, as one does), and
**     counted; the files' room is freed again
**     when they shrink or go (free_room lifts the budget, as freeing space
**     does);
**   - end the process (arm_kill): SIGKILL at the n-th write, sync,
**     truncation, deletion or creation of one of those files, as a kill at
**     that moment would; for a child process of the test.
** Every connection of the process reaches its files through it, the work
** tables' too, as every file of a run lies in its state directory.
**
** Bounds: the room of the shared-memory index (-shm) is not counted, as
** SQLite sizes it by its own calls; the budget counts what the files grow
** by after arming. The VFS is one per process and is used by one test at a
** time. Header only: one test file of a binary includes it.
*/
#ifndef WORKFLOW_TESTING_FAULT_VFS_H
#define WORKFLOW_TESTING_FAULT_VFS_H

#include <signal.h>
#include <sqlite3.h>
#include <string.h>

#include <map>
#include <mutex>
#include <string>

namespace faultvfs {

struct State {
  std::mutex lock;
  std::string dir;     /* the files watched: those under dir + "/" */
  int64_t budget = -1; /* bytes they may grow by; -1 none */
  int64_t used = 0;
  int killAt = -1; /* the operation that kills; -1 none */
  int operations = 0;
  int refused = 0;
  std::map<std::string, int64_t> sizes; /* of the watched files seen */
  sqlite3_vfs* real = nullptr;
};

inline State& state() {
  static State s;
  return s;
}

/* One open file: the real file's handle follows it in the same block. */
struct File {
  sqlite3_file base;
  sqlite3_file* real;
  std::string* path; /* of a watched file, else null */
};

inline bool watched(const char* path) {
  State& s = state();
  return path != nullptr && !s.dir.empty() && strncmp(path, (s.dir + "/").c_str(), s.dir.size() + 1) == 0;
}

/* Counts an operation on a watched file; the armed one ends the process. */
inline void operation() {
  State& s = state();
  if (s.killAt >= 0 && ++s.operations >= s.killAt) raise(SIGKILL);
}

inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
inline std::string* path_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->path; }

inline int xClose(sqlite3_file* f) {
  int rc = real(f)->pMethods != nullptr ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
  delete path_of(f);
  return rc;
}
inline int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
inline int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  std::string* path = path_of(f);
  if (path == nullptr) return real(f)->pMethods->xWrite(real(f), b, n, o);
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  operation();
  int64_t& size = s.sizes[*path];
  int64_t grow = o + n > size ? o + n - size : 0;
  if (s.budget >= 0 && s.used + grow > s.budget) {
    /* as a full file system does: what fits is written, then the write fails */
    s.refused++;
    int64_t fits = size + (s.budget - s.used) - o;
    if (fits > 0 && real(f)->pMethods->xWrite(real(f), b, (int)fits, o) == SQLITE_OK && o + fits > size)
      s.used += o + fits - size, size = o + fits;
    return SQLITE_FULL;
  }
  int rc = real(f)->pMethods->xWrite(real(f), b, n, o);
  if (rc == SQLITE_OK) size += grow, s.used += grow;
  return rc;
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 to) {
  std::string* path = path_of(f);
  if (path == nullptr) return real(f)->pMethods->xTruncate(real(f), to);
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  operation();
  int rc = real(f)->pMethods->xTruncate(real(f), to);
  int64_t& size = s.sizes[*path];
  if (rc == SQLITE_OK && to < size) s.used -= size - to, size = to;
  return rc;
}
inline int xSync(sqlite3_file* f, int flags) {
  if (path_of(f) != nullptr) {
    std::lock_guard<std::mutex> hold(state().lock);
    operation();
  }
  return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
inline int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
inline int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
inline int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
inline int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
  return real(f)->pMethods->iVersion >= 3 ? real(f)->pMethods->xFetch(real(f), o, n, out) : (*out = nullptr, SQLITE_OK);
}
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
  return real(f)->pMethods->iVersion >= 3 ? real(f)->pMethods->xUnfetch(real(f), o, p) : SQLITE_OK;
}

inline const sqlite3_io_methods k_methods = {3,        xClose,      xRead,   xWrite,     xTruncate,
                                             xSync,    xFileSize,   xLock,   xUnlock,    xCheckReservedLock,
                                             xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap,
                                             xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};

inline int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  State& s = state();
  File* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->path = nullptr;
  file->base.pMethods = nullptr;
  bool watch = false;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    watch = watched(name);
    if (watch && (flags & SQLITE_OPEN_CREATE)) operation();
  }
  int rc = s.real->xOpen(s.real, name, file->real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  if (watch) {
    file->path = new std::string(name);
    sqlite3_int64 size = 0;
    file->real->pMethods->xFileSize(file->real, &size);
    std::lock_guard<std::mutex> hold(s.lock);
    s.sizes[name] = size;
  }
  file->base.pMethods = &k_methods;
  (void)vfs;
  return SQLITE_OK;
}
inline int xDelete(sqlite3_vfs*, const char* name, int sync) {
  State& s = state();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (watched(name)) {
      operation();
      auto found = s.sizes.find(name);
      if (found != s.sizes.end()) s.used -= found->second, s.sizes.erase(found);
    }
  }
  return s.real->xDelete(s.real, name, sync);
}
inline int xAccess(sqlite3_vfs*, const char* n, int f, int* out) { return state().real->xAccess(state().real, n, f, out); }
inline int xFullPathname(sqlite3_vfs*, const char* n, int size, char* out) {
  return state().real->xFullPathname(state().real, n, size, out);
}
inline void* xDlOpen(sqlite3_vfs*, const char* n) { return state().real->xDlOpen(state().real, n); }
inline void xDlError(sqlite3_vfs*, int n, char* out) { state().real->xDlError(state().real, n, out); }
inline void (*xDlSym(sqlite3_vfs*, void* h, const char* n))(void) { return state().real->xDlSym(state().real, h, n); }
inline void xDlClose(sqlite3_vfs*, void* h) { state().real->xDlClose(state().real, h); }
inline int xRandomness(sqlite3_vfs*, int n, char* out) { return state().real->xRandomness(state().real, n, out); }
inline int xSleep(sqlite3_vfs*, int us) { return state().real->xSleep(state().real, us); }
inline int xCurrentTime(sqlite3_vfs*, double* out) { return state().real->xCurrentTime(state().real, out); }
inline int xGetLastError(sqlite3_vfs*, int n, char* out) { return state().real->xGetLastError(state().real, n, out); }
inline int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return state().real->xCurrentTimeInt64(state().real, out);
}

/* Makes the VFS the process's default (once). */
inline void install() {
  static sqlite3_vfs vfs;
  static bool done = [] {
    State& s = state();
    s.real = sqlite3_vfs_find(nullptr);
    vfs = *s.real;
    vfs.iVersion = 2;
    vfs.szOsFile = (int)sizeof(File) + s.real->szOsFile;
    vfs.zName = "faultvfs";
    vfs.pAppData = nullptr;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
  }();
  (void)done;
}

/* Watches the files under dir with a budget of bytes (-1: none). */
inline void arm_budget(const std::string& dir, int64_t budget) {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.dir = dir, s.budget = budget, s.used = 0, s.refused = 0, s.killAt = -1, s.operations = 0;
}
/* Ends the process at the n-th operation on a file under dir. */
inline void arm_kill(const std::string& dir, int n) {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.dir = dir, s.budget = -1, s.used = 0, s.killAt = n, s.operations = 0;
}
/* The writes refused since arming. */
inline int refused() {
  std::lock_guard<std::mutex> hold(state().lock);
  return state().refused;
}
/* Lifts the budget: every write is taken again. */
inline void free_room() {
  std::lock_guard<std::mutex> hold(state().lock);
  state().budget = -1;
}
/* Watches nothing. */
inline void disarm() {
  State& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.dir.clear(), s.budget = -1, s.killAt = -1, s.sizes.clear();
}

}  // namespace faultvfs

#endif /* WORKFLOW_TESTING_FAULT_VFS_H */

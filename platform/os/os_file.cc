/*
** The file calls of os_file.h over the system calls of the same names;
** nothing here changes what a call does or the errno it leaves.
** Tested by os_test.cc.
*/
#include "os_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace {

// A device, pipe or socket leaves all three kind flags false.
void fill(const struct stat& st, vqos_file_info* info) {
  info->is_dir = S_ISDIR(st.st_mode);
  info->is_file = S_ISREG(st.st_mode);
  info->is_link = S_ISLNK(st.st_mode);
  // Drops the file type but keeps the set-id and sticky bits beside the nine access bits: 0100644
  // becomes 0644.
  info->mode = static_cast<unsigned>(st.st_mode & 07777);
  info->uid = static_cast<unsigned>(st.st_uid);
  info->size = static_cast<int64_t>(st.st_size);
  info->mtime = static_cast<int64_t>(st.st_mtime);
  // The seconds are widened before the multiplication so that it runs in 64 bits: 2 s and 5 ns
  // give 2000000005.
  info->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  info->ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  info->device = static_cast<uint64_t>(st.st_dev);
  info->inode = static_cast<uint64_t>(st.st_ino);
}

// The shared path of the three status calls: call fills a local record, which is translated only
// on success. On failure info keeps its old content; a null info turns the call into a plain test
// that the status can be had.
template <typename Call>
int status(vqos_file_info* info, Call call) {
  struct stat st;
  if (call(&st) != 0) return -1;
  if (info != nullptr) fill(st, info);
  return 0;
}

}  // namespace

int vqos_stat(const char* path, vqos_file_info* info) {
  return status(info, [path](struct stat* st) { return stat(path, st); });
}

int vqos_lstat(const char* path, vqos_file_info* info) {
  return status(info, [path](struct stat* st) { return lstat(path, st); });
}

int vqos_fstat(int fd, vqos_file_info* info) {
  return status(info, [fd](struct stat* st) { return fstat(fd, st); });
}

int vqos_open(const char* path, unsigned how, unsigned mode) {
  // Set in the open itself, so no other thread can fork and exec between the open and a later
  // fcntl.
  int flags = O_CLOEXEC;
  // READ_WRITE wins over WRITE, and with neither the file is opened for reading; the READ bit
  // itself is not tested. WRITE with CREATE and TRUNC gives O_WRONLY, O_CREAT and O_TRUNC.
  if (how & VQOS_OPEN_READ_WRITE) flags |= O_RDWR;
  else if (how & VQOS_OPEN_WRITE) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  if (how & VQOS_OPEN_CREATE) flags |= O_CREAT;
  if (how & VQOS_OPEN_EXCL) flags |= O_EXCL;
  if (how & VQOS_OPEN_TRUNC) flags |= O_TRUNC;
  if (how & VQOS_OPEN_APPEND) flags |= O_APPEND;
  return (how & VQOS_OPEN_CREATE) ? open(path, flags, static_cast<mode_t>(mode)) : open(path, flags);
}

int vqos_close(int fd) { return close(fd); }

long vqos_read(int fd, void* buffer, size_t size) { return static_cast<long>(read(fd, buffer, size)); }

long vqos_pread(int fd, void* buffer, size_t size, int64_t offset) {
  return static_cast<long>(pread(fd, buffer, size, static_cast<off_t>(offset)));
}

// May write fewer bytes than asked, and an interrupted call is not repeated; a caller that needs
// all of it has to loop.
long vqos_write(int fd, const void* data, size_t size) { return static_cast<long>(write(fd, data, size)); }

int64_t vqos_seek(int fd, int64_t offset, int whence) {
  return static_cast<int64_t>(lseek(fd, static_cast<off_t>(offset), whence));
}

int vqos_fchmod(int fd, unsigned mode) { return fchmod(fd, static_cast<mode_t>(mode)); }

int vqos_chmod(const char* path, unsigned mode) { return chmod(path, static_cast<mode_t>(mode)); }

int vqos_unlink(const char* path) { return unlink(path); }

int vqos_mkdir(const char* path, unsigned mode) { return mkdir(path, static_cast<mode_t>(mode)); }

int vqos_rmdir(const char* path) { return rmdir(path); }

// access judges by the real user and group, not the effective ones, and the answer can be out of
// date by the time the file is opened.
bool vqos_readable(const char* path) { return access(path, R_OK) == 0; }

// Wraps the system's DIR so that the header can declare the type without including dirent.h.
struct vqos_dir {
  DIR* dir;
};

vqos_dir* vqos_dir_open(const char* path) {
  DIR* dir = opendir(path);
  if (dir == nullptr) return nullptr;
  // Does not throw: a lack of memory is reported as null with errno, just as a failed opendir is.
  vqos_dir* out = new (std::nothrow) vqos_dir{dir};
  if (out == nullptr) {
    // Closed here because no caller will ever hold it; errno is set afterwards, since closedir may
    // change it.
    closedir(dir);
    errno = ENOMEM;
  }
  return out;
}

int vqos_dir_next(vqos_dir* dir, std::string* name) {
  for (;;) {
    // readdir gives null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before every read.
    errno = 0;
    struct dirent* entry = readdir(dir->dir);
    if (entry == nullptr) return errno != 0 ? -1 : 0;
    // Only these two exact names are passed over; other names that start with a dot are returned.
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    *name = entry->d_name;
    return 1;
  }
}

void vqos_dir_close(vqos_dir* dir) {
  if (dir == nullptr) return;
  closedir(dir->dir);
  delete dir;
}

/*
** File status and descriptors for the folders above the platform: the
** calls of the operating system's file interface that the server, the
** workflow tools and the step plug-ins make, under the project's names, so
** that no file outside platform/ includes an operating-system header for
** them. Each call does exactly what the system call under it does: it
** returns what the call returns (0, a descriptor, a count, or -1) and
** leaves errno as the call left it, so the callers' error numbers and texts
** stay what they were. The working folder and path arithmetic come from
** std::filesystem, renames from std::rename.
** Tested by os_test.cc.
*/
#ifndef VQ_PLATFORM_OS_FILE_H
#define VQ_PLATFORM_OS_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

/* What the status of a file tells its callers. */
struct vqos_file_info {
  bool is_dir;      /* a folder */
  bool is_file;     /* a regular file */
  bool is_link;     /* a symbolic link (only from vqos_lstat) */
  unsigned mode;    /* the permission bits, 07777 */
  unsigned uid;     /* the owner */
  int64_t size;     /* in bytes */
  int64_t mtime;    /* the last change, seconds since 1970 */
  int64_t mtime_ns; /* the same in nanoseconds since 1970 */
  int64_t ctime_ns; /* the last change of the file's status, nanoseconds since 1970 */
  uint64_t device;  /* the file system and the file's number in it: */
  uint64_t inode;   /* the same two for the same file, whatever its name */
};

/* Permission bits of vqos_file_info::mode. */
constexpr unsigned VQOS_GROUP_READ = 0040;
constexpr unsigned VQOS_GROUP_WRITE = 0020;
constexpr unsigned VQOS_OTHERS_READ = 0004;
constexpr unsigned VQOS_OTHERS_WRITE = 0002;

/* The status of path, following links (stat): 0, or -1 with errno. */
int vqos_stat(const char* path, vqos_file_info* info);
/* The status of path itself, a link not followed (lstat). */
int vqos_lstat(const char* path, vqos_file_info* info);
/* The status of an open descriptor (fstat). */
int vqos_fstat(int fd, vqos_file_info* info);

/* How vqos_open opens: one of READ, WRITE and READ_WRITE, with any of the
** others. Every descriptor is opened close-on-exec. */
enum : unsigned {
  VQOS_OPEN_READ = 0x01,
  VQOS_OPEN_WRITE = 0x02,
  VQOS_OPEN_READ_WRITE = 0x04,
  VQOS_OPEN_CREATE = 0x10,  /* made with mode when missing */
  VQOS_OPEN_EXCL = 0x20,    /* with CREATE: fails with EEXIST when it is there */
  VQOS_OPEN_TRUNC = 0x40,   /* emptied */
  VQOS_OPEN_APPEND = 0x80,  /* every write at the end */
};

/* Opens path (open): a descriptor, or -1 with errno. mode (before the
** umask) applies only with VQOS_OPEN_CREATE. */
int vqos_open(const char* path, unsigned how, unsigned mode = 0);
/* Closes a descriptor (close): 0, or -1 with errno. */
int vqos_close(int fd);
/* Reads at most size bytes (read): the count, 0 at the end, -1 with errno. */
long vqos_read(int fd, void* buffer, size_t size);
/* Reads at most size bytes at offset without moving (pread). */
long vqos_pread(int fd, void* buffer, size_t size, int64_t offset);
/* Writes at most size bytes (write): the count, or -1 with errno. */
long vqos_write(int fd, const void* data, size_t size);
/* Moves a descriptor (lseek; whence SEEK_SET, SEEK_CUR or SEEK_END of
** <cstdio>): the new offset, or -1 with errno. */
int64_t vqos_seek(int fd, int64_t offset, int whence);

/* The permission bits of an open file (fchmod) or a path (chmod). */
int vqos_fchmod(int fd, unsigned mode);
int vqos_chmod(const char* path, unsigned mode);
/* Removes a file, never a folder (unlink): 0, or -1 with errno. */
int vqos_unlink(const char* path);
/* Makes one folder with mode before the umask (mkdir). */
int vqos_mkdir(const char* path, unsigned mode);
/* Removes an empty folder (rmdir). */
int vqos_rmdir(const char* path);
/* A folder's names, read one by one (opendir, readdir, closedir):
** vqos_dir_open gives null with errno when the folder cannot be opened;
** vqos_dir_next gives 1 and the next name ("." and ".." passed over), 0 at
** the end, -1 with errno when the read fails; vqos_dir_close takes null. */
struct vqos_dir;
vqos_dir* vqos_dir_open(const char* path);
int vqos_dir_next(vqos_dir* dir, std::string* name);
void vqos_dir_close(vqos_dir* dir);
/* Whether this process may read path (access R_OK). */
bool vqos_readable(const char* path);

#endif

/*
** Thread instances and in-memory files. The linguistic library reads and
** writes no file of the operating system: every file its modules and tools
** use is a named in-memory file (vfile) of the calling thread, reached
** through an open handle (vstream). Each thread has one instance (an htab)
** holding its files, its 64 handle slots (standard input, output and error in
** slots 0 to 2) and, during a protected call, its "<jmpbuf>" entries; a
** process-wide registry finds the instance by thread id and creates it on
** first use. The registry lives from the speller subsystem's first start to
** its last stop.
*/
#ifndef PM_P_FILE_H
#define PM_P_FILE_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "htab.h"

#ifdef __cplusplus
extern "C" {
#endif

#define P_SLOT_COUNT 64       /* handle slots of an instance */
#define P_FILE_MIN 256        /* capacity of a new file */

/* A thread's instance map: its files, "<instances>", "<jmpbuf>". */
typedef htab thread_instance;

/* An in-memory file; data comes from the plain C heap. */
typedef struct vfile {
  char* data;
  uint32_t size;            /* bytes of content */
  uint32_t capacity;        /* bytes allocated */
  uint32_t open_count;      /* open handles */
  uint32_t remove_pending;  /* 1 once removed while handles were open */
  uint32_t room;            /* bytes behind data (at least capacity) */
} vfile;

/* An open handle. Callers read eof and pos and set pos to seek. */
typedef struct vstream {
  vfile* file;
  uint32_t eof;  /* 1 once a read found pos at or past the end */
  uint32_t pos;  /* position of the next read or write */
} vstream;

/* ---- registry and instance ------------------------------------------- */

/* The calling thread's instance, created on first use; NULL when the
** registry does not exist, its lock fails or no instance can be made. */
thread_instance* p_instance(void);
/* Removes the calling thread's instance from the registry and frees it
** (its files are lost; tracked memory is not touched). 0 or -101. The
** caller removes its jump buffer first. */
int p_end_thread(void);
/* A new instance in *map: 0, -100 out of memory, -201 an insertion failed
** (nothing is left behind). */
int init_instance(thread_instance** map);
/* Closes every handle of the slots, frees the slots, every file and the
** table; "<jmpbuf>" buffers belong to their protected calls. */
void rm_instance(thread_instance* map);

/* ---- handles and files ----------------------------------------------- */

/* Opens a file of the calling thread: mode 'w' empties or creates, 'a'
** appends or creates, anything else reads an existing file. NULL when the
** file cannot be had or no slot is free. */
vstream* p_fopen(const char* name, const char* mode);
/* A handle on file in the first free slot of map (slot number in *slot when
** asked); NULL when every slot is taken or memory runs out. */
vstream* open_vstream(vfile* file, thread_instance* map, uint32_t* slot);
/* open_vstream on the calling thread's instance. */
vstream* open_vstream_cur(vfile* file);
/* Closes a handle (NULL gives 0): the file goes with its last handle when
** its removal is pending. 0, or -201 without an instance. */
int p_fclose(vstream* handle);
/* Closes every handle of a 64-slot array and frees the array. */
void close_vstreams(vstream** slots);
/* Deletes a file, or marks it for deletion at the close of its last handle.
** 0 (or the result of drop_vfile); -201 without instance or such file. */
int p_remove(const char* name);
/* Removes the file from the calling thread's table and frees it; -201 when
** there is no instance or the file is not in it. */
int drop_vfile(vfile* file);
/* A free-standing file of capacity max(n, 256), empty and zeroed; NULL
** without memory. */
vfile* init_vfile(uint32_t n);
/* Frees a file and its data (NULL accepted). */
void free_vfile(vfile* file);
/* The handles now in slots 0, 1 and 2 (NULL without instance). */
vstream* p_stdin(void);
vstream* p_stdout(void);
vstream* p_stderr(void);
/* No effect: in-memory files have no text mode. */
void p_setbinary(vstream* handle);

/* ---- reading and writing --------------------------------------------- */

/* Reads up to n items of size bytes; the number of whole items copied. */
size_t p_fread(void* buf, size_t size, size_t n, vstream* handle);
/* Reads a line of at most n - 1 bytes (newline kept) and terminates it;
** NULL with eof set at the end, also after a last line without newline
** (whose bytes stay in buf). */
char* p_fgets(char* buf, int n, vstream* handle);
/* Writes size x n bytes at pos; n, or 0 when the file cannot grow. */
size_t p_fwrite(const void* buf, size_t size, size_t n, vstream* handle);
/* Writes one byte; c, or -1 when the file cannot grow. */
int p_fputc(int c, vstream* handle);
/* Writes a text without its terminator; 0, or -1 when the file cannot grow. */
int p_fputs(const char* text, vstream* handle);
/* Formats at pos after reserving pos + estimate: the length written; -202
** for a NULL handle, -100 when the file cannot grow, or the formatter's
** negative result. Never writes past the buffer. */
int p_vfprintf(vstream* handle, uint32_t estimate, const char* format, va_list args);
int p_fprintf(vstream* handle, const char* format, ...);
int p_printf(const char* format, ...);
/* vsprintf into the caller's buffer: the length, or -1. */
int p_vsprintf(char* buf, const char* format, va_list args);
/* The length reserved for a formatted write (an upper bound for the
** library's formats). */
uint32_t p_printf_len(const char* format, va_list args);
/* Replaces the content of the file name by the whole content of the
** handle's file. 0, or -301 when name cannot be opened. eof is cleared; pos
** is kept on success and 0 on failure. */
int copy_vstream_to_file(vstream* handle, const char* name);
/* Spaces, tabs and newlines in the whole content of the handle's file. */
uint32_t count_blanks_vstream(vstream* handle);

#ifdef __cplusplus
}
#endif
#endif /* PM_P_FILE_H */

/*
** The binary framing of every stored object of the linguistic library:
** little-endian u32 words, the object header (family 106 and a type id),
** cookies that write a shared sub-object once per stream and refer to it by
** number afterwards, the compatibility date that selects older layouts, the
** property record of every automaton, and helpers for checked files, paths
** and locale-independent numbers.
*/
#ifndef PM_FS_FRAME_H
#define PM_FS_FRAME_H

#include <stdint.h>

#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FS_FAMILY 106           /* family word of the library's objects */
#define FS_PROPS_TYPE 89        /* type id of props_fso */
#define FS_PROPS_EXTENDED 10001 /* marks the extended props_fso layout */
#define FS_CHECKED_MAGIC 0x483F807Cu

/* Date YYYYMMDD whose layouts the writers produce; 0 for the newest. Set by
** the tools' common option pass, only read afterwards. */
extern uint32_t compatibility_date;

/* ---- words and headers ------------------------------------------------ */

void write_u32_fs(vstream* vs, uint32_t value);
/* The next four bytes, little-endian; 0 with eof set (and whatever was left
** consumed) when fewer than four remain. */
uint32_t read_u32_fs(vstream* vs);
void write_head_fs(vstream* vs, uint32_t family, uint32_t type_id);

/* ---- cookies (kept per thread) ----------------------------------------- */

/* 1 and *number when the object already has a number in this stream. */
int find_cookie_fs(vstream* vs, const void* object, uint32_t* number);
/* The object's number in this stream, a new one when it has none. */
uint32_t add_cookie_fs(vstream* vs, const void* object);
void write_cookie_def_fs(vstream* vs, uint32_t number);
void write_cookie_ref_fs(vstream* vs, uint32_t number);
/* Records the object read under number. */
void set_cookie_obj_fs(uint32_t number, void* object, vstream* vs);
/* The object recorded under number; NULL after the ERROR "Object not
** recovered from cookie." when there is none. */
void* get_cookie_obj_fs(uint32_t number, vstream* vs);
/* Marks the stream finished; the registry goes when every stream is. */
void end_cookie_fs(vstream* vs);
void init_cookies_fs(void);
void free_cookies_fs(void);

/* ---- property record of an automaton ---------------------------------- */

typedef struct props_fso {
  uint32_t tapes;
  uint8_t flags1[7];  /* tri-state: 1 holds, 0 does not, 3 unknown */
  uint32_t value1;
  uint8_t flags2[6];
  uint32_t value2;
  uint8_t* tape_flags;    /* per tape */
  uint32_t* tape_value1;  /* per tape */
  uint32_t* tape_value2;  /* per tape */
  uint32_t* tape_value3;  /* per tape */
  uint32_t value3;
  uint32_t ext1, ext2, ext3;
} props_fso;

props_fso* init_props_fso(uint32_t tapes);
void reset_props_fso(props_fso* props);
/* Every scalar but tapes, and the first min(tapes) entries of each array. */
void copy_props_fso(props_fso* dst, const props_fso* src);
void write_props_fso(vstream* vs, const props_fso* props);
/* The record read after its header; NULL after an ERROR when the stream
** does not hold one. */
props_fso* read_props_fso(vstream* vs);
/* A flat copy into buffer (record, then the arrays, each at a multiple of
** 4); the bytes used, rounded up to 4. */
uint32_t props_fso_to_buff(void* buffer, const props_fso* props);
void rm_props_fso(props_fso* props);

/* ---- helpers ------------------------------------------------------------ */

/* 2 checked file with a matching checksum, 0 a mismatch, 1 no checksum
** header (also, after an ERROR, for a file that cannot be opened). */
int check_file_fs(const char* name);
/* The directory part of path into out (which holds strlen(path) + 1). */
void dir_of_path(char* out, const char* path);
/* Prefixes a bare name with dir and a backslash; name must have room. */
void join_dir_name(char* name, const char* dir);
/* The number in text read under the C locale; the process locale is not
** touched. */
double atof_c(const char* text);

#ifdef __cplusplus
}
#endif
#endif /* PM_FS_FRAME_H */

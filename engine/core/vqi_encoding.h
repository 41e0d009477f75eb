/*
** The engine's twenty encodings and the conversion of caller texts at the
** border of the engine. Implemented in tmenc.cc.
**
** Inside the engine every text is zero-terminated UTF-8. A caller's text
** argument is imported (converted from the handle's session encoding into a
** UTF-8 buffer of a size class) and a text result is exported (converted
** from UTF-8 into the caller's buffer in the session encoding).
**
** Buffer sizes:
**   import  vqi_string_import(h, text, buffer, size, flags) writes at most
**           size bytes of UTF-8 and the terminator: the buffer holds
**           size + 1 bytes (VQ_IMPORT_*_BUFFER for the size classes).
**   export  vqi_string_export(h, text, buffer, size, flags) writes at most
**           size bytes of text and a terminator of the session encoding's
**           unit size (1, 2 or 4 bytes): the buffer holds size + 4 bytes.
**           The size-class wrappers instead take the caller's whole buffer
**           size (VQ_SHORT_TEXT_SIZE, VQ_NAME_TEXT_SIZE, VQ_PATH_TEXT_SIZE of
**           tamsel.h) and never write more than that, terminator included.
**
** flags bit 0 (VQ_STR_CONVERT) converts from and to the session encoding;
** without it the text is copied as it is (already UTF-8).
*/
#ifndef VQI_ENCODING_H
#define VQI_ENCODING_H

#include <stdint.h>

#include "vqi_session.h"

#define VQ_ENCODING_COUNT 20
#define VQ_ENCODING_UTF8 13
#define VQ_ENCODING_NAME_MAX 320 /* names are exported with this size */
#define VQ_ENCODING_NONE 0xFFFFFFFFu

/* String flags: convert from and to the session encoding. */
#define VQ_STR_CONVERT 0x1u
/* Import flag: the caller reads only the text's first bytes, so a text
** longer than the buffer is not cut to fit and no cut is recorded. */
#define VQ_STR_LEADING 0x2u

/* Conversion mode bits handed to the character library beside the charset. */
#define VQ_CS_MODE_TERMINATED 0x1000
#define VQ_CS_MODE_STRICT 0x200

/* Catalogue messages of this module. */
#define VQ_MSG_ENCODING_ID 1490          /* encoding id not in the table */
#define VQ_MSG_ENCODING_UNSUPPORTED 1491 /* encoding not supported */
#define VQ_MSG_TEXT_CUT 1494             /* the limit, twice */

/* Size classes of imports (bytes of UTF-8 text; the buffer holds one more). */
#define VQ_IMPORT_SHORT_SIZE 1024
#define VQ_IMPORT_NAME_SIZE 4100
#define VQ_IMPORT_NAME_MAX_CHARS 1024
#define VQ_IMPORT_PATH_SIZE 16384
#define VQ_IMPORT_SHORT_BUFFER (VQ_IMPORT_SHORT_SIZE + 1)
#define VQ_IMPORT_NAME_BUFFER (VQ_IMPORT_NAME_SIZE + 1)
#define VQ_IMPORT_PATH_BUFFER (VQ_IMPORT_PATH_SIZE + 1)

/* Size classes of exports: the caller's whole buffer, terminator included. */
#define VQ_EXPORT_SHORT_BUFFER 1028
#define VQ_EXPORT_NAME_BUFFER 4100
#define VQ_EXPORT_PATH_BUFFER 16385

/* Room an export needs beyond its size for the widest terminator. */
#define VQ_EXPORT_TERMINATOR_ROOM 4

/* One row of the encoding table. */
typedef struct vq_encoding {
  uint32_t id;      /* equal to the row index */
  char name[324];   /* display name */
  int32_t charset;  /* character library code; negative: not supported */
} vq_encoding;

/* The constant table, VQ_ENCODING_COUNT rows. */
extern const vq_encoding vqi_encodings[VQ_ENCODING_COUNT];

int vqi_encoding_index_get_by_name(const char* name, uint32_t* id);
int vqi_encoding_name_get(uint32_t id, char* buffer /* VQ_ENCODING_NAME_MAX + 1 */);
int vqi_encoding_is_valid(uint32_t id);
int vqi_encoding_min_char_size(vq_session* h, uint32_t id, uint32_t* size);
int vqi_encoding_to_utf8(vq_session* h, uint32_t id, const char* text, char* buffer,
                         uint32_t size);
int vqi_encoding_from_utf8(vq_session* h, uint32_t id, const char* text, char* buffer,
                           uint32_t size);
int32_t vqi_encoding_char_to_codepoint(uint8_t byte, uint32_t id);

int vqi_string_import(vq_session* h, const char* text, char* buffer, uint32_t size,
                      uint32_t flags);
/* The same; *cut (when given) tells whether the text was longer than size
** bytes and was cut. A cut is recorded on the error list as the warning
** VQ_W_TEXT_CUT (unless flags hold VQ_STR_LEADING), which is not returned. */
int vqi_string_import_ex(vq_session* h, const char* text, char* buffer, uint32_t size,
                         uint32_t flags, uint32_t* cut);
int vqi_string_import_short_ex(vq_session* h, const char* text, char* buffer, uint32_t flags,
                               uint32_t* cut);
int vqi_string_export(vq_session* h, const char* text, char* buffer, uint32_t size,
                      uint32_t flags);

/* Imports into buffers of VQ_IMPORT_*_BUFFER bytes. */
int vqi_string_import_short(vq_session* h, const char* text, char* buffer, uint32_t flags);
int vqi_string_import_name(vq_session* h, const char* text, char* buffer, uint32_t flags);
int vqi_string_import_path(vq_session* h, const char* text, char* buffer, uint32_t flags);
/* Empties a caller's text buffer with a terminator of the session
** encoding's width (1, 2 or 4 zero bytes). Every emptied export uses it. */
void vqi_string_export_clear(vq_session* h, char* buffer);
/* The same for count buffers, each stride bytes after the one before. */
void vqi_string_export_clear_each(vq_session* h, char* first, uint32_t count, size_t stride);
/* Exports into caller buffers of VQ_EXPORT_*_BUFFER bytes. */
int vqi_string_export_short(vq_session* h, const char* text, char* buffer, uint32_t flags);
/* 1 when a converting export writes a text of ASCII bytes as it stands,
** in the bytes and the one-byte terminator of a plain copy (the session
** encoding is UTF-8 or ISO-8859-1), so that a caller may copy it itself;
** else 0. */
int vqi_encoding_exports_ascii_as_is(const vq_session* h);

int vqi_string_export_name(vq_session* h, const char* text, char* buffer, uint32_t flags);
int vqi_string_export_path(vq_session* h, const char* text, char* buffer, uint32_t flags);

#endif /* VQI_ENCODING_H */

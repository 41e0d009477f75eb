/*
** The engine's XML documents: the in-memory document (vq_xml) and its
** operations (tmxml.cc), the reader over expat (tmxmlrd.cc) and the writer
** (tmxmlwr.cc).
**
** A document holds a file type and a version, a list of named properties, a
** list of includes (embedded documents and named references to other files)
** and a data section of typed columns and keyed records. Every allocation of
** a document comes from the memory pool of the handle that made or read it;
** the document remembers that pool, and a document is freed with
** vqx_xml_free on that handle. Record texts are cut from the document's
** string pool and live until the document is freed or its data cleared.
**
** Results are engine result codes (vqi_rc.h). "Refused" below means result
** -1 (VQ_E_GENERIC) with nothing changed. The model records nothing on the
** error list; the reader records its failures with message 52.
*/
#ifndef VQI_XML_H
#define VQI_XML_H

#include <stddef.h>
#include <stdint.h>

#include "vqi_session.h"

struct vqi_mempool;
struct vq_lock;

/* A name field: at most 31 bytes of text and the terminator. */
#define VQ_XML_NAME_SIZE 32
/* The version field: at most 15 bytes of text and the terminator. */
#define VQ_XML_VERSION_SIZE 16
/* vqi_xml_create keeps at most this many bytes of the file type / version. */
#define VQ_XML_CREATE_TYPE_MAX 30
#define VQ_XML_CREATE_VERSION_MAX 14
/* Storage of one string-pool block; larger requests get their own piece. */
#define VQ_XML_POOL_BLOCK_SIZE 32768

/* Result of vqi_xml_recs_dedup when it emptied records, and its refusal. */
#define VQ_XML_DEDUP_DONE 111
#define VQ_E_XML_NOT_SORTED (-5012)

/* Reader failures (recorded with VQ_MSG_XML_READ). */
enum {
  VQ_E_XML_PARSE = -5001,        /* not well-formed, bad encoding, unreadable block */
  VQ_E_XML_ELEMENT = -5002,      /* unknown element, or one where it is not allowed */
  VQ_E_XML_NO_FILE = -5003,      /* no "file" element */
  VQ_E_XML_NO_TYPE = -5004,      /* "file" without "type" */
  VQ_E_XML_NO_VERSION = -5005,   /* "file" without "version" */
  VQ_E_XML_PROP_NAME = -5006,    /* "property" without "name" */
  VQ_E_XML_INCLUDE_NAME = -5007, /* "include" without "name" */
  VQ_E_XML_COLUMN_TYPE = -5008,  /* column of type "NULL" or an unknown word */
  VQ_E_XML_LENGTH = -5009,       /* records other than "length", or a negative length */
  VQ_E_XML_WIDTH = -5010,        /* columns other than "width", or a negative width */
  VQ_E_XML_FIELD = -5011         /* field whose column is missing or unknown */
};

/* Catalogue message of every reader failure; its one argument is the error
** text (or the file name when the file cannot be opened). */
#define VQ_MSG_XML_READ 52
/* A file read under a lock on an edit handle is newer than the engine:
** its path, its version, the engine's version. */
#define VQ_MSG_XML_NEWER 1536

/* Reader limits: named references followed inside one read, and embedded
** documents inside one another. */
#define VQ_XML_MAX_REF_DEPTH 32
#define VQ_XML_MAX_NESTING 64
/* Size of the reader's error text. */
#define VQ_XML_ERROR_TEXT_SIZE 256

/* Flags of reads and writes. */
#define VQ_XML_SCRAMBLED 0x1u     /* the file is in the scrambled form */
#define VQ_XML_SORT 0x2u          /* sort the records (after reading / before writing) */
#define VQ_XML_NAME_COMPLETE 0x8u /* the file name carries its extension */
/* Engine-internal read flag: named references are kept by name, and the
** files they name are not read (their documents stay none). For rewriting
** a file's own content without touching, or depending on, the files it
** refers to. */
#define VQ_XML_REFS_UNREAD 0x40000000u

/* Bit 0 of vq_xml.flags: the records are sorted. */
#define VQ_XML_FLAG_SORTED 0x1u

/* Include kinds. */
enum { VQ_XML_REF_UNSET = 0, VQ_XML_REF_EMBEDDED = 1, VQ_XML_REF_NAMED = 2 };
/* Column and field types (VQ_XML_TYPE_*, tamsel.h); the file form names them
** "NULL", "string", "int". The field record vq_xml_field is in tamsel.h
** too: callers of the document exports build records with it. */

/* The file type of a property document. */
#define VQ_XML_PROPERTIES "Properties"

typedef struct vq_xml_prop {
  char name[VQ_XML_NAME_SIZE];
  char* value;                 /* a piece of its own; none only while being read */
} vq_xml_prop;

typedef struct vq_xml_ref {
  uint32_t kind;               /* VQ_XML_REF_* */
  char name[VQ_XML_NAME_SIZE]; /* include name */
  char* ref_name;              /* kind 2: referenced file name (own piece); else none */
  vq_xml* doc;                 /* kind 1: the embedded document; kind 2: the document
                               ** read from the referenced file, or none */
} vq_xml_ref;

typedef struct vq_xml_col {
  uint32_t type;               /* VQ_XML_TYPE_* */
  char name[VQ_XML_NAME_SIZE];
} vq_xml_col;

/* A record; key none marks an empty slot. */
typedef struct vq_xml_rec {
  char* key;                   /* pool text, or none */
  char* value;                 /* pool text, or none */
  vq_xml_field* fields;        /* exactly width entries in the pool, or none */
} vq_xml_rec;

typedef struct vq_xml_pool_block {
  struct vq_xml_pool_block* next;
  uint32_t used;               /* bytes of data handed out */
  uint32_t reserved;            /* bytes of data the block has room for */
  alignas(8) unsigned char data[VQ_XML_POOL_BLOCK_SIZE]; /* at most; a block is cut to reserved */
} vq_xml_pool_block;

/* A request larger than a block: the node and its bytes are one piece. */
typedef struct vq_xml_pool_big {
  struct vq_xml_pool_big* next;
  size_t size;
} vq_xml_pool_big;

/* The string pool of a document: storage of all record texts and fields. */
typedef struct vq_xml_pool {
  vq_xml_pool_block* first_block;
  vq_xml_pool_block* last_block;
  vq_xml_pool_big* first_big;
  vq_xml_pool_big* last_big;
} vq_xml_pool;

struct vq_xml {
  char file_type[VQ_XML_NAME_SIZE];
  char version[VQ_XML_VERSION_SIZE];
  int32_t prop_count;
  vq_xml_prop* props;
  int32_t include_count;
  vq_xml_ref* includes;
  int32_t data_length;         /* records, empty slots included */
  int32_t width;               /* columns */
  vq_xml_col* columns;
  vq_xml_rec* records;
  vq_xml_pool pool;
  uint32_t flags;              /* VQ_XML_FLAG_SORTED */
  /* Room of the tables (entries allocated); they grow geometrically. */
  int32_t prop_capacity;
  int32_t include_capacity;
  int32_t column_capacity;
  int32_t record_capacity;
  struct vqi_mempool* mem;     /* the memory pool every piece comes from */
};

/* Record order for sorting: negative, 0 or positive. */
typedef int (*vq_xml_rec_compare_fn)(const vq_xml_rec* a, const vq_xml_rec* b);
/* Duplicate test of vqi_xml_recs_dedup: non-zero when rec repeats earlier. */
typedef int (*vq_xml_rec_dup_fn)(vq_session* h, const vq_xml_rec* rec, const vq_xml_rec* earlier);

/* ------------------------------------------------------------------------
** The document model (tmxml.cc)
*/

/* Makes an empty document from the handle's memory pool; the file type is
** cut to 30 bytes and the version to 14 (on character boundaries). Returns 0
** and *out, or VQ_E_MEMORY with *out none. Free with vqx_xml_free. */
int vqi_xml_create(vq_session* h, const char* file_type, const char* version, vq_xml** out);

/* Frees doc and everything it owns (embedded and referenced documents
** included) through the base library's morphed call. None is nothing.
** Returns 0. */
int vqx_xml_free(vq_session* h, vq_xml* doc);

/* Properties. Names are cut to 31 bytes; values are copied. */
int vqi_xml_addprop(vq_session* h, vq_xml* doc, const char* name, const char* value);
/* With a non-empty version the property goes to the property document of
** that version (made and embedded under "Properties" when missing). */
int vqi_xml_addprop_versioned(vq_session* h, vq_xml* doc, const char* version, const char* name,
                              const char* value);
/* Value "Yes"/"No", or "Y"/"N" when is_short. */
int vqi_xml_addprop_bool(vq_session* h, vq_xml* doc, const char* name, int flag, int is_short);
int vqi_xml_addprop_bool_versioned(vq_session* h, vq_xml* doc, const char* version,
                                   const char* name, int flag, int is_short);
/* The value of the first property of the name, own properties first, then
** those of the property documents in include order; "" when there is none.
** The text stays the document's. */
const char* vqi_xml_getprop(vq_session* h, const vq_xml* doc, const char* name);
/* "Yes"/"Y" give 1, "No"/"N" 0, an empty or missing value deflt; another
** text gives -1 with *value unchanged. *text (when text is given) receives
** the value found ("" when none). */
int vqi_xml_getprop_bool(vq_session* h, const vq_xml* doc, const char* name, int deflt,
                         int* value, const char** text);
/* Replaces the value of the property found as by vqi_xml_getprop; nothing
** when there is none. 0 or VQ_E_MEMORY (the old value then stays). */
int vqi_xml_setprop(vq_session* h, vq_xml* doc, const char* name, const char* value);
int vqi_xml_prop_exists(const vq_xml* doc, const char* name);
/* Removes the property found as by vqi_xml_getprop. Returns 0. */
int vqi_xml_delprop(vq_session* h, vq_xml* doc, const char* name);

/* Includes. value is the document to embed (kind 1, handed to doc) or the
** reference name to copy (kind 2); other kinds keep neither. */
int vqi_xml_addref(vq_session* h, vq_xml* doc, const char* name, uint32_t kind, const void* value);
int vqi_xml_refs_reserve(vq_session* h, vq_xml* doc, int32_t n);
/* Sets include i as vqi_xml_addref builds one, freeing what it held;
** refused when i is out of range. */
int vqi_xml_ref_set(vq_session* h, vq_xml* doc, int32_t i, const char* name, uint32_t kind,
                    const void* value);
/* Removes include i and hands its document (or none) to the caller. */
vq_xml* vqi_xml_ref_detach(vq_xml* doc, int32_t i);
/* Moves the include at from to the place to, the ones between moving up or
** down by one; nothing for an index out of range. */
void vqi_xml_ref_move(vq_xml* doc, int32_t from, int32_t to);
int vqi_xml_ref_exists(const vq_xml* doc, const char* name, const char* ref_name);
/* Removes the first include whose reference name equals ref_name, freeing
** its reference name and document. Returns 0. */
int vqi_xml_delref_by_refname(vq_xml* doc, const char* ref_name);
/* The document of the first include of that name, or none. */
vq_xml* vqi_xml_ref_doc_get(const vq_xml* doc, const char* name);
/* Drops the includes at the end that hold neither a document nor a
** reference name. Returns 0. */
int vqi_xml_refs_trim(vq_session* h, vq_xml* doc);
/* A new document of src's type and version taking over all of src's
** includes; VQ_E_ARG without out; 0 and nothing for a missing src. */
int vqi_xml_refs_move(vq_session* h, vq_xml** out, vq_xml* src);

/* Columns: only while the document has no records (else refused). */
int vqi_xml_addcol(vq_session* h, vq_xml* doc, const char* name, uint32_t type);
int vqi_xml_delcol(vq_xml* doc, const char* name);
/* 0 and the index of the last column of the name; -1 and 0 when none. */
int vqi_xml_col_index_get(const vq_xml* doc, const char* name, int32_t* index);

/* Records. fields, when given, has one entry per column of the column's
** type (else refused); texts are copied into the pool. */
int vqi_xml_addrec(vq_session* h, vq_xml* doc, const char* key, const char* value,
                   const vq_xml_field* fields);
int vqi_xml_recs_reserve(vq_session* h, vq_xml* doc, int32_t n);
int vqi_xml_setrec(vq_session* h, vq_xml* doc, int32_t i, const char* key, const char* value,
                   const vq_xml_field* fields);
int vqi_xml_setrecstring(vq_session* h, vq_xml* doc, int32_t i, int32_t c, const char* text);
/* Sorts once (nothing while the sorted flag is set); none sorts by key. */
int vqi_xml_recs_sort(vq_session* h, vq_xml* doc, vq_xml_rec_compare_fn compare);
int vqi_xml_rec_key_compare(const vq_xml_rec* a, const vq_xml_rec* b);
/* 111 when later duplicates were emptied, 0 when none, -5012 unsorted. */
int vqi_xml_recs_dedup(vq_session* h, vq_xml* doc, vq_xml_rec_dup_fn is_duplicate);
int vqi_xml_data_clear(vq_session* h, vq_xml* doc);
int vqi_xml_recs_trim(vq_session* h, vq_xml* doc);
/* 0 and the index of a record of that key, -1 and index -1 when none. */
int vqi_xml_rec_find(const vq_xml* doc, const char* key, int32_t* index);
int vqi_xml_rec_clear_by_key(vq_xml* doc, const char* key);
int vqi_xml_rec_clear(vq_xml* doc, int32_t i);

/* Internal pieces shared by the reader and writer. */
/* A piece of the string pool (8-byte aligned, not cleared), none when memory
** runs out. */
void* vqi_xml_pool_alloc(vq_xml* doc, size_t size);
/* Copies text (length bytes, then a terminator) into the pool. */
char* vqi_xml_pool_strndup(vq_xml* doc, const char* text, size_t length);
/* Copies text into a name field, cut on a character boundary to size - 1. */
void vqi_xml_name_copy(char* field, size_t size, const char* text);
/* Frees a document with the memory pool it remembers (no morphed call). */
void vqi_xml_free_direct(vq_xml* doc);
/* Grows a table of doc to hold at least need entries of size bytes.
** 0 or VQ_E_MEMORY (table unchanged). */
int vqi_xml_table_reserve(vq_xml* doc, void** table, int32_t* capacity, int64_t need, size_t size);

/* ------------------------------------------------------------------------
** The reader (tmxmlrd.cc)
*/

/* A source of document bytes, read block by block. */
typedef struct vq_xml_source vq_xml_source;
struct vq_xml_source {
  /* Fills block with at most size bytes; *length 0 at the end of the input.
  ** Returns 0, or a negative code when the input cannot be read. */
  int (*read)(vq_xml_source* source, char* block, uint32_t size, uint32_t* length);
};

/* A source over bytes in memory, handed out in blocks; the bytes stay the
** caller's and must outlive the read. */
typedef struct vq_xml_memory_source {
  vq_xml_source base;
  const char* data;
  size_t size;
  size_t position;
} vq_xml_memory_source;

/* Points source at the size bytes of data (none reads as empty). */
void vqi_xml_memory_source_init(vq_xml_memory_source* source, const void* data, size_t size);

/* Reads the file into a new document (flags VQ_XML_*): kind 3 ("xml"), or
** with VQ_XML_SCRAMBLED kind 7 ("mrl") and, when that is missing, kind 4
** ("tmd"). Named references are read at once with the same flags; one back
** into the chain of files being read, or past VQ_XML_MAX_REF_DEPTH files,
** fails the read with -300. Result 0, or the failure recorded with message
** 52; after a failure found while building, the partly built document is
** still handed out (the caller frees it); after a parse error there is
** none, and when the file cannot be opened *out is left as it was. */
int vqi_xml_read(vq_session* h, const char* file_name, uint32_t flags, vq_xml** out);

/* Finds the file through the search path (kind 7, else 4, with
** VQ_XML_SCRAMBLED; else kind 3), takes its file lock into lock and reads
** the locked file. On an edit handle the document's parts of newer
** versions are then set aside in the handle's store; a document that is
** itself newer than the engine gives -705 (message 1536) and stays in *out.
** A failure of the lookup (-404 at once for a plain file) is returned
** without being recorded; when the read fails the object's file locks are
** released, otherwise the lock stays. */
int vqi_xml_read_under_lock(vq_session* h, const char* file_name, uint32_t flags, vq_lock* lock,
                            vq_xml** out);
/* vqi_xml_read_under_lock with a lock object, vqi_xml_read without. */
int vqi_xml_read_locked(vq_session* h, const char* file_name, uint32_t flags, vq_lock* lock,
                        vq_xml** out);

/* Reads a document from size bytes of data, as vqi_xml_read reads a plain
** file; name stands for the file in error texts. With VQ_XML_SCRAMBLED the
** bytes are the deciphered text of a scrambled file: reader faults are then
** reported as -300 "internal error". Named references are read from files. */
int vqi_xml_read_buffer(vq_session* h, const char* name, const void* data, size_t size,
                        uint32_t flags, vq_xml** out);

/* Reads a document from source: the common body of every read. name stands
** for the input in error texts, whose lines count blocks of 1023 bytes, or
** with VQ_XML_SCRAMBLED the 54 plain bytes of one scrambled line. */
int vqi_xml_read_source(vq_session* h, const char* name, uint32_t flags, vq_xml_source* source,
                        vq_xml** out);

/* ------------------------------------------------------------------------
** The writer (tmxmlwr.cc)
*/

/* A sink of document bytes. */
typedef struct vq_xml_sink vq_xml_sink;
struct vq_xml_sink {
  /* Takes length bytes. Returns 0, or a negative code (-402) when they
  ** cannot be written. */
  int (*write)(vq_xml_sink* sink, const char* bytes, size_t length);
  /* Writes out what the sink still holds, after the last bytes; none when
  ** it holds nothing. */
  int (*flush)(vq_xml_sink* sink);
};

/* A growable byte buffer on the heap; data is zero-terminated once it
** exists. */
typedef struct vq_xml_buffer {
  char* data;
  size_t length;
  size_t capacity;
} vq_xml_buffer;

void vqi_xml_buffer_init(vq_xml_buffer* buffer);
void vqi_xml_buffer_free(vq_xml_buffer* buffer);
/* Appends length bytes. 0 or VQ_E_MEMORY (buffer unchanged). */
int vqi_xml_buffer_append(vq_xml_buffer* buffer, const void* bytes, size_t length);
/* Empties the buffer, keeping its storage. */
void vqi_xml_buffer_reset(vq_xml_buffer* buffer);

/* Writes the document to the file (flags VQ_XML_*), kind 3, or kind 7 in
** the scrambled form with VQ_XML_SCRAMBLED, and cuts the file off behind
** it; encoding has no effect. On an edit handle the parts of newer versions
** set aside when the file was read are put back into doc first. Result 0
** or the failure (-402 when bytes cannot be written, -1 for an include or
** field that has no file form); nothing is recorded on the error list. */
int vqi_xml_write(vq_session* h, uint32_t encoding, const char* file_name, uint32_t flags,
                  vq_xml* doc);

/* Writes the document to the file that the lock object holds, exactly that
** path. Result 0 or the failure (that of vqi_lock_path_get included). */
int vqi_xml_write_locked(vq_session* h, uint32_t flags, uint32_t encoding, vq_lock* lock,
                         vq_xml* doc);

/* Creates, or empties, the knowledge-base file of name in dir (the first
** directory of the search path when dir is none), kind 7 with
** VQ_XML_SCRAMBLED else kind 3, and takes its file lock into lock when one
** is given. 0 or the failure. */
int vqi_xml_file_create(vq_session* h, const char* dir, const char* name, uint32_t flags,
                        vq_lock* lock);

/* Writes the plain text of the document into buffer, after what it holds.
** With VQ_XML_SORT the records are sorted first. 0 or the failure. */
int vqi_xml_write_buffer(vq_session* h, uint32_t flags, vq_xml* doc, vq_xml_buffer* buffer);

/* Writes the plain text of the document into sink: the common body of
** every write (flags: VQ_XML_SORT). 0 or the failure. */
int vqi_xml_write_sink(vq_session* h, uint32_t flags, vq_xml* doc, vq_xml_sink* sink);

#endif /* VQI_XML_H */

/*
** The library manager: the one place that keeps track of the knowledge
** base's text libraries (choppers, grammars, phonetics rule sets, regex
** libraries, schemes, vocabularies). A kind's module registers a library by
** type and name with a loader descriptor; the manager loads it on its first
** request, counts its references and unloads it when the last one goes.
** Definitions refer to a library by (type, index); an index never changes
** while the knowledge-base object lives. Implemented in tmlib.cc; the
** kinds' unreference services are in engine/libraries/tmlibunref.cc.
**
** Every change of a table, or of a stub's count, status or descriptor,
** runs under the knowledge-base write lock (vqi_mrl.h).
*/
#ifndef VQI_LIBRARY_H
#define VQI_LIBRARY_H

#include <stdint.h>

#include "vqi_mrl.h"
#include "vqi_session.h"

/* Sizes of the stub's texts, without their terminators. */
#define VQ_LIBRARY_NAME_SIZE 1024
#define VQ_LIBRARY_VERSION_SIZE 16
#define VQ_LIBRARY_OWNER_SIZE 320

/* Bytes of a stub that belong to the library kind (its loaded contents). */
#define VQ_LIBRARY_KIND_PART_SIZE 4096

/* The engine's own version: libraries of a newer version load with a
** warning. */
#define VQ_ENGINE_VERSION_TEXT "9.8"

/* A library index that names no library. */
#define VQ_LIB_NO_INDEX 0xFFFFFFFFu

/* Warning of vqi_library_instantiate: the library was instantiated before. */
#define VQ_W_LIB_INSTANTIATED 100

/* Stub status. */
enum {
  VQ_LIB_IN_MEMORY = 0,  /* made by an editing call, never read from a file */
  VQ_LIB_NOT_LOADED = 1, /* registered; read at the first request */
  VQ_LIB_LOADED = 2
};

/* Request modes: 0 plain; 1 for editing, which keeps the write lock from
** the request to the release. */
enum { VQ_LIB_MODE_READ = 0, VQ_LIB_MODE_EDIT = 1 };

/* Catalogue messages of the library manager. */
#define VQ_MSG_LIBRARY_NO_FILE 1455   /* library name */
#define VQ_MSG_LIBRARY_VERSION 1539   /* type name, library name, version */

typedef struct vq_library_stub vq_library_stub;
struct vq_xml;

/*
** A kind's per-library settings, owned by the stub that holds them. A block
** is one heap allocation (malloc) that starts with these two fields; the
** kind may extend it. Letting go of a block (vqi_library_arg_free) calls
** free_fn with the block when there is one, else frees data; then it frees
** the block.
*/
typedef struct vq_library_arg {
  void* data;
  void (*free_fn)(struct vq_library_arg* block);
} vq_library_arg;

/* Reads the library into the stub (called under the write lock); negative
** is failure. */
typedef int (*vq_library_load_fn)(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                                  vq_library_arg* arg);
/* Frees what the load made (under the write lock). */
typedef int (*vq_library_unload_fn)(vq_session* h, vq_library_stub* stub, vq_library_arg* arg);
/* Sets *found to 1 when stub is the library wanted by name and arg; a
** negative result ends the search with it. */
typedef int (*vq_library_match_fn)(vq_session* h, vq_library_stub* stub, const char* wanted,
                                   vq_library_arg* arg, uint32_t* found);

/* The descriptor a kind gives when it registers a library (48 bytes). */
typedef struct vq_library_loader {
  vq_library_load_fn load;             /* none: nothing to read */
  vq_library_unload_fn unload;         /* none: nothing to free */
  vq_library_match_fn match_loaded;    /* for stubs in memory or loaded; none: names */
  vq_library_match_fn match_unloaded;  /* for stubs not loaded; none: names */
  vq_library_arg* arg;                 /* owned by the stub; none allowed */
  uintptr_t load_arg;                  /* handed to load unchanged */
} vq_library_loader;

/*
** One library of a table. The manager owns the fields up to the loader; the
** kind owns kind_part, where it keeps its loaded contents (zeroed when the
** stub is made). A stub is one allocation of its own, so its address stays
** valid for the life of the knowledge-base object.
*/
struct vq_library_stub {
  char name[VQ_LIBRARY_NAME_SIZE + 1];       /* without a known extension */
  char version[VQ_LIBRARY_VERSION_SIZE + 1]; /* "Version" of the file; empty until read */
  char owner[VQ_LIBRARY_OWNER_SIZE + 1];     /* "Owner"; empty until read or set */
  uint32_t version_supported;                /* 1 unless newer than the engine */
  uint32_t type;                             /* VQ_LIB_CHOPPER .. VQ_LIB_VOCAB */
  uint32_t status;                           /* VQ_LIB_IN_MEMORY .. VQ_LIB_LOADED */
  uint32_t ref_count;                        /* instantiations plus references */
  vq_library_loader loader;
  alignas(16) unsigned char kind_part[VQ_LIBRARY_KIND_PART_SIZE];
};

/* The kind's part of a stub. A kind whose record does not fit in
** VQ_LIBRARY_KIND_PART_SIZE bytes keeps a pointer there instead. */
static inline void* vqi_library_kind_part(vq_library_stub* stub) { return stub->kind_part; }

/* ---- registration and requests ---------------------------------------- */

int vqi_library_instantiate(vq_session* h, uint32_t type, const char* name,
                            const vq_library_loader* loader, uint32_t* index);
int vqi_library_create(vq_session* h, uint32_t type, const char* name, uint32_t allow_duplicate,
                       const vq_library_loader* loader, uint32_t* index);
int vqi_library_request(vq_session* h, uint32_t type, uint32_t index, uint32_t mode,
                        vq_library_stub** out);
int vqi_library_release(vq_session* h, vq_library_stub* stub, uint32_t mode);
int vqi_library_stub_request(vq_session* h, uint32_t type, uint32_t index, uint32_t mode,
                             vq_library_stub** out);
int vqi_library_stub_release(vq_session* h, vq_library_stub* stub, uint32_t mode);
int vqi_library_get(vq_session* h, uint32_t type, uint32_t index, vq_library_stub** out);
int vqi_library_ref(vq_session* h, uint32_t type, uint32_t index);
int vqi_library_unref(vq_session* h, vq_library_stub* stub);
int vqi_library_stub_free(vq_session* h, vq_library_stub* stub);
void vqi_library_arg_free(vq_library_arg* block);
/* Frees every stub record of a table and the table's array; used by the
** knowledge-base object after the stubs were released. */
void vqi_library_table_free(vq_library_table* table);

/* ---- names, owner and version ----------------------------------------- */

int vqi_library_index_get_by_name(vq_session* h, uint32_t type, const char* name,
                                  uint32_t* index);
int vqi_library_name_set(vq_session* h, uint32_t type, uint32_t index, const char* name);
int vqi_library_owner_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                          char* text /* VQ_LIBRARY_OWNER_SIZE + 1 bytes */);
int vqi_library_owner_set(vq_session* h, uint32_t type, uint32_t index, const char* text,
                          uint32_t flags);
/* The "Owner" and "Version" properties of a library's document; the
** _take forms take the property's value itself. */
int vqi_library_owner_read(vq_session* h, vq_library_stub* stub, const struct vq_xml* doc);
int vqi_library_version_read(vq_session* h, vq_library_stub* stub, const struct vq_xml* doc);
int vqi_library_owner_take(vq_library_stub* stub, const char* owner);
int vqi_library_version_take(vq_session* h, vq_library_stub* stub, const char* version);
int vqi_library_version_differs(const vq_library_stub* stub, const char* version,
                                uint32_t* flag);
const char* vqi_library_type_name_get(uint32_t type);
const char* vqi_library_type_code_get(uint32_t type);
int vqi_library_file_exists(vq_session* h, uint32_t type, const char* name, uint32_t* flag);
int vqi_version_is_supported(const char* version, uint32_t* flag);
int vqi_version_compare(const char* text, const char* reference, uint32_t* flag);
/* Cuts the last extension of name when it is "xml", "tmd", "tmv", "mrl" or
** "mrv"; the result into buffer of size bytes. */
void vqi_library_name_cut(const char* name, char* buffer, uint32_t size);

/* ---- metadata comparison between two knowledge bases ------------------- */

struct vq_zmei_item;
/* Compares the library reference (type, a_index) of h's knowledge base with
** (type, b_index) of other's under the metadata items being copied: *level
** 0 same, 1 different, 2 conflicting. */
int vqi_library_zmei_compare(vq_session* h, vq_session* other, uint32_t a_index, uint32_t b_index,
                             uint32_t type, struct vq_zmei_item* const* items, uint32_t count,
                             uint32_t* level);
/* *flag = 1 when h's library (type, index) is copied under a new name into
** other's current ancestry and its item asks references to follow. */
int vqi_library_zmei_item_check(vq_session* h, vq_session* other, uint32_t index, uint32_t type,
                                struct vq_zmei_item* const* items, uint32_t count,
                                uint32_t* flag);

/* ---- services of the library kinds (engine/libraries) ------------------ */

/* One reference less on a stub of the kind (vqi_library_unref); positive
** results become 0. */
int vqi_chopper_unref(vq_session* h, vq_library_stub* chopper);
int vqi_grammar_unref(vq_session* h, vq_library_stub* stub);
int vqi_rezizuz_unref(vq_session* h, vq_library_stub* stub);
int vqi_regexlib_unref(vq_session* h, vq_library_stub* stub);
int vqi_scheme_unref(vq_session* h, vq_library_stub* stub);
int vqi_vocab_unref(vq_session* h, vq_library_stub* stub);

/* The scheme kind's argument block: the settings that make one stub per
** distinct setting of the same scheme file. */
typedef struct vq_scheme_library_arg {
  vq_library_arg base;
  uint32_t options;       /* scheme options word */
  uint32_t match_index;   /* match-definition index, -1 for none */
  uint32_t sensitivity;
} vq_scheme_library_arg;

/* Scheme option bits that make two schemes differ between knowledge
** bases: element scheme (0x1), case-insensitive lookup (0x2), 0x200 and
** 0x400. */
#define VQ_SCHEME_OPTIONS_COMPARED 0x603u

int vqi_scheme_options_compare(const vq_library_stub* a, const vq_library_stub* b,
                               uint32_t* flag);

#endif /* VQI_LIBRARY_H */

/*
** The engine handle, vq_session: everything that belongs to one caller
** thread. Handles are made by tmsess.cc; the members below are read and
** changed by the modules named beside them.
*/
#ifndef VQI_SESSION_H
#define VQI_SESSION_H

#include <stddef.h>
#include <stdint.h>

#include "tamsel.h"
#include "vqi_file.h"
#include "vqi_rc.h"

#define VQ_SESSION_MAGIC 0xF0FFF0FFu
#define VQ_MAX_DEPTH 256
#define VQ_ERROR_TEXT_SIZE 4100
#define VQ_LANGUAGE_SIZE 21

struct vq_mrl;
struct vq_trace_info;
struct vq_pool;
struct vqi_mempool;
struct vq_hash;
struct vq_chopper;

/* One entry of the error list (tmerr.cc). */
typedef struct vq_error_record {
  int32_t code;
  char text[VQ_ERROR_TEXT_SIZE];
} vq_error_record;

/* One row of the built-in table of knowledge-base products (tmmrlmeta.cc). */
typedef struct vq_mrl_product {
  uint32_t code;      /* 1 to 17: the row's place */
  const char* name;   /* seven-letter product name word; "" for a reserved row */
  const char* abbrev; /* two-letter product abbreviation; "" for a reserved row */
  const char* title;  /* descriptive title */
} vq_mrl_product;

#define VQ_MRL_PRODUCT_COUNT 17
#define VQ_META_TEXT_SIZE 1025   /* name and description: 1024 bytes and a terminator */
#define VQ_META_RELEASE_SIZE 6   /* release text: 5 bytes and a terminator */
#define VQ_META_BUILD_SIZE 33
#define VQ_META_DATE_SIZE 5

/* Messages of a root that cannot be set: the root (session encoding
** aside, as the handle keeps it). */
#define VQ_MSG_META_MISSING 1837 /* no "vqx.meta" that can be opened: not a knowledge base */
#define VQ_MSG_META_CONTENT 1838 /* a "vqx.meta" that does not read as metadata */

/* Knowledge-base metadata read from the root's "vqx.meta" (tmmrlmeta.cc);
** a plain record, zeroed before each read and copied with the handle. */
typedef struct vq_mrl_meta {
  uint32_t present;                      /* 1 once the file was opened for the last read */
  char name[VQ_META_TEXT_SIZE];          /* "name" */
  char description[VQ_META_TEXT_SIZE];   /* "description" */
  const vq_mrl_product* product;         /* named by the description; null when none */
  char release_text[VQ_META_RELEASE_SIZE]; /* taken from the description */
  int32_t version;                       /* "version" */
  int32_t revision;                      /* "revision" */
  char build[VQ_META_BUILD_SIZE];        /* "build", first 32 bytes */
  char date[VQ_META_DATE_SIZE];          /* "date", first 4 bytes */
  int32_t expires;                       /* "expires", stored only */
} vq_mrl_meta;

/* The handle's file-lock table (tmlock.cc): one record per path the handle
** has locked, from a block pool of its own, found by path. Made at the
** handle's first file lock; clones make their own. */
typedef struct vq_file_lock_table {
  struct vq_pool* records;  /* blocks of vq_file_lock records; none until made */
  struct vq_hash* paths;    /* resolved path (bytes with the terminator) -> record */
} vq_file_lock_table;

/* Makes the table's pool and hash table; 0 or -600 (nothing is left made). */
int vqi_file_lock_table_create(vq_file_lock_table* table);
/* Closes every record still in use (deleting its companion file), frees the
** pool and the hash table; the table is empty afterwards. 0. */
int vqi_file_lock_table_destroy(vq_file_lock_table* table);

struct vq_session {
  uint32_t magic;
  uint32_t size;
  char* mrl_root;
  vq_search_path search_path;
  int32_t root_set_result;
  vq_mrl_meta meta;
  char* home;
  uint32_t options;
  uint32_t encoding;
  uint32_t lock_marks[VQ_MAX_DEPTH];
  uint32_t depth;
  uint32_t read_depth;
  uint32_t write_depth;
  struct vq_trace_info* trace;
  vq_error_record* errors;
  uint32_t error_count;
  uint32_t error_capacity;
  const vq_error_record* last_error;
  uint32_t pending_line;
  const char* pending_file;
  char message_language[VQ_LANGUAGE_SIZE];
  vq_file_lock_table file_locks;
  void* scheme_options;
  void* parse_opt_defaults;
  void* parse_opt_overrides;
  uint32_t scoring_levels_overridden;
  uint32_t resource_limit_overridden;
  uint32_t input_length_overridden;
  uint32_t guess_force_choice;
  uint32_t guess_force_choice_overridden;
  int32_t current_locale;
  struct vq_mrl* mrl;
  uint32_t parser_kind;
  void* parser_cache;
  struct vq_pool* pool_640;
  struct vq_pool* pool_160;
  struct vq_pool* pool_1280;
  struct vq_pool* pool_8192;
  struct vqi_mempool* mem_pool;
  void* parser_caches[3];
  void* morph_context;
  void* parse_context;
  void* case_context;
  void* stand_context;
  void* ident_context;
  void* match_context;
  void* gender_context;
  void* guess_context;
  void* language_guess_context;
  void* extract_context;
  void* scheme_context;
  void* rezizuz_context;
  void* chop_context;
  struct vq_chopper* chopper_ws_only;
  struct vq_chopper* chopper_ws_cjk;
  /* edit handles only */
  struct vq_hash* preserved_includes;
  void* rezizuz_edit_cache;
};

/* Size of a handle record: an edit handle carries its two edit-only members. */
#define VQ_SESSION_SIZE_RUNTIME ((uint32_t)offsetof(struct vq_session, preserved_includes))
#define VQ_SESSION_SIZE_EDIT ((uint32_t)sizeof(struct vq_session))

static inline int vqi_is_edit(const vq_session* h) { return (h->options & VQ_OPT_EDIT_MODE) != 0; }

int vqi_session_init(vq_session** out, const char* home, const char* root, int edit);
int vqi_session_create(vq_session** out, int edit);
int vqi_session_destroy(vq_session* h);
int vqi_session_copy(vq_session* src, vq_session** out);
int vqi_session_close(vq_session* h);
int vqi_session_mrl_root_set(vq_session* h, const char* root);
int vqi_session_error_reset(vq_session* h);
int vqi_session_parser_kind_set(vq_session* h, uint32_t kind);
uint32_t vqi_options_get(const vq_session* h);
uint32_t vqi_options_set(vq_session* h, uint32_t word);

int vqi_home_find(char* buffer /* 16384 bytes */);
int vqi_home_dir_check(const char* candidate, const char* const* names, uint32_t count, char* buffer);
int vqi_home_search_env(const char* variable, const char* const* names, uint32_t count, char* buffer);

/* The path join and the search path (vqi_search_path_set, _copy, _free,
** _text, vqi_path_join) are declared in vqi_file.h. */

/* Knowledge-base metadata and the product table (tmmrlmeta.cc). */
void vqi_mrl_meta_clear(vq_mrl_meta* meta);
int vqi_mrl_meta_copy(const vq_mrl_meta* src, vq_mrl_meta* dst);
int vqi_mrl_meta_read(vq_session* h, const char* root);
int vqi_mrl_meta_field_set(vq_session* h, const char* key, const char* value, vq_mrl_meta* meta);
const vq_mrl_product* vqi_mrl_product_get(uint32_t code);
const vq_mrl_product* vqi_mrl_product_by_abbrev(const char* abbrev);
const vq_mrl_product* vqi_mrl_product_by_name(const char* name);

#endif /* VQI_SESSION_H */

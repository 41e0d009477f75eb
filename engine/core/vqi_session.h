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

/* The search path: the directories searched for relative file names. */
typedef struct vq_search_path {
  char** dirs;    /* heap copies */
  uint32_t count;
} vq_search_path;

/* Knowledge-base metadata read from the root's metadata file. */
typedef struct vq_mrl_meta {
  uint32_t loaded;  /* 1 once a metadata file was read */
  char* name;
  char* description;
  char* version;
  char* revision;
  char* build;
  char* date;
  char* expires;
} vq_mrl_meta;

/* The handle's file-lock table; its records arrive with the lock objects. */
typedef struct vq_file_lock_table {
  void* records;
  uint32_t count;
} vq_file_lock_table;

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

/* Joins dir and name with one '/' into buffer; returns the length needed. */
uint32_t vqi_path_join(const char* dir, const char* name, char* buffer, uint32_t size);

/* Search path (';'-separated list of directories). */
int vqi_search_path_set(vq_session* h, const char* text);
int vqi_search_path_copy(const vq_search_path* src, vq_search_path* dst);
void vqi_search_path_free(vq_search_path* path);
/* Joins the directories with ';' into buffer (at most size - 1 bytes). */
void vqi_search_path_text(const vq_search_path* path, char* buffer, uint32_t size);

void vqi_mrl_meta_clear(vq_mrl_meta* meta);
int vqi_mrl_meta_copy(const vq_mrl_meta* src, vq_mrl_meta* dst);
int vqi_mrl_meta_read(vq_session* h, const char* root);

#endif /* VQI_SESSION_H */

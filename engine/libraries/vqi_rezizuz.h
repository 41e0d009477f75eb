/*
** RezizuZ libraries: named lists of phonetic rewrite rules (a search
** pattern, a replacement, a priority and flags) that bring spellings of a
** word to one form, letter by letter. A library is a knowledge-base file of
** type "rezizuz" registered with the library manager (type VQ_LIB_REZIZUZ,
** code "phx"); it is read and compiled into a check tree on its first
** request and shared by every handle on the knowledge base.
**
** Layout of the module:
**   tmrezeng.cc   the rule engine's compile side: raw rules, compiling the
**                 check tree, the checks, the per-handle work area
**   tmreztab.cc   the step table of a compiled tree (vqi_rezizuz_table.h)
**   tmrezrun.cc   rewriting a text: UTF-8 letters, the rewrite loop and the
**                 scan and flat runs over the step table
**   tmrezizuz.cc  the library record, loading and unloading, documents,
**                 the edit cache of edit handles, the match-code run
**   tmrezapi.cc   the back ends of the vq_rezizuz_ exports
**
** Match codes fetch a library with vqi_rezizuz_get and rewrite a token
** value with vqi_rezizuz_apply; a compiled library is only read by a run,
** so any number of handles may run it at once, each in its own work area.
*/
#ifndef VQI_REZIZUZ_H
#define VQI_REZIZUZ_H

#include <stdint.h>

#include "vqi_containers.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_session.h"
#include "vqi_vault.h"

struct vq_xml;

/* Library states. */
#define VQ_REZIZUZ_OPEN 65261u      /* 0xFEED: rules may be added, no tree */
#define VQ_REZIZUZ_COMPILED 59572u  /* 0xE8B4: tree built, runs allowed */

/* Markers: letters outside the Unicode range. */
#define VQ_PHX_BOW 0x8000005Eu         /* beginning of a word */
#define VQ_PHX_EOW 0x80000024u         /* end of a word */
#define VQ_PHX_COPY 0x8000002Eu        /* twin emit lists: the matched letter here */
#define VQ_PHX_ANY_LETTER 0xF0000000u  /* passes every check, never written */
/* Elements below this value of an emit list are letters. */
#define VQ_PHX_LETTER_LIMIT 0x10000000u

/* Rule flags. */
#define VQ_PHX_FLAG_RESET_BOW 1u  /* after applying, the next letter read is BOW */
#define VQ_PHX_FLAG_REWIND 2u     /* the replacement is read again */
#define VQ_PHX_FLAG_IGNORE 4u     /* matched letters are written unchanged */

/* Letters kept of an input or of a rule text. */
#define VQ_PHX_MAX_LETTERS 257
/* Bytes of text a run takes and gives (without terminator). */
#define VQ_REZIZUZ_TEXT_MAX 1024
#define VQ_REZIZUZ_TEXT_BUFFER (VQ_REZIZUZ_TEXT_MAX + 1)
/* Elements a work-area stack may hold; a push beyond ends the run with -1,
** so that a rule set that keeps growing its input cannot exhaust memory. */
#define VQ_PHX_STACK_LIMIT (1u << 22)

/* Check types of the tree. */
enum {
  VQ_PHX_CHECK_ROOT = 0,
  VQ_PHX_CHECK_BOW = 1,
  VQ_PHX_CHECK_EOW = 2,
  VQ_PHX_CHECK_CHAR = 3,
  VQ_PHX_CHECK_ANY = 4,
  VQ_PHX_CHECK_CLASS = 5,
  VQ_PHX_CHECK_NOTCLASS = 6
};

/* Run warnings. */
#define VQ_W_REZIZUZ_REWINDS 114  /* the input ran out with the rewind budget at 0 */
#define VQ_W_REZIZUZ_CUT 115      /* the output did not fit */

/* Catalogue messages of the kind (each names the library first). */
#define VQ_MSG_REZIZUZ_LOCALE 111       /* library */
#define VQ_MSG_REZIZUZ_SPLIT_FIRST 1479 /* library */
#define VQ_MSG_REZIZUZ_SPLIT_TWICE 1480 /* library */
#define VQ_MSG_REZIZUZ_CLASS_OPEN 1481  /* library */
#define VQ_MSG_REZIZUZ_BOW_PLACE 1482   /* library */
#define VQ_MSG_REZIZUZ_EOW_PLACE 1483   /* library */
#define VQ_MSG_REZIZUZ_DUPLICATE 1484   /* library, search, replacement */
#define VQ_MSG_REZIZUZ_CUT 1485         /* library */
#define VQ_MSG_REZIZUZ_REWINDS 1486     /* library */
#define VQ_MSG_REZIZUZ_FLAGS 1487       /* library */
#define VQ_MSG_REZIZUZ_COMPILED 1488    /* library */

/* The file form. */
#define VQ_REZIZUZ_FILE_TYPE "rezizuz"
#define VQ_REZIZUZ_FILE_VERSION "7.0"
#define VQ_REZIZUZ_PROP_VERSION "9.0"
#define VQ_REZIZUZ_DIR "rezizuz"
#define VQ_REZIZUZ_COL_SEARCH "search_for"
#define VQ_REZIZUZ_COL_REPLACE "replace_with"
#define VQ_REZIZUZ_COL_PRIORITY "priority"
#define VQ_REZIZUZ_COL_FLAGS "flags"

/* Priorities the editing call keeps a new rule within. */
#define VQ_REZIZUZ_PRIORITY_MIN 10
#define VQ_REZIZUZ_PRIORITY_MAX 90
#define VQ_REZIZUZ_PRIORITY_DEFAULT 50

/* ---- the rule engine's records ----------------------------------------- */

/* The members of a CLASS or NOTCLASS check, sorted ascending as signed
** 32-bit numbers (markers first); duplicates kept. */
typedef struct vq_phx_class {
  int32_t count;
  uint32_t* members;  /* count letters, owned; none when count is 0 */
} vq_phx_class;

/* One rule as added. Letter lists are zero-terminated. */
typedef struct vq_phx_raw_rule {
  uint32_t* search;       /* pattern as stored (one space for a space rule) */
  uint32_t* replace;      /* replacement */
  uint32_t* emit;         /* emit list (letters and markers); none when emit_count is 0 */
  int32_t emit_count;
  int32_t priority;       /* larger is stronger */
  int32_t order;          /* adding order from 1; after compiling, position from 0 */
  uint32_t flags;         /* VQ_PHX_FLAG_* */
  int32_t check_count;    /* checks of the pattern, set when it enters the tree */
  int32_t split;          /* checks before '/', or check_count */
  uint32_t derived;       /* 1 for a twin made by compiling */
  uint32_t* given_search; /* the search as given when it differs (space rules) */
  struct vq_phx_raw_rule* twin;
  uint32_t search_length; /* letters of search, of replace */
  uint32_t replace_length;
} vq_phx_raw_rule;

/* The rules of a library; owns them. */
typedef struct vq_phx_raw_holder {
  vq_phx_raw_rule** rules;
  uint32_t count;
  uint32_t capacity;
} vq_phx_raw_holder;

/* One node of the check tree; children are held in place in creation
** order. */
typedef struct vq_phx_check {
  uint32_t type;               /* VQ_PHX_CHECK_* */
  uint32_t letter;             /* CHAR */
  vq_phx_class cls;            /* CLASS, NOTCLASS (owned) */
  vq_phx_raw_rule* rule;       /* the rule whose pattern ends here, or none */
  struct vq_phx_check* children;
  uint32_t child_count;
  uint32_t child_capacity;
  /* Made when compiling for a node of many children, so that a run finds
  ** the children a letter passes without testing each: the CHAR children
  ** sorted by letter (letter, child position) and the positions of the
  ** other children in order. None otherwise. */
  uint32_t* char_index;       /* char_count pairs */
  uint32_t char_count;
  uint32_t* other_index;      /* other_count positions */
  uint32_t other_count;
} vq_phx_check;

/* ---- the library record ------------------------------------------------- */

/* A library's own data; the stub's kind part holds a pointer to it. */
typedef struct vq_rezizuz {
  vq_locale_info locale;
  vq_vault_info vault;
  uint32_t state;              /* VQ_REZIZUZ_OPEN or VQ_REZIZUZ_COMPILED */
  uint32_t rule_count;         /* successful adds since initialisation */
  vq_phx_check* fsm_root;      /* none while open */
  /* The tree's step table, made when compiling (none when the tree has too
  ** many states for one), with the scan table of a library without twins:
  ** see vqi_phx_table_free and vqi_phx_table_scans. */
  struct vq_phx_table* table;
  vq_phx_raw_holder* raw_rules;
  vq_library_stub* stub;       /* the stub that holds the record (its name) */
} vq_rezizuz;

/* ---- the work area ------------------------------------------------------ */

/* A stack of 32-bit letters (or positions). */
typedef struct vq_phx_stack {
  uint32_t* items;
  uint32_t count;
  uint32_t capacity;
} vq_phx_stack;

/* A stack of references to raw rules. */
typedef struct vq_phx_ref_stack {
  const vq_phx_raw_rule** items;
  uint32_t count;
  uint32_t capacity;
} vq_phx_ref_stack;

/* A pin: a node of the tree at which a partial match stands. */
typedef struct vq_phx_pin {
  const vq_phx_check* check;
  struct vq_phx_pin* prev;
  struct vq_phx_pin* next;
} vq_phx_pin;

#define VQ_PHX_PIN_BLOCK 32
typedef struct vq_phx_pin_block {
  struct vq_phx_pin_block* next;
  vq_phx_pin pins[VQ_PHX_PIN_BLOCK];
} vq_phx_pin_block;

/* Active pins (newest first) and free pins; blocks are kept until the
** work area is freed. */
typedef struct vq_phx_pin_list {
  vq_phx_pin* active;
  vq_phx_pin* free;
  vq_phx_pin_block* blocks;
} vq_phx_pin_list;

/* The RezizuZ work area every handle owns (one thread per handle). */
typedef struct vq_rezizuz_context {
  vq_phx_stack input;      /* letters still to read; the top is the next */
  vq_phx_stack pending;    /* letters read since the last emission */
  vq_phx_stack output;     /* letters written */
  vq_phx_ref_stack grabs;  /* rules matched since the last emission */
  vq_phx_stack grab_ends;  /* per grab, the pending index of its last letter */
  vq_phx_stack choice;     /* the choice's table of many grabs (see tmrezrun.cc) */
  vq_phx_pin_list pins;
  /* The per-position arrays of runs over a scan table, made on the first
  ** such run and kept. */
  struct vq_phx_scan_area* scan;
  /* The per-position arrays of runs that read a text once along the
  ** library's steps, likewise. */
  struct vq_phx_flat_area* flat;
} vq_rezizuz_context;

/* ---- the edit cache of edit handles --------------------------------------- */

/* One rule of a library file as read. */
typedef struct vq_rezizuz_edit_rule {
  char* search_for;    /* UTF-8, as stored */
  char* replace_with;
  uint32_t priority;
  uint32_t flags;
} vq_rezizuz_edit_rule;

/* A library's file as it was when the library was loaded on the handle. */
typedef struct vq_rezizuz_edit_record {
  vq_locale_info locale;
  vq_rezizuz_edit_rule* rules;
  uint32_t rule_count;
} vq_rezizuz_edit_record;

/* Library name -> vq_rezizuz_edit_record (keys copied). */
typedef struct vq_rezizuz_edit_cache {
  vq_hash table;
} vq_rezizuz_edit_cache;

/* ---- the rule engine (tmrezeng.cc, tmreztab.cc, tmrezrun.cc) --------------- */

/* Decodes at most max_bytes bytes of UTF-8 text into at most max letters
** (invalid bytes give '?'); letters gets a terminating 0 (max + 1 room).
** Returns the number of letters. */
uint32_t vqi_phx_decode(const char* text, uint32_t max_bytes, uint32_t* letters, uint32_t max);
/* Writes count letters as UTF-8 into buffer (size bytes with the
** terminator), leaving out markers and stopping before a letter that does
** not fit. Returns the bytes written. */
uint32_t vqi_phx_encode(const uint32_t* letters, uint32_t count, char* buffer, uint32_t size);

/* An empty holder, or none without memory. */
vq_phx_raw_holder* vqi_phx_raw_holder_create(void);
/* Frees every rule with its lists, then the holder; none is accepted. */
void vqi_phx_raw_holder_free(vq_phx_raw_holder* holder);
/* Frees a check tree from its root; none is accepted. */
void vqi_phx_tree_free(vq_phx_check* root);
/* Frees a step table; none is accepted. A step table holds, for every set
** of pins a run can stand at and every letter, the pins and grabs the
** letter leads to, so that a run reads each letter with one look-up
** instead of walking the tree. */
void vqi_phx_table_free(struct vq_phx_table* table);
/* 1 when runs over the step table read the matches of each start once
** instead of reading letters again after a rule applies (a library without
** twins), else 0; 0 for none. */
int vqi_phx_table_scans(const struct vq_phx_table* table);
/* The runs a table gives, as bits: VQ_PHX_RUN_STEPS, a letter at a time
** along its steps; VQ_PHX_RUN_SCAN, the matches of each start read once
** (libraries without twins); VQ_PHX_RUN_ONCE, each letter read again only
** until the run stands where it stood when it read the letter before (the
** same libraries, when their steps fit the table). A run takes the last of
** these it has; without any it walks the tree. 0 for none. */
#define VQ_PHX_RUN_STEPS 1u
#define VQ_PHX_RUN_SCAN 2u
#define VQ_PHX_RUN_ONCE 4u
uint32_t vqi_phx_table_runs(const struct vq_phx_table* table);
/* Leaves runs over the table only the runs of mask (~0u: all), so that
** tests and fuzz targets can compare them. Returns the mask before. */
uint32_t vqi_phx_table_runs_limit(struct vq_phx_table* table, uint32_t mask);

/* Adds one rule (UTF-8 texts) to an open or compiled library. 0; -705
** (message 1487) for rewind with ignore; -600. The holder is unchanged on
** failure. */
int vqi_phx_rule_add(vq_session* h, vq_rezizuz* lib, const char* search, const char* replace,
                     int32_t priority, uint32_t flags);
/* Sorts the rules, makes the twins and builds the check tree. 0; -603
** (message 1488) when the library is not open; -803 (messages 1479 to 1484)
** for a pattern error or a duplicate; -600. On failure the library stays
** open without a tree. */
int vqi_phx_compile(vq_session* h, vq_rezizuz* lib);
/* 1 when the letter passes the check. */
int vqi_phx_do_check(vq_session* h, uint32_t letter, const vq_phx_check* check);
/* Rewrites the UTF-8 input (at most VQ_REZIZUZ_TEXT_MAX bytes read) into
** output, at most room bytes and a terminator. 0; 114 (message 1486); 115
** (message 1485, output cut); -1 for a library not compiled or a push that
** cannot grow; -603 when the work area is not empty. An empty input gives
** an empty output and 0 whatever the library. */
int vqi_phx_execute(vq_session* h, const vq_rezizuz* lib, vq_rezizuz_context* ctx,
                    const char* input, char* output, uint32_t room);

/* ---- the library (tmrezizuz.cc) ------------------------------------------ */

/* The record of a stub, or none before one was made. */
vq_rezizuz* vqi_rezizuz_data(vq_library_stub* stub);
/* Makes the stub's record when missing, then sets it open and empty: no
** rules, no tree, vault cleared; the locale is kept. 0 or -600. */
int vqi_rezizuz_init(vq_session* h, vq_library_stub* stub);
/* Registers the library name with the loader below; lock (may be none) is
** the loader's context. 0 and *index, or a negative code (-805 for a name
** longer than 1024 characters). */
int vqi_rezizuz_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t* index,
                            uint32_t convert);
int vqi_rezizuz_loader(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                       vq_library_arg* arg);
int vqi_rezizuz_unloader(vq_session* h, vq_library_stub* stub, vq_library_arg* arg);
/* The loaded library (index) for reading: requested in mode 0 and released
** at once. */
int vqi_rezizuz_get(vq_session* h, uint32_t index, vq_rezizuz** out);
/* The loaded library (index) for changing: the write lock is held until
** vqi_rezizuz_release. */
int vqi_rezizuz_request(vq_session* h, uint32_t index, vq_rezizuz** out);
int vqi_rezizuz_release(vq_session* h, vq_rezizuz* lib);
/* The library's document: columns, version and owner, locale and vault
** properties, one record per rule that is not a twin. 0 and *out, or the
** failure (nothing handed out). */
int vqi_rezizuz_to_document(vq_session* h, vq_rezizuz* lib, struct vq_xml** out);
/* Fills an initialised library from a document and compiles it. 0 or the
** failure. */
int vqi_rezizuz_from_document(vq_session* h, vq_rezizuz* lib, const struct vq_xml* doc);
/* Writes the library to the file the lock object holds (scrambled). */
int vqi_rezizuz_save_locked(vq_session* h, vq_rezizuz* lib, vq_lock* lock);
/* Stores the edit record of a library read from doc under its name, unless
** the handle's cache holds one already. 0 or -600 (nothing stored). */
int vqi_rezizuz_edit_record_add(vq_session* h, vq_rezizuz* lib, const struct vq_xml* doc);
/* The handle's edit record of the library name, or none. */
const vq_rezizuz_edit_record* vqi_rezizuz_edit_record_get(vq_session* h, const char* name);
/* The run used by match codes: input UTF-8 of at most 1024 bytes, output a
** buffer of VQ_REZIZUZ_TEXT_BUFFER bytes. The run's result unchanged. */
int vqi_rezizuz_apply(vq_session* h, const vq_rezizuz* lib, const char* input, char* output);

#endif /* VQI_REZIZUZ_H */

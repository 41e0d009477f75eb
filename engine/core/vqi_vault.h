/*
** Vault identification of library files and the vault-file object
** (tmvault.cc).
**
** Every library file and every compiled vocabulary carries a vault object
** name and a description, the identification used by the repository that
** distributes knowledge-base files. Library kinds keep it in a vq_vault_info
** inside their loaded library. The vault-file object behind the
** vq_mrl_vlt_file_* and vq_locale_props_noload_* calls opens one file by
** name, reads its identifying properties cheaply (a quick scan of the first
** lines when it is only read), lets the caller change the vault object
** name, the description and the locale, and writes the file back through
** the file lock it took when it was opened for editing.
**
** The compiled-vocabulary header (file kinds 8 and 6) is read and rewritten
** by the vocabulary module (engine/libraries/tmvocab_baked.cc).
*/
#ifndef VQI_VAULT_H
#define VQI_VAULT_H

#include <stdint.h>

#include "vqi_lock.h"
#include "vqi_locale_table.h"
#include "vqi_session.h"

struct vq_xml;

/* Bytes of a vault text without its terminator. */
#define VQ_VAULT_TEXT_MAX 1024
#define VQ_VAULT_TEXT_BUFFER (VQ_VAULT_TEXT_MAX + 1)

/* Longest library name accepted by vqx_mrl_vlt_library_name_check, in
** characters. */
#define VQ_VAULT_LIBRARY_NAME_MAX 256

/* Property names of the vault identification and of the quick scan. */
#define VQ_VAULT_PROP_OBJECT_NAME "Vault Object Name"
#define VQ_VAULT_PROP_DESCRIPTION "Description"
#define VQ_VAULT_PROP_STD_TYPE "std_type"

/* The quick scan reads at most this many lines, each through a buffer of
** VQ_VAULT_SCAN_LINE_BUFFER bytes (a scrambled line, CR LF, terminator). */
#define VQ_VAULT_SCAN_LINES 20
#define VQ_VAULT_SCAN_LINE_BUFFER 75

/* Bytes of the locale ISO code kept in a compiled vocabulary's header. */
#define VQ_VOCAB_BAKED_ISO_MAX 5

/* Catalogue message: a compiled vocabulary file (its path) was found but
** its format cannot be read by this engine. */
#define VQ_MSG_VOCAB_BAKED_UNSUPPORTED 1925
/* Catalogue message: a vault-file object (its file name) used with a
** handle other than the one that opened it. */
#define VQ_MSG_VAULT_FOREIGN 1926

/* The vault identification a library kind keeps with a loaded library. */
typedef struct vq_vault_info {
  char object_name[VQ_VAULT_TEXT_BUFFER];
  char description[VQ_VAULT_TEXT_BUFFER];
} vq_vault_info;

/* The header fields of a compiled vocabulary that the vault calls read and
** rewrite. */
typedef struct vq_vocab_baked_header {
  int32_t locale_code;
  char locale_iso[VQ_VOCAB_BAKED_ISO_MAX + 1];
  char locale_description[VQ_LOCALE_DESC_BUFFER];
  char owner[VQ_LOCALE_DESC_BUFFER];
  char object_name[VQ_VAULT_TEXT_BUFFER];
  char description[VQ_VAULT_TEXT_BUFFER];
} vq_vocab_baked_header;

/* The object behind the public vq_vault_file handle; zeroed when made. */
struct vq_vault_file {
  vq_session* owner;                /* the handle that opened it */
  struct vq_xml* document;          /* the whole file, none until needed */
  uint32_t kind;                    /* 8 compiled vocabulary, 7 library document;
                                    ** any other value is read as a document */
  vq_lock lock;                     /* the file lock of an object opened for
                                    ** editing; its owner is the handle only then */
  uint32_t edit;                    /* 1 when opened for editing */
  vq_vocab_baked_header vocab_header; /* kind 8 only */
  void* vocab_body;                 /* kind 8: handed out with the header */
  int32_t scan_locale_code;         /* "Locale Code" found by the quick scan */
  char* scan_iso_code;              /* the other texts of the quick scan, each */
  char* scan_std_type;              /* a heap piece or none */
  char* scan_object_name;
  char* scan_description;
  char file_name[VQ_PATH_TEXT_SIZE];  /* the name as given, imported */
};

/* ---- vault information --------------------------------------------------- */

void vqi_vault_info_init(vq_vault_info* info);
void vqi_vault_info_copy(const vq_vault_info* source, vq_vault_info* target);
void vqi_vault_info_set(vq_vault_info* info, const char* object_name, const char* description);
int vqi_vault_info_write(vq_session* h, struct vq_xml* doc, const vq_vault_info* info);
int vqi_vault_info_read(vq_session* h, const struct vq_xml* doc, vq_vault_info* info);

/* ---- reading the head of a library document ------------------------------ */

/* Flags of vqi_vault_head_read. */
#define VQ_VAULT_HEAD_ANY_FAILURE 0x1u /* try kind 4 after any failure of kind 7 */
#define VQ_VAULT_HEAD_AS_GIVEN 0x2u    /* open the name as it is, not through the search path */

/* Reads and unscrambles at most max_lines lines of the library document
** name (kind 7, else kind 4 when kind 7 gives -404) into a zero-terminated
** heap text *text. 0 or the failure (*text none). */
int vqi_vault_head_read(vq_session* h, const char* name, uint32_t max_lines, uint32_t flags,
                        char** text);
/* Decodes a property value [start, end) into out (VQ_VAULT_TEXT_BUFFER
** bytes): "&amp;", "&apos;", "&quot;", "&lt;" and "&gt;" become their
** characters, any other reference '?'; at most VQ_VAULT_TEXT_MAX bytes. */
void vqi_vault_value_decode(const char* start, const char* end, char* out);
/* The decimal locale code of a property text; -1 for none or no digits. */
int32_t vqi_vault_locale_code_parse(const char* text);

/* The property scan of installed files (tminst.cc): one heap text or none
** per wanted property name into values, read from the first 30 lines of
** the library document file_name (vocab_flag 0) or from a compiled
** vocabulary's header (vocab_flag 1), without loading anything. 0 or the
** failure (values all none then); the caller frees the texts. */
int vqi_mrl_props_scan(vq_session* h, const char* file_name, uint32_t vocab_flag,
                       const char* const* names, uint32_t count, char** values);

/* ---- compiled vocabulary header (engine/libraries/tmvocab_baked.cc) ------- */

/* Finds the compiled vocabulary file_name as kind 8, else kind 6, through
** the search path and reads its header; *body (when given) receives what
** the body reader hands out with it. 0, the lookup's failure (-404 ...) or
** a format failure of the file (-300). */
int vqi_vocab_baked_header_read(vq_session* h, const char* file_name, uint32_t flags,
                                vq_vocab_baked_header* header, void** body);
/* Rewrites the vault object name, description and locale fields of the
** header in the compiled vocabulary's file in place. 0 or the failure. */
int vqi_vocab_baked_vault_write(vq_session* h, const vq_vocab_baked_header* header, void* body);

#endif /* VQI_VAULT_H */

/*
** Operations on whole documents of the engine's XML format, beside the
** model, reader and writer of vqi_xml.h:
**
**   tmxmlscr.cc  the scrambled form of documents: a source that unscrambles
**                a scrambled text for the reader and a sink that scrambles
**                the writer's text (vqi_scramble.h gives the form), and the
**                scrambled read and write of documents over buffers
**   tmxmlset.cc  the parts of newer versions that an edit handle sets aside
**                when it reads a file under a lock and puts back when it
**                writes a document of that file
**   tmxmlcp.cc   deep copy, comparison and renaming of documents
**   tmxmlapi.cc  the back ends of the vq_xml_* exports
**
** Scrambling is an obfuscation of the file format, not encryption.
*/
#ifndef VQI_XMLOPS_H
#define VQI_XMLOPS_H

#include <stddef.h>
#include <stdint.h>

#include "vqi_containers.h"
#include "vqi_scramble.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

/* Catalogue message of a damaged scrambled text: the file name, the line
** and the fault's description. */
#define VQ_MSG_SCRAMBLE_DAMAGED 1901
/* Catalogue message of a malformed key setting: the variable's name. */
#define VQ_MSG_SCRAMBLE_KEY 1902

/* ------------------------------------------------------------------------
** The scrambled form of documents (tmxmlscr.cc)
*/

/* Bytes of scrambled text that a source reads from its inner source at a
** time, and that a sink gathers before it hands them on. */
#define VQ_XML_SCRAMBLED_CHUNK 4096

/* A source of the reader that unscrambles the scrambled text of an inner
** source (a file or a buffer) strictly, and hands the reader the plain
** bytes of as many whole lines as the reader's block holds. The bytes of a
** short or padded line are held back until the text is seen to end behind
** it, so the reader never gets the bytes of a line found damaged. A damaged
** text (vqi_scramble.h) fails the read: the fault is recorded on the handle
** with message 1901 and the read returns VQ_E_CONTENT, which the reader
** turns into its own failure. */
typedef struct vq_xml_scrambled_source {
  vq_xml_source base;           /* the reader reads through this */
  vq_xml_source* inner;         /* the scrambled text */
  vq_session* handle;           /* records a damaged text; none records nothing */
  const char* name;             /* names the input in the message */
  vq_descrambler reader;
  uint32_t length;              /* scrambled bytes in chunk */
  uint32_t position;            /* next of them to take */
  int32_t ended;                /* the inner source is used up */
  int32_t done;                 /* the text ended soundly; reads give 0 bytes */
  uint32_t last_count;          /* bytes of the last line, held until the end is seen */
  uint8_t last[VQ_SCRAMBLE_LINE_BYTES];
  char chunk[VQ_XML_SCRAMBLED_CHUNK];
} vq_xml_scrambled_source;

/* Starts a source over inner with the key in force. h and name serve the
** message of a damaged text (h may be none). 0, or VQ_E_ARG when the key
** setting is malformed (recorded with message 1902 when h is given). */
int vqi_xml_scrambled_source_init(vq_xml_scrambled_source* source, vq_session* h,
                                  const char* name, vq_xml_source* inner);

/* A sink of the writer that scrambles the plain text it takes and hands
** the lines, gathered, to an inner sink; its flush hands out the last line
** and then flushes the inner sink. */
typedef struct vq_xml_scrambled_sink {
  vq_xml_sink base;             /* the writer writes through this */
  vq_xml_sink* inner;           /* receives the scrambled lines */
  vq_scramble_state state;
  uint32_t used;                /* bytes of lines gathered in chunk */
  char chunk[VQ_XML_SCRAMBLED_CHUNK];
} vq_xml_scrambled_sink;

/* Starts a sink over inner with the key in force. 0, or VQ_E_ARG when the
** key setting is malformed (recorded with message 1902 when h is given). */
int vqi_xml_scrambled_sink_init(vq_xml_scrambled_sink* sink, vq_session* h, vq_xml_sink* inner);

/* Writes the scrambled form of the document into buffer, after what it
** holds (flags: VQ_XML_SORT). 0 or the failure (nothing recorded). */
int vqi_xml_write_scrambled_buffer(vq_session* h, uint32_t flags, vq_xml* doc,
                                   vq_xml_buffer* buffer);

/* Reads a document from size bytes of scrambled text, as the reader reads a
** scrambled file (reader faults are -300 "internal error"); name stands for
** the input in messages. 0 or the failure, recorded with message 52 (and a
** damaged text also with message 1901). */
int vqi_xml_read_scrambled_buffer(vq_session* h, const char* name, const void* data, size_t size,
                                  uint32_t flags, vq_xml** out);

/* ------------------------------------------------------------------------
** Set-aside parts of newer versions (tmxmlset.cc)
**
** The store is a vq_hash with copied text keys; a key is the file's base
** name without a known extension ("x" for ".../x.mrl", "x.tmd" and "x") and
** one component per include on the way from the top document down
** to the part: 0x01, the include name, 0x01, the file type of the include's
** document, 0x02, the part name ("Name" of the document's own properties
** when not empty, else "_" and the include's ordinal in ten digits). The
** value is a vq_ptrarray of the documents set aside at that place; the
** store owns the lists and the documents.
*/

#define VQ_XML_KEY_INCLUDE '\x01'
#define VQ_XML_KEY_PART '\x02'

/* Makes an empty store; 0 and *out, or VQ_E_MEMORY with *out none. */
int vqi_xml_preserved_store_create(vq_session* h, vq_hash** out);

/* Frees every document and list of the store and the store itself. None is
** nothing. */
void vqi_xml_preserved_store_free(vq_session* h, vq_hash* store);

/* Frees every document and list of the store; the store stays, empty. */
void vqi_xml_preserved_clear(vq_session* h, vq_hash* store);

/* Frees and removes every entry of the file (keys that begin with the
** file's key name and 0x01). 0, or VQ_E_MEMORY. */
int vqi_xml_preserved_drop(vq_session* h, const char* file_name, vq_hash* store);

/* Checks the document's version and takes its embedded parts of newer
** versions out of it into the store under the file's name. VQ_E_NEWER when
** the document itself is newer than the engine (nothing is set aside);
** VQ_E_MEMORY (the parts set aside so far stay in the store, the part being
** set aside stays in the document); else 0. */
int vqi_xml_preserved_set_aside(vq_session* h, const char* file_name, vq_hash* store,
                                vq_xml* doc);

/* Appends copies of the file's set-aside parts to the documents of doc
** they were taken from; the store keeps them. 0, or the first failure. */
int vqi_xml_preserved_put_back(vq_session* h, const char* file_name, vq_hash* store,
                               vq_xml* doc);

/* The inner steps. The document that the components of key after the file name, all but the
** last, lead to from doc; none when a component finds no include. */
vq_xml* vqi_xml_preserved_parent_find(vq_xml* doc, const char* key);
/* The include name and the file type of key's last component, each cut to
** a name field (VQ_XML_NAME_SIZE bytes). 0, or -1 when key has no component. */
int vqi_xml_preserved_key_split(const char* key, char* include_name, char* file_type);
/* Frees the documents of a list and the list. */
void vqi_xml_preserved_list_free(vq_session* h, vq_ptrarray* list);

/* ------------------------------------------------------------------------
** Copy, comparison and renaming (tmxmlcp.cc)
*/


/* The numeric code of the Global locale. */
#define VQ_LOCALE_GLOBAL 800010u

/* Makes a deep copy of src into *out (from the handle's memory pool): the
** full file type and version, the properties, columns, records and
** includes; embedded documents are copied, named references keep their
** reference name without a document. VQ_E_ARG without out; 0 with *out
** unchanged for a missing src; VQ_E_MEMORY, the partial copy then being in
** *out for the caller to free. */
int vqi_xml_copy(vq_session* h, vq_xml** out, const vq_xml* src);

/* 0 when the documents are the same (properties in order, data, and the
** documents of the includes in order; file types, versions, include names,
** kinds and reference names are not compared), 1 when they differ. */
int vqi_xml_compare(const vq_xml* a, const vq_xml* b);

/* 0 when the data sections are the same, 1 when they differ. */
int vqi_xml_data_compare(const vq_xml* a, const vq_xml* b);

/* The new name that items give for text in the target locale, or none. */
const char* vqi_xml_rename_lookup(struct vq_zmei_item* const* items, uint32_t count,
                                  const char* text, uint32_t locale_code);

/* Gives doc the new name (when given) and rewrites the names it refers to
** through the items. 0 or the first failure. */
int vqi_xml_zmei_rename(vq_session* h, const char* new_name, struct vq_zmei_item* const* items,
                        uint32_t count, uint32_t locale_code, vq_xml* doc);

/* Writes the vault object name (when given) and the locale's code, ISO name
** and description into the properties "Vault Object Name", "Locale Code",
** "Locale ISO Code" and "Locale Description" that doc already has (others
** are not added). 0, the first failure, or VQ_E_ARG (recorded with message
** 144) for a code the locale table does not hold; what was written before
** stays written. */
int vqi_xml_vault_props_write(vq_session* h, const char* vault_object_name, uint32_t locale_code,
                              vq_xml* doc);

#endif /* VQI_XMLOPS_H */

/*
** The knowledge-base object: its creation with the category registry, the
** parser cache, the reader/writer lock and the speller subsystem; its
** reference counting by the handles that share it; and the lock protocol
** every engine module follows. A handle holds the real lock at most once,
** shared or exclusive; its read and write depths count the nesting.
**
** Tested by mrl_test.cc.
*/
#include <assert.h>
#include <stdlib.h>

#include "basecore.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_workareas.h"
#include "vqpm_speller.h"

static const char VQ_MODULE[] = "tmmrl";

#define VQ_CATEGORY_NUM "NUM"

/* Takes the real lock in a mode, with the trace pair around it. */
static void mrl_lock_take(vq_session* h, vq_mrl* mrl, const char* function, int mode) {
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, function, "Attempting to lock mutex");
  vqi_mrl_lock_get(h, mrl, mode);
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, function, "Successfully locked mutex");
}

static void mrl_lock_give(vq_session* h, vq_mrl* mrl, const char* function) {
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, function, "Attempting to release mutex");
  vqi_mrl_lock_give(h, mrl);
}

static void mrl_lock_given(vq_session* h, const char* function) {
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, function, "Successfully released mutex");
}

/* See vqi_mrl.h: vqi_mrl_read_lock_acquire with its trace lines. */
int vqi_mrl_read_lock_acquire_traced(vq_session* h, vq_mrl* mrl) {
  static const char fn[] = "vqi_mrl_read_lock_acquire";
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, read_depth=%d", (int)h->read_depth);
  if (h->read_depth == 0) mrl_lock_take(h, mrl, fn, VQ_LOCK_SHARED);
  h->read_depth++;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, read_depth=%d", (int)h->read_depth);
  return 0;
}

/* See vqi_mrl.h: vqi_mrl_read_lock_release with its trace lines. */
int vqi_mrl_read_lock_release_traced(vq_session* h, vq_mrl* mrl) {
  static const char fn[] = "vqi_mrl_read_lock_release";
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, read_depth=%d", (int)h->read_depth);
  if (h->read_depth == 0) return VQ_E_STATE;
  if (h->read_depth == 1) {
    mrl_lock_give(h, mrl, fn);
    mrl_lock_given(h, fn);
  }
  h->read_depth--;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, read_depth=%d", (int)h->read_depth);
  return 0;
}

/* The exclusive lock. There is no upgrade in place: a handle holding the
** shared lock gives it up before it waits, so callers re-read what they
** need after this returns. */
int vqi_mrl_write_lock_acquire(vq_session* h, vq_mrl* mrl) {
  static const char fn[] = "vqi_mrl_write_lock_acquire";
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, write_depth=%d", (int)h->write_depth);
  if (h->write_depth == 0) {
    if (h->read_depth > 0) {
      mrl_lock_give(h, mrl, fn);
      mrl_lock_given(h, fn);
    }
    mrl_lock_take(h, mrl, fn, VQ_LOCK_EXCLUSIVE);
  }
  h->write_depth++;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, write_depth=%d", (int)h->write_depth);
  return 0;
}

/* -603 when the handle holds no exclusive lock. The last release takes the
** shared lock back when the handle had it before. */
int vqi_mrl_write_lock_release(vq_session* h, vq_mrl* mrl) {
  static const char fn[] = "vqi_mrl_write_lock_release";
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, write_depth=%d", (int)h->write_depth);
  if (h->write_depth == 0) return VQ_E_STATE;
  if (h->write_depth == 1) {
    mrl_lock_give(h, mrl, fn);
    if (h->read_depth > 0) mrl_lock_take(h, mrl, fn, VQ_LOCK_SHARED);
    mrl_lock_given(h, fn);
  }
  h->write_depth--;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, write_depth=%d", (int)h->write_depth);
  return 0;
}

int vqi_mrl_lock_create(vqLock** out) {
  *out = vqLockCreate(0, 1);
  return *out ? 0 : VQ_E_LOCK_CREATE;
}

int vqi_mrl_lock_destroy(vqLock* lock) {
  if (lock) vqLockDestroy(lock);
  return 0;
}

/* The order in which the library tables are let go, with each kind's
** unreference service. */
static const struct {
  uint32_t type;
  int (*unref)(vq_session* h, vq_library_stub* stub);
} library_release_order[] = {
    {VQ_LIB_SCHEME, vqi_scheme_unref},   {VQ_LIB_REGEX, vqi_regexlib_unref},
    {VQ_LIB_GRAMMAR, vqi_grammar_unref}, {VQ_LIB_REZIZUZ, vqi_rezizuz_unref},
    {VQ_LIB_VOCAB, vqi_vocab_unref},     {VQ_LIB_CHOPPER, vqi_chopper_unref},
};

/* Releases every library: for each table in the order above, every stub's
** kind unreference and then the manager's stub release. The stub records
** are freed only after all tables were released, so an unloader that still
** drops a reference on a library of another kind finds its stub. */
static void mrl_libraries_free(vq_session* h, vq_mrl* mrl) {
  for (const auto& kind : library_release_order) {
    vq_library_table* table = &mrl->libraries[kind.type];
    for (uint32_t i = 0; i < table->count; i++) {
      (void)kind.unref(h, table->stubs[i]);
      (void)vqi_library_stub_free(h, table->stubs[i]);
    }
  }
  for (auto& table : mrl->libraries) vqi_library_table_free(&table);
}

/* Frees what a partly or wholly built object holds, after its last
** reference: locales, libraries, the parser cache, the registry, the
** speller start, the lock. */
static int mrl_free_contents(vq_session* h, vq_mrl* mrl) {
  /* The locale and library services reach the tables through the handle. */
  assert(h->mrl == mrl || h->mrl == nullptr);
  vq_mrl* held = h->mrl;
  h->mrl = mrl;
  /* Every locale entry, in table order, as explicit unloads without a
  ** lock object; then the table. */
  vqi_locale_entries_free(h, mrl);
  mrl_libraries_free(h, mrl);
  h->mrl = held;
  if (mrl->parser_cache) {
    int rc = vqi_parser_cache_destroy(h, mrl->parser_cache);
    if (rc < 0) return rc;
    mrl->parser_cache = nullptr;
  }
  vqi_hash_destroy(&mrl->category_registry);
  if (mrl->speller_started) {
    vqpm_speller_subsystem_free();
    mrl->speller_started = 0;
  }
  if (mrl->mem_pool) vqi_mempool_destroy(mrl->mem_pool);
  mrl->mem_pool = nullptr;
  return 0;
}

/* Makes a knowledge-base object with one reference. 0; -600; -605 when the
** lock cannot be made; the code of the registry, the parser cache or the
** speller subsystem when they fail. Nothing is left allocated on failure. */
int vqi_mrl_create(vq_session* h, vq_mrl** out) {
  *out = nullptr;
  vq_mrl* mrl = static_cast<vq_mrl*>(calloc(1, sizeof(vq_mrl)));
  if (!mrl) return VQ_E_MEMORY;
  mrl->ref_count = 1;
  int rc = vqi_mempool_create(4096, &mrl->mem_pool);
  if (rc == 0) rc = vqi_hash_init(&mrl->category_registry, VQ_HASH_TEXT, 1, 0);
  if (rc == 0) {
    /* "NUM" is category 0; its value is the id. */
    void* id = nullptr;
    vqi_hash_put(&mrl->category_registry, VQ_CATEGORY_NUM, sizeof VQ_CATEGORY_NUM, id);
    if (!vqi_hash_lookup(&mrl->category_registry, VQ_CATEGORY_NUM, sizeof VQ_CATEGORY_NUM, &id))
      rc = VQ_E_MEMORY;
  }
  if (rc == 0) rc = vqi_parser_cache_create(h, &mrl->parser_cache);
  if (rc == 0) rc = vqi_mrl_lock_create(&mrl->rw_lock);
  if (rc == 0) {
    rc = vqpm_speller_subsystem_init();
    if (rc == 0) mrl->speller_started = 1;
  }
  if (rc != 0) {
    mrl_free_contents(h, mrl);
    vqi_mrl_lock_destroy(mrl->rw_lock);
    free(mrl);
    return rc;
  }
  *out = mrl;
  return 0;
}

/* Adds the reference of a clone, under the exclusive lock. */
int vqi_mrl_share(vq_session* h, vq_mrl* mrl) {
  vqi_mrl_write_lock_acquire(h, mrl);
  mrl->ref_count++;
  vqi_mrl_write_lock_release(h, mrl);
  return 0;
}

/* Drops one reference; the last frees the object. -603 when no reference
** is left to drop. A failure after the last reference leaves the rest of
** the object allocated. */
int vqi_mrl_destroy(vq_session* h, vq_mrl* mrl) {
  if (!mrl) return 0;
  vqi_mrl_write_lock_acquire(h, mrl);
  if (mrl->ref_count == 0) {
    vqi_mrl_write_lock_release(h, mrl);
    return VQ_E_STATE;
  }
  if (--mrl->ref_count > 0) {
    vqi_mrl_write_lock_release(h, mrl);
    return 0;
  }
  int rc = mrl_free_contents(h, mrl);
  vqi_mrl_write_lock_release(h, mrl);
  if (rc < 0) return rc;
  vqi_mrl_lock_destroy(mrl->rw_lock);
  free(mrl);
  return 0;
}

int vqi_category_registry_get(vq_session* h, vq_hash** out) {
  *out = nullptr;
  if (!h->mrl) return VQ_E_STATE;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  *out = &h->mrl->category_registry;
  return 0;
}

int vqi_category_registry_release(vq_session* h) { return vqi_mrl_write_lock_release(h, h->mrl); }

int vqi_mrl_parser_cache_request(vq_session* h, void** out) {
  *out = nullptr;
  if (!h->mrl) return VQ_E_STATE;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  *out = h->mrl->parser_cache;
  return 0;
}

int vqi_mrl_parser_cache_release(vq_session* h) { return vqi_mrl_write_lock_release(h, h->mrl); }

int vqi_mrl_parser_cache_get(vq_session* h, void** out) {
  *out = h->mrl ? h->mrl->parser_cache : nullptr;
  return 0;
}

/* 0 when a library table of any type holds a library of that name (loaded
** or not, referenced or not), else -1. Names compare by the library name
** rule: byte for byte, or equal up to a '.' both have at the same place. */
int vqi_mrl_file_is_loaded(vq_session* h, const char* name) {
  for (uint32_t type = 0; type < VQ_LIB_TYPE_COUNT; type++) {
    uint32_t index = VQ_LIB_NO_INDEX;
    if (vqi_library_index_get_by_name(h, type, name, &index) == 0) return 0;
  }
  return -1;
}

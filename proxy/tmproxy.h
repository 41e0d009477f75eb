/*
** Public interface of the engine proxy library (libtmproxy98.so).
**
** A host opens a proxy handle on an engine library of a chosen version,
** found by file name in a directory, and then calls every engine function
** through the proxy: proxy__vq_<name> takes the proxy handle where the
** engine's vq_<name> takes its session, and every other argument as the
** engine declares it. The engine library is only ever loaded at run time;
** the proxy does not link it.
**
** Version indexes and files: 0 "libtamsl82.so", 1 "libtamsl90.so", 2 to 8
** "libtamsl91.so" to "libtamsl97.so", 9 "libtamsl98.so". Calls into a
** version-0 engine are serialised by a lock that a handle shares with its
** clones; calls into the others are not serialised by the proxy.
**
** Results: the engine's own, passed on unchanged, plus the proxy's four:
** -700 (the engine lacks the function, or a refused call), -708 (the engine
** file lacks its initialisation or vq_close), -600 (out of memory) and -1
** (the engine file could not be loaded, or the version-0 lock could not be
** taken). A null proxy handle gives -100, as the engine answers a null
** session.
*/
#ifndef TMPROXY_H
#define TMPROXY_H

#include "tamsel.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VQ_BUILDING_PROXY)
#define VQ_PROXY_API __attribute__((visibility("default")))
#else
#define VQ_PROXY_API
#endif

/* The size of the error-text buffer of vq_proxy_init, vq_proxy_init_edit
** and vq_proxy_clone: the longest text is the "Could not find" text of a
** 16383-character path and the loader's description of up to 1000 bytes.
** Every write is bounded by this size and cut at a character boundary. */
#define VQ_PROXY_ERROR_TEXT_SIZE 17408

/* The proxy's own result codes. */
#define VQ_PROXY_E_LOAD      (-1)   /* the engine file could not be loaded; the lock failed */
#define VQ_PROXY_E_NULL      (-100) /* a null proxy handle (the engine's code) */
#define VQ_PROXY_E_MEMORY    (-600) /* out of memory */
#define VQ_PROXY_E_MISSING   (-700) /* the engine lacks the function; a refused call */
#define VQ_PROXY_E_NO_ENTRY  (-708) /* the engine file lacks its initialisation or vq_close */
#define VQ_PROXY_E_ARG       (-802) /* a null out-pointer or directory */

/* The per-handle context: its version index, its load of the engine file,
** the engine directory, the family's lock and use count, and the cache of
** engine entry points. Owned by its handle; its fields are the proxy's. */
typedef struct vq_proxy_context vq_proxy_context;

/* A proxy handle, made by vq_proxy_init, vq_proxy_init_edit or
** vq_proxy_clone and owned by the host until vq_proxy_close. A handle
** serves one thread at a time; further threads work through clones. */
typedef struct vq_proxy {
  vq_session* session;       /* the engine session made for this handle */
  vq_proxy_context* context; /* owned by the handle */
} vq_proxy;

/* Opens a run-time handle on the engine of version index version (0 to 9)
** in engine_dir, with the engine's vq_init2(&session, engine_dir, null)
** (or vq_init(&session, null) when the file lacks vq_init2). error_text
** (VQ_PROXY_ERROR_TEXT_SIZE bytes, or null) is emptied and receives the
** "Could not find" text of a failed load. 0 with *out set (a positive
** warning of the engine counts as 0); otherwise a negative code and *out
** null: -700 for a version index outside 0 to 9 (nothing is loaded), -1
** when the file cannot be loaded, -708 when it lacks vq_init2 and vq_init,
** -600, -802 for a null out or engine_dir, or the engine's own code. */
VQ_PROXY_API int vq_proxy_init(vq_proxy** out, const char* engine_dir, int version,
                               char* error_text);
/* The same for an edit-mode handle of the newest engine (version index 9),
** opened with vq_init_edit_mode(&session, null); -708 when the file lacks
** it. */
VQ_PROXY_API int vq_proxy_init_edit(vq_proxy** out, const char* engine_dir, char* error_text);
/* Makes a further handle that shares source's knowledge base (the engine's
** vq_clone) with a load of the engine file of its own and, for version
** index 0, the family's lock. 0 with *out set; otherwise *out null and
** -700 when the engine lacks vq_clone, the engine's code of vq_clone, -1
** with the text when the file cannot be loaded again, -600, or -100 and
** -802 for a null source or out. */
VQ_PROXY_API int vq_proxy_clone(vq_proxy* source, vq_proxy** out, char* error_text);
/* Closes the engine session, drops the handle's load of the engine file,
** for the last handle of a version-0 family the lock, and frees the handle.
** 0 (also for a null handle); -708 when the engine lacks vq_close, and then
** nothing is released and the handle stays usable. */
VQ_PROXY_API int vq_proxy_close(vq_proxy* handle);
/* The engine's version number (0 to 65535), its text written into
** version_text (VQ_VERSION_TEXT_SIZE bytes, or null) by the engine's
** vq_version_get; -700 when the engine lacks it or handle is null. */
VQ_PROXY_API int vq_proxy_version_get(vq_proxy* handle, char* version_text);
/* The engine's vq_error_is_critical(code): 1 or 0; 0 when the engine lacks
** it or handle is null. */
VQ_PROXY_API int vq_proxy_error_is_critical(vq_proxy* handle, int32_t code);

/* The engine's life-cycle calls under their own names, refused: each
** returns -700 and reads and writes none of its arguments. A host uses
** vq_proxy_init, vq_proxy_clone and vq_proxy_close instead. */
VQ_PROXY_API int vq_init(vq_session** handle, const char* mrl_root);
VQ_PROXY_API int vq_init2(vq_session** handle, const char* home, const char* mrl_root);
VQ_PROXY_API int vq_clone(vq_session* source, vq_session** result);
VQ_PROXY_API int vq_close(vq_session* handle);

/* One forwarder for every other engine function, generated from tamsel.h. */
#include "tmproxy_forwarders.h"

#ifdef __cplusplus
}
#endif
#endif /* TMPROXY_H */

/*
** Result codes of the engine. 0 is success, positive values are warnings,
** negative values errors. The catalogue message recorded for each code is in
** tmerr.cc.
*/
#ifndef VQI_RC_H
#define VQI_RC_H

enum {
  VQ_OK = 0,

  /* warnings */
  VQ_W_PARTLY_LOADED = 104,     /* a locale loaded with failures in its parts */
  VQ_W_NOTES = 105,             /* a definition load noted problems */
  VQ_W_NO_MESSAGE = 108,        /* error recorded without catalogue text */
  VQ_W_NO_ERRORS = 109,         /* nothing recorded: VQ_OPT_NO_ERRORS */
  VQ_W_ENCODING = 116,          /* text not converted whole (warning mode) */
  VQ_W_VERSION = 117,           /* newer but accepted version */
  VQ_W_TEXT_CUT = 123,          /* a caller's text was cut to its limit (recorded only) */

  VQ_E_GENERIC = -1,
  VQ_E_NULL_HANDLE = -100,
  VQ_E_LANGUAGE = -101,
  VQ_E_BASE_START = -102,
  VQ_E_CONTENT = -300,
  VQ_E_DEFN_INCOMPLETE = -301,  /* a definition lacks a part its run needs (grammar,
                                   vocabularies, parse definition) */
  VQ_E_META_CONTENT = -302,     /* the root's vqx.meta is missing, unreadable or malformed */
  VQ_E_FILE = -400,
  VQ_E_FILE_IN_USE = -401,      /* the file or its lock is held by another lock object */
  VQ_E_FILE_WRITE = -402,       /* a file could not be written, or made since it exists */
  VQ_E_FILE_403 = -403,         /* a file error no engine path gives */
  VQ_E_NOT_FOUND_FILE = -404,
  VQ_E_FILE_ACCESS = -405,      /* access to the file refused */
  VQ_E_FILE_406 = -406,         /* a file error no engine path gives */
  VQ_E_NAME_IN_USE = -407,
  VQ_E_EDIT_HANDLE = -500,
  VQ_E_RUNTIME_HANDLE = -501,
  VQ_E_MEMORY = -600,
  VQ_E_DEPTH = -601,
  VQ_E_STATE = -603,
  VQ_E_LOCK_CREATE = -605,
  VQ_E_REFUSED = -700,
  VQ_E_NOT_SURFACED = -701,
  VQ_E_INVALID_DEFN = -704,
  VQ_E_NEWER = -705,
  VQ_E_NO_LOCALE = -707,
  VQ_E_NOT_FOUND = -708,
  VQ_E_RANGE = -800,
  VQ_E_NO_NAME = -801,
  VQ_E_ARG = -802,
  VQ_E_REGEX = -803,
  VQ_E_NAME_TOO_LONG = -805,
  VQ_E_NAME_EMPTY = -806,
  VQ_E_ENCODING = -10000,

  /* The numbered names of these codes, kept for the callers that use them. */
  VQ_E_CONTENT_301 = VQ_E_DEFN_INCOMPLETE,
  VQ_E_CONTENT_302 = VQ_E_META_CONTENT,
  VQ_E_FILE_401 = VQ_E_FILE_IN_USE,
  VQ_E_FILE_402 = VQ_E_FILE_WRITE,
  VQ_E_FILE_405 = VQ_E_FILE_ACCESS
};

#endif /* VQI_RC_H */

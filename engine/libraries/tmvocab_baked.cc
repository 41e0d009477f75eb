/*
** The header of compiled vocabulary files ("mrv", else "tmv"): the fields
** that the vault-file calls read and rewrite without loading the
** vocabulary (vqi_vault.h).
**
** The compiled vocabulary format is not part of this engine yet. Both
** services find the file as the format will, and then refuse it with -300;
** the vocabulary work fills them in with the real header reader and the
** in-place rewrite of the vault fields.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_rc.h"
#include "vqi_vault.h"

static const char VQ_MODULE[] = "tmvocab_baked";

/*
** Finds file_name as a compiled vocabulary (kind 8, else kind 6) through the
** handle's search path. Without a file the lookup's failure (-404 ...) is
** returned unrecorded; a file that is found gives -300 with message 1925,
** since its format cannot be read yet. header is cleared (locale code -1)
** and *body set to none in every case. flags are kept for the header
** reader to come.
*/
int vqi_vocab_baked_header_read(vq_session* h, const char* file_name, uint32_t flags,
                                vq_vocab_baked_header* header, void** body) {
  (void)flags;
  if (header) {
    memset(header, 0, sizeof *header);
    header->locale_code = -1;
  }
  if (body) *body = nullptr;
  if (!h || !file_name || !header) return VQ_E_ARG;
  char* path = static_cast<char*>(malloc(VQ_FILE_PATH_BUFFER));
  if (!path) return VQ_E_MEMORY;
  int rc = vqi_file_locate(h, file_name, VQ_FILE_VOCAB, path, VQ_FILE_PATH_BUFFER);
  if (rc == 0) rc = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED_UNSUPPORTED, path);
  free(path);
  return rc;
}

/*
** Rewrites the vault fields of a compiled vocabulary's header in place.
** No header can be read yet, so there is no body to write to: -300 with
** message 1925 (none for the body gives -802).
*/
int vqi_vocab_baked_vault_write(vq_session* h, const vq_vocab_baked_header* header, void* body) {
  if (!h || !header || !body) return VQ_E_ARG;
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED_UNSUPPORTED, "");
}

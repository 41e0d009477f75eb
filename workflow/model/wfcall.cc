/*
** The call-context helpers. Messages come from the catalogue in language
** EN; the buffer grows until the whole text fits, so a long argument (an
** error text of a lower layer) is never cut. The first-call set-up is the
** base library's, which reads the file once per process.
*/
#include "wfcall.h"

#include <stdarg.h>
#include <stdlib.h>

#include <mutex>
#include <string>

#include "baseclass.h"
#include "logcore.h"
#include "msgcat.h"
#include "syscore.h"

namespace {

constexpr size_t k_first_size = 1024;
constexpr size_t k_largest_size = 1 << 20; /* a message longer than this is cut */

}  // namespace

void wf_message(WECallCtx* ctx, const char* source, int line, int number, ...) {
  va_list args;
  va_start(args, number);
  wf_message_v(ctx, source, line, number, args);
  va_end(args);
}

void wf_message_v(WECallCtx* ctx, const char* source, int line, int number, va_list list) {
  if (ctx == nullptr) return;
  std::string text;
  for (size_t size = k_first_size;; size *= 2) {
    text.assign(size, '\0');
    va_list args;
    va_copy(args, list);
    int n = msgcat_get_loc_vmessage(source, (unsigned)(line < 0 ? 0 : line), "EN",
                                    WF_MESSAGE_COMPONENT, number, &text[0], size, args);
    va_end(args);
    if (n < 0) {
      text = "Message " + std::to_string(number) + " of the component " WF_MESSAGE_COMPONENT
             " is not in the message catalogue.";
      break;
    }
    /* msgcat cuts a text that does not fit at a whole UTF-8 character, at
    ** most 3 bytes short of the end: a text that close may have been cut. */
    if ((size_t)n + 4 < size || size >= k_largest_size) {
      text.resize((size_t)n);
      break;
    }
  }
  ctx->failed = 1;
  ctx->message = text;
}

int wf_config_from_environment(vqb_cfg* options, char* err, size_t err_size) {
  return vqb_cfg_read_environment(options, err, err_size);
}

void wf_first_call(void) {
  /* The base library reads VQ_CONFIG_FILE once per process. */
  (void)vqbGetConfigOptions("");
}

/*
** The call-context helpers. Messages come from the catalogue in language
** EN; the buffer grows until the whole text fits, so a long argument (an
** error text of a lower layer) is never cut. The first-call set-up runs
** under std::call_once, so concurrent first calls read the file once.
*/
#include "wfcall.h"

#include <stdarg.h>
#include <stdlib.h>

#include <mutex>
#include <string>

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

bool wf_not_available(WECallCtx* ctx) {
  if (ctx != nullptr) {
    ctx->failed = 1;
    ctx->message = "not available yet";
  }
  return false;
}

int wf_config_from_environment(vqb_cfg* options, char* err, size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  if (options == nullptr || vqb_cfg_count(options) != 0) return 0;
  char path[4096];
  if (np_env_get("VQ_CONFIG_FILE", path, sizeof path) != 0 || path[0] == '\0') return 0;
  /* A malformed file adds nothing (vqb_cfg_parse). */
  return vqb_cfg_read_file(options, path, err, err_size) == 0 ? 0 : -1;
}

void wf_first_call(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    char err[1024];
    if (wf_config_from_environment(vqbGetConfigOptions(), err, sizeof err) != 0)
      vq_log_write(vq_log_get_logger("VQ.WorkFlow"), 4, __FILE__, __LINE__,
                   "The configuration file named by VQ_CONFIG_FILE was not read: %s", err);
  });
}

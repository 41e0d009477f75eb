/*
** The faults and the memory of a call context (call_ctx.h). A fault is
** kept as the SOAP engine keeps one, by pointer and with the error
** CALL_FAULT, so that the port hands it on unchanged and the REST interface
** shows its text as the details of its error body.
*/
#include "call_ctx.h"

#include <stdint.h>
#include <string.h>

namespace {

int set_fault(call_ctx* cx, int sender, const char* text, const char* detail) {
  cx->fault_sender = sender;
  cx->fault = text;
  cx->fault_detail = detail;
  return cx->error = CALL_FAULT;
}

}  // namespace

extern "C" {

int call_sender_fault(call_ctx* cx, const char* text, const char* detail) {
  return set_fault(cx, 1, text, detail);
}

int call_receiver_fault(call_ctx* cx, const char* text, const char* detail) {
  return set_fault(cx, 0, text, detail);
}

int call_status(call_ctx* cx, int status) { return cx->error = status; }

void call_clear(call_ctx* cx) {
  cx->error = 0;
  cx->fault_sender = 0;
  cx->fault = nullptr;
  cx->fault_detail = nullptr;
}

int call_failure_status(const call_ctx* cx) {
  return cx->error >= 100 && cx->error < 600 ? cx->error : 500;
}

void* call_malloc(call_ctx* cx, size_t size) { return cx->ra.allocate(&cx->ra, size); }

char* call_strdup(call_ctx* cx, const char* text) {
  return text != nullptr ? cx->ra.duplicate(&cx->ra, text) : nullptr;
}

void* call_zeroed(call_ctx* cx, size_t size, size_t count) {
  if (count == 0) count = 1;
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  size_t bytes = size * count;
  void* p = cx->ra.allocate(&cx->ra, bytes);
  if (p != nullptr) memset(p, 0, bytes);
  return p;
}

}  // extern "C"

/*
** The bridge's messages and log lines: every failure text is a catalogue
** message of component "Java Proxy" (platform/msgcat/java_proxy.en.msg)
** composed into a 2048-byte buffer and handed to the caller's message
** sink; life-cycle lines go to the logger "VQ.JavaProxy".
**
** Tested by vqjni_launch_test.cc and vqjni_state_test.cc.
*/
#include <stdarg.h>
#include <stdio.h>

#include "msgcat.h"
#include "vqjni_internal.h"

/* The one composition of a message into a buffer. */
static void compose_sized(char* buffer, size_t size, int number, va_list args) {
  int n = msgcat_get_loc_vmessage("vqjni", 0, "EN", VQJNI_COMPONENT, number, buffer, size, args);
  if (n < 0) snprintf(buffer, size, "Java Proxy message %d (no text in the catalogue).", number);
}

static void compose(char* buffer, int number, va_list args) { compose_sized(buffer, VQJNI_MESSAGE_SIZE, number, args); }

int vqjniComposeSized(char* buffer, size_t size, int number, ...) {
  va_list args;
  va_start(args, number);
  compose_sized(buffer, size, number, args);
  va_end(args);
  return number;
}

int vqjniCompose(char* buffer, int number, ...) {
  va_list args;
  va_start(args, number);
  compose(buffer, number, args);
  va_end(args);
  return number;
}

void vqjniSend(vqjniMessageSink* sink, unsigned level, const char* text) {
  if (sink != nullptr && sink->send != nullptr) sink->send(sink, level, text);
}

int vqjniReport(vqjniMessageSink* sink, unsigned level, char* buffer, int number, ...) {
  va_list args;
  va_start(args, number);
  compose(buffer, number, args);
  va_end(args);
  vqjniSend(sink, level, buffer);
  return number;
}

void vqjniLog(vqjniState* st, int level, int line, const char* format, ...) {
  vq_logger* logger = st != nullptr && st->logger != nullptr ? st->logger : vq_log_get_logger(VQJNI_LOGGER);
  va_list args;
  va_start(args, format);
  vq_log_vwrite(logger, level, "vqjni", line, format, args);
  va_end(args);
}

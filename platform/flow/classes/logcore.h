/*
** Stand-in for the outside logger library (logcore): named loggers that
** write one line per message (time, level, logger name, text) to one log
** file of the process.
*/
#ifndef PLATFORM_LOGCORE_H
#define PLATFORM_LOGCORE_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vq_logger vq_logger;

/* The logger of a name, made on first use. Its level is read then from the
** process option BASE/LOG_LEVEL/<name>, else from that of its nearest
** configured ancestor name (the name before its last "."), else 3: a
** message is written when its level is at least the logger's. Loggers live
** as long as the process, so a pointer to one never dangles. */
vq_logger* vq_log_get_logger(const char* name);
int vq_log_level(const vq_logger* logger);
void vq_log_set_level(vq_logger* logger, int level);

/* The current loggers: visit is called once per logger, in name order,
** with its name and level, after the list was taken (so it may itself use
** the loggers). The number of loggers, or -1 for a null visit. */
typedef void (*vq_log_visit)(void* data, const char* name, int level);
int vq_log_list(vq_log_visit visit, void* data);

/* Writes one message. Until vq_log_open names a file, lines are kept in
** memory (at most 4096 of them) and written when the file opens. When the
** environment variable VQ_LOG_FILE names a file, every line also goes there
** at once (read at the first use of the logger and by vq_log_open). */
void vq_log_write(vq_logger* logger, int level, const char* source, int line,
                  const char* format, ...) __attribute__((format(printf, 5, 6)));
void vq_log_vwrite(vq_logger* logger, int level, const char* source, int line,
                   const char* format, va_list args);

/* Sends every line written from now on (with its '\n') to sink instead of
** the file and the kept lines; a null sink ends that. For a child process
** whose lines belong in its parent's log. */
typedef void (*vq_log_sink)(void* data, const char* line, size_t size);
void vq_log_set_sink(vq_log_sink sink, void* data);

/* Opens the log file for appending (made with mode 0640) and writes the
** kept lines to it; every logger takes its level from the options again
** (where they set one) and VQ_LOG_FILE is read again. Once the file holds
** BASE/LOG_MAX_SIZE bytes (default 64 MiB, 0 for no limit) it is turned
** over: renamed to <path>.1, older ones moving up to
** <path>.<BASE/LOG_MAX_FILES> (default 4), and a new file begun. 0, or
** errno (the lines stay kept). */
int vq_log_open(const char* path);
/* Closes the log file. Lines kept because no file was ever opened are
** written to the standard error. */
void vq_log_shutdown(void);

#ifdef __cplusplus
}

#include <string>

/* Whether the byte ends or breaks a line of a log: a control character
** other than the tab, or DEL. */
inline bool vq_log_is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

/* Appends the size bytes of text to out as one line of a log: a line feed
** becomes "\n", a carriage return "\r" and every other control character
** "\xNN", so that a message never starts a line of its own (a value from
** outside cannot forge one) and a reader sees what the bytes were. */
inline void vq_log_escape_into(std::string* out, const char* text, size_t size) {
  static const char k_hex[] = "0123456789abcdef";
  for (size_t i = 0; i < size; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!vq_log_is_control(c)) {
      *out += static_cast<char>(c);
    } else if (c == '\n') {
      *out += "\\n";
    } else if (c == '\r') {
      *out += "\\r";
    } else {
      *out += "\\x";
      *out += k_hex[c >> 4];
      *out += k_hex[c & 15];
    }
  }
}
#endif
#endif /* PLATFORM_LOGCORE_H */

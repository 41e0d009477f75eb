/*
** The control channel of a child process: how the stand-ins start a child
** program with posix_spawn on one end of a socketpair (the child's end at
** descriptor 3, "-channel 3" last on its command line, every other
** descriptor of the parent closed), and how either end reads one JSON line
** at a time within a time-out and a bound on the line's length. The process
** pool's runners, the job process's calls and the node processes all go
** through here, so there is one spawn and one bounded read.
** Tested by childchan_test.cc.
*/
#ifndef PLATFORM_CHILDCHAN_H
#define PLATFORM_CHILDCHAN_H

#include <stddef.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include <json/json.h>

/* Starts program path with args (argv[0] is path; "-channel" "3" follow
** args) on a new socketpair. 0 with the child's pid and the parent's end of
** the channel (close-on-exec) in *pid and *channel; -1 with the reason in
** err. The caller reaps the child. */
int vq_spawn_channel_child(const std::string& path, const std::vector<std::string>& args, pid_t* pid,
                           int* channel, char* err, size_t err_size);

/* Results of vq_channel_read_line. */
enum {
  VQ_LINE_OK = 0,       /* *line holds the next line, without its '\n' */
  VQ_LINE_TOO_LONG = 1, /* more than max_line bytes without a '\n' */
  VQ_LINE_TIMEOUT = 2,  /* no whole line within the time-out */
  VQ_LINE_CLOSED = 3    /* the other end closed (or the read failed) */
};

/* Reads the next line of fd into *line, keeping bytes read past it in
** *buffer for the next call. timeout_ms < 0 waits without limit. */
int vq_channel_read_line(int fd, std::string* buffer, int timeout_ms, size_t max_line, std::string* line);

/* Writes all of data to fd (no SIGPIPE); false when the other end is gone. */
bool vq_channel_send(int fd, const std::string& data);

/* A JSON value as one line with its '\n'. */
std::string vq_json_line(const Json::Value& value);

/* Appends text as a JSON string (quotes and escapes) to *out, byte for
** byte what vq_json_line writes for the same string value. */
void vq_json_append_string(std::string* out, const char* text, size_t size);
void vq_json_append_string(std::string* out, const char* text);
void vq_json_append_string(std::string* out, const std::string& text);
/* Appends the first count of values as a JSON array of strings, as
** vq_json_line writes it. */
void vq_json_append_strings(std::string* out, const std::string* values, size_t count);

/* Parses text as one JSON object; false (and *out untouched) when it is not
** one. */
bool vq_json_object(const std::string& text, Json::Value* out);

#endif /* PLATFORM_CHILDCHAN_H */

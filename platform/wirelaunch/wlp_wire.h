/*
** The wire format of the wire-protocol stand-in, shared by the library's
** listeners and children, the client library and the tools: frames of a
** 4-byte big-endian length followed by one JSON object, and the typed
** values inside them. Everything a peer sends passes through the readers
** here, which hold the size limits; fuzz_wlp_frame runs them over any bytes.
*/
#ifndef PLATFORM_WIRELAUNCH_WLP_WIRE_H
#define PLATFORM_WIRELAUNCH_WLP_WIRE_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

namespace wlpw {

/* Limits of what a peer may send. */
constexpr uint32_t k_max_frame = 16u * 1024u * 1024u; /* bytes of one frame's JSON */
constexpr size_t k_max_rows = 100000;                 /* rows of one row set */
constexpr size_t k_max_columns = 1024;                /* columns of one row set */

/* Type codes of typed values. */
/* A double (4) travels as the 64-bit integer of its IEEE 754 bits, so that
** every value, infinities and NaN among them, comes back exactly; a 16-bit
** integer (5) as a number from -32768 to 32767. */
enum {
  T_BYTES = 1,
  T_BOOL = 2,
  T_DOUBLE = 4,
  T_INT16 = 5,
  T_INT32 = 6,
  T_INT64 = 7,
  T_OBJTYPE = 8,
  T_ROWSET = 10,
  T_TEXT = 11
};

/* Error codes of the protocol itself (besides those of the servers' classes). */
enum { E_NO_MEMORY = 1, E_FAILED = 2, E_UNKNOWN_CLASS = 3, E_BAD_PARAMETERS = 4, E_BAD_MESSAGE = 5 };

/* The outcome of a reader: ok, a message that breaks the format (the
** connection is answered with E_BAD_MESSAGE and closed), or one past a
** limit (answered with E_FAILED "Request too large" and closed). */
enum class status { ok, bad, too_large, closed };

struct rowset;

/* One typed value; num holds booleans and integers, real doubles, text
** texts and bytes. */
struct value {
  int type = T_TEXT;
  bool present = false;
  int64_t num = 0;
  double real = 0;
  std::string text;
  std::shared_ptr<rowset> rows;            /* T_ROWSET only */
};

/* A row set: a format number, the column types and the rows, each row one
** value per column. */
struct rowset {
  int format = 0;
  std::vector<int> columns;
  std::vector<std::vector<value>> rows;
};

/* True for the type codes above. */
bool known_type(int type);
/* A column may hold every type but a row set. */
bool column_type(int type);

/* The JSON form of a value and back. decode gives ok, bad or too_large with
** a reason in why. */
Json::Value encode(const value& v);
status decode(const Json::Value& json, value* out, std::string* why);
/* A JSON array of values and back. */
Json::Value encode_list(const std::vector<value>& values);
status decode_list(const Json::Value& json, std::vector<value>* out, std::string* why);

/* Parses the JSON text of one frame: ok with an object, else bad (also
** for nesting deeper than 64). */
status parse_object(const char* data, size_t size, Json::Value* out, std::string* why);
/* The compact JSON text of a message. */
std::string write_json(const Json::Value& message);

/* Base64 of bytes and back (false for a text that is not base64). */
std::string base64_encode(const std::string& bytes);
bool base64_decode(const std::string& text, std::string* out);

/* Frames over a connected socket. read_frame waits at most timeout_ms
** (-1: no limit) for the whole frame: ok with the JSON text, closed at the
** end of the stream or on a time-out or error, bad for a zero length,
** too_large past k_max_frame (the rest is not read). */
status read_frame(int fd, std::string* out, int timeout_ms);
/* Sends one frame; false when the peer is gone. */
bool write_frame(int fd, const std::string& json);
/* The bytes of a frame for a JSON text (for tests and the fuzz target). */
std::string frame_bytes(const std::string& json);
/* Splits the first frame off a buffer: ok with its JSON text (unless json
** is null, for a caller that only asks whether a frame is whole) and the
** bytes it used, closed when the buffer holds no whole frame yet. */
status split_frame(const char* data, size_t size, std::string* json, size_t* used);

/* Messages: the texts of errors and their JSON. */
Json::Value error_message(int code, const std::string& text, int64_t rid = -1);

/* Sends a descriptor with a short note (at most k_max_note bytes) over a
** Unix socket (SCM_RIGHTS) and receives one; recv_fd gives -1 when the
** socket closed or failed. */
constexpr size_t k_max_note = 1024;
bool send_fd(int sock, int fd, const std::string& note);
int recv_fd(int sock, std::string* note);

/* Connects to host:port over TCP (host "localhost" or an address); -1 on
** failure, with *timed_out (when given) true when the time-out ran out. */
int tcp_connect(const std::string& host, int port, int timeout_ms, bool* timed_out = nullptr);
/* Reads "type=tcp;host=H;port=P" options into host and port (port 0 when
** none); false when the type is not tcp. */
bool parse_options(const std::string& options, std::string* host, int* port);

}  // namespace wlpw

#endif /* PLATFORM_WIRELAUNCH_WLP_WIRE_H */

/*
** The client's side of the exchange with the cluster server program
** clusterd, for the real-time cluster client step (dts_rtccl.cc). Client
** and server meet only through files next to the step's state file S:
**
**   S_clusterd.hb     held open (an exclusive lock) by the server while it runs
**   S_clusterd.comm   four lines a client writes into it when it is empty:
**                     the names of its heartbeat, input, output and error file
**   <S>_rtccl_hb_*    the client's heartbeat file, held open while connected
**   <S>_rtccl_in_*    one batch of keys: N and 2M (4 bytes each), then per row
**                     and condition a length (4 bytes) and the key bytes
**   <S>_rtccl_out_*   per row 8N + 4 bytes: cluster number, count C, N - 1
**                     collapsed numbers, N matched flags (4 bytes each)
**   <S>_rtccl_err_*   one line: the server's description of a failure
**
** every number little-endian. The four client files are made with mkstemp
** (exclusive, mode 0600); the communication file is opened without
** following a symbolic link and created exclusively; a state directory
** that others may write is refused. The server is started by absolute path
** from the running program's directory with an argument vector, never
** through a shell, and it is never stopped by the client.
**
** Two guards keep clients that start at the same time from failing each
** other: a client that starts the server keeps the communication file
** held from writing its names until its server holds the heartbeat file
** (or has ended), and a client waiting for an empty communication file
** takes a free server heartbeat as the server's end only while no such
** start holds the communication file.
**
** A failure on this path is logged through the host context's information
** log as a text, a blank and a number and reported through
** PlugStep::reportError as a text and a detail. Every wait polls with a
** 1 ms sleep. Tested by dts_rtccl_test.cc and fuzz/fuzz_rtc_output.cc.
*/
#ifndef STEPPLUGINS_CLUSTER_RTC_EXCHANGE_H
#define STEPPLUGINS_CLUSTER_RTC_EXCHANGE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "step_plugin.h"
#include "sysfileio.h"

/* Every name of the exchange must fit in this many bytes with its
** terminator. */
#define RTC_NAME_LIMIT 260

/* What the server is started with (its command line). */
struct RtcServerSettings {
  int conditions;  /* N */
  int maxKey;      /* 2M */
  uint64_t memory; /* bytes */
  int logLevel;
  int saveOld;     /* 0 or 1 */
  int backup;      /* BACKUPNUMROWS */
};

/* One result record. */
struct RtcResult {
  int32_t cluster;
  int32_t count;            /* C, 0 to N - 1 */
  const unsigned char* raw; /* the record: collapsed numbers at 8, flags at 4 + 4N */
  int32_t collapsed(int k) const;
  bool matched(int conditions, int k) const;
};

class RtcExchange {
 public:
  RtcExchange() = default;
  ~RtcExchange() { release(); }
  RtcExchange(const RtcExchange&) = delete;
  RtcExchange& operator=(const RtcExchange&) = delete;

  /* The host for reports and logs (the step's). */
  void setHost(PlugStep* host) { host_ = host; }
  /* The state path S and the names made from it; the server program is
  ** programDir followed by "clusterd". */
  void setStatePath(const char* statePath);
  void setServerProgram(const std::string& path) { program_ = path; }
  const std::string& serverHeartbeatName() const { return serverHb_; }
  const std::string& commName() const { return comm_; }
  /* The client's four names (empty while not made): heartbeat, input,
  ** output, error. */
  const std::string& fileName(int which) const { return files_[which]; }

  /* The heartbeat probe: true while a server holds S_clusterd.hb; a file
  ** no one holds is deleted. */
  bool serverIsRunning();
  /* The four temporary files; the heartbeat stays held. */
  bool createClientFiles();
  /* Writes the four names into the communication file, creating it first
  ** when starting is set. */
  bool handOverFiles(bool starting);
  /* Starts the server program unless one runs. */
  bool startServer(const RtcServerSettings& settings);
  /* true when a failure has been reported (read from the error file or on
  ** the way). */
  bool checkErrorFile();
  /* The whole connection procedure (reuses a connection made before). */
  bool connectToServer(const RtcServerSettings& settings);
  bool connected() const { return connected_; }

  /* ---- One batch ---- */
  /* Opens the input file and writes its header. */
  bool beginBatch(int conditions, int maxKey);
  /* Appends one key record (length 0: no key). */
  bool writeKey(const unsigned char* key, uint32_t length);
  /* Writes what is buffered and closes the input file. */
  bool endBatch();
  /* Empties and closes the input file after a failure. */
  void abortBatch();
  /* Waits for the results of rows rows of conditions conditions; opens the
  ** output file. false after a reported failure. */
  bool waitForResults(int conditions, uint64_t rows);
  /* Reads the next record into *result. */
  bool readResult(RtcResult* result);
  /* Empties and closes the output file after the last record. */
  bool finishResults();
  /* Opens an output file by name as waitForResults does once its size is
  ** above 0 (for the reader's tests). */
  bool openResults(const char* outputPath, int conditions, uint64_t rows);

  /* ---- Ending ---- */
  /* After a failure in the exchange: the error file checked, the output
  ** file emptied and closed, the heartbeat let go and the files deleted;
  ** a later run connects again. */
  void afterFailure();
  /* After a change of settings: the files deleted, the log line, then a
  ** sleep of delaySeconds (held between 0 and 300). */
  void disconnectForChange(int delaySeconds);
  /* Lets go of everything and deletes the four files. */
  void release();

 private:
  void logNumber(const char* text, long long number);
  void report(const char* text, const char* detail);
  void fail(const char* logText, long long number, const char* errorText, const char* detail);
  bool hostHasError();
  void closeFiles(bool deleteThem);
  bool flushInput();
  bool writeNames(np_fio_file* comm);
  bool waitForEmptyComm(np_fio_file** held);
  bool commHeldByStarter();

  PlugStep* host_ = nullptr;
  std::string state_, serverHb_, comm_, program_;
  std::string files_[4];
  np_fio_file* heartbeat_ = nullptr; /* the client's, held while connected */
  np_fio_file* input_ = nullptr;
  np_fio_file* output_ = nullptr;
  np_fio_file* startComm_ = nullptr; /* held by a start until its server runs */
  bool connected_ = false;
  std::vector<unsigned char> buffer_; /* input bytes not yet written */
  std::vector<unsigned char> record_;
  int conditions_ = 0;
};

#endif /* STEPPLUGINS_CLUSTER_RTC_EXCHANGE_H */

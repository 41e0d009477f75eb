/*
** The client's side of the cluster server exchange (see rtc_exchange.h).
** Tested by dts_rtccl_test.cc and fuzz/fuzz_rtc_output.cc.
*/
#include "rtc_exchange.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "cfgfile.h"
#include "cluster_keys.h"
#include "os_file.h"
#include "syscore.h"

namespace {

/* The open modes of the exchange. */
constexpr uint32_t kProbe = NP_FIO_MODE_READ | NP_FIO_MODE_NOFOLLOW;
// The client keeps its own heartbeat file open in this mode from createClientFiles until
// closeFiles.
constexpr uint32_t kHold = NP_FIO_MODE_READ | NP_FIO_MODE_WRITE | NP_FIO_MODE_NOFOLLOW;
// The truncation empties the input file on opening, so a batch begins at offset 0 without the
// bytes of the one before.
constexpr uint32_t kRewrite = NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_TRUNCATE |
                              NP_FIO_MODE_NOFOLLOW | NP_FIO_MODE_PRIVATE;
// With EXCL, one of several clients creating the communication file at once succeeds; the others
// get NP_FIO_EXISTS and must look at what the file holds.
constexpr uint32_t kNewComm = NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_EXCL | NP_FIO_MODE_NOFOLLOW |
                              NP_FIO_MODE_PRIVATE;
// Neither creates nor truncates: names another client left in the file survive the opening, so its
// size can still be judged.
constexpr uint32_t kOldComm = NP_FIO_MODE_WRITE | NP_FIO_MODE_NOFOLLOW;
// Write access is needed beside read access because the reader empties the file through the same
// handle once it has the contents.
constexpr uint32_t kReadClear = NP_FIO_MODE_READ | NP_FIO_MODE_WRITE | NP_FIO_MODE_NOFOLLOW;
/* Input bytes gathered before a write. */
constexpr size_t kInputBuffer = 65536;
/* The longest a start waits for its server to hold the heartbeat, ms. */
constexpr int kStartWaitMs = 10000;
// The order is fixed: files_ uses the same indexes (0 heartbeat, 1 input, 2 output, 3 error) and
// writeNames hands the names over in this order.
constexpr const char* kPrefixes[4] = {"_rtccl_hb_", "_rtccl_in_", "_rtccl_out_", "_rtccl_err_"};

bool fits(const std::string& name) { return name.size() < RTC_NAME_LIMIT; }

// Least significant byte first, whatever the machine's byte order: 300 (0x12C) is appended as 2C
// 01 00 00.
void put_u32(std::vector<unsigned char>* out, uint32_t v) {
  for (int i = 0; i < 4; i++) out->push_back((unsigned char)(v >> (8 * i)));
}
// The bytes are widened to unsigned before the shift, so a top byte of 0x80 or more does not
// overflow a signed int; FF FF FF FF comes out as -1.
int32_t get_i32(const unsigned char* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

/* Empties an open file (seek to 0, truncate). */
int empty_file(np_fio_file* f) {
  int rc = np_fio_seek(f, 0, NP_FIO_SEEK_SET, nullptr);
  // After a failed seek nothing is cut and the caller gets the seek's code.
  return rc == NP_FIO_OK ? np_fio_truncate(f) : rc;
}

/* Opens a file the server may be looking at this moment (it holds a
** client's file only for as long as a look takes): NP_FIO_INUSE is tried
** again for up to a second. */
int open_shared_file(const char* path, uint32_t mode, np_fio_file** out) {
  int rc = np_fio_open(path, mode, out);
  // One try and up to 1000 more, a millisecond apart. Any other code ends the loop at once, and a
  // file still in use at the end is returned to the caller as NP_FIO_INUSE.
  for (int tries = 0; rc == NP_FIO_INUSE && tries < 1000; tries++) {
    np_sleep_ms(1);
    rc = np_fio_open(path, mode, out);
  }
  return rc;
}

/* Deletes a client file, which the server may be looking at this moment. */
void delete_shared_file(const char* path) {
  int rc = np_fio_delete(path);
  for (int tries = 0; rc == NP_FIO_INUSE && tries < 1000; tries++) {
    np_sleep_ms(1);
    rc = np_fio_delete(path);
  }
}

}  // namespace

// A record holds the cluster, the count, conditions - 1 collapsed ids and one match flag per
// condition, four bytes each. With 2 conditions the cluster is at 0, the count at 4, the one
// collapsed id at 8 and the flags at 12 and 16. k must be below count.
int32_t RtcResult::collapsed(int k) const { return get_i32(raw + 8 + 4 * k); }
// The flags follow the room for all conditions - 1 ids, however many of them count says are used,
// so the offset depends on the number of conditions and not on count.
bool RtcResult::matched(int conditions, int k) const { return get_i32(raw + 4 + 4 * conditions + 4 * k) != 0; }

// Clients that are to share a server must give the same state path, since both names they meet
// through are built from it. Files already open are not touched.
void RtcExchange::setStatePath(const char* statePath) {
  state_ = statePath ? statePath : "";
  serverHb_ = state_ + "_clusterd.hb";
  comm_ = state_ + "_clusterd.comm";
}

// Without a host or a context the line is dropped; text beyond the buffer is cut by snprintf.
void RtcExchange::logNumber(const char* text, long long number) {
  StepContext* context = host_ ? host_->getContext() : nullptr;
  if (context == nullptr) return;
  char line[2600];
  snprintf(line, sizeof line, "%s %lld", text, number);
  context->logInfo(line);
}

void RtcExchange::report(const char* text, const char* detail) {
  if (host_ == nullptr) return;
  std::string t = std::string(text) + (detail ? detail : "");
  host_->reportError(t.c_str());
}

// The number goes to the log, while the host's error gets just the text and the detail.
void RtcExchange::fail(const char* logText, long long number, const char* errorText, const char* detail) {
  logNumber(logText, number);
  report(errorText, detail);
}

// Asked before a general message is reported, so that it does not follow a more exact one the host
// already has.
bool RtcExchange::hostHasError() {
  StepParents* parents = host_ ? host_->getParents() : nullptr;
  return parents != nullptr && !parents->getErrorText().isEmpty();
}

// A server is known by the hold it keeps on its heartbeat: the file's existence proves nothing,
// but NP_FIO_INUSE on opening it does. The call has a side effect, as it deletes a heartbeat that
// nobody holds. A name that does not fit counts as no server.
bool RtcExchange::serverIsRunning() {
  np_fio_file* f = nullptr;
  int rc = fits(serverHb_) ? np_fio_open(serverHb_.c_str(), kProbe, &f) : NP_FIO_BADNAME;
  if (rc == NP_FIO_INUSE) return true;
  logNumber("CLUSTERD HB fopen returned: ", rc);
  if (rc == NP_FIO_OK) {
    /* No server holds it: a heartbeat left behind by one that ended. */
    np_fio_close(f);
    np_fio_delete(serverHb_.c_str());
  }
  return false;
}

// Makes the four files beside the state file. Either all four exist and the heartbeat is held on
// return, or those already made are deleted again.
bool RtcExchange::createClientFiles() {
  char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
  int rc = np_fio_pparse(state_.c_str(), dir, file);
  if (rc != NP_FIO_OK) {
    fail("FIO STATEFILE parse failed with:", rc, "Failed to parse StateFile into directory and file name prefix",
         "");
    return false;
  }
  for (int i = 0; i < 4; i++) {
    std::string prefix = std::string(file) + kPrefixes[i];
    char path[4096];
    np_fio_file* f = nullptr;
    rc = np_fio_open_temp(dir, prefix.c_str(), &f, path, sizeof path);
    if (rc != NP_FIO_OK) {
      fail("FIO tmpfile err:", rc, "Failed to create temp file in dir: ", dir);
      closeFiles(true);
      return false;
    }
    np_fio_close(f);
    // The name is stored before the heartbeat is reopened, so that closeFiles also deletes this
    // file if the reopening fails.
    files_[i] = path;
    if (i == 0) {
      rc = np_fio_open(path, kHold, &heartbeat_);
      if (rc != NP_FIO_OK) {
        fail("FIO fopen err:", rc, "Failed to open file: ", path);
        closeFiles(true);
        return false;
      }
    }
  }
  return true;
}

// Writes one name per line. The caller keeps ownership of the handle and closes it in either case.
bool RtcExchange::writeNames(np_fio_file* comm) {
  for (int i = 0; i < 4; i++) {
    std::string line = files_[i] + "\n";
    size_t count = 0;
    if (np_fio_write(comm, line.data(), line.size(), &count) != NP_FIO_OK || count != line.size()) {
      // A partial list must not stay behind: other clients take a non-empty file for names still
      // waiting and would hold back.
      empty_file(comm);
      return false;
    }
  }
  return true;
}

/* Whether a client that starts the server holds the communication file
** (see the guards in rtc_exchange.h). */
bool RtcExchange::commHeldByStarter() {
  np_fio_file* f = nullptr;
  int rc = np_fio_open(comm_.c_str(), kOldComm, &f);
  // The probe's own hold is given up at once, or it would itself look like a starter to other
  // clients.
  if (rc == NP_FIO_OK) np_fio_close(f);
  return rc == NP_FIO_INUSE;
}

/* The wait for an empty communication file; true with it open in *held. */
bool RtcExchange::waitForEmptyComm(np_fio_file** held) {
  *held = nullptr;
  // The loop has no time limit of its own. It ends with the empty file held, on a file error, or
  // when there is neither a server nor a client starting one.
  for (;;) {
    // Sleeping at the top paces every continue below.
    np_sleep_ms(1);
    if (!serverIsRunning()) {
      // Between a starter's handover and its server's hold on the heartbeat no server is visible,
      // but the starter still holds the communication file. Giving up here would fail a client
      // whose server is just coming up.
      if (commHeldByStarter()) continue;
      CLUSTER_REPORT(host_, "rtc_exchange", 566);
      return false;
    }
    np_fio_statbuf st;
    int rc = np_fio_stat(comm_.c_str(), &st);
    if (rc != NP_FIO_OK && rc != NP_FIO_NOTFOUND) {
      fail("fstat of comm file returned:", rc, "Failed to communicate with the server through file:", comm_.c_str());
      return false;
    }
    if (rc == NP_FIO_OK && st.size > 0) continue; /* another client's names, not taken yet */
    np_fio_file* f = nullptr;
    // The result of the stat picks the mode: a missing file is created exclusively, an existing
    // one is opened as it is. If another client creates it in between, NP_FIO_EXISTS leads to
    // another round.
    rc = np_fio_open(comm_.c_str(), rc == NP_FIO_NOTFOUND ? kNewComm : kOldComm, &f);
    if (rc == NP_FIO_INUSE || rc == NP_FIO_EXISTS) continue; /* someone else is at it right now */
    if (rc != NP_FIO_OK) {
      fail("fopen of an old comm file returned:", rc, "Failed to communicate with the server through file:",
           comm_.c_str());
      return false;
    }
    // The size is read again now that the file is held, because another client may have written
    // its names and closed the file between the first stat and the opening.
    rc = np_fio_stat(comm_.c_str(), &st);
    if (rc != NP_FIO_OK) {
      logNumber("fstat of comm file returned:", rc);
      np_fio_close(f);
      return false;
    }
    if (st.size > 0) {
      np_fio_close(f);
      continue;
    }
    if (StepContext* context = host_ ? host_->getContext() : nullptr) context->log(1, "Connection established");
    *held = f;
    return true;
  }
}

// Puts this client's four names into the communication file. With a server running it waits for
// the file to be empty. A starter takes the file at once if it can, and falls back to waiting when
// another client turns out to be ahead of it.
bool RtcExchange::handOverFiles(bool starting) {
  // No message is given here; connectToServer reports 565 when nothing more exact is known.
  if (!fits(comm_)) return false;
  {
    char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
    vqos_file_info st;
    // This runs before the communication file is opened or created. An empty directory part is
    // looked up as the current directory.
    if (np_fio_pparse(comm_.c_str(), dir, file) == NP_FIO_OK && vqos_stat(dir[0] ? dir : ".", &st) == 0 &&
        (st.mode & VQOS_OTHERS_WRITE) != 0) {
      fail("state directory may be written by others, mode:", (long long)st.mode,
           "Failed to communicate with the server through file:", comm_.c_str());
      return false;
    }
  }
  np_fio_file* comm = nullptr;
  bool wait = !starting;
  if (starting) {
    int rc = np_fio_open(comm_.c_str(), kNewComm, &comm);
    if (rc == NP_FIO_EXISTS) {
      rc = np_fio_open(comm_.c_str(), kOldComm, &comm);
      if (rc == NP_FIO_OK) {
        np_fio_statbuf st;
        if (np_fio_stat(comm_.c_str(), &st) == NP_FIO_OK && st.size > 0) {
          if (serverIsRunning()) {
            // The file is let go so that the running server can take the names in it; this client
            // then queues like any other.
            np_fio_close(comm), comm = nullptr;
            wait = true;
          } else {
            /* Held here with no server and no start under way: the names
            ** of a client that is gone. */
            empty_file(comm);
          }
        }
      }
    }
    // Another client holds the file, perhaps while starting a server, so this one waits instead of
    // failing.
    if (rc == NP_FIO_INUSE) {
      wait = true;
    } else if (rc != NP_FIO_OK) {
      fail("fopen of a new comm file returned:", rc, "Failed to communicate with the server through file:",
           comm_.c_str());
      return false;
    }
  }
  if (wait && !waitForEmptyComm(&comm)) return false;
  if (!writeNames(comm)) {
    np_fio_close(comm);
    return false;
  }
  // A starter that had to wait has a server to serve it already, so it closes the file like any
  // other client.
  if (starting && !wait) {
    startComm_ = comm; /* held until the server runs (startServer) */
    return true;
  }
  np_fio_close(comm);
  return true;
}

// Returns true when a server can be counted on, whether started here or by another client. In each
// case it gives up the communication file held since handOverFiles.
bool RtcExchange::startServer(const RtcServerSettings& s) {
  bool ok = false;
  // Asked again because a server may have come up since connectToServer looked, above all when
  // handOverFiles had to wait for one.
  if (serverIsRunning()) {
    ok = true;
  } else {
    std::string args[8] = {program_,
                           std::to_string(s.conditions),
                           std::to_string(s.maxKey),
                           std::to_string(s.memory),
                           state_,
                           std::to_string(s.logLevel),
                           std::to_string(s.saveOld),
                           std::to_string(s.backup)};
    const char* argv[9];
    // argv borrows the text of args, which must therefore outlive the np_proc_execute call.
    for (int i = 0; i < 8; i++) argv[i] = args[i].c_str();
    argv[8] = nullptr;
    /* 4288 (whatever the key's value) keeps the server in this process group. */
    char ignored[16];
    unsigned flags = vqb_cfg_get(vqbGetConfigOptions(), "BASE/MAINTAIN_GROUP", ignored, sizeof ignored) == 0 ? 4288u : 192u;
    np_proc* proc = nullptr;
    int rc = np_proc_execute(argv, nullptr, flags, &proc);
    if (rc != 0) {
      fail("failed to start RTCS proc: ", rc, "Failed to start RTC Server: ", proc ? np_proc_geterr(proc) : "");
    } else {
      int state = 0, code = 0;
      rc = np_proc_wait(proc, 1, &state, &code);
      /* A start ends once the server holds its heartbeat or has ended. */
      for (int waited = 0; rc == 0 && state == 1 && waited < kStartWaitMs; waited++) {
        np_fio_file* f = nullptr;
        // Opened directly and not through serverIsRunning, which would delete the heartbeat file
        // that the new server may be about to hold.
        int probe = np_fio_open(serverHb_.c_str(), kProbe, &f);
        if (probe == NP_FIO_INUSE) break;
        if (probe == NP_FIO_OK) np_fio_close(f);
        np_sleep_ms(1);
        // The process state is refreshed each round, so a server that ends early stops the wait
        // long before kStartWaitMs.
        rc = np_proc_wait(proc, 1, &state, &code);
      }
      if (rc != 0) {
        fail("failed to get status of started RTCS proc: ", rc, "Failed to get RTC Server status: ",
             np_proc_geterr(proc));
      } else if (state != 1) {
        logNumber("RTCS proc exit code: ", code);
        fail("started RTCS proc is not running, status: ", state, "Failed to get RTC Server status: ",
             np_proc_geterr(proc));
      } else {
        ok = true;
      }
    }
    np_proc_destroy(proc);
    // When two clients start servers together, one server finds the heartbeat held and ends. Its
    // client sees a failed start here, yet can use the other server.
    if (!ok && serverIsRunning()) {
      /* Another client's server runs: ours found its heartbeat held. */
      if (host_) host_->reportError("");
      ok = true;
    }
  }
  if (startComm_ != nullptr) {
    /* No server will take the names of a start that failed. */
    if (!ok) empty_file(startComm_);
    // Closing the file ends the hold that made other clients wait, and frees it for the server to
    // read.
    np_fio_close(startComm_);
    startComm_ = nullptr;
  }
  return ok;
}

// True means the exchange has failed: the server wrote a line, or the error file cannot be read.
// False means there are no client files or the error file is empty.
bool RtcExchange::checkErrorFile() {
  const std::string& name = files_[3];
  if (name.empty()) return false;
  np_fio_statbuf st;
  int rc = np_fio_stat(name.c_str(), &st);
  if (rc != NP_FIO_OK) {
    logNumber("error file stat err: ", rc);
    if (!hostHasError()) report("Failed to read error file: ", np_fio_code_text(rc));
    return true;
  }
  if (st.size == 0) return false;
  np_fio_file* f = nullptr;
  rc = open_shared_file(name.c_str(), kReadClear, &f);
  if (rc != NP_FIO_OK) {
    logNumber("error file fopen err: ", rc);
    if (!hostHasError()) report("Failed to read error file: ", np_fio_code_text(rc));
    return true;
  }
  char line[2049];
  size_t length = 0;
  rc = np_fio_read_line(f, line, sizeof line, &length);
  // Emptied once read, so that the check in afterFailure does not report the same line a second
  // time.
  empty_file(f);
  np_fio_close(f);
  if (rc != NP_FIO_OK || length == 0) {
    logNumber("error file read err: ", rc);
    if (!hostHasError()) report("Failed to read error file", "");
    return true;
  }
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
  if (StepContext* context = host_ ? host_->getContext() : nullptr) context->logInfo(line);
  report("Server reported error:", line);
  return true;
}

bool RtcExchange::connectToServer(const RtcServerSettings& settings) {
  StepContext* context = host_ ? host_->getContext() : nullptr;
  // The settings are not compared here; a caller with changed ones must call disconnectForChange
  // first.
  if (connected_) {
    if (context) context->log(1, "Reusing existing RTC server connection");
    return true;
  }
  // The files come first, since their names are what is handed over.
  bool ok = createClientFiles();
  if (ok) {
    if (serverIsRunning()) {
      if (context) context->logInfo("RTC Server is already running, waiting to connect...");
      ok = handOverFiles(false);
    } else {
      if (context) context->logInfo("RTC Server is not running, attempting to start...");
      // The names are written before the server starts, and the held file tells other clients that
      // a start is under way.
      ok = handOverFiles(true) && startServer(settings);
      if (ok && context) context->logInfo("RTC Server has been started");
    }
  }
  if (startComm_ != nullptr) {
    empty_file(startComm_);
    np_fio_close(startComm_);
    startComm_ = nullptr;
  }
  if (ok) {
    connected_ = true;
    return true;
  }
  // The server's own line comes first, then whatever was reported on the way, and 565 when there
  // is neither. This must precede closeFiles, which deletes the error file.
  if (!checkErrorFile() && !hostHasError()) CLUSTER_REPORT(host_, "rtc_exchange", 565);
  closeFiles(true);
  return false;
}

bool RtcExchange::flushInput() {
  if (buffer_.empty()) return true;
  size_t count = 0;
  int rc = np_fio_write(input_, buffer_.data(), buffer_.size(), &count);
  // Cleared on failure too; the callers then abort the batch, so the bytes are not needed again.
  buffer_.clear();
  if (rc != NP_FIO_OK) {
    fail("failed to write condition with err:", (long long)count, "Failed to write to data file", "");
    return false;
  }
  return true;
}

// Opens the input file and writes the eight-byte header. For 2 conditions and a longest key of 42
// that is 02 00 00 00 2A 00 00 00. The file stays open until endBatch or abortBatch.
bool RtcExchange::beginBatch(int conditions, int maxKey) {
  buffer_.clear();
  int rc = open_shared_file(files_[1].c_str(), kRewrite, &input_);
  if (rc != NP_FIO_OK) {
    fail("failed to open input file with err:", rc, "Failed to open data file: ", np_fio_code_text(rc));
    return false;
  }
  put_u32(&buffer_, (uint32_t)conditions);
  put_u32(&buffer_, (uint32_t)maxKey);
  size_t count = 0;
  rc = np_fio_write(input_, buffer_.data(), buffer_.size(), &count);
  buffer_.clear();
  if (rc != NP_FIO_OK) {
    // The bytes written tell which of the two four-byte numbers was cut short: fewer than 4 means
    // the first.
    fail(count < 4 ? "failed to write num conditions, err:" : "failed to write max cond size, err:",
         (long long)count, "Failed to write to data file", "");
    abortBatch();
    return false;
  }
  return true;
}

// Appends the length and then the bytes, so a 3-byte key takes 7 bytes and an empty one 4. Nothing
// marks the end of a row: the caller must write exactly one key per condition, in order, empty
// ones included.
bool RtcExchange::writeKey(const unsigned char* key, uint32_t length) {
  put_u32(&buffer_, length);
  if (length > 0) buffer_.insert(buffer_.end(), key, key + length);
  // Checked after appending, so the buffer may pass kInputBuffer by part of a key; keys are not
  // split between two writes.
  if (buffer_.size() >= kInputBuffer && !flushInput()) {
    abortBatch();
    return false;
  }
  return true;
}

bool RtcExchange::endBatch() {
  if (!flushInput()) {
    abortBatch();
    return false;
  }
  // The close completes the batch; up to here the file is held by this client.
  np_fio_close(input_);
  input_ = nullptr;
  return true;
}

void RtcExchange::abortBatch() {
  buffer_.clear();
  if (input_ == nullptr) return;
  // Emptied before the close, so that the part of a batch already written is not left behind as if
  // it were whole. A second call finds input_ null and does nothing.
  empty_file(input_);
  np_fio_close(input_);
  input_ = nullptr;
}

bool RtcExchange::openResults(const char* outputPath, int conditions, uint64_t rows) {
  conditions_ = conditions;
  // Room for 2n + 1 numbers of four bytes: 20 bytes for 2 conditions, so 10 rows must give 200.
  // The check below divides the file size, which avoids an overflow in rows times record size.
  record_.assign(8 * (size_t)conditions + 4, 0);
  np_fio_statbuf st;
  int rc = np_fio_stat(outputPath, &st);
  if (rc == NP_FIO_OK) rc = open_shared_file(outputPath, kReadClear, &output_);
  if (rc != NP_FIO_OK) {
    fail("failed to open output file: ", rc, "Failed to reads output file: ", np_fio_code_text(rc));
    return false;
  }
  /* The server writes a batch whole: any other size is a damaged file. */
  if (st.size / record_.size() != rows || st.size % record_.size() != 0) {
    fail("failed to read output file: ", (long long)st.size, "Failed to read output file", "");
    return false;
  }
  return true;
}

bool RtcExchange::waitForResults(int conditions, uint64_t rows) {
  np_sleep_ms(1);
  // Looked at before the loop, so that an error line the server has already written is reported in
  // place of a lost server.
  if (checkErrorFile()) return false;
  for (;;) {
    // Without this look a server that died would leave the client waiting forever, as the loop has
    // no time limit.
    if (!serverIsRunning()) {
      fail("RTC server went down while we waited for results", 0,
           "RTC Server went down before clustering results were retrieved", "");
      return false;
    }
    np_fio_statbuf st;
    int rc = np_fio_stat(files_[2].c_str(), &st);
    if (rc != NP_FIO_OK) {
      fail("output file stat err: ", rc, "Failed to read output file: ", np_fio_code_text(rc));
      return false;
    }
    if (st.size > 0) return openResults(files_[2].c_str(), conditions, rows);
    np_sleep_ms(1);
    if (checkErrorFile()) return false;
  }
}

bool RtcExchange::readResult(RtcResult* result) {
  size_t got = 0;
  // A read may return less than asked for, so the record is gathered in pieces; a failure or the
  // end of the file stops the loop early.
  while (output_ != nullptr && got < record_.size()) {
    size_t n = 0;
    if (np_fio_read(output_, record_.data() + got, record_.size() - got, &n) != NP_FIO_OK || n == 0) break;
    got += n;
  }
  int32_t count = got == record_.size() ? get_i32(record_.data() + 4) : -1;
  // A short record arrives as -1 and fails here as well. The upper bound keeps collapsed(k), for k
  // below count, inside the ids and off the match flags: with 2 conditions count may be 0 or 1.
  if (count < 0 || count > conditions_ - 1) {
    fail("failed to read output file: ", (long long)got, "Failed to read output file", "");
    return false;
  }
  result->cluster = get_i32(record_.data());
  result->count = count;
  // The result points into record_, so it is valid until the next readResult or openResults
  // overwrites it.
  result->raw = record_.data();
  return true;
}

bool RtcExchange::finishResults() {
  if (output_ == nullptr) return true;
  // waitForResults takes any size above 0 for an answer, so results left here would be read as
  // those of the next batch.
  int rc = empty_file(output_);
  np_fio_close(output_);
  output_ = nullptr;
  if (rc != NP_FIO_OK) {
    fail("failed to truncate response file: ", rc, "Failed to clear output file: ", np_fio_code_text(rc));
    return false;
  }
  return true;
}

void RtcExchange::closeFiles(bool deleteThem) {
  abortBatch();
  if (output_ != nullptr) {
    empty_file(output_);
    np_fio_close(output_);
    output_ = nullptr;
  }
  // The heartbeat is closed before the deletions, since files_[0] names the same file and a file
  // in use would send delete_shared_file into its retries.
  if (heartbeat_ != nullptr) np_fio_close(heartbeat_);
  heartbeat_ = nullptr;
  if (startComm_ != nullptr) np_fio_close(startComm_);
  startComm_ = nullptr;
  for (std::string& name : files_) {
    if (deleteThem && !name.empty()) delete_shared_file(name.c_str());
    // An emptied name makes a repeated call harmless and tells checkErrorFile that there is no
    // error file.
    if (deleteThem) name.clear();
  }
  connected_ = false;
}

void RtcExchange::afterFailure() {
  // Read first, because closeFiles deletes the error file and with it the server's explanation.
  checkErrorFile();
  closeFiles(true);
}

void RtcExchange::disconnectForChange(int delaySeconds) {
  closeFiles(true);
  if (StepContext* context = host_ ? host_->getContext() : nullptr)
    context->log(1, "Shut down RTC Server connection due to config changes");
  // Limited to 0 to 300 seconds: -5 gives no wait and 1000 gives 300. The limit also keeps the
  // product with 1000 within an int.
  int delay = delaySeconds < 0 ? 0 : delaySeconds > 300 ? 300 : delaySeconds;
  np_sleep_ms(delay * 1000);
}

// May be called with nothing open, as the step does on each declare.
void RtcExchange::release() { closeFiles(true); }

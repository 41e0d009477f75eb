// The CSV reader and writer of vqeng. vqeng runs an engine job over one
// column of a user's CSV file, which may be of any size, so the reader
// streams: it holds one record at a time, read from a FILE in blocks, and
// what it keeps never grows with the file. It lives apart from the program
// so that its fuzz target (fuzz/fuzz_vqeng_csv.cc) reads bytes exactly as
// the program does.
//
// The text: an optional UTF-8 byte-order mark, then records ending in LF
// or CRLF (the last one may lack its end). Cells are separated by commas;
// a cell that begins with a double quote runs to the next lone double
// quote and may hold commas, line ends and "" for a quote, and only a
// comma or the end of the record may follow its closing quote. The first
// record names the columns. A blank line is a record of one empty cell in
// a table of one column and is passed over in a table of more.
//
// Bounds. A record holds at most the reader's record limit in bytes
// (EngCsvReader::kDefaultRecordBytes unless the caller sets another); a
// longer one is refused before more of it is kept, naming the limit.
//
// Tested by examples/vqeng_test.cc and the fuzz target.
#ifndef EXAMPLES_VQENG_CSV_H
#define EXAMPLES_VQENG_CSV_H

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

class EngCsvReader {
 public:
  // The record limit when the caller sets none: 1 MiB.
  static constexpr size_t kDefaultRecordBytes = (size_t)1 << 20;

  // Reads from in (the caller's, left open); records of at most
  // record_bytes bytes (at least 1).
  explicit EngCsvReader(FILE* in, size_t record_bytes = kDefaultRecordBytes)
      : in_(in), limit_(record_bytes ? record_bytes : 1) {}

  // The next record into cells: 1 a record, 0 the end of the text, -1 with
  // *why ("line L: reason") for a record that is not well formed or too
  // long, or for a read error. width is the header's cell count (0 while
  // the header itself is read), which decides whether a blank line is a
  // record. line() is the line the record began on.
  int next(std::vector<std::string>* cells, size_t width, std::string* why) {
    for (;;) {
      int rc = record(cells, why);
      if (rc != 1) return rc;
      bool blank = cells->size() == 1 && (*cells)[0].empty() && !quoted_;
      if (!blank || width == 1) return 1;
    }
  }

  // The line the last record began on (1 for the first).
  size_t line() const { return first_line_; }
  // The bytes read from the input so far.
  unsigned long long bytesRead() const { return read_; }

 private:
  // One byte, or EOF at the end of the input; -2 after a read error, and
  // for every byte asked for after it, so that no caller can take the end
  // of what was read for the end of the input.
  int get() {
    if (at_ == size_) {
      if (eof_) return failed_ ? -2 : EOF;
      size_ = fread(buffer_, 1, sizeof buffer_, in_);
      at_ = 0;
      if (size_ == 0) {
        eof_ = true;
        failed_ = ferror(in_) != 0;
        return failed_ ? -2 : EOF;
      }
      read_ += size_;
    }
    return (unsigned char)buffer_[at_++];
  }
  // Puts the last byte back (only one, right after get()).
  void unget() { at_--; }

  // Appends c to the current cell; false when the record would pass the limit.
  bool keep(std::string* cell, char c) {
    if (++bytes_ > limit_) return false;
    *cell += c;
    return true;
  }

  int fail(std::string* why, size_t line, const std::string& text) {
    *why = "line " + std::to_string(line) + ": " + text;
    return -1;
  }
  // The refusal of a record past the limit.
  int too_long(std::string* why) {
    return fail(why, first_line_, "a row longer than " + std::to_string(limit_) + " bytes (the limit of a row)");
  }

  int record(std::vector<std::string>* cells, std::string* why) {
    cells->assign(1, std::string());
    quoted_ = false;
    bytes_ = 0;
    first_line_ = line_;
    int c = get();
    if (!started_) {
      started_ = true;
      // The first block holds the first three bytes of any longer input.
      if (c == 0xEF && size_ - at_ >= 2 && (unsigned char)buffer_[at_] == 0xBB &&
          (unsigned char)buffer_[at_ + 1] == 0xBF) {
        at_ += 2;
        c = get();
      }
    }
    if (c == EOF) return 0;
    bool cell_quoted = false;  // the current cell began with a quote
    for (;; c = get()) {
      if (c == -2) return fail(why, line_, "the input could not be read");
      if (c == EOF || c == '\n') {
        if (c == '\n') line_++;
        return 1;
      }
      if (c == '\r') {
        int d = get();
        if (d == '\n') {
          line_++;
          return 1;
        }
        if (d != EOF && d != -2) unget();
        if (!keep(&cells->back(), '\r')) return too_long(why);
        continue;
      }
      if (c == ',') {
        if (++bytes_ > limit_) return too_long(why);
        cells->emplace_back();
        cell_quoted = false;
        continue;
      }
      if (c == '"' && cells->back().empty() && !cell_quoted) {
        cell_quoted = true;
        quoted_ = true;
        size_t opened = line_;
        for (;;) {
          int q = get();
          if (q == -2) return fail(why, line_, "the input could not be read");
          if (q == EOF) return fail(why, opened, "a quote is not closed");
          if (q == '"') {
            int d = get();
            if (d == '"') {
              if (!keep(&cells->back(), '"')) return too_long(why);
              continue;
            }
            if (d == -2) return fail(why, line_, "the input could not be read");
            if (d != EOF) unget();
            if (d != ',' && d != '\n' && d != '\r' && d != EOF)
              return fail(why, line_, "text after the closing quote of a cell");
            break;
          }
          if (q == '\n') line_++;
          if (!keep(&cells->back(), (char)q)) return too_long(why);
        }
        continue;
      }
      if (!keep(&cells->back(), (char)c)) return too_long(why);
    }
  }

  FILE* in_;
  size_t limit_;
  char buffer_[64 * 1024];
  size_t at_ = 0, size_ = 0;
  bool eof_ = false;
  bool failed_ = false;  // the input failed to read
  bool started_ = false;
  bool quoted_ = false;  // the record's first cell was quoted
  size_t bytes_ = 0;     // bytes of the record so far
  size_t line_ = 1, first_line_ = 1;
  unsigned long long read_ = 0;
};

// A cell as vqeng writes it: as it is, or in double quotes (a quote
// doubled) when it holds a comma, a quote or a line end, when it begins or
// ends with a space (so that a match code's padding shows), when it begins
// with the bytes of a byte-order mark, or when it is empty and the only
// cell of its record (so that the line is not blank).
inline std::string engCsvCell(const std::string& text, bool alone = false) {
  bool quote = (alone && text.empty()) || text.find_first_of(",\"\r\n") != std::string::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' ')) || text.rfind("\xEF\xBB\xBF", 0) == 0;
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A record of cells as one line, LF at its end.
inline std::string engCsvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); i++) line += (i ? "," : "") + engCsvCell(cells[i], cells.size() == 1);
  return line + "\n";
}

#endif  // EXAMPLES_VQENG_CSV_H

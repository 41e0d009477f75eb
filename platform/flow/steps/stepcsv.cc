/*
** The CSV reader of the step host's parent tables (the format is stated
** with stepReadCsv in stepengine.h): one parser of records that reads a
** text in memory whole or a file in blocks, so that a parent of any size
** streams through a step in the memory of one block. It reads outside
** files, so every refusal names the line and the column (the cell's
** number, from 1); nothing it reads can make it write past a buffer or
** run without end.
**
** Bounds. A file is read in blocks (1 MiB unless the caller says); a
** record longer than the buffer doubles it until the record fits. Cells point into the
** buffer; only a quoted cell with a doubled quote is copied.
**
** Tested by stephost_test.cc and fuzz/fuzz_step_csv.cc.
*/
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <float.h>

#include "stepengine.h"

namespace {

/* What read_record found. */
enum RecordResult { kRecord, kEnd, kMore, kBad };

}  // namespace

/* One cell as read: where its text is, whether it was quoted, the line
** it began on. A quoted cell with a doubled quote has its text in copy. */
struct StepCsvReader::Cell {
  const char* text = nullptr;
  size_t size = 0;
  bool quoted = false;
  size_t line = 0;
  bool copied = false; /* the text is in copy */
  std::string copy;
};

namespace {

/* The text of a cell as a string (for messages). */
std::string cell_string(const StepCsvReader::Cell& c) { return std::string(c.text, c.size); }

/* The type of a header cell's type part: "integer", "string(30)" ... */
bool read_type(const std::string& spec, int* type, int* size) {
  static const struct {
    const char* name;
    int type;
  } k_types[] = {{"boolean", STEP_TYPE_BOOLEAN}, {"integer", STEP_TYPE_INTEGER}, {"real", STEP_TYPE_REAL},
                 {"string", STEP_TYPE_STRING},   {"date", STEP_TYPE_DATE}};
  *size = 0;
  std::string name = spec;
  size_t open = spec.find('(');
  if (open != std::string::npos) {
    if (spec.back() != ')' || open + 2 >= spec.size()) return false;
    std::string digits = spec.substr(open + 1, spec.size() - open - 2);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    *size = atoi(digits.c_str());
    name = spec.substr(0, open);
  }
  for (const auto& t : k_types)
    if (name == t.name) {
      if (open != std::string::npos && t.type != STEP_TYPE_STRING) return false;
      *type = t.type;
      return true;
    }
  return false;
}

/* A whole decimal of at most 18 digits with an optional sign, the form
** every integer cell of a generated file has; anything else goes the
** general way. */
bool quick_integer(const char* p, size_t n, int64_t* out) {
  const char* end = p + n;
  bool negative = n > 0 && (*p == '-' || *p == '+');
  const char* digits = negative ? p + 1 : p;
  if (digits == end || end - digits > 18) return false;
  int64_t v = 0;
  for (const char* d = digits; d < end; d++) {
    if (*d < '0' || *d > '9') return false;
    v = v * 10 + (*d - '0');
  }
  *out = *p == '-' ? -v : v;
  return true;
}

/* A plain decimal number without a sign of its own or an exponent of any
** size the general reading would refuse; anything else (and any value
** near the ends of the double range) goes the general way. */
bool quick_real(const char* p, size_t n, double* out) {
  if (n == 0 || n > 64 || *p == '+') return false;
  for (size_t i = 0; i < n; i++) {
    char c = p[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E')) return false;
  }
  double v = 0.0;
  auto r = std::from_chars(p, p + n, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != p + n) return false;
  double a = fabs(v);
  if (!(a == 0.0 || (a >= DBL_MIN && a <= DBL_MAX / 2))) return false;
  *out = v;
  return true;
}

}  // namespace

/* ======================================================================
** The record parser
*/

StepCsvReader::StepCsvReader() = default;

StepCsvReader::~StepCsvReader() {
  if (fd_ >= 0) close(fd_);
}

void StepCsvReader::openText(const char* text, size_t size) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  text_ = text;
  size_ = size;
  start();
}

bool StepCsvReader::openFile(const char* path, std::string* error, size_t block) {
  if (fd_ >= 0) close(fd_);
  path_ = path ? path : "";
  fd_ = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
  if (fd_ < 0) {
    *error = path_ + ": " + strerror(path ? errno : ENOENT);
    return false;
  }
  struct stat st;
  fileSize_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : 0;
  buffer_.resize(block > 0 ? block : 1);
  start();
  return true;
}

void StepCsvReader::start() {
  at_ = 0;
  line_ = 1;
  consumed_ = 0;
  if (fd_ >= 0) {
    eof_ = false;
    text_ = buffer_.data();
    size_ = 0;
  } else {
    eof_ = true;
  }
}

bool StepCsvReader::fill(std::string* error) {
  /* Keep the record begun at at_: move it to the front, then read on. */
  size_t keep = size_ - at_;
  if (at_ > 0 && keep > 0) memmove(buffer_.data(), buffer_.data() + at_, keep);
  consumed_ += at_;
  at_ = 0;
  size_ = keep;
  if (size_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  text_ = buffer_.data();
  for (;;) {
    ssize_t n = read(fd_, buffer_.data() + size_, buffer_.size() - size_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = path_ + ": " + strerror(errno);
      return false;
    }
    if (n == 0) eof_ = true;
    size_ += (size_t)n;
    return true;
  }
}

/* The record at at_ into cells_. kMore when the buffer ends inside it and
** more text may follow. */
int StepCsvReader::parse(size_t* count, size_t* line, std::string* error) {
  const char* text = text_;
  size_t size = size_;
  size_t i = at_;
  size_t n = 0;
  size_t ln = *line;
  if (i >= size) return eof_ ? kEnd : kMore;
  auto cell = [&]() -> Cell& {
    if (n == cells_.size()) cells_.emplace_back();
    Cell& c = cells_[n];
    c.text = text + i;
    c.size = 0;
    c.quoted = false;
    c.copied = false;
    c.line = ln;
    return c;
  };
  Cell* c = &cell();
  for (;;) {
    if (i < size && text[i] == '"' && c->size == 0 && !c->quoted) {
      c->quoted = true;
      size_t opened = ln;
      size_t from = ++i;
      bool copied = false;
      for (;;) {
        if (i >= size) {
          if (!eof_) return kMore;
          *error = "line " + std::to_string(opened) + ", column " + std::to_string(n + 1) +
                   ": a quoted cell is not closed";
          return kBad;
        }
        if (text[i] == '"') {
          if (i + 1 >= size && !eof_) return kMore;
          if (i + 1 < size && text[i + 1] == '"') {
            if (!copied) c->copy.assign(text + from, i - from), copied = true;
            c->copy.push_back('"');
            i += 2;
            continue;
          }
          break;
        }
        if (text[i] == '\n') ln++;
        if (copied) c->copy.push_back(text[i]);
        i++;
      }
      c->copied = copied;
      if (copied) c->size = c->copy.size();
      else c->text = text + from, c->size = i - from;
      i++; /* the closing quote */
      if (i >= size && !eof_) return kMore;
      if (i < size && text[i] == '\r' && i + 1 >= size && !eof_) return kMore;
      /* Only a separator or a line end may follow: a lone CR would carry
      ** more text into the quoted cell. */
      bool end = i >= size || text[i] == ',' || text[i] == '\n' ||
                 (text[i] == '\r' && (i + 1 >= size || text[i + 1] == '\n'));
      if (!end) {
        *error = "line " + std::to_string(ln) + ", column " + std::to_string(n + 1) +
                 ": text follows a closing quote";
        return kBad;
      }
    }
    if (i >= size && !eof_) return kMore;
    if (i < size && text[i] == '\r' && i + 1 >= size && !eof_) return kMore;
    if (i >= size || text[i] == '\n' || (text[i] == '\r' && (i + 1 >= size || text[i + 1] == '\n'))) {
      n++;
      if (i < size && text[i] == '\r') i++;
      if (i < size) i++;
      ln++;
      at_ = i;
      *count = n;
      *line = ln;
      /* Copies move when the cell list grows: their texts are set last. */
      for (size_t k = 0; k < n; k++)
        if (cells_[k].copied) cells_[k].text = cells_[k].copy.data();
      return kRecord;
    }
    if (text[i] == ',') {
      n++;
      i++;
      c = &cell();
      continue;
    }
    if (text[i] == '"' && !c->quoted) {
      *error = "line " + std::to_string(ln) + ", column " + std::to_string(n + 1) +
               ": a quote inside a cell that does not begin with one";
      return kBad;
    }
    /* Plain text up to the next separator, quote or line end. */
    size_t j = i;
    while (j < size && text[j] != ',' && text[j] != '\n' && text[j] != '\r' && text[j] != '"') j++;
    if (j == i) j++; /* a lone CR inside a cell */
    c->size += j - i;
    i = j;
  }
}

int StepCsvReader::record(size_t* count, size_t* line, std::string* error) {
  for (;;) {
    size_t ln = line_;
    int rc = parse(count, &ln, error);
    if (rc == kMore) {
      if (fd_ < 0) return kBad; /* cannot happen: a text is final */
      if (!fill(error)) return kBad;
      continue;
    }
    if (rc == kRecord) {
      *line = line_;
      line_ = ln;
    }
    return rc;
  }
}

bool StepCsvReader::readHeader(std::vector<StepTable::Field>* fields, std::string* error) {
  fields->clear();
  /* Enough bytes to tell a byte-order mark, however small the blocks. */
  while (fd_ >= 0 && size_ - at_ < 3 && !eof_)
    if (!fill(error)) return false;
  /* A UTF-8 byte-order mark is no part of the first name. */
  if (size_ - at_ >= 3 && memcmp(text_ + at_, "\xEF\xBB\xBF", 3) == 0) at_ += 3;
  size_t count = 0, line = 0;
  std::string why;
  int rc = record(&count, &line, &why);
  if (rc != kRecord) {
    *error = why.empty() ? "line 1, column 1: the header is missing" : why;
    return false;
  }
  for (size_t c = 0; c < count; c++) {
    std::string h = cell_string(cells_[c]);
    size_t colon = h.rfind(':');
    int type = STEP_TYPE_STRING, width = 0;
    bool bad = h.find('\0') != std::string::npos;
    if (colon == std::string::npos) {
      bad = bad || h.empty();
    } else {
      bad = bad || colon == 0 || !read_type(h.substr(colon + 1), &type, &width);
      h.resize(colon);
    }
    if (bad) {
      *error = "line 1, column " + std::to_string(c + 1) +
               ": a header cell is not a name, or NAME:TYPE with a type of boolean, integer, real, string, "
               "string(N) or date";
      return false;
    }
    fields->push_back({h, type, width, width});
  }
  fields_ = *fields;
  fresh_ = true;
  return true;
}

int StepCsvReader::next(VqbDatavar* const* slots, std::string* error) {
  fresh_ = false;
  for (;;) {
    size_t count = 0, line = 0;
    std::string why;
    int rc = record(&count, &line, &why);
    if (rc == kEnd) return 0;
    if (rc == kBad) return *error = why, -1;
    /* A blank line is a row of one null in a table of one field; in a
    ** table of more it cannot be a row and is passed over. */
    if (count == 1 && cells_[0].size == 0 && !cells_[0].quoted && fields_.size() > 1) continue;
    if (count != fields_.size()) {
      *error = "line " + std::to_string(line) + ", column " +
               std::to_string((count < fields_.size() ? count : fields_.size()) + 1) + ": the row has " +
               std::to_string(count) + " cells where the header has " + std::to_string(fields_.size());
      return -1;
    }
    for (size_t c = 0; c < count; c++) {
      if (!value(cells_[c], fields_[c], slots[c])) {
        const StepTable::Field& f = fields_[c];
        *error = "line " + std::to_string(cells_[c].line) + ", column " + std::to_string(c + 1) + ": \"" +
                 cell_string(cells_[c]).substr(0, 40) + "\" is not a value of type " + stepTypeName(f.type) +
                 (f.maxBytes > 0 ? " of at most " + std::to_string(f.maxBytes) + " bytes" : std::string());
        return -1;
      }
    }
    return 1;
  }
}

bool StepCsvReader::value(const Cell& cell, const StepTable::Field& field, VqbDatavar* out) {
  if (cell.size == 0 && !cell.quoted) return out->setNull(field.type), true;
  switch (field.type) {
    case STEP_TYPE_STRING:
      if (field.maxBytes > 0 && cell.size > (size_t)field.maxBytes) return false;
      out->assign(STEP_TYPE_STRING, cell.text, cell.size);
      return true;
    case STEP_TYPE_INTEGER: {
      int64_t v;
      if (quick_integer(cell.text, cell.size, &v)) {
        /* A cell written as the value's own text keeps it: a row that only
        ** passes through is not formatted again. */
        bool canonical = cell.text[0] != '+' && !(cell.text[cell.text[0] == '-'] == '0' && cell.size > 1) &&
                         !(cell.text[0] == '-' && v == 0);
        if (canonical) out->setInt(v, cell.text, cell.size);
        else out->setInt(v);
        return true;
      }
      break;
    }
    case STEP_TYPE_REAL: {
      double v;
      if (quick_real(cell.text, cell.size, &v)) return out->setReal(v), true;
      break;
    }
    default: break;
  }
  if (memchr(cell.text, '\0', cell.size) != nullptr) return false;
  VqbDatavar v;
  v.assign(STEP_TYPE_STRING, cell.text, cell.size);
  if (!v.convertTo(field.type)) return false;
  *out = v;
  return true;
}

bool StepCsvReader::rewind(std::string* error) {
  /* Nothing read past the header yet: already at the first row (and a
  ** pipe can be read once). */
  if (fresh_) return true;
  if (fd_ >= 0) {
    if (lseek(fd_, 0, SEEK_SET) != 0) {
      *error = path_ + ": " + strerror(errno);
      return false;
    }
    start();
  } else {
    start();
  }
  std::vector<StepTable::Field> fields;
  return readHeader(&fields, error);
}

uint64_t StepCsvReader::bytesRead() const { return fd_ >= 0 ? consumed_ + at_ : at_; }

/* ======================================================================
** Tables and files
*/

const char* stepTypeName(int type) {
  switch (type) {
    case STEP_TYPE_BOOLEAN: return "boolean";
    case STEP_TYPE_INTEGER: return "integer";
    case STEP_TYPE_REAL: return "real";
    case STEP_TYPE_DATE: return "date";
    default: return "string";
  }
}

namespace {

/* The rows that next gives (as StepRowSource::next) into *table, over
** fields; the table is left empty on a failure. */
template <class Next>
bool fill_table(const std::vector<StepTable::Field>& fields, Next next, StepTable* table, std::string* error) {
  StepTable read;
  for (const StepTable::Field& f : fields) read.addField(f.name.c_str(), f.type, f.maxBytes, f.maxChars);
  std::vector<VqbDatavar> values(fields.size());
  std::vector<VqbDatavar*> slots(fields.size());
  for (size_t f = 0; f < fields.size(); f++) slots[f] = &values[f];
  for (;;) {
    int rc = next(slots.data(), error);
    if (rc < 0) return false;
    if (rc == 0) break;
    read.appendRow(values.data());
  }
  *table = std::move(read);
  return true;
}

}  // namespace

bool stepReadCsv(const char* text, size_t size, StepTable* table, std::string* error) {
  *table = StepTable();
  StepCsvReader reader;
  reader.openText(text, size);
  std::vector<StepTable::Field> fields;
  if (!reader.readHeader(&fields, error)) return false;
  return fill_table(fields, [&](VqbDatavar* const* slots, std::string* e) { return reader.next(slots, e); }, table,
                    error);
}

bool stepReadCsvFile(const char* path, StepTable* table, std::string* error) {
  *table = StepTable();
  StepCsvSource source;
  if (!source.open(path, error)) return false;
  std::vector<StepTable::Field> fields;
  for (size_t f = 0; f < source.fieldCount(); f++) fields.push_back(source.field(f));
  return fill_table(fields, [&](VqbDatavar* const* slots, std::string* e) { return source.next(slots, e); }, table,
                    error);
}

/* ======================================================================
** StepCsvSource
*/

bool StepCsvSource::open(const char* path, std::string* error) {
  path_ = path ? path : "(none)";
  if (!reader_.openFile(path, error)) return false;
  if (!reader_.readHeader(&fields_, error)) {
    *error = path_ + ", " + *error;
    return false;
  }
  return true;
}

bool StepCsvSource::rewind(std::string* error) {
  if (!reader_.rewind(error)) {
    *error = path_ + ", " + *error;
    return false;
  }
  return true;
}

int StepCsvSource::next(VqbDatavar* const* slots, std::string* error) {
  int rc = reader_.next(slots, error);
  if (rc < 0) *error = path_ + ", " + *error;
  return rc;
}

int StepCsvSource::percent() const {
  uint64_t size = reader_.fileSize();
  if (size == 0) return 0;
  uint64_t at = reader_.bytesRead();
  return (int)(at >= size ? 100 : at * 100 / size);
}

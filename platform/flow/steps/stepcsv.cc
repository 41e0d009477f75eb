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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
  size_t begin = 0, end = 0; /* the cell's bytes in the buffer, its quotes included */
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

/* Whether an integer cell is the text the writer gives its value: no
** sign but a minus, no leading zero, not "-0", and within quick_integer's
** reach. */
bool stepCsvIntegerCanonical(const char* p, size_t n) {
  size_t i = n > 0 && p[0] == '-' ? 1 : 0;
  if (i == n || n - i > 18) return false;
  if (p[i] == '0') return n == 1; /* "0" alone: no leading zero, no "-0" */
  for (; i < n; i++)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

/* Whether a real cell is the text the writer gives its value. A plain
** decimal, -?(0|[1-9][0-9]*)(.[0-9]*[1-9])?, of at most 15 significant
** digits reads to a double whose shortest text has the same digits (15
** digits always come back); it is that text when its fixed form is no
** longer than its scientific form (d.ddde+XX), ties going to the fixed. */
inline bool stepCsvRealCanonical(const char* p, size_t n) {
  auto digit = [](char c) { return (unsigned char)(c - '0') <= 9; };
  size_t i = p[0] == '-' ? 1 : 0, sign = i;
  if (i >= n || !digit(p[i])) return false;
  size_t significant;
  long exponent;
  if (p[i] == '0') {
    if (++i == n) return true; /* "0" and "-0" */
    if (p[i] != '.') return false;
    size_t zeros = 0;
    while (++i < n && p[i] == '0') zeros++;
    size_t first = i;
    while (i < n && digit(p[i])) i++;
    if (i != n || i == first || p[n - 1] == '0') return false;
    significant = n - first;
    exponent = -(long)zeros - 1;
  } else {
    size_t begin = i;
    while (i < n && digit(p[i])) i++;
    size_t whole = i - begin;
    exponent = (long)whole - 1;
    if (i == n) {
      size_t trailing = 0;
      while (trailing < whole && p[n - 1 - trailing] == '0') trailing++;
      significant = whole - trailing;
    } else {
      if (p[i] != '.') return false;
      size_t first = ++i;
      while (i < n && digit(p[i])) i++;
      if (i != n || i == first || p[n - 1] == '0') return false;
      significant = whole + (n - first);
    }
  }
  if (significant > 15) return false;
  long magnitude = exponent < 0 ? -exponent : exponent;
  size_t scientific = sign + 1 + (significant > 1 ? significant : 0) + 2 + (magnitude >= 100 ? 3 : 2);
  return n <= scientific;
}

/* Walks text from at on over the bytes that end a plain cell or line,
** sixteen at a time where SSE2 is at hand: each comma goes to comma(its
** position), and an answer of false ends the walk there (*refused); the
** first LF, quote or CR ends it too. Answers where it ended: that byte's
** position, or size when the text ended first. */
template <class Comma>
size_t scan_plain(const char* text, size_t at, size_t size, Comma&& comma, bool* refused) {
  *refused = false;
#ifdef __SSE2__
  const __m128i commas = _mm_set1_epi8(','), lf = _mm_set1_epi8('\n'), quotes = _mm_set1_epi8('"'),
                crs = _mm_set1_epi8('\r');
  for (; at + 16 <= size; at += 16) {
    __m128i v = _mm_loadu_si128((const __m128i*)(text + at));
    unsigned mask = (unsigned)_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, commas), _mm_cmpeq_epi8(v, lf)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, crs))));
    for (; mask != 0; mask &= mask - 1) {
      size_t k = at + (size_t)__builtin_ctz(mask);
      if (text[k] != ',') return k;
      if (!comma(k)) return *refused = true, k;
    }
  }
#endif
  for (; at < size; at++) {
    char ch = text[at];
    if (ch == ',') {
      if (!comma(at)) return *refused = true, at;
    } else if (ch == '\n' || ch == '"' || ch == '\r') {
      return at;
    }
  }
  return size;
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
  regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  fileSize_ = regular_ ? (uint64_t)st.st_size : 0;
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
  recordBegin_ = i;
  /* Most records are one line without a quote or a CR: their cells are
  ** what lies between the commas. */
  {
    size_t from = i;
    bool refused;
    size_t j = scan_plain(
        text, i, size,
        [&](size_t at) {
          if (n == cells_.size()) cells_.emplace_back();
          Cell& c = cells_[n++];
          c.text = text + from, c.size = at - from, c.quoted = false, c.copied = false, c.line = ln;
          c.begin = from, c.end = at;
          from = at + 1;
          return true;
        },
        &refused);
    if (j < size && text[j] == '\n') {
      if (n == cells_.size()) cells_.emplace_back();
      Cell& c = cells_[n++];
      c.text = text + from, c.size = j - from, c.quoted = false, c.copied = false, c.line = ln;
      c.begin = from, c.end = j;
      recordEnd_ = j;
      at_ = j + 1;
      *count = n;
      *line = ln + 1;
      return kRecord;
    }
    n = 0; /* a quote, a CR or the buffer's end: the general way */
  }
  auto cell = [&]() -> Cell& {
    if (n == cells_.size()) cells_.emplace_back();
    Cell& c = cells_[n];
    c.text = text + i;
    c.size = 0;
    c.quoted = false;
    c.copied = false;
    c.line = ln;
    c.begin = i;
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
      c->end = i;
      recordEnd_ = i;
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
      c->end = i;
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
  kinds_.clear();
  for (const StepTable::Field& f : fields_) kinds_.push_back({f.type, f.maxBytes > 0 ? (size_t)f.maxBytes : SIZE_MAX});
  fresh_ = true;
  return true;
}

int StepCsvReader::nextShort(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line) {
#ifndef __SSE2__
  (void)slots, (void)decode, (void)line;
  return 0;
#else
  const char* text = text_;
  size_t size = size_, i = at_, count = fields_.size();
  if (count == 0 || i + 64 > size) return 0;
  /* A bit per byte of the next 64, up to the first LF: commas, the LF,
  ** quotes and CRs, digits, full stops, minus signs and zeros. */
  uint64_t comma = 0, lf = 0, bad = 0, digit = 0, dot = 0, minus = 0, zero = 0;
  const __m128i cComma = _mm_set1_epi8(','), cLf = _mm_set1_epi8('\n'), cQuote = _mm_set1_epi8('"'),
                cCr = _mm_set1_epi8('\r'), cBelow = _mm_set1_epi8('0' - 1), cAbove = _mm_set1_epi8('9' + 1),
                cDot = _mm_set1_epi8('.'), cMinus = _mm_set1_epi8('-'), cZero = _mm_set1_epi8('0');
  for (int k = 0; k < 4; k++) {
    __m128i v = _mm_loadu_si128((const __m128i*)(text + i + 16 * k));
    auto bits = [&](__m128i m) { return (uint64_t)(unsigned)_mm_movemask_epi8(m) << (16 * k); };
    uint64_t ends = bits(_mm_cmpeq_epi8(v, cLf));
    lf |= ends;
    comma |= bits(_mm_cmpeq_epi8(v, cComma));
    bad |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, cQuote), _mm_cmpeq_epi8(v, cCr)));
    digit |= bits(_mm_and_si128(_mm_cmpgt_epi8(v, cBelow), _mm_cmplt_epi8(v, cAbove)));
    dot |= bits(_mm_cmpeq_epi8(v, cDot));
    minus |= bits(_mm_cmpeq_epi8(v, cMinus));
    zero |= bits(_mm_cmpeq_epi8(v, cZero));
    if (ends) break;
  }
  if (lf == 0) return 0; /* a longer line */
  size_t length = (size_t)__builtin_ctzll(lf);
  uint64_t below = (1ull << length) - 1;
  if ((bad & below) != 0) return 0;
  comma &= below;
  if (count > 1 && length == 0) return 0; /* a blank line of a table of more fields */
  if (bounds_.size() < 2 * count) bounds_.resize(2 * count);
  uint32_t* bounds = bounds_.data();
  auto span = [](size_t from, size_t n) { return n == 0 ? 0 : ((n >= 64 ? ~0ull : (1ull << n) - 1) << from); };
  size_t from = 0;
  for (size_t c = 0; c < count; c++) {
    size_t end = length;
    if (c + 1 < count) {
      if (comma == 0) return 0; /* too few cells */
      end = (size_t)__builtin_ctzll(comma), comma &= comma - 1;
    } else if (comma != 0) {
      return 0; /* too many */
    }
    size_t len = end - from;
    const Kind& k = kinds_[c];
    if (len > 0) {
      switch (k.type) {
        case STEP_TYPE_STRING:
          if (len > k.maxBytes) return 0;
          break;
        case STEP_TYPE_INTEGER: {
          /* No sign but a minus, digits only, no leading zero, not "-0". */
          size_t sign = (minus >> from) & 1, first = from + sign, digits = len - sign;
          if (digits == 0 || digits > 18 || (digit & span(first, digits)) != span(first, digits)) return 0;
          if (((zero >> first) & 1) && (digits != 1 || sign)) return 0;
          break;
        }
        case STEP_TYPE_REAL: {
          /* stepCsvRealCanonical's rules, on the masks. */
          size_t sign = (minus >> from) & 1, first = from + sign, digits = len - sign;
          uint64_t cell = span(first, digits), other = cell & ~digit;
          if (digits == 0 || (other & ~dot) != 0 || (other & (other - 1)) != 0) return 0;
          bool point = other != 0;
          size_t at = point ? (size_t)__builtin_ctzll(other) : end;
          size_t whole = at - first, fraction = point ? end - at - 1 : 0;
          if (whole == 0 || (point && (fraction == 0 || ((zero >> (end - 1)) & 1)))) return 0;
          size_t significant;
          long exponent;
          if ((zero >> first) & 1) {
            if (whole > 1) return 0;
            if (!point) break; /* "0" and "-0" */
            size_t zeros = (size_t)__builtin_ctzll(~(zero >> (at + 1)));
            significant = fraction - zeros;
            exponent = -(long)zeros - 1;
          } else {
            exponent = (long)whole - 1;
            if (point) {
              significant = whole + fraction;
            } else {
              uint64_t nonzero = cell & ~zero; /* the last digit that is not a zero */
              significant = (63 - (size_t)__builtin_clzll(nonzero)) - first + 1;
            }
          }
          long magnitude = exponent < 0 ? -exponent : exponent;
          if (significant > 15 || len > sign + 1 + (significant > 1 ? significant : 0) + 2 + (magnitude >= 100 ? 3 : 2))
            return 0;
          break;
        }
        default: return 0; /* booleans and dates: the general way */
      }
    }
    if (decode && decode[c] && !value(text + i + from, len, false, fields_[c], slots[c])) return 0;
    bounds[2 * c] = (uint32_t)from;
    bounds[2 * c + 1] = (uint32_t)end;
    from = end + 1;
  }
  recordBegin_ = i;
  recordEnd_ = i + length;
  at_ = i + length + 1;
  line_++;
  line->text = text + i;
  line->size = length;
  line->cells = (int)count;
  line->bounds = bounds;
  return 1;
#endif
}

int StepCsvReader::nextFast(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line) {
  if (nextShort(slots, decode, line) == 1) return 1;
  const char* text = text_;
  size_t size = size_, i = at_, count = fields_.size();
  if (i >= size || count == 0) return 0;
  if (bounds_.size() < 3 * count) bounds_.resize(3 * count);
  uint32_t* ends = bounds_.data() + 2 * count; /* first the separators: each cell's end */
  size_t n = 0, j = i; /* separators found; where the search is */
  /* The commas and the line end: a quote or a CR, a line of another cell
  ** count or a buffer that ends inside the line go the general way. With
  ** SSE2 sixteen bytes are looked at at once: the first LF bounds the
  ** commas taken and the quotes and CRs that matter. */
#ifdef __SSE2__
  const __m128i commas = _mm_set1_epi8(','), lf = _mm_set1_epi8('\n'), quotes = _mm_set1_epi8('"'),
                crs = _mm_set1_epi8('\r');
  for (;; j += 16) {
    if (j + 16 > size) break;
    __m128i v = _mm_loadu_si128((const __m128i*)(text + j));
    unsigned ends16 = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf));
    unsigned comma16 = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, commas));
    unsigned bad16 = (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, crs)));
    unsigned below = ends16 ? (ends16 & (0u - ends16)) - 1 : 0xFFFFu; /* the bytes before the first LF */
    if (bad16 & below) return 0;
    for (comma16 &= below; comma16 != 0; comma16 &= comma16 - 1) {
      if (n == count) return 0;
      ends[n++] = (uint32_t)(j + (size_t)__builtin_ctz(comma16) - i);
    }
    if (ends16) {
      j += (size_t)__builtin_ctz(ends16);
      goto line_end;
    }
  }
#endif
  {
    bool refused;
    j = scan_plain(
        text, j, size,
        [&](size_t at) {
          if (n == count) return false;
          ends[n++] = (uint32_t)(at - i);
          return true;
        },
        &refused);
    if (refused || j >= size || text[j] != '\n') return 0;
  }
#ifdef __SSE2__
line_end:
#endif
  if (n == count) return 0;
  ends[n++] = (uint32_t)(j - i);
  if (n != count || (count > 1 && j == i)) return 0; /* a blank line of a table of more fields */
  {
    /* Each cell canonical, and decoded when asked for. */
    uint32_t* bounds = bounds_.data();
    uint32_t from = 0;
    for (size_t c = 0; c < count; c++) {
      uint32_t end = ends[c];
      const char* p = text + i + from;
      size_t len = end - from;
      const Kind& k = kinds_[c];
      if (len > 0) {
        bool ok;
        switch (k.type) {
          case STEP_TYPE_STRING: ok = len <= k.maxBytes; break;
          case STEP_TYPE_INTEGER: ok = stepCsvIntegerCanonical(p, len); break;
          case STEP_TYPE_REAL: ok = stepCsvRealCanonical(p, len); break;
          default: ok = false; /* booleans and dates: the general way */
        }
        if (!ok) return 0;
      }
      if (decode && decode[c] && !value(p, len, false, fields_[c], slots[c])) return 0;
      bounds[2 * c] = from;
      bounds[2 * c + 1] = end;
      from = end + 1;
    }
  }
  recordBegin_ = i;
  recordEnd_ = j;
  at_ = j + 1;
  line_++;
  line->text = text + i;
  line->size = j - i;
  line->cells = (int)count;
  line->bounds = bounds_.data();
  return 1;
}

uint64_t StepCsvReader::nextLines(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line,
                                  uint64_t limit, std::string* scratch, const char** text, size_t* size, int* stop,
                                  std::string* error) {
  fresh_ = false;
  *text = nullptr;
  *size = 0;
  /* The short way reads no block more: the lines stay where they are. */
  size_t begin = at_;
  uint64_t n = 0;
  while (n < limit && nextFast(slots, decode, line) == 1) n++;
  if (n > 0) {
    *text = text_ + begin;
    *size = at_ - begin;
    *stop = StepRawRows::kLinesLimit;
    return n;
  }
  int rc = next(slots, decode, line, error);
  if (rc == 1 && line->text) {
    scratch->assign(line->text, line->size);
    scratch->push_back('\n');
    *text = scratch->data();
    *size = scratch->size();
    *stop = StepRawRows::kLinesLimit;
    return 1;
  }
  *stop = rc == 1 ? StepRawRows::kLinesHeld : rc == 0 ? StepRawRows::kLinesEnd : StepRawRows::kLinesFailed;
  return 0;
}

int StepCsvReader::next(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line,
                        std::string* error) {
  fresh_ = false;
  if (line) {
    line->text = nullptr;
    if (nextFast(slots, decode, line) == 1) return 1;
  }
  for (;;) {
    size_t count = 0, ln = 0;
    std::string why;
    int rc = record(&count, &ln, &why);
    if (rc == kEnd) return 0;
    if (rc == kBad) return *error = why, -1;
    /* A blank line is a row of one null in a table of one field; in a
    ** table of more it cannot be a row and is passed over. */
    if (count == 1 && cells_[0].size == 0 && !cells_[0].quoted && fields_.size() > 1) continue;
    if (count != fields_.size()) {
      *error = "line " + std::to_string(ln) + ", column " +
               std::to_string((count < fields_.size() ? count : fields_.size()) + 1) + ": the row has " +
               std::to_string(count) + " cells where the header has " + std::to_string(fields_.size());
      return -1;
    }
    /* Raw: a canonical line hands out its bytes and decodes the fields
    ** asked for; the first cell that is not canonical sends the whole line
    ** the usual way, which also gives its refusal. */
    if (line) {
      bool raw = true;
      for (size_t c = 0; c < count && raw; c++) {
        bool decoded = false;
        const Cell& cell = cells_[c];
        raw = canonical(cell.text, cell.size, cell.quoted, fields_[c], slots[c], &decoded);
        if (raw && !decoded && decode && decode[c] && !value(cell.text, cell.size, cell.quoted, fields_[c], slots[c]))
          raw = false;
      }
      if (raw) {
        bounds_.resize(2 * count);
        for (size_t c = 0; c < count; c++) {
          bounds_[2 * c] = (uint32_t)(cells_[c].begin - recordBegin_);
          bounds_[2 * c + 1] = (uint32_t)(cells_[c].end - recordBegin_);
        }
        line->text = text_ + recordBegin_;
        line->size = recordEnd_ - recordBegin_;
        line->cells = (int)count;
        line->bounds = bounds_.data();
        return 1;
      }
    }
    for (size_t c = 0; c < count; c++) {
      if (!value(cells_[c].text, cells_[c].size, cells_[c].quoted, fields_[c], slots[c])) {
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

bool StepCsvReader::canonical(const char* p, size_t n, bool quoted, const StepTable::Field& field, VqbDatavar* slot,
                              bool* decoded) {
  if (!quoted) {
    if (n == 0) return true; /* null, written as nothing */
    switch (field.type) {
      case STEP_TYPE_STRING:
        /* A lone CR is text of an unquoted cell, which the writer quotes. */
        return (field.maxBytes <= 0 || n <= (size_t)field.maxBytes) && memchr(p, '\r', n) == nullptr;
      case STEP_TYPE_INTEGER: return stepCsvIntegerCanonical(p, n);
      case STEP_TYPE_REAL: return stepCsvRealCanonical(p, n);
      case STEP_TYPE_BOOLEAN: return (n == 4 && memcmp(p, "true", 4) == 0) || (n == 5 && memcmp(p, "false", 5) == 0);
      default: {
        /* A date as the date type writes it: decoded and written again. */
        if (!value(p, n, false, field, slot)) return false;
        *decoded = true;
        const char* t = slot->text();
        return t && strlen(t) == n && memcmp(t, p, n) == 0;
      }
    }
  }
  /* Quoted: a text that must be, written with the same quotes. */
  if (field.type != STEP_TYPE_STRING || (field.maxBytes > 0 && n > (size_t)field.maxBytes)) return false;
  if (n == 0) return true;
  for (size_t i = 0; i < n; i++)
    if (p[i] == ',' || p[i] == '"' || p[i] == '\r' || p[i] == '\n') return true;
  return false;
}

bool StepCsvReader::value(const char* cellText, size_t cellSize, bool quoted, const StepTable::Field& field,
                          VqbDatavar* out) {
  struct {
    const char* text;
    size_t size;
    bool quoted;
  } cell = {cellText, cellSize, quoted};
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

bool StepCsvSource::openText(std::string text, std::string* error) {
  path_ = "(text)";
  text_ = std::move(text);
  reader_.openText(text_.data(), text_.size());
  if (!reader_.readHeader(&fields_, error)) {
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

int StepCsvSource::nextRaw(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line,
                           std::string* error) {
  int rc = reader_.next(slots, decode, line, error);
  if (rc < 0) *error = path_ + ", " + *error;
  return rc;
}

uint64_t StepCsvSource::nextLines(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line,
                                  uint64_t limit, std::string* scratch, const char** text, size_t* size, int* stop,
                                  std::string* error) {
  uint64_t n = reader_.nextLines(slots, decode, line, limit, scratch, text, size, stop, error);
  if (*stop == StepRawRows::kLinesFailed) *error = path_ + ", " + *error;
  return n;
}

int StepCsvSource::percent() const {
  uint64_t size = reader_.fileSize();
  if (size == 0) return 0;
  uint64_t at = reader_.bytesRead();
  return (int)(at >= size ? 100 : at * 100 / size);
}

/* ======================================================================
** The writer
*/

void stepCsvCell(const VqbDatavar& value, std::string* out) {
  if (value.isNull()) return;
  const char* t;
  size_t n = 0;
  if (value.type() == STEP_TYPE_STRING) {
    t = (const char*)value.getRaw(&n);
  } else {
    t = value.text();
    n = strlen(t);
  }
  bool plain = n > 0;
  for (size_t i = 0; i < n && plain; i++) plain = t[i] != ',' && t[i] != '"' && t[i] != '\r' && t[i] != '\n';
  if (plain) return (void)out->append(t, n);
  out->push_back('"');
  for (size_t i = 0; i < n; i++) {
    if (t[i] == '"') out->push_back('"');
    out->push_back(t[i]);
  }
  out->push_back('"');
}

StepCsvWriter::StepCsvWriter(int fd) : fd_(fd) { buffer_.reserve(kSize + 4096); }

StepCsvWriter::StepCsvWriter(std::string* text) : text_(text) {}

void StepCsvWriter::header(const StepOutputItems& items) {
  if (header_) return;
  header_ = true;
  for (int k = 0; k < items.count; k++) {
    const StepOutputItem& item = items.items[k];
    if (k) buffer_.push_back(',');
    buffer_ += item.name.str() + ":" + stepTypeName(item.type);
    if (item.type == STEP_TYPE_STRING && item.maxBytes > 0) buffer_ += "(" + std::to_string(item.maxBytes) + ")";
  }
  buffer_.push_back('\n');
}

void StepCsvWriter::row(const StepOutputItems& items) {
  if (buffer_.size() > kSize) flush();
  for (int k = 0; k < items.count; k++) {
    if (k) buffer_.push_back(',');
    stepCsvCell(items.items[k].value, &buffer_);
  }
  buffer_.push_back('\n');
}

void StepCsvWriter::lines(const char* text, size_t size) {
  if (text_ == nullptr && size >= ((size_t)64 << 10)) {
    flush();
    writeAll(text, size);
    return;
  }
  if (buffer_.size() + size > kSize) flush();
  buffer_.append(text, size);
}

bool StepCsvWriter::writeAll(const char* p, size_t left) {
  while (left > 0 && error_ == 0) {
    ssize_t n = write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    else if (n == 0) error_ = EIO;
    else p += n, left -= (size_t)n;
  }
  return error_ == 0;
}

bool StepCsvWriter::flush() {
  if (text_) {
    text_->append(buffer_);
    buffer_.clear();
    return true;
  }
  writeAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return error_ == 0;
}

bool StepCsvWriter::finish(bool closeFd) {
  flush();
  if (closeFd && fd_ >= 0 && close(fd_) != 0 && error_ == 0) error_ = errno;
  if (closeFd) fd_ = -1;
  return error_ == 0;
}

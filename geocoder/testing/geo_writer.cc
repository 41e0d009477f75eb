/*
** geo_writer.cc: packing records through the field tables, reading data-set
** descriptions, writing data directories with their faults, the large
** generator and the sample generator. All file writes go through the
** platform file library.
**
** Tested by geo_writer_test.cc.
*/
#include "geo_writer.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>

#include "sysfileio.h"

namespace geo::testing {

namespace {

/* The 6-bit code of a character, or -1. */
int text_code(char c) {
  // Codes 0 to 59 are the characters from space to '[' in order, so 'A' (0x41) gives 33. Space
  // gives 0, the same code that pads short texts. Lower-case letters, the backslash and '^' have
  // no code.
  if (c >= 0x20 && c <= 0x5B) return c - 0x20;
  if (c == ']') return 60;
  if (c == '_') return 61;
  if (c == '`') return 62;
  return -1;
}

// At most ten characters are accepted, leading zeros included, so the 64-bit sum cannot overflow
// and the 32-bit limit can be tested once after the loop: 4294967295 passes, 4294967296 is
// refused.
uint32_t parse_number(const std::string& s, const std::string& what) {
  if (s.empty() || s.size() > 10) throw geo_writer_error("not a number for " + what + ": '" + s + "'");
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') throw geo_writer_error("not a number for " + what + ": '" + s + "'");
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > UINT32_MAX) throw geo_writer_error("number too large for " + what + ": " + s);
  return uint32_t(v);
}

/* The value of one field from its description text. */
uint32_t field_value(const geo_field& field, const std::string& text) {
  // A dictionary field stores the position of its entry. "#7" stores 7 directly, without a check
  // against the size of the dictionary, so a description can also write codes that have no entry.
  if (field.kind == GEO_KIND_CHAR || field.kind == GEO_KIND_CODE) {
    if (!text.empty() && text[0] == '#') return parse_number(text.substr(1), field.name);
    for (uint32_t i = 0; i < field.dict->size; ++i)
      if (text == field.dict->entries[i]) return i;
    throw geo_writer_error(std::string("no code '") + text + "' in the " + field.dict->name);
  }
  return parse_number(text, field.name);
}

/* Splits a line into words; "..." keeps spaces. */
std::vector<std::string> split_words(const std::string& line, int number) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // Blanks at the end of a line must not add an empty word.
    if (i >= line.size()) break;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      // A quote may open in the middle of a word, so city="NEW YORK" becomes the single word
      // city=NEW YORK. The quotes themselves are dropped and there is no escape for a quote inside
      // them; a lone "" yields an empty word.
      if (line[i] == '"') {
        size_t end = line.find('"', i + 1);
        if (end == std::string::npos)
          throw geo_writer_error("line " + std::to_string(number) + ": unterminated quote");
        word += line.substr(i + 1, end - i - 1);
        i = end + 1;
      } else {
        word += line[i++];
      }
    }
    words.push_back(word);
  }
  return words;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  np_fio_file* file = nullptr;
  if (np_fio_open(path.c_str(), NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_TRUNCATE, &file) !=
      NP_FIO_OK)
    throw geo_writer_error("cannot create " + path);
  // A file without bytes is still created, but no write is attempted for it. The handle is closed
  // before the result is examined, so a failed write does not leave it open.
  int rc = bytes.empty() ? NP_FIO_OK : np_fio_write(file, bytes.data(), bytes.size(), nullptr);
  np_fio_close(file);
  if (rc != NP_FIO_OK) throw geo_writer_error("cannot write " + path);
}

}  // namespace

// Writes exactly n characters of 6 bits from bit position pos and returns the position after them,
// n * 6 bits further on. Short texts are filled with code 0, so "AB" and "AB " pack to the same
// bits. A longer text is refused, not cut.
uint32_t geo_put_text(uint8_t* buffer, uint32_t pos, const std::string& text, uint32_t n) {
  if (text.size() > n) throw geo_writer_error("text '" + text + "' longer than " + std::to_string(n));
  for (uint32_t i = 0; i < n; ++i) {
    int code = i < text.size() ? text_code(text[i]) : 0;
    if (code < 0) throw geo_writer_error("character that 6-bit text cannot hold in '" + text + "'");
    pos = geo_write_key(buffer, pos, uint32_t(code), 6);
  }
  return pos;
}

// Packs the fields in table order, carrying the bit position from one to the next. values is
// indexed by field number and has a place for text fields too, whose number is ignored; texts
// holds only the text fields, in their own order, and missing ones become blank. out must have
// room for type.size bytes.
void geo_pack_values(const geo_record_type& type, const uint32_t* values,
                     const std::vector<std::string>& texts, uint8_t* out) {
  memset(out, 0, type.size);
  uint32_t pos = 0;
  size_t text = 0;
  for (uint32_t i = 0; i < type.count; ++i) {
    const geo_field& field = type.fields[i];
    if (field.kind == GEO_KIND_TEXT) {
      pos = geo_put_text(out, pos, text < texts.size() ? texts[text] : std::string(), field.digits);
      ++text;
      continue;
    }
    // A 32-bit value cannot be shifted by 32, and needs no check at that width. For narrower
    // fields any bit left after the shift means overflow: 8 in a 3-bit field leaves 1 and is
    // refused, since writing it would lose its top bit.
    if (field.width < 32 && values[i] >> field.width != 0)
      throw geo_writer_error(std::string("value ") + std::to_string(values[i]) + " does not fit " +
                             field.name);
    pos = geo_write_key(out, pos, values[i], field.width);
  }
}

// Fields may be named in any order. Those not named stay 0 or blank, and when a name is given
// twice the later value stands.
std::vector<uint8_t> geo_pack(const geo_record_type& type,
                              const std::vector<std::pair<std::string, std::string>>& fields) {
  uint32_t values[GEO_MAX_FIELDS] = {};
  std::vector<std::string> texts(GEO_MAX_TEXTS);
  for (const auto& [name, text] : fields) {
    int i = geo_field_index(type, name.c_str());
    if (i < 0) throw geo_writer_error("no field '" + name + "' in " + type.name);
    const geo_field& field = type.fields[i];
    if (field.kind == GEO_KIND_TEXT) {
      int k = 0;
      // The place in texts is the number of text fields before this one: if fields 0 and 3 are
      // texts, field 3 gets place 1. This must agree with the counting in geo_pack_values.
      for (int j = 0; j < i; ++j) k += type.fields[j].kind == GEO_KIND_TEXT;
      texts[size_t(k)] = text;
    } else {
      values[i] = field_value(field, text);
    }
  }
  std::vector<uint8_t> out(type.size);
  geo_pack_values(type, values, texts, out.data());
  return out;
}

geo_data_set geo_parse_description(const std::string& text) {
  geo_data_set set;
  std::string file;
  const geo_record_type* type = nullptr;
  size_t next = 0; /* record number of the next record in the file */
  int number = 0;
  size_t start = 0;
  // The bound is inclusive so that a last line without a newline is read; after a final newline
  // this costs one more pass over an empty line. It ends because start is then set to one past the
  // size.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::vector<std::string> words = split_words(line, number);
    // Only a '#' at the start of the first word makes a comment; further on it belongs to a value,
    // where it marks a code given by number.
    if (words.empty() || words[0][0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (words[0] == "file") {
      if (words.size() != 2) throw geo_writer_error(where + "file takes one name");
      geo_record_id id = geo_record_of_file(words[1].c_str());
      if (id == GEO_REC_COUNT) throw geo_writer_error(where + "no data file named " + words[1]);
      file = words[1];
      type = &geo_record(id);
      // Looking the file up also creates it, so a file line without records yields an empty data
      // file. Naming a file a second time continues after its last record.
      next = set.files[file].size() / type->size;
      continue;
    }
    if (type == nullptr) throw geo_writer_error(where + "a record before the first file line");
    size_t first = 0;
    // "@5" places this record at number 5, counted from 0, and the records after it follow at 6, 7
    // and so on.
    if (words[0][0] == '@') {
      next = parse_number(words[0].substr(1), "record number");
      first = 1;
    }
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t i = first; i < words.size(); ++i) {
      // The split is at the first '=', so a value may contain further ones.
      size_t eq = words[i].find('=');
      if (eq == std::string::npos) throw geo_writer_error(where + "'" + words[i] + "' is not field=value");
      fields.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
    }
    std::vector<uint8_t> record;
    try {
      record = geo_pack(*type, fields);
    } catch (const geo_writer_error& e) {
      throw geo_writer_error(where + e.what());
    }
    std::vector<uint8_t>& bytes = set.files[file];
    // Jumping ahead leaves zeroed records in between: with 10-byte records and two present, "@5"
    // grows the file from 20 to 60 bytes and records 2 to 4 are all zero. Jumping back keeps the
    // size, and the new record replaces the old one as a whole, without merging fields.
    if (bytes.size() < (next + 1) * type->size) bytes.resize((next + 1) * type->size, 0);
    memcpy(bytes.data() + next * type->size, record.data(), type->size);
    ++next;
  }
  return set;
}

geo_data_set geo_read_description(const std::string& path) {
  np_fio_file* file = nullptr;
  if (np_fio_open(path.c_str(), NP_FIO_MODE_READ | NP_FIO_MODE_SHARE, &file) != NP_FIO_OK)
    throw geo_writer_error("cannot open " + path);
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while (np_fio_read(file, buffer, sizeof buffer, &got) == NP_FIO_OK && got > 0) text.append(buffer, got);
  np_fio_close(file);
  try {
    return geo_parse_description(text);
  } catch (const geo_writer_error& e) {
    throw geo_writer_error(path + ": " + e.what());
  }
}

// A name that has no version-2 form is kept as it is, even when version-2 names are asked for.
std::string geo_disk_name(const std::string& name, const geo_write_options& options) {
  if (options.version2_names) {
    const char* v2 = geo_v2_name(name.c_str());
    if (v2 != nullptr) return v2;
  }
  return name;
}

// Applies the faults to a copy, so one set can be written many times with different options. All
// options are keyed by the names used in the set, not by the names on disk. The directory must
// already exist. The order matters: replacements come first and may add files, an omitted file is
// dropped even when replaced, and damage is done after cutting.
void geo_write_set(const geo_data_set& set, const std::string& dir, const geo_write_options& options) {
  std::map<std::string, std::vector<uint8_t>> files = set.files;
  for (const auto& [name, bytes] : options.replace) files[name] = bytes;
  for (auto& [name, bytes] : files) {
    if (options.omit.count(name) != 0) continue;
    auto cut = options.cut.find(name);
    // Cutting only shortens; a length at or beyond the end leaves the file whole.
    if (cut != options.cut.end() && cut->second < bytes.size()) bytes.resize(cut->second);
    auto bad = options.corrupt.find(name);
    // The offset is tested against the length after the cut, so damage aimed at a part cut away
    // does nothing. The byte is combined by exclusive or: 0x0F with mask 0x01 becomes 0x0E, and a
    // mask of 0 changes nothing.
    if (bad != options.corrupt.end() && bad->second.first < bytes.size())
      bytes[bad->second.first] ^= bad->second.second;
    char path[4096];
    if (np_fio_pcat(dir.c_str(), geo_disk_name(name, options).c_str(), path, sizeof path) != NP_FIO_OK)
      throw geo_writer_error("path too long under " + dir);
    write_file(path, bytes);
  }
}

geo_temp_set::geo_temp_set(const geo_data_set& set, const geo_write_options& options) {
  char dir[512];
  if (np_dir_make_temp("/tmp", "geo_set_", 8, dir, sizeof dir) != NP_FIO_OK)
    throw geo_writer_error("cannot make a temporary directory");
  dir_ = dir;
  geo_write_set(set, dir_, options);
}

geo_temp_set::~geo_temp_set() {
  std::error_code ignored;
  // The overload with an error code is used because a file system error thrown out of a destructor
  // would end the program.
  std::filesystem::remove_all(dir_, ignored);
}

namespace {

/* Appends one record packed from values to a file of the set. */
struct appender {
  const geo_record_type& type;
  // Refers straight into the map of the set. References to std::map elements stay valid when other
  // files are added, which lets the generators keep several appenders open at once; the set must
  // outlive them.
  std::vector<uint8_t>& bytes;
  void add(std::initializer_list<uint32_t> values, const std::vector<std::string>& texts = {}) {
    // The numbers are given in field order, at most GEO_MAX_FIELDS of them, with a placeholder for
    // each text field that comes before a later number. Fields beyond the list stay 0.
    uint32_t v[GEO_MAX_FIELDS] = {};
    size_t i = 0;
    for (uint32_t x : values) v[i++] = x;
    size_t at = bytes.size();
    bytes.resize(at + type.size);
    geo_pack_values(type, v, texts, bytes.data() + at);
  }
};

// The name is given for record types whose data goes to a numbered file; otherwise the file name
// comes from the record type.
appender file_of(geo_data_set& set, geo_record_id id, const char* name = nullptr) {
  const geo_record_type& t = geo_record(id);
  return appender{t, set.files[name != nullptr ? name : t.name]};
}

}  // namespace

// o.zips and o.zip4_ranges must both be above 0, as the spacing of the ranges is found by dividing
// by values derived from them.
geo_data_set geo_generate_large(const geo_large_options& o) {
  geo_data_set set;
  file_of(set, GEO_REC_META).add({0, 3}, {"VERSION"});
  file_of(set, GEO_REC_META).add({0, 1}, {"REVISION"});

  /* ZIP codes 00501, 00503, ... each with a centre. */
  auto zip_of = [](uint32_t i) { return 501 + 2 * i; };
  uint32_t last_zip = zip_of(o.zips - 1);
  appender zip_index = file_of(set, GEO_REC_ZIP_INDEX);
  // The index has one record for every number from 0 to the last ZIP code, so a code is its own
  // record number. UINT32_MAX marks numbers that are no ZIP code and is written as 0, 0: with two
  // or more ZIP codes, 503 gets 1, 1 and 502 gets 0, 0.
  std::vector<uint32_t> slot(last_zip + 1, UINT32_MAX);
  for (uint32_t i = 0; i < o.zips; ++i) slot[zip_of(i)] = i;
  for (uint32_t z = 0; z <= last_zip; ++z)
    zip_index.add({slot[z] == UINT32_MAX ? 0u : 1u, slot[z] == UINT32_MAX ? 0u : slot[z]});
  // Coordinates are stored with 90 or 180 degrees added, in millionths, so that none is negative:
  // 30 degrees north is 120000000 and 80 degrees west is 100000000.
  appender zips = file_of(set, GEO_REC_ZIP, "g3zip01.dat");
  for (uint32_t i = 0; i < o.zips; ++i)
    zips.add({zip_of(i), 90000000 + 30000000 + i * 100, 180000000 - 80000000 + i * 100,
              1001 + i % 90000, 100 + i, i % 10000, i % 99999, i % 9999, i % 99999});

  /* ZIP+4 ranges spread evenly over the ZIP codes, in blocks of 2000. */
  const uint32_t per_zip = (o.zip4_ranges + o.zips - 1) / o.zips;
  // The number of ranges per ZIP code is rounded up, so the last ZIP codes may have fewer. The
  // width is rounded down: three ranges are 3333 add-ons wide and end at 9998, which leaves 9999
  // in no range.
  const uint32_t width = 10000 / per_zip;
  appender zfr = file_of(set, GEO_REC_ZFR, "g3zfr01.dat");
  appender zfr_index = file_of(set, GEO_REC_ZFR_INDEX);
  // Each index record holds the first and last key of its block, then the first record number and
  // the count. With 4500 ranges the blocks start at 0, 2000 and 4000, and the last one counts 500.
  for (uint32_t r = 0, block = 0; r < o.zip4_ranges; r += 2000, ++block) {
    uint32_t n = o.zip4_ranges - r < 2000 ? o.zip4_ranges - r : 2000;
    uint32_t a = r, b = r + n - 1;
    zfr_index.add({zip_of(a / per_zip), (a % per_zip) * width, zip_of(b / per_zip),
                   (b % per_zip) * width + width - 1, 1, r, n});
  }
  for (uint32_t r = 0; r < o.zip4_ranges; ++r) {
    uint32_t z = r / per_zip, k = r % per_zip;
    zfr.add({zip_of(z), k * width, k * width + width - 1, 120000000 + r % 1000000, 100000000 + r % 1000000,
             1001 + z % 90000, 100 + r % 900000, r % 10000, r % 99999, r % 9999, r % 99999});
  }

  /* Delivery points, one per ZIP+4 range from the first on, with chains. */
  appender dp = file_of(set, GEO_REC_DP, "g3dpr01.dat");
  appender dp_index = file_of(set, GEO_REC_DP_INDEX);
  appender cor = file_of(set, GEO_REC_POINT, "g3cor01.dat");
  // Each delivery-point record takes over the ZIP code and add-ons of the range with the same
  // number, so there cannot be more of them than ranges.
  uint32_t dp_count = o.dp_records < o.zip4_ranges ? o.dp_records : o.zip4_ranges;
  for (uint32_t r = 0; r < dp_count; r += 1000) {
    uint32_t n = dp_count - r < 1000 ? dp_count - r : 1000;
    uint32_t a = r, b = r + n - 1;
    dp_index.add({zip_of(a / per_zip), (a % per_zip) * width, 0, zip_of(b / per_zip),
                  (b % per_zip) * width + width - 1, 99, 1, r, n});
  }
  for (uint32_t r = 0; r < dp_count; ++r) {
    uint32_t z = r / per_zip, k = r % per_zip;
    // The chain of record r starts at point r * chain_points. That holds because the loop below
    // appends exactly chain_points points per record in the same order: with 4 points each, record
    // 2 owns points 8 to 11.
    uint32_t values[GEO_MAX_FIELDS] = {zip_of(z), k * width, 0, zip_of(z), k * width + width - 1, 99,
                                       0, 0, r % 3, r * o.chain_points, o.chain_points, r % 9999,
                                       1001 + z % 90000, r % 99999, r % 99999, r % 999999, r % 9999, r % 99999};
    size_t at = dp.bytes.size();
    dp.bytes.resize(at + dp.type.size);
    geo_pack_values(dp.type, values, {std::to_string(100 + r % 100), std::to_string(198 + r % 100)},
                    dp.bytes.data() + at);
    for (uint32_t p = 0; p < o.chain_points; ++p) cor.add({120000000 + r % 100000 + p * 10, 100000000 + r % 100000});
  }

  file_of(set, GEO_REC_PMSA).add({1120, 1122});
  file_of(set, GEO_REC_PMSA).add({5600, 5602});

  /* Canadian postal codes: 1000 first halves of 10 codes each. */
  appender can_index = file_of(set, GEO_REC_CAN_INDEX);
  appender can = file_of(set, GEO_REC_CAN);
  for (uint32_t i = 0; i < 1000; ++i) {
    // Ten second halves belong to each first half, so the start i * 10 and the count 10 must match
    // the inner loop that appends them.
    can_index.add({i * 57, i * 10, 10});
    for (uint32_t k = 0; k < 10; ++k) can.add({k * 20, 135000000 + i, 104000000 + k, 613});
  }

  /* Area codes 201.. with 20 exchanges each, and their overlays. */
  appender fon_index = file_of(set, GEO_REC_FON_INDEX);
  appender fon = file_of(set, GEO_REC_FON);
  appender ovr = file_of(set, GEO_REC_OVR);
  for (uint32_t a = 0; a < 300; ++a) {
    fon_index.add({201 + a, 1, a % 75, a % 9999, a * 20, 20});
    // Area codes at odd a get a record whose overlay is 0, so the file has a record for each area
    // code, with and without an overlay.
    ovr.add({201 + a, a % 2 == 0 ? 900 - a : 0});
    for (uint32_t x = 0; x < 20; ++x) fon.add({200 + x * 30, 0, 1001 + a, a, 0, x % 4}, {"CITY " + std::to_string(a)});
  }

  /* Counties with their metro codes, and ZIP area-code ranges. */
  appender cnt_index = file_of(set, GEO_REC_CNT_INDEX);
  appender cnt = file_of(set, GEO_REC_CNT);
  appender cms = file_of(set, GEO_REC_CMS);
  for (uint32_t c = 0; c < 3000; ++c) {
    cnt_index.add({1001 + c * 30, c});
    cnt.add({0, c % 75, 5, 0, c % 7, 10000 + c, 500 + c}, {"COUNTY " + std::to_string(c), "SEAT"});
    // Written in step with the county index, one for one: an index and a metro file of different
    // lengths are reported as bad data by the engine.
    cms.add({c % 9999, 0});
  }
  appender zac = file_of(set, GEO_REC_ZAC);
  // The second number is the distance from the first to the last ZIP code of the range: the first
  // range is 501 to 581 and the next starts at 591, so the codes between lie in none. The area
  // codes stay within the 300 written above.
  for (uint32_t i = 0; i < 1000; ++i) zac.add({501 + i * 90, 80, 201 + i % 300});
  return set;
}

namespace {

/* The index of a state or province code in its dictionary. */
uint32_t state_code(const char* code) {
  // Finds the number that a state field stores, for generators that pack numbers directly. An
  // unknown code throws, so a misspelt state cannot become a wrong number.
  for (uint32_t i = 0; i < geo_dict_state.size; ++i)
    if (strcmp(geo_dict_state.entries[i], code) == 0) return i;
  throw geo_writer_error(std::string("no state code ") + code);
}

/* Stored coordinates of signed microdegrees. */
uint32_t stored_lat(int64_t micro) { return uint32_t(micro + 90000000); }
// The parameter is signed and wide so that western longitudes can be passed as they are: -67000800
// becomes 112999200.
uint32_t stored_lon(int64_t micro) { return uint32_t(micro + 180000000); }

}  // namespace

geo_data_set geo_generate_sample() {
  geo_data_set set;
  file_of(set, GEO_REC_META).add({0, 3}, {"VERSION"});
  file_of(set, GEO_REC_META).add({0, 1}, {"REVISION"});
  const char* const us_states[] = {"AL", "AZ", "CA", "CO", "FL", "GA", "IL", "IN", "MA", "MI",
                                   "MN", "MO", "NC", "NJ", "NY", "OH", "PA", "TX", "VA", "WA"};

  /* ZIP codes: 3,000 of them, 10001 + 23 i (60601 among them); county i / 10,
  ** metro area and CBSA i / 100. */
  constexpr uint32_t zips = 3000;
  // The last code is 10001 + 23 * 2999 = 78978. Because 60601 is number 2200, it falls in county
  // 220 and metro area 22.
  auto zip_of = [](uint32_t i) { return 10001 + 23 * i; };
  // Latitudes run from 25 to 49 degrees north in quarter degrees: 60601 % 97 is 73, which gives
  // 43.25 degrees.
  auto lat_of = [](uint32_t zip) { return int64_t(25000000) + int64_t(zip % 97) * 250000; };
  // Longitudes go steadily west from 67.0008 degrees for 10001 to 122.1824 for 78978. The
  // conversion to a signed type must come before the minus sign, and zip must be at least 10000,
  // as the subtraction is unsigned.
  auto lon_of = [](uint32_t zip) { return -(int64_t(67000000) + int64_t(zip - 10000) * 800); };
  // Ten ZIP codes share a county, so the argument runs from 0 to 299, the same three hundred
  // counties that are written near the end.
  auto fips_of = [](uint32_t county) { return 1001 + 10 * county; };
  auto msa_of = [](uint32_t i) { return 1000 + 20 * (i / 100); };
  std::vector<uint32_t> slot(zip_of(zips - 1) + 1, UINT32_MAX);
  for (uint32_t i = 0; i < zips; ++i) slot[zip_of(i)] = i;
  appender zip_index = file_of(set, GEO_REC_ZIP_INDEX);
  for (uint32_t z = 0; z < slot.size(); ++z)
    zip_index.add({slot[z] == UINT32_MAX ? 0u : 1u, slot[z] == UINT32_MAX ? 0u : slot[z]});
  appender zip_file = file_of(set, GEO_REC_ZIP, "g3zip01.dat");
  for (uint32_t i = 0; i < zips; ++i) {
    const uint32_t z = zip_of(i);
    // The 1000 here differs from the 1001 + k of the ranges below, so an answer taken from a ZIP
    // centre can be told from one taken from a range.
    zip_file.add({z, stored_lat(lat_of(z)), stored_lon(lon_of(z)), fips_of(i / 10), 100 + i, 1000, 20000 + i / 10,
                  msa_of(i), 10000 + 20 * (i / 100)});
  }

  /* ZIP+4 ranges: ten a ZIP code, add-ons 1000 k to 1000 k + 499; an add-on
  ** from 1000 k + 500 to 1000 k + 999 lies in none. */
  appender zfr = file_of(set, GEO_REC_ZFR, "g3zfr01.dat");
  appender zfr_index = file_of(set, GEO_REC_ZFR_INDEX);
  std::vector<std::pair<uint32_t, uint32_t>> ranges; /* (ZIP number i, k) in key order */
  for (uint32_t i = 0; i < zips; ++i)
    for (uint32_t k = 0; k < 10; ++k) ranges.push_back({i, k});
  for (size_t r = 0; r < ranges.size(); ++r) {
    const auto [i, k] = ranges[r];
    const uint32_t z = zip_of(i);
    // Each range lies a little north and east of the ZIP centre: k = 3 covers add-ons 3000 to 3499
    // and is moved by 3000 millionths of a degree in latitude and 1500 in longitude.
    zfr.add({z, 1000 * k, 1000 * k + 499, stored_lat(lat_of(z) + 1000 * k), stored_lon(lon_of(z) + 500 * k),
             fips_of(i / 10), 100 + i, 1001 + k, 20000 + i / 10, msa_of(i), 10000 + 20 * (i / 100)});
  }
  // The 30,000 ranges make 15 index records. A block of 2000 is exactly 200 ZIP codes, so it
  // begins with add-on 0 and ends with add-on 9499 of its last one.
  for (size_t r = 0; r < ranges.size(); r += 2000) {
    const size_t last = std::min(ranges.size(), r + 2000) - 1;
    zfr_index.add({zip_of(ranges[r].first), 1000 * ranges[r].second, zip_of(ranges[last].first),
                   1000 * ranges[last].second + 499, 1, uint32_t(r), uint32_t(last - r + 1)});
  }

  /* Delivery points: every ZIP+4 range of every twentieth ZIP code has two
  ** street segments, the even side (delivery points 0 to 49, houses 100 to
  ** 148) and the odd side (50 to 99, houses 151 to 199), so that a house's
  ** delivery point (the last two digits of its number) lies on its own
  ** side; each a chain of three points going east. */
  appender dp = file_of(set, GEO_REC_DP, "g3dpr01.dat");
  appender dp_index = file_of(set, GEO_REC_DP_INDEX);
  appender cor = file_of(set, GEO_REC_POINT, "g3cor01.dat");
  // Here zip is the number i of the ZIP code, not the code itself; side is 0 for even houses and 1
  // for odd ones. The list is built in key order, and its positions become the record numbers.
  struct segment { uint32_t zip, k, side; };
  std::vector<segment> segments;
  for (uint32_t i = 0; i < zips; i += 20)
    for (uint32_t k = 0; k < 10; ++k)
      for (uint32_t side = 0; side < 2; ++side) segments.push_back({i, k, side});
  for (size_t s = 0; s < segments.size(); ++s) {
    const segment& g = segments[s];
    const uint32_t z = zip_of(g.zip);
    // Segment s owns points 3 * s to 3 * s + 2, which relies on the loop below adding three points
    // for each segment in the same order. The 150 chosen ZIP codes give 3000 segments and 9000
    // points.
    const uint32_t values[GEO_MAX_FIELDS] = {z, 1000 * g.k, 50 * g.side, z, 1000 * g.k + 499, 50 * g.side + 49,
                                             0, 0, g.side == 0 ? 1u : 2u, uint32_t(3 * s), 3, msa_of(g.zip),
                                             fips_of(g.zip / 10), 20000 + g.zip / 10, 30000 + g.zip / 10,
                                             100 + g.zip, 1001 + g.k, 10000 + 20 * (g.zip / 100)};
    const size_t at = dp.bytes.size();
    dp.bytes.resize(at + dp.type.size);
    geo_pack_values(dp.type, values, {g.side == 0 ? "100" : "151", g.side == 0 ? "148" : "199"}, dp.bytes.data() + at);
    // The chain starts at the longitude of the ZIP+4 range and ends 1000 millionths of a degree
    // east of it; the odd side lies 100 millionths north of the even one. p is signed because it
    // is added to a negative longitude.
    for (int64_t p = 0; p < 3; ++p)
      cor.add({stored_lat(lat_of(z) + 1000 * g.k + 100 * g.side), stored_lon(lon_of(z) + 500 * g.k + 500 * p)});
  }
  for (size_t s = 0; s < segments.size(); s += 1000) {
    const size_t last = std::min(segments.size(), s + 1000) - 1;
    const segment &a = segments[s], &b = segments[last];
    // The last key must take the end of the last segment, not its start, or the delivery points of
    // that segment would fall outside the block. There are three blocks, each of 50 ZIP codes.
    dp_index.add({zip_of(a.zip), 1000 * a.k, 50 * a.side, zip_of(b.zip), 1000 * b.k + 499, 50 * b.side + 49, 1,
                  uint32_t(s), uint32_t(last - s + 1)});
  }

  /* Metro areas: every third a PMSA inside a consolidated area (its code
  ** plus 2), the next one a PMSA of none. */
  appender pms = file_of(set, GEO_REC_PMSA);
  // The remaining third gets no record at all, so all three cases occur: 1000 is paired with 1002,
  // 1020 with 0, and 1040 is absent. The thirty codes are those that msa_of gives.
  for (uint32_t j = 0; j < 30; ++j)
    if (j % 3 != 2) pms.add({1000 + 20 * j, j % 3 == 0 ? 1002 + 20 * j : 0});

  /* Canadian postal codes: K, L, M or N, a digit, A, B, C or E, 0 or 1;
  ** then A, B, C, E or G and 1 or 2 (3,200 codes, K1A 0B1 among them). */
  int32_t letter[256];
  geo_fill_letters(letter);
  appender can_index = file_of(set, GEO_REC_CAN_INDEX);
  appender can = file_of(set, GEO_REC_CAN);
  uint32_t can_count = 0;
  for (char l1 : {'K', 'L', 'M', 'N'})
    for (uint32_t d1 = 0; d1 < 10; ++d1)
      for (char l2 : {'A', 'B', 'C', 'E'})
        for (uint32_t d2 = 0; d2 < 2; ++d2) {
          // Packs the first half as one number, the first letter weighing most, with 24 values for
          // the second letter. With letter numbers 9 and 0 and digits 1 and 0 this is ((9 * 10 +
          // 1) * 24 + 0) * 10 + 0 = 21840.
          const uint32_t pc1 = ((uint32_t(letter[uint8_t(l1)]) * 10 + d1) * 24 + uint32_t(letter[uint8_t(l2)])) * 10 + d2;
          // can_count is still the number of the first record of this half, so the index record
          // must be added before the loops below advance it. The 10 is their five letters times
          // two digits.
          can_index.add({pc1, can_count, 10});
          // These four area codes also appear in the telephone data below, so the area code of a
          // Canadian postal code can be looked up there.
          const uint32_t area = l1 == 'K' ? 613 : l1 == 'L' ? 905 : l1 == 'M' ? 416 : 519;
          for (char l3 : {'A', 'B', 'C', 'E', 'G'})
            for (uint32_t d3 = 1; d3 <= 2; ++d3) {
              // The longitude sum is unsigned, so the minus sign wraps it round; the conversion to
              // 32 bits in stored_lon undoes that. A sum of 75102000 becomes 4219865296, and
              // adding 180000000 and keeping 32 bits gives 104898000, which is 180000000 -
              // 75102000.
              can.add({uint32_t(letter[uint8_t(l3)]) * 10 + d3, stored_lat(42000000 + d1 * 500000 + d2 * 20000 + d3 * 1000),
                       stored_lon(-(75000000 + uint32_t(letter[uint8_t(l2)]) * 100000 + uint32_t(letter[uint8_t(l3)]) * 1000)),
                       area});
              ++can_count;
            }
        }

  /* Telephone area codes: 201 + 3 j in the United States (312 among them)
  ** and 416, 519, 613 and 905 in Ontario, thirty exchanges each, 200 +
  ** 11 x; their overlays. */
  std::vector<uint32_t> areas;
  for (uint32_t j = 0; j < 100; ++j) areas.push_back(201 + 3 * j);
  for (uint32_t a : {416u, 519u, 613u, 905u}) areas.push_back(a);
  // Code 416 belongs between 414 and 417, so appending the Canadian codes breaks the order.
  // Sorting must come before the loop, as the position n also fixes where the exchanges of an area
  // code start.
  std::sort(areas.begin(), areas.end());
  appender fon_index = file_of(set, GEO_REC_FON_INDEX);
  appender fon = file_of(set, GEO_REC_FON);
  appender ovr = file_of(set, GEO_REC_OVR);
  for (size_t n = 0; n < areas.size(); ++n) {
    const uint32_t a = areas[n];
    const bool canada = a == 416 || a == 519 || a == 613 || a == 905;
    // The 1 marks the United States and the 0 Canada. The exchanges start at record n * 30, which
    // holds only while the loop below adds exactly thirty for each area code.
    fon_index.add({a, canada ? 0u : 1u, canada ? state_code("ON") : state_code(us_states[a % 20]),
                   1000 + 20 * (a % 30), uint32_t(n * 30), 30});
    for (uint32_t x = 0; x < 30; ++x)
      fon.add({200 + 11 * x, 0, fips_of((a + x) % 300), 1000 + 20 * ((a + x) % 30), 0, x % 4},
              {"TOWN " + std::to_string(a) + " " + std::to_string(x + 1)});
    // Only these three area codes get an overlay record; the others have none, unlike in the large
    // set. Adding them inside this loop keeps the file in area-code order.
    if (a == 312) ovr.add({a, 872});
    if (a == 416) ovr.add({a, 647, 437});
    if (a == 613) ovr.add({a, 343});
  }

  /* Counties, three hundred, with their metro codes; the area code of each
  ** run of thirty ZIP codes. */
  appender cnt_index = file_of(set, GEO_REC_CNT_INDEX);
  appender cnt = file_of(set, GEO_REC_CNT);
  appender cms = file_of(set, GEO_REC_CMS);
  for (uint32_t c = 0; c < 300; ++c) {
    cnt_index.add({fips_of(c), c});
    cnt.add({0, state_code(us_states[c % 20]), 5 + c % 4, 0, 0, 10000 + 1000 * c, 500 + c},
            {"COUNTY " + std::to_string(c + 1), "SEAT " + std::to_string(c + 1)});
    // County c holds ZIP codes number 10 c to 10 c + 9, which all share one metro area, so the
    // first of them stands for the county. One record is written per county, in step with the
    // index.
    cms.add({msa_of(10 * c), 0});
  }
  appender zac = file_of(set, GEO_REC_ZAC);
  // Each range runs from its first ZIP code to its thirtieth, 23 * 29 = 667 further on. Code 60601
  // is number 2200, so b is 73, the range is 60371 to 61038 and the area code is 201 + 219 = 420,
  // one of the hundred written above.
  for (uint32_t b = 0; b < zips / 30; ++b) zac.add({zip_of(30 * b), 23 * 29, 201 + 3 * b});
  return set;
}

}  // namespace geo::testing

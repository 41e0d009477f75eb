/*
** geo_writer.h: the test writer of synthetic geocoder data sets, the only
** source of data on this machine. It packs records through the library's
** own field tables (geo_tables.cc) by the coding rules, from small text
** descriptions (testdata/geocoder/, samples/geocoder/) or from the large
** generator, and writes a whole data directory: the version-3 names, or the
** version-2 names for the files that have one, with chosen files left out,
** cut short, corrupted or replaced for the failure cases. Test code only:
** the library never writes a file.
**
** Description format, one line per record:
**   # a comment            (blank lines too)
**   file g3zip.idx         the following records go into this file
**   @1234 file_id=1 offset=0
**                          fields by name; "@N" puts the record at record
**                          number N (the records between are zero); a record
**                          without it follows the one before
** A number is decimal; a dictionary field takes its code ("NY", "E", " ")
** or "#N" for a raw index; a text field takes a word or "a quoted text".
** Fields left out are zero (a text of spaces, dictionary index 0).
**
** Tested by geo_writer_test.cc.
*/
#ifndef GEOCODER_TESTING_GEO_WRITER_H
#define GEOCODER_TESTING_GEO_WRITER_H

#include <stdint.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "geo_coding.h"

namespace geo::testing {

/* A fault in a description or a value that does not fit its field. */
struct geo_writer_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/* A data set in memory: file name (version-3 name) to its bytes. */
struct geo_data_set {
  std::map<std::string, std::vector<uint8_t>> files;
};

/* Writes text into n 6-bit codes from bit pos of a zero-filled buffer,
** padded with spaces; returns the new position. Throws for a character
** that cannot be stored or a text longer than n. */
uint32_t geo_put_text(uint8_t* buffer, uint32_t pos, const std::string& text, uint32_t n);

/* Packs one record: values[i] for field i (numbers, dictionary indexes),
** texts[k] for the k-th text field (missing texts are spaces); out gets
** type.size bytes. Throws for a value wider than its field. */
void geo_pack_values(const geo_record_type& type, const uint32_t* values,
                     const std::vector<std::string>& texts, uint8_t* out);

/* Packs one record from fields by name, values as in a description. */
std::vector<uint8_t> geo_pack(const geo_record_type& type,
                              const std::vector<std::pair<std::string, std::string>>& fields);

/* A data set from a description text; throws with the line number. */
geo_data_set geo_parse_description(const std::string& text);
/* The same from a description file. */
geo_data_set geo_read_description(const std::string& path);

/* How a data set goes to disk. */
struct geo_write_options {
  bool version2_names = false;            /* files with a version-2 name are written under it */
  std::set<std::string> omit;             /* version-3 names of files left out */
  std::map<std::string, size_t> cut;      /* files cut to this many bytes */
  std::map<std::string, std::pair<size_t, uint8_t>> corrupt; /* byte offset XOR-ed with the mask */
  std::map<std::string, std::vector<uint8_t>> replace;       /* files written with these bytes */
};

/* Writes the data set into dir (which must exist). Throws when a file
** cannot be written. */
void geo_write_set(const geo_data_set& set, const std::string& dir, const geo_write_options& options = {});

/* The on-disk name of a version-3 file name under the options. */
std::string geo_disk_name(const std::string& name, const geo_write_options& options);

/* A data directory written into a new directory under /tmp, removed with
** everything in it when the object goes. Throws when it cannot be made. */
class geo_temp_set {
 public:
  explicit geo_temp_set(const geo_data_set& set, const geo_write_options& options = {});
  ~geo_temp_set();
  geo_temp_set(const geo_temp_set&) = delete;
  geo_temp_set& operator=(const geo_temp_set&) = delete;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

/* The large generator's sizes. */
struct geo_large_options {
  uint32_t zips = 40000;        /* ZIP codes */
  uint32_t zip4_ranges = 1000000; /* ZIP+4 ranges */
  uint32_t dp_records = 200000; /* delivery-point records */
  uint32_t chain_points = 4;    /* points of each coordinate chain */
};
/* A large, consistent data set of version 3, revision 1, with every file. */
geo_data_set geo_generate_large(const geo_large_options& options = {});

/* The sample data set (samples/geocoder/README.md describes its keys):
** version 3, revision 1, every file, 3,000 ZIP codes with ten ZIP+4 ranges
** each, street segments with delivery points for every twentieth ZIP code,
** 3,200 Canadian postal codes, 104 area codes of thirty exchanges, 300
** counties. */
geo_data_set geo_generate_sample();

}  // namespace geo::testing

#endif /* GEOCODER_TESTING_GEO_WRITER_H */

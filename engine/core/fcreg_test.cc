// Tests of the file-code registry: its fixed rows and counts, the two
// look-ups (definitions without the product, data types with it), the
// first-row rule and the check of names that become parts of file names.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "vq_test_env.h"
#include "vqi_fcreg.h"
#include "vqi_rc.h"

namespace {

struct FixedRow {
  uint32_t product;
  int32_t locale;
  int32_t type;
  const char* release;
  const char* name;
  const char* code;
};

// The rows the registry must hold exactly; the first seven in this order.
const FixedRow kOrdered[] = {
    {1, 3710, 9, "22", "Name", "N03"},
    {1, 3710, 5, "22", "Address", "ZA9"},
    {1, 800140, 7, "22", "Name", "N01"},
    {1, 800140, 6, "22", "Name", "N02"},
    {1, 800140, 0, "22", "Proper (Name)", "N80"},
    {1, 800000, 9, "2007A", "Country (2 Char to 3 Char)", "W18"},
    {1, 800000, -2, "2007A", "Notes", "W30"},
};
const FixedRow kPhone = {1, 29840, -2, "2008A", "Phone", "P00"};

int row_index(const FixedRow& f) {
  for (int i = 0; i < VQ_FCREG_ROW_COUNT; i++) {
    const vq_file_code_row& r = vqi_file_code_rows[i];
    if (r.product == f.product && r.locale_code == f.locale && r.type == f.type &&
        std::string(r.release) == f.release && std::string(r.name) == f.name &&
        std::string(r.code) == f.code)
      return i;
  }
  return -1;
}

TEST(FileCodeRegistry, HoldsTheFixedRowsInTheirOrder) {
  int last = -1;
  for (const FixedRow& f : kOrdered) {
    int at = row_index(f);
    ASSERT_GE(at, 0) << f.name << " " << f.release;
    EXPECT_GT(at, last) << f.name;
    last = at;
  }
  EXPECT_GE(row_index(kPhone), 0);
}

TEST(FileCodeRegistry, CountsPerReleaseTypeAndProduct) {
  std::map<std::string, int> per_release;
  std::map<int32_t, int> per_type;
  std::set<uint32_t> products;
  std::set<int32_t> locales;
  std::set<std::string> datatype_releases;
  for (const vq_file_code_row& r : vqi_file_code_rows) {
    per_release[r.release]++;
    per_type[r.type]++;
    products.insert(r.product);
    locales.insert(r.locale_code);
    if (r.type == VQ_FCREG_TYPE_DATATYPE) datatype_releases.insert(r.release);
    EXPECT_EQ(3u, strlen(r.code)) << r.name;
  }
  const std::map<std::string, int> releases = {
      {"2007A", 125},  {"2008A", 1599}, {"2009A", 1866}, {"2009B", 1856}, {"2010A", 2014},
      {"2010B", 1992}, {"2011A", 2027}, {"2012A", 2104}, {"2013A", 2239}, {"22", 1730}};
  EXPECT_EQ(releases, per_release);
  // Parse, Standardization, Match, data types, Case, Locale Guess,
  // Identification, Gender, Pattern, Extraction, Language Guess.
  const std::map<int32_t, int> types = {{7, 4428}, {9, 3597}, {6, 3540}, {-2, 2901},
                                        {0, 1298}, {5, 875},  {3, 456},  {2, 279},
                                        {8, 119},  {1, 33},   {4, 26}};
  EXPECT_EQ(types, per_type);
  EXPECT_EQ(VQ_FCREG_DATATYPE_ROWS, per_type[VQ_FCREG_TYPE_DATATYPE]);
  EXPECT_EQ((std::set<uint32_t>{1, 2, 7}), products);
  EXPECT_EQ(60u, locales.size());
  EXPECT_EQ((std::set<std::string>{"2007A", "2008A", "2009A", "2009B", "2010A", "2010B", "2011A",
                                   "2012A", "2013A"}),
            datatype_releases);
}

// Within one release and locale no two rows of different keys share a code,
// so no two registered files of one knowledge base share a file name.
TEST(FileCodeRegistry, CodesAreUniquePerReleaseAndLocale) {
  std::map<std::tuple<std::string, int32_t, std::string>, int> seen;
  for (int i = 0; i < VQ_FCREG_ROW_COUNT; i++) {
    const vq_file_code_row& r = vqi_file_code_rows[i];
    auto key = std::make_tuple(std::string(r.release), r.locale_code, std::string(r.code));
    auto [it, fresh] = seen.emplace(key, i);
    EXPECT_TRUE(fresh) << r.release << " " << r.locale_code << " " << r.code << " rows "
                       << it->second << " and " << i;
  }
}

TEST(FileCodeRegistry, DefinitionLookups) {
  struct Case {
    int32_t locale;
    int32_t type;
    const char* release;
    const char* name;
    const char* code;  // nullptr: no row
  } cases[] = {
      {3710, 9, "22", "Name", "N03"},
      {800140, 0, "22", "Proper (Name)", "N80"},
      {800000, 9, "2007A", "Country (2 Char to 3 Char)", "W18"},
      {3710, 9, "2007A", "Name", nullptr},       // a release without it: the long form
      {3710, 9, "22", "name", nullptr},          // names compare with case
      {3710, 9, "22", "Name ", nullptr},         // and byte for byte
      {3710, 5, "22", "Name", nullptr},          // another type
      {800000, -2, "2007A", "Notes", nullptr},   // data-type rows are not definitions'
  };
  for (const Case& c : cases) {
    const vq_file_code_row* row = vqi_file_code_find_defn(c.locale, c.type, c.release, c.name);
    if (c.code == nullptr) {
      EXPECT_EQ(nullptr, row) << c.name << " " << c.release;
    } else {
      ASSERT_NE(nullptr, row) << c.name;
      EXPECT_STREQ(c.code, row->code);
    }
  }
  EXPECT_EQ(nullptr, vqi_file_code_find_defn(3710, 9, nullptr, "Name"));
  EXPECT_EQ(nullptr, vqi_file_code_find_defn(3710, 9, "22", nullptr));
}

TEST(FileCodeRegistry, DatatypeLookupsCompareTheProduct) {
  const vq_file_code_row* row = vqi_file_code_find_datatype(1, "2008A", 29840, "Phone");
  ASSERT_NE(nullptr, row);
  EXPECT_STREQ("P00", row->code);
  EXPECT_EQ(nullptr, vqi_file_code_find_datatype(2, "2008A", 29840, "Phone"));
  EXPECT_EQ(nullptr, vqi_file_code_find_datatype(1, "2099Z", 29840, "Phone"));
  EXPECT_EQ(nullptr, vqi_file_code_find_datatype(1, "2008A", 29840, "PHONE"));
  row = vqi_file_code_find_datatype(1, "2007A", 800000, "Notes");
  ASSERT_NE(nullptr, row);
  EXPECT_STREQ("W30", row->code);
  // The sample knowledge base (product 1, 2013A) keeps the long names of
  // its ENUSA data types.
  for (const char* name : {"Name", "Address", "Phone"})
    EXPECT_EQ(nullptr, vqi_file_code_find_datatype(1, "2013A", 29840, name)) << name;
}

// A key that occurs twice is found in its first row.
TEST(FileCodeRegistry, TheFirstOfTwoRowsWins) {
  int twice = 0;
  std::map<std::tuple<uint32_t, int32_t, int32_t, std::string, std::string>, int> first;
  for (int i = 0; i < VQ_FCREG_ROW_COUNT; i++) {
    const vq_file_code_row& r = vqi_file_code_rows[i];
    auto key = std::make_tuple(r.product, r.locale_code, r.type, std::string(r.release),
                               std::string(r.name));
    auto [it, fresh] = first.emplace(key, i);
    if (fresh) continue;
    twice++;
    const vq_file_code_row* found =
        r.type == VQ_FCREG_TYPE_DATATYPE
            ? vqi_file_code_find_datatype(r.product, r.release, r.locale_code, r.name)
            : vqi_file_code_find_defn(r.locale_code, r.type, r.release, r.name);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(&vqi_file_code_rows[it->second], found) << r.name;
    EXPECT_STRNE(r.code, found->code);
  }
  EXPECT_GT(twice, 0);
  EXPECT_LT(twice, 10);
}

TEST(FileNamePart, RefusesNamesThatLeaveTheDirectory) {
  vqtest::TempDir dir;
  vqtest::Session h;
  ASSERT_EQ(0, vq_init2(h.out(), vqtest::make_home(dir).c_str(), nullptr));
  struct Case {
    const char* name;
    int rc;
  } cases[] = {{"Phone", 0},           {"State - Province", 0}, {"A.B", 0},
               {"Zip/Postal", VQ_E_ARG}, {"Back\\Slash", VQ_E_ARG}, {"..", VQ_E_ARG},
               {"x..y", VQ_E_ARG},      {"/", VQ_E_ARG}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.rc, vqi_file_name_part_check(h, c.name)) << c.name;
    if (c.rc != 0) {
      vqtest::LastError e = vqtest::last_error(h);
      EXPECT_NE(std::string::npos, e.text.find(c.name)) << e.text;
    }
  }
}

}  // namespace

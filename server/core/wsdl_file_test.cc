/*
** Job WSDL files on a temporary jobs root: where a file lies, the bytes
** round trip, refused and forged images, deleting with the ".wsdl"
** directory, the scan's skipped places and the load into a cache.
*/
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sec_fixture.h"
#include "wsdl_cache.h"
#include "tempdir_testing.h"

namespace {

namespace fs = std::filesystem;

/* A little-endian image builder for forged files. */
struct image {
  std::string bytes;
  image& raw(const std::string& s) {
    bytes += s;
    return *this;
  }
  image& u32(uint32_t v) {
    for (int i = 0; i < 4; i++) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  image& text(const std::string& s) {
    bytes += s;
    bytes.push_back('\0');
    return *this;
  }
  /* A well-formed file of one data service with one input table. */
  static image good(const std::string& uid = "00000000000abc12", const std::string& name = "sub\\orders") {
    image i;
    i.raw("VQ").u32(1).text(name).u32(0).text("Orders by region").text(uid);
    i.u32(2).text("REGION").text("MONTH");
    i.u32(1).text("").u32(2).text("ID").u32(2).u32(10).text("NAME").u32(4).u32(40);
    i.u32(1).text("TOTAL");
    i.u32(0);
    i.u32(1234);
    return i;
  }
};

int decode(const std::string& bytes, job_wsdl* e) {
  return wsdl_file_decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), e);
}

class WsdlFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.path() + "/";
    for (auto [dir, name] : {std::pair{core_.data_svc_dir, "data_services/"},
                             std::pair{core_.proc_svc_dir, "process_services/"},
                             std::pair{core_.batch_jobs_dir, "batch_jobs/"}}) {
      snprintf(dir, ZNS_PATH_SIZE, "%s%s", root_.c_str(), name);
      fs::create_directories(dir);
    }
    core_.wh_lock = vqLockCreate(0, 0);
  }
  void TearDown() override { wsdl_cache_free_all(&core_); }
  std::string ds(const std::string& rel) const { return std::string(core_.data_svc_dir) + rel; }
  void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  std::vector<std::string> Loaded() const {
    std::vector<std::string> out;
    for (job_wsdl* e = core_.wsdl_cache; e; e = e->next) out.push_back(std::string(e->uid) + "::" + e->name);
    return out;
  }

  vqsrv::log_capture log_;
  vqtest::TempDir tmp_{"wsdl_file"};
  std::string root_;
  zns_core core_{};
};

TEST_F(WsdlFiles, PathLiesBesideTheJob) {
  const struct {
    int kind;
    const char* name;
    const char* expected; /* relative to the root */
  } cases[] = {
      {0, "sub\\orders", "data_services/sub/.wsdl/orders.wsdlU1"},
      {0, "orders", "data_services/.wsdl/orders.wsdlU1"},
      {0, "a\\b\\c.ddf", "data_services/a/b/.wsdl/c.ddf.wsdlU1"},
      {3, "flows\\run", "process_services/flows/.wsdl/run.wsdlU1"},
      {1, "nightly", "batch_jobs/.wsdl/nightly.wsdlU1"},
  };
  for (const auto& c : cases) {
    job_wsdl e{};
    e.kind = c.kind;
    e.name = const_cast<char*>(c.name);
    strcpy(e.uid, "U1");
    char path[WSDL_PATH_SIZE];
    ASSERT_EQ(wsdl_file_path(&core_, &e, path), 0) << c.name;
    EXPECT_EQ(path, root_ + c.expected);
  }
  /* a name that cannot fit is refused before any path is built */
  std::string longname(WSDL_PATH_SIZE, 'n');
  job_wsdl e{};
  e.name = longname.data();
  strcpy(e.uid, "U1");
  char path[WSDL_PATH_SIZE];
  EXPECT_EQ(wsdl_file_path(&core_, &e, path), -1);
  EXPECT_EQ(wsdl_file_save(&core_, &e, 3), -1);
}

TEST_F(WsdlFiles, ImageRoundTrips) {
  job_wsdl e{};
  ASSERT_EQ(decode(image::good().bytes, &e), 0);
  EXPECT_STREQ(e.name, "sub\\orders");
  EXPECT_EQ(e.kind, 0);
  EXPECT_STREQ(e.description, "Orders by region");
  EXPECT_STREQ(e.uid, "00000000000abc12");
  ASSERT_EQ(e.input_count, 2);
  EXPECT_STREQ(e.inputs[1].name, "MONTH");
  ASSERT_EQ(e.input_table_count, 1);
  EXPECT_STREQ(e.input_tables[0].name, "");
  ASSERT_EQ(e.input_tables[0].column_count, 2);
  EXPECT_STREQ(e.input_tables[0].columns[1].name, "NAME");
  EXPECT_EQ(e.input_tables[0].columns[1].type, 4);
  EXPECT_EQ(e.input_tables[0].columns[1].length, 40);
  EXPECT_EQ(e.output_count, 1);
  EXPECT_EQ(e.output_table_count, 0);
  EXPECT_EQ(e.job_mtime, 1234u);
  /* the encoder writes exactly the bytes it read */
  unsigned char* data = nullptr;
  size_t size = 0;
  ASSERT_EQ(wsdl_file_image(&e, &data, &size), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), image::good().bytes);
  free(data);
  wsdl_free_contents(&e);
}

TEST_F(WsdlFiles, RefusedImages) {
  std::string good = image::good().bytes;
  const struct {
    std::string bytes;
    int code;
    const char* what;
  } cases[] = {
      {"", -25, "empty"},
      {"V", -25, "one byte"},
      {"VQ", -1, "magic only"},
      {"XQ" + good.substr(2), -25, "another magic"},
      {image().raw("VQ").u32(2).bytes + good.substr(6), -1, "version 2"},
      {image().raw("VQ").u32(0).bytes + good.substr(6), -1, "version 0"},
      {image().raw("VQ").u32(1).raw("no end").bytes, -1, "name without its zero byte"},
      {image().raw("VQ").u32(1).text("a").u32(0).text("").text("U1").u32(0xFFFFFFFFu).bytes, -1,
       "input count -1"},
      {image().raw("VQ").u32(1).text("a").u32(0).text("").text("U1").u32(0x7FFFFFFFu).bytes, -1,
       "input count 2^31-1"},
      {image().raw("VQ").u32(1).text("a").u32(0).text("").text("U1").u32(0).u32(1).text("T").u32(0x7FFFFFFF).bytes,
       -1, "column count beyond the bytes left"},
      {image::good("ab/cd").bytes, -25, "uid with a slash"},
      {image::good("..").bytes, -25, "uid of dots"},
      {image::good("").bytes, -25, "empty uid"},
      {image::good("U1", "").bytes, -25, "empty name"},
      {image::good("U1", "..\\..\\etc").bytes, -25, "name that climbs"},
  };
  for (const auto& c : cases) {
    job_wsdl e{};
    EXPECT_EQ(decode(c.bytes, &e), c.code) << c.what;
    wsdl_free_contents(&e);
  }
  /* a file cut anywhere after its magic ends before its last field */
  for (size_t n = 2; n < good.size(); n++) {
    job_wsdl e{};
    EXPECT_EQ(decode(good.substr(0, n), &e), -1) << n << " bytes";
    wsdl_free_contents(&e);
  }
  /* a uid of 17 characters is cut to 16 */
  job_wsdl e{};
  ASSERT_EQ(decode(image::good("0123456789abcdefX").bytes, &e), 0);
  EXPECT_STREQ(e.uid, "0123456789abcdef");
  wsdl_free_contents(&e);
}

TEST_F(WsdlFiles, SaveReadAndDelete) {
  job_wsdl e{};
  ASSERT_EQ(decode(image::good("U1").bytes, &e), 0);
  ASSERT_EQ(wsdl_file_save(&core_, &e, 5), 0);
  std::string path = ds("sub/.wsdl/orders.wsdlU1");
  EXPECT_TRUE(log_.has("rid:5; created/updated WSDL file: " + path));
  job_wsdl back{};
  ASSERT_EQ(wsdl_file_read(&core_, path.c_str(), &back), 0);
  EXPECT_EQ(wsdl_interface_differs(&e, &back), 0);
  EXPECT_STREQ(back.uid, "U1");
  EXPECT_EQ(back.job_mtime, 1234u);
  wsdl_free_contents(&back);

  /* a second entry of the same job with another uid has its own file */
  job_wsdl other{};
  ASSERT_EQ(decode(image::good("U2").bytes, &other), 0);
  ASSERT_EQ(wsdl_file_save(&core_, &other, 5), 0);
  ASSERT_EQ(wsdl_file_delete(&core_, &e, 6), 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(ds("sub/.wsdl/orders.wsdlU2")));
  EXPECT_TRUE(log_.has("rid:6; deleted WSDL file: " + path));
  /* the last file takes its directory with it */
  ASSERT_EQ(wsdl_file_delete(&core_, &other, 7), 0);
  EXPECT_FALSE(fs::exists(ds("sub/.wsdl")));
  EXPECT_TRUE(fs::exists(ds("sub")));
  EXPECT_TRUE(log_.has("rid:7; deleted empty WSDL dir: " + ds("sub/.wsdl")));
  /* deleting a file that is gone is no failure and no line */
  log_.clear();
  EXPECT_EQ(wsdl_file_delete(&core_, &other, 8), 0);
  EXPECT_TRUE(log_.all().empty());
  /* files that cannot be read */
  job_wsdl none{};
  EXPECT_EQ(wsdl_file_read(&core_, ds("missing").c_str(), &none), -1);
  Write(ds(".wsdl/tiny"), "V");
  EXPECT_EQ(wsdl_file_read(&core_, ds(".wsdl/tiny").c_str(), &none), -25);
  wsdl_free_contents(&e);
  wsdl_free_contents(&other);
}

TEST_F(WsdlFiles, ScanFindsOnlyWsdlDirectories) {
  Write(ds(".wsdl/a.wsdlU1"), "x");
  Write(ds("deep/er/.wsdl/b.wsdlU2"), "x");
  Write(ds("orders.wsdlU3"), "x");             /* directly in the jobs directory */
  Write(ds("x.acl/.wsdl/c.wsdlU4"), "x");      /* inside an access-list directory */
  Write(ds(".acl/d.wsdlU5"), "x");
  int count = 0;
  wsdl_path_node* list = nullptr;
  ASSERT_EQ(wsdl_dir_scan(core_.data_svc_dir, &count, &list), 0);
  std::vector<std::string> found;
  for (wsdl_path_node* n = list; n; n = n->next) found.push_back(n->path);
  wsdl_path_list_free(list);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(found, (std::vector<std::string>{ds(".wsdl/a.wsdlU1"), ds("deep/er/.wsdl/b.wsdlU2")}));
  count = 0;
  list = nullptr;
  EXPECT_EQ(wsdl_dir_scan((root_ + "nowhere/").c_str(), &count, &list), -16);
  EXPECT_EQ(list, nullptr);
}

TEST_F(WsdlFiles, LoadFillsTheCache) {
  Write(ds("sub/.wsdl/orders.wsdl00000000000abc12"), image::good().bytes);
  Write(ds(".wsdl/cut.wsdlX"), image::good("0123456789abcdefX", "cut").bytes);
  Write(ds(".wsdl/other"), "PK\x03\x04 not ours");
  Write(ds(".wsdl/forged"), image::good("a/../../x", "forged").bytes);
  EXPECT_EQ(wsdl_cache_load_dir(&core_, core_.data_svc_dir), 0);
  EXPECT_TRUE(log_.has("found 4 files in all .wsdl subdirs"));
  EXPECT_TRUE(log_.has("inserted WSDL (00000000000abc12::sub\\orders)"));
  EXPECT_TRUE(log_.has("inserted WSDL (0123456789abcdef::cut)"));
  EXPECT_TRUE(log_.has("skipping unrecognized file: " + ds(".wsdl/other")));
  EXPECT_TRUE(log_.has("skipping unrecognized file: " + ds(".wsdl/forged")));
  EXPECT_TRUE(log_.has("count of loaded WSDLs: 2"));
  ASSERT_EQ(core_.wsdl_cache_count, 2);
  job_wsdl* e = wsdl_cache_find(&core_, 0, "sub\\orders", nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->refs, 1);
  EXPECT_NE(e->lock, nullptr);
  EXPECT_STREQ(e->request_element, "datasvc_sub_orders_in");
  EXPECT_STREQ(e->input_tables[0].element, "table_");
  EXPECT_STREQ(e->input_tables[0].row_type, "row__in");
  std::vector<std::string> first = Loaded();
  /* the same files again give the same entries */
  wsdl_cache_free_all(&core_);
  EXPECT_EQ(wsdl_cache_load_dir(&core_, core_.data_svc_dir), 0);
  EXPECT_EQ(Loaded(), first);
  EXPECT_STREQ(wsdl_cache_find(&core_, 0, "sub\\orders", nullptr)->request_element,
               "datasvc_sub_orders_in");

  /* nothing to load, and a jobs directory that is missing */
  EXPECT_EQ(wsdl_cache_load_dir(&core_, core_.proc_svc_dir), 0);
  EXPECT_TRUE(log_.has("found no WSDL files"));
  EXPECT_EQ(wsdl_cache_load_dir(&core_, (root_ + "nowhere/").c_str()), -16);
}

// Two files of one job (an older one left behind) both load; lookups find
// the one loaded last until it is removed, then the other.
TEST_F(WsdlFiles, TwoEntriesOfOneJob) {
  Write(ds(".wsdl/orders.wsdlA1"), image::good("A1", "orders").bytes);
  Write(ds(".wsdl/orders.wsdlB2"), image::good("B2", "orders").bytes);
  ASSERT_EQ(wsdl_cache_load_dir(&core_, core_.data_svc_dir), 0);
  ASSERT_EQ(core_.wsdl_cache_count, 2);
  job_wsdl* first = wsdl_cache_find(&core_, 0, "orders", nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, core_.wsdl_cache); /* the head of the list */
  std::string other = strcmp(first->uid, "A1") == 0 ? "B2" : "A1";
  EXPECT_EQ(wsdl_remove(&core_, 0, "orders", first, 0), 0);
  job_wsdl* next = wsdl_cache_find(&core_, 0, "orders", nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->uid, other);
  EXPECT_FALSE(fs::exists(ds(".wsdl/orders.wsdl") + (other == "A1" ? "B2" : "A1")));
  EXPECT_TRUE(fs::exists(ds(".wsdl/orders.wsdl") + other));
  EXPECT_EQ(wsdl_remove(&core_, 0, "orders", nullptr, 0), 0);
  EXPECT_EQ(wsdl_cache_find(&core_, 0, "orders", nullptr), nullptr);
  EXPECT_EQ(wsdl_remove(&core_, 0, "orders", nullptr, 0), -16);
  /* an entry put into the list by hand is found too */
  job_wsdl by_hand{};
  by_hand.name = const_cast<char*>("orders");
  by_hand.next = core_.wsdl_cache;
  core_.wsdl_cache = &by_hand;
  core_.wsdl_cache_count++;
  EXPECT_EQ(wsdl_cache_find(&core_, 0, "orders", nullptr), &by_hand);
  core_.wsdl_cache = by_hand.next;
  core_.wsdl_cache_count--;
}

TEST_F(WsdlFiles, LoadStopsAtABrokenFile) {
  Write(ds(".wsdl/v2.wsdlU1"), image().raw("VQ").u32(2).bytes + image::good().bytes.substr(6));
  EXPECT_EQ(wsdl_cache_load_dir(&core_, core_.data_svc_dir), -1);
  EXPECT_TRUE(log_.has("error -1 loading WSDL: " + ds(".wsdl/v2.wsdlU1")));
  EXPECT_EQ(core_.wsdl_cache_count, 0);
  fs::remove(ds(".wsdl/v2.wsdlU1"));
  std::string cut = image::good().bytes;
  Write(ds(".wsdl/cut.wsdlU1"), cut.substr(0, cut.size() - 1));
  EXPECT_EQ(wsdl_cache_load_dir(&core_, core_.data_svc_dir), -1);
  EXPECT_EQ(core_.wsdl_cache_count, 0);
}

}  // namespace

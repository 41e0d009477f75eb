/*
** The GenerateWsdl request check: which requests are refused with -20 and
** the line that says why, and the names it normalises in place.
*/
#include "soap_admin.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sec_fixture.h"

namespace {

// One job definition as a test writes it. kind is cast to the request's objectType unchecked, so a
// case can also give values the check must refuse.
struct object {
  std::string name;
  int kind;
  // Makes the entry's pointer in the list null; its definition is still built, so that the indexes
  // of defs and files stay equal.
  bool nil = false;
};

/* A request of file items (dir absent) or of one directory. */
struct request {
  // Owns the writable text that each objectName points into, which the check edits in place. A
  // copied request would still point into the one it was copied from.
  std::vector<std::string> names;
  std::vector<tolvxsd__ObjectDefinition> defs;
  std::vector<tolvxsd__ObjectDefinition*> ptrs;
  tolvxsd__ObjectDefinition dir_def{};
  tolvxsd__SendGenerateWsdlRequestType req{};

  request(const std::vector<object>& files, const object* dir) {
    // Room for every file name and the directory's: a short string may keep its text inside the
    // string object, so growing the vector would leave the earlier objectName pointers dangling.
    names.reserve(files.size() + 1);
    defs.reserve(files.size());
    for (const object& f : files) {
      names.push_back(f.name);
      tolvxsd__ObjectDefinition d{};
      d.objectName = &names.back()[0];
      d.objectType = static_cast<tolvxsd__ObjectType>(f.kind);
      defs.push_back(d);
    }
    for (size_t i = 0; i < files.size(); i++) ptrs.push_back(files[i].nil ? nullptr : &defs[i]);
    req.__sizejobFile = static_cast<int>(ptrs.size());
    req.jobFile = ptrs.empty() ? nullptr : ptrs.data();
    if (dir) {
      names.push_back(dir->name);
      dir_def.objectName = &names.back()[0];
      dir_def.objectType = static_cast<tolvxsd__ObjectType>(dir->kind);
      req.jobDir = &dir_def;
    }
  }
};

TEST(WsdlGenRequest, RefusedRequests) {
  // The empty names of kinds 1 and 2 show that the kind is checked before the name; climbing_dir
  // has a supported kind, so only its name can refuse it.
  const object data_dir{"", 0}, batch_dir{"", 1}, profile_dir{"", 2}, climbing_dir{"a\\..\\b", 0};
  const struct {
    std::vector<object> files;
    const object* dir;
    const char* line;
  } cases[] = {
      {{}, nullptr, "rid:3; no file or dir name in request"},
      {{{"a.ddf", 0}}, &data_dir, "rid:3; both file and dir names are in request"},
      {{}, &batch_dir, "rid:3; unsupported object type 1 for dir"},
      {{}, &profile_dir, "rid:3; unsupported object type 2 for dir"},
      {{}, &climbing_dir, "rid:3; invalid dir name: a\\..\\b"},
      {{{"a.ddf", 0}, {"b", 1}}, nullptr, "rid:3; unsupported object type 1 for item 1"},
      {{{"a.ddf", 4}}, nullptr, "rid:3; unsupported object type 4 for item 0"},
      {{{"..\\a.ddf", 0}}, nullptr, "rid:3; invalid file name in item 0: ..\\a.ddf"},
      {{{"a.ddf", 0}, {"", 0}}, nullptr, "rid:3; no file name is set for item 1"},
      {{{"a.ddf", 0}, {"x", 0, true}}, nullptr, "rid:3; no file name is set for item 1"},
  };
  for (const auto& c : cases) {
    // Each case has its own capture, since two cases expect the same line for item 1.
    vqsrv::log_capture log;
    request r(c.files, c.dir);
    // The check uses neither the connection nor the response, so both may be null here.
    EXPECT_EQ(wsdl_gen_request_check(nullptr, &r.req, 3, nullptr), -20) << c.line;
    EXPECT_TRUE(log.has(c.line)) << c.line;
  }
}

TEST(WsdlGenRequest, NamesAreNormalised) {
  // The first name becomes \sub\orders.ddf, then objectName moves one character on, past the
  // leading backslash; the second loses its "." step.
  request files({{"\\sub/orders.ddf", 0}, {"flows\\.\\run", 3}}, nullptr);
  ASSERT_EQ(wsdl_gen_request_check(nullptr, &files.req, 3, nullptr), 0);
  EXPECT_STREQ(files.req.jobFile[0]->objectName, "sub\\orders.ddf");
  EXPECT_STREQ(files.req.jobFile[1]->objectName, "flows\\run");
  object dir{"\\sub/deeper", 3};
  request d({}, &dir);
  ASSERT_EQ(wsdl_gen_request_check(nullptr, &d.req, 3, nullptr), 0);
  EXPECT_STREQ(d.req.jobDir->objectName, "sub\\deeper");
  // An empty directory name skips the name checks and stands for the kind's whole store.
  object whole{"", 0};
  request w({}, &whole);
  EXPECT_EQ(wsdl_gen_request_check(nullptr, &w.req, 3, nullptr), 0);
}

}  // namespace

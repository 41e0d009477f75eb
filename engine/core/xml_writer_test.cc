// The XML writer: byte-exact output for small documents, escaping, the
// indentation cap, files rewritten shorter, and read-then-write round trips
// of the good fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vq_test_env.h"
#include "vqi_file.h"
#include "vqi_lock.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"

namespace {

namespace fs = std::filesystem;

// Builds small documents through the vqi_xml calls, writes them to memory or to disk, and compares
// the bytes with literal text, with a second write or with a fixture. The fixture class holds one
// document, doc_, made before each test body and freed after it, and text_of turns a document into
// the string that the file tests use as their reference. The later tests add what lies around the
// plain write: sorting, symbolic links, locks shared between two handles, the scrambled form and
// parts of newer versions. Documents a test reads back are its own to free.
std::string fixture_dir() {
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "testdata" / "xml").string();
}

// Both ends are std::string objects, so an expected text can be put together as kHead + literals +
// kTail. Two bare literals could not be joined with +.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE tmxml SYSTEM \"tmxml.dtd\">\n"
    "<tmxml>\n";
const std::string kTail = "</tmxml>\n";

class XmlWriter : public vqtest::HandleFixture {
 protected:
  void SetUp() override {
    // The base comes first because h() reads the handle that it opens, and the create call below
    // needs that handle.
    HandleFixture::SetUp();
    ASSERT_EQ(0, vqi_xml_create(h(), "T", "1.0", &doc_));
  }
  // GoogleTest runs this even when SetUp stopped at a failed assertion, and doc_ is then still
  // null. The handle is a member of the base class, so it outlives the document.
  void TearDown() override { vqx_xml_free(h(), doc_); }
  vq_session* h() { return h_.get(); }

  // The plain text of a document, or "<rc N>" when the write fails.
  std::string text_of(vq_xml* doc, uint32_t flags = 0) {
    vq_xml_buffer buffer;
    vqi_xml_buffer_init(&buffer);
    int rc = vqi_xml_write_buffer(h(), flags, doc, &buffer);
    // The text is taken by length, not up to a NUL, and copied before the buffer is freed. A
    // failure becomes a string such as "<rc -1>", which cannot equal a document because those
    // begin with "<?xml".
    std::string text = rc == 0 ? std::string(buffer.data, buffer.length) : "<rc " + std::to_string(rc) + ">";
    vqi_xml_buffer_free(&buffer);
    return text;
  }

  vq_xml* doc_ = nullptr;
};

// A document with no records still gets its data element, with length 0 and the closing tag on its
// own line. Without columns there is no layout element.
TEST_F(XmlWriter, EmptyDocument) {
  EXPECT_EQ(kHead +
                "    <file type=\"T\" version=\"1.0\">\n"
                "        <data length=\"0\">\n"
                "        </data>\n"
                "    </file>\n" +
                kTail,
            text_of(doc_));
}

TEST_F(XmlWriter, PropertiesIncludesAndOneLineRecords) {
  vq_xml* sub = nullptr;
  // The embedded document is nested inside the include, so its lines move eight spaces to the
  // right: the outer file element stands at 4, the include at 8 and the inner file element at 12.
  ASSERT_EQ(0, vqi_xml_create(h(), "Comments", "2", &sub));
  ASSERT_EQ(0, vqi_xml_addprop(h(), sub, "Note", "inner"));
  ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, "Name", "a<b & \"c\" 'd' >"));
  // The last argument depends on the kind of reference: a document for an embedded one, a file
  // name for a named one. Once embedded, sub is not freed by the test but left to doc_.
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "Comments", VQ_XML_REF_EMBEDDED, sub));
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "Def", VQ_XML_REF_NAMED, "def_file"));
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "k1", "v1", nullptr));
  // An empty key is written by leaving the key attribute out. A null value, as in k3 below, leaves
  // the value element out instead.
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "", "empty key", nullptr));
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "gone", nullptr, nullptr));
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "k3", nullptr, nullptr));
  // The four records have the indexes 0 to 3, so 2 is "gone". The expected data length is
  // therefore 3, and k3 follows the record with the empty key directly.
  ASSERT_EQ(0, vqi_xml_rec_clear(doc_, 2));  // an empty slot: not written, not counted
  EXPECT_EQ(kHead +
                "    <file type=\"T\" version=\"1.0\">\n"
                "        <property name=\"Name\">a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt;</property>\n"
                "        <include name=\"Comments\">\n"
                "            <file type=\"Comments\" version=\"2\">\n"
                "                <property name=\"Note\">inner</property>\n"
                "                <data length=\"0\">\n"
                "                </data>\n"
                "            </file>\n"
                "        </include>\n"
                "        <include name=\"Def\"><ref>def_file</ref></include>\n"
                "        <data length=\"3\">\n"
                "            <record key=\"k1\"><value>v1</value></record>\n"
                "            <record><value>empty key</value></record>\n"
                "            <record key=\"k3\"></record>\n"
                "        </data>\n"
                "    </file>\n" +
                kTail,
            text_of(doc_));
}

// Once a document has columns, a record is spread over several lines, its fields in column order
// and then its value. Without columns it stays on one line, as in the test before.
TEST_F(XmlWriter, TypedColumnsOneLinePerField) {
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "Name", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_addcol(h(), doc_, "Count", VQ_XML_TYPE_INT));
  // The array passed to addrec holds one entry per column, in the order the columns were added.
  vq_xml_field f[2] = {};
  f[0].type = VQ_XML_TYPE_STRING;
  f[0].text = const_cast<char*>("x&y");
  f[1].type = VQ_XML_TYPE_INT;
  // This is the smallest 32-bit integer. It is written as a subtraction because 2147483648 does
  // not fit an int, so negating that literal would give a wider type.
  f[1].number = -2147483647 - 1;
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "r", "val", f));
  // The same array serves the second record. The first is still expected with -2147483648
  // afterwards, so addrec must have taken the numbers over and not kept the array. A null text
  // gives an empty field element, while a null value gives no element at all.
  f[0].text = nullptr;
  f[1].number = 7;
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, "s", nullptr, f));
  EXPECT_EQ(kHead +
                "    <file type=\"T\" version=\"1.0\">\n"
                "        <data length=\"2\">\n"
                "            <layout width=\"2\">\n"
                "                <column type=\"string\">Name</column>\n"
                "                <column type=\"int\">Count</column>\n"
                "            </layout>\n"
                "            <record key=\"r\">\n"
                "                <field column=\"Name\">x&amp;y</field>\n"
                "                <field column=\"Count\">-2147483648</field>\n"
                "                <value>val</value>\n"
                "            </record>\n"
                "            <record key=\"s\">\n"
                "                <field column=\"Name\"></field>\n"
                "                <field column=\"Count\">7</field>\n"
                "            </record>\n"
                "        </data>\n"
                "    </file>\n" +
                kTail,
            text_of(doc_));
}

// A control byte is written as a reference to 0x10ff00 plus the byte, so the line feed 0x0a
// becomes &#x10ff0a;. These code points are private-use characters that XML accepts, whereas XML
// 1.0 forbids even a reference to 0x01 or 0x1f. The reader has to map them back to the single
// bytes.
TEST_F(XmlWriter, ControlCharactersBecomeReferencesAndReadBack) {
  std::string key = "line\nfeed";
  ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, key.c_str(), "tab\tcr\r\x01\x1f\x7f", nullptr));
  std::string text = text_of(doc_);
  EXPECT_NE(std::string::npos,
            text.find("<record key=\"line&#x10ff0a;feed\"><value>tab&#x10ff09;cr&#x10ff0d;"
                      "&#x10ff01;&#x10ff1f;&#x10ff7f;</value></record>\n"))
      << text;
  vq_xml* back = nullptr;
  ASSERT_EQ(0, vqi_xml_read_buffer(h(), "mem", text.data(), text.size(), 0, &back));
  EXPECT_EQ(key, back->records[0].key);
  EXPECT_STREQ("tab\tcr\r\x01\x1f\x7f", back->records[0].value);
  // A second write must give the same text, which would fail if the reader kept the references as
  // characters or the writer escaped them twice.
  EXPECT_EQ(text, text_of(back));
  vqx_xml_free(h(), back);
}

TEST_F(XmlWriter, InvalidUtf8IsWrittenAsQuestionMarks) {
  // One question mark stands for one bad byte, not for one bad character. 0xff gives one; ed a0
  // 80, an encoded surrogate, gives three; ef bf be also gives three, since U+FFFE is well-formed
  // UTF-8 but not an XML character. The valid pair c3 a9 passes unchanged. The space after an
  // escape matters too: a hex digit there would become part of it.
  ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, "P", "ok \xc3\xa9 bad \xff \xed\xa0\x80 \xef\xbf\xbe end"));
  std::string text = text_of(doc_);
  EXPECT_NE(std::string::npos, text.find(">ok \xc3\xa9 bad ? ??? ??? end</property>")) << text;
  vq_xml* back = nullptr;
  // The replaced text has to be acceptable to the reader, which is the reason for replacing the
  // bytes at all.
  ASSERT_EQ(0, vqi_xml_read_buffer(h(), "mem", text.data(), text.size(), 0, &back));
  vqx_xml_free(h(), back);
}

TEST_F(XmlWriter, IndentationStopsAt64Spaces) {
  // Eight embedded levels: the innermost document is written at level 68.
  vq_xml* inner = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h(), "L8", "1", &inner));
  // The chain is built from the inside out, so a document is complete before it is embedded in the
  // next one.
  for (int level = 7; level >= 1; level--) {
    vq_xml* outer = nullptr;
    ASSERT_EQ(0, vqi_xml_create(h(), ("L" + std::to_string(level)).c_str(), "1", &outer));
    ASSERT_EQ(0, vqi_xml_addref(h(), outer, "I", VQ_XML_REF_EMBEDDED, inner));
    inner = outer;
  }
  ASSERT_EQ(0, vqi_xml_addref(h(), doc_, "I", VQ_XML_REF_EMBEDDED, inner));
  std::string text = text_of(doc_);
  std::string sp64(64, ' ');
  // The file element of level n stands at 4 + 8n spaces, so L7 is at 60, the last one below the
  // cap.
  EXPECT_NE(std::string::npos, text.find("\n" + std::string(60, ' ') + "<file type=\"L7\""));
  // L8 would be at 68 and its data element at 72, but both are held at 64. The closing include tag
  // belongs at 64 anyway, so all these lines start in the same column.
  EXPECT_NE(std::string::npos,
            text.find("\n" + sp64 + "<file type=\"L8\" version=\"1\">\n" + sp64 + "<data length=\"0\">\n" +
                      sp64 + "</data>\n" + sp64 + "</file>\n" + sp64 + "</include>\n"))
      << text;
  EXPECT_EQ(std::string::npos, text.find(std::string(65, ' ')));
}

TEST_F(XmlWriter, SortFlagSortsTheCallersDocument) {
  for (const char* key : {"c", "a", "b"}) ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, key, nullptr, nullptr));
  std::string text = text_of(doc_, VQ_XML_SORT);
  EXPECT_LT(text.find("key=\"a\""), text.find("key=\"b\""));
  EXPECT_LT(text.find("key=\"b\""), text.find("key=\"c\""));
  // Sorting is done in the document itself and not in a copy: the flag is set and record 0, which
  // was "c", is now "a". Record indexes a caller kept from before the write no longer fit.
  EXPECT_TRUE(doc_->flags & VQ_XML_FLAG_SORTED);
  EXPECT_STREQ("a", doc_->records[0].key);
}

TEST_F(XmlWriter, IncludesWithoutAFileFormFail) {
  // A reserved slot that was not filled makes the write fail, unlike a cleared record, which is
  // skipped. An embedded reference with a null document fails in the same way.
  ASSERT_EQ(0, vqi_xml_refs_reserve(h(), doc_, 1));
  EXPECT_EQ("<rc -1>", text_of(doc_));
  ASSERT_EQ(0, vqi_xml_ref_set(h(), doc_, 0, "E", VQ_XML_REF_EMBEDDED, nullptr));
  EXPECT_EQ("<rc -1>", text_of(doc_));
}

TEST_F(XmlWriter, FileWritesTheSameBytesAndRewritesShorter) {
  for (int i = 0; i < 200; i++)
    ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, ("key" + std::to_string(i)).c_str(), "value", nullptr));
  std::string path = dir_.sub("out.xml");
  // The name already ends in ".xml" and is used as it is, even without VQ_XML_NAME_COMPLETE.
  ASSERT_EQ(0, vqi_xml_write(h(), 13, path.c_str(), 0, doc_));
  std::string long_text = vqtest::read_file(path);
  EXPECT_EQ(text_of(doc_), long_text);

  vq_xml* small = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h(), "Small", "1", &small));
  ASSERT_EQ(0, vqi_xml_write(h(), 13, dir_.sub("out").c_str(), 0, small));  // ".xml" added
  std::string short_text = vqtest::read_file(path);
  EXPECT_EQ(text_of(small), short_text);
  // This keeps the test meaningful: only when the second document is shorter could a tail of the
  // first be left in the file.
  EXPECT_LT(short_text.size(), long_text.size());
  vqx_xml_free(h(), small);

  // A name that is complete gets no extension.
  ASSERT_EQ(0, vqi_xml_write(h(), 13, dir_.sub("plain.doc").c_str(), VQ_XML_NAME_COMPLETE, doc_));
  EXPECT_EQ(long_text, vqtest::read_file(dir_.sub("plain.doc")));
  // The writer does not create directories, so a path into one that does not exist comes back as a
  // file not found.
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE,
            vqi_xml_write(h(), 13, dir_.sub("no/such/dir/x").c_str(), 0, doc_));
}

// A write replaces the file whole and leaves no other file behind; a file
// reached through a symbolic link is replaced where it lies, the link stays.
TEST_F(XmlWriter, WritesReplaceTheFileAndKeepLinks) {
  namespace fs = std::filesystem;
  std::string real = dir_.write("store/real.xml", "old content");
  std::string link = dir_.sub("link.xml");
  fs::create_symlink(real, link);
  ASSERT_EQ(0, vqi_xml_write(h(), 13, link.c_str(), VQ_XML_NAME_COMPLETE, doc_));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(text_of(doc_), vqtest::read_file(real));
  size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(dir_.path()))
    files += item.is_regular_file() && !item.is_symlink();
  EXPECT_EQ(2u, files);  // the home's library and the real file
}

TEST_F(XmlWriter, FilesCreatedReadAndWrittenUnderALock) {
  std::string kb = dir_.mkdir("kb");
  ASSERT_EQ(0, vqi_search_path_set(h(), kb.c_str()));
  vq_lock lock = {};
  lock.owner = h();
  dir_.write("kb/made.xml", "old content");
  // The existing made.xml is emptied, and the lock is held when the call returns.
  ASSERT_EQ(0, vqi_xml_file_create(h(), nullptr, "made", 0, &lock));  // the first search directory
  EXPECT_EQ("", vqtest::read_file(kb + "/made.xml"));
  EXPECT_TRUE(lock.locked);
  ASSERT_EQ(0, vqi_xml_addprop(h(), doc_, "P", "v"));
  // No name is passed: the write goes to the file that the lock was taken on.
  ASSERT_EQ(0, vqi_xml_write_locked(h(), 0, 13, &lock, doc_));
  EXPECT_EQ(text_of(doc_), vqtest::read_file(kb + "/made.xml"));

  // Another handle cannot take the lock, and its locked read fails.
  vqtest::Session other;
  ASSERT_EQ(0, vq_init2(other.out(), home_.c_str(), nullptr));
  ASSERT_EQ(0, vqi_search_path_set(other, kb.c_str()));
  vq_lock other_lock = {};
  other_lock.owner = other;
  vq_xml* doc = nullptr;
  // The refused read leaves nothing to clean up: doc is still null and the lock is not held.
  EXPECT_EQ(VQ_E_FILE_401, vqi_xml_read_under_lock(other, "made", 0, &other_lock, &doc));
  EXPECT_EQ(nullptr, doc);
  EXPECT_FALSE(other_lock.locked);
  // The first handle still holds its lock here, so a lock keeps out those who ask for one, not
  // plain readers.
  EXPECT_EQ(0, vqi_xml_read_locked(other, "made", 0, nullptr, &doc));  // no lock: a plain read
  EXPECT_STREQ("v", vqi_xml_getprop(other, doc, "P"));
  vqx_xml_free(other, doc);

  // Released, the file can be read under the other handle's lock; a read
  // that fails gives the lock back.
  ASSERT_EQ(0, vqi_lock_release(h(), &lock));
  doc = nullptr;
  ASSERT_EQ(0, vqi_xml_read_under_lock(other, "made", 0, &other_lock, &doc));
  EXPECT_TRUE(other_lock.locked);
  vqx_xml_free(other, doc);
  ASSERT_EQ(0, vqi_lock_release(other, &other_lock));
  dir_.write("kb/broken.xml", "<tmxml>");
  doc = nullptr;
  EXPECT_EQ(-5001, vqi_xml_read_under_lock(other, "broken", 0, &other_lock, &doc));
  EXPECT_FALSE(other_lock.locked);
  // The broken file left errors on this handle. They are cleared so that the count below speaks
  // for the absent file alone, which returns its code without recording an error.
  vqi_session_error_reset(other);
  EXPECT_EQ(VQ_E_NOT_FOUND_FILE, vqi_xml_read_under_lock(other, "absent", 0, &other_lock, &doc));
  EXPECT_EQ(0u, other.get()->error_count);
}

TEST_F(XmlWriter, ScrambledFilesReadBackAndTmdIsReadWhereNoMrlIs) {
  // Fifty records make the scrambled text longer than one line of 72 characters, and the line feed
  // in the values sends a control reference through the round trip.
  for (int i = 0; i < 50; i++)
    ASSERT_EQ(0, vqi_xml_addrec(h(), doc_, ("key" + std::to_string(i)).c_str(), "value\n", nullptr));
  std::string plain = text_of(doc_);
  ASSERT_EQ(0, vqi_xml_write(h(), 13, dir_.sub("doc").c_str(), VQ_XML_SCRAMBLED, doc_));
  std::string scrambled = vqtest::read_file(dir_.sub("doc.mrl"));
  ASSERT_FALSE(scrambled.empty());
  EXPECT_EQ(std::string::npos, scrambled.find("<record"));
  EXPECT_EQ("\r\n", scrambled.substr(72, 2));  // lines of 72 characters

  vq_xml* back = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h(), dir_.sub("doc").c_str(), VQ_XML_SCRAMBLED, &back));
  EXPECT_EQ(plain, text_of(back));
  vqx_xml_free(h(), back);

  // After the rename there is no doc.mrl, so the same name and flag must lead the reader to
  // doc.tmd.
  fs::rename(dir_.sub("doc.mrl"), dir_.sub("doc.tmd"));
  back = nullptr;
  ASSERT_EQ(0, vqi_xml_read(h(), dir_.sub("doc").c_str(), VQ_XML_SCRAMBLED, &back));
  EXPECT_EQ(plain, text_of(back));
  vqx_xml_free(h(), back);

  // A reader fault in a scrambled file is an internal error.
  struct BufferSink {
    // The base has to be the first member, because the callback gets a pointer to it and casts
    // that back to the whole BufferSink.
    vq_xml_sink base;
    vq_xml_buffer* buffer;
  };
  vq_xml_buffer bytes;
  vqi_xml_buffer_init(&bytes);
  BufferSink inner = {{[](vq_xml_sink* sink, const char* b, size_t n) {
                         return vqi_xml_buffer_append(reinterpret_cast<BufferSink*>(sink)->buffer, b, n);
                       },
                       nullptr},
                      &bytes};
  vq_xml_scrambled_sink sink;
  // The sinks form a chain: text written to sink is scrambled, passed to inner, and collected in
  // bytes.
  ASSERT_EQ(0, vqi_xml_scrambled_sink_init(&sink, h(), &inner.base));
  std::string text = vqtest::read_file(fixture_dir() + "/length_too_few_records.xml");
  ASSERT_EQ(0, sink.base.write(&sink.base, text.data(), text.size()));
  // The bytes are taken after the flush, so that whatever the sink still holds has reached them.
  ASSERT_EQ(0, sink.base.flush(&sink.base));
  dir_.write("bad.mrl", std::string(bytes.data, bytes.length));
  vqi_xml_buffer_free(&bytes);
  back = nullptr;
  vqi_session_error_reset(h());
  EXPECT_EQ(VQ_E_CONTENT, vqi_xml_read(h(), dir_.sub("bad").c_str(), VQ_XML_SCRAMBLED, &back));
  EXPECT_STREQ("The XML document could not be read: internal error", h()->last_error->text);
  EXPECT_NE(nullptr, back);  // found by a callback: the partly built document
  vqx_xml_free(h(), back);
}

// On an edit handle a read under a lock sets the parts of newer versions
// aside and the next write of the file puts them back.
TEST(XmlWriterEdit, NewerPartsSetAsideAndPutBack) {
  vqtest::TempDir dir;
  dir.write("bin/libtamsl98.so", "");
  std::string root = vqtest::make_root(dir);
  // Declared after dir and so destroyed before it, while the directory with the handle's files
  // still exists.
  vqtest::Session edit;
  {
    vqtest::EnvGuard exec("VQEXEC_HOME", dir.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(edit.out(), root.c_str()));
  }
  vq_session* h = edit.get();
  std::string locale = root + "/locale";
  ASSERT_EQ(0, vqi_search_path_set(h, locale.c_str()));
  const std::string newer =
      "        <include name=\"Properties\">\n"
      "            <file type=\"Properties\" version=\"9.9\">\n"
      "                <property name=\"Future\">kept</property>\n"
      "                <data length=\"0\">\n"
      "                </data>\n"
      "            </file>\n"
      "        </include>\n";
  // The newer part stands between the properties and the data, where the writer puts includes. Any
  // other place would make the byte comparison below fail.
  const std::string text = kHead + "    <file type=\"Locale Settings\" version=\"9.8\">\n" +
                           "        <property name=\"Name\">n</property>\n" + newer +
                           "        <data length=\"0\">\n        </data>\n    </file>\n" + kTail;
  dir.write("kb/locale/settings.xml", text);

  vq_lock lock = {};
  lock.owner = h;
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_read_under_lock(h, "settings", 0, &lock, &doc));
  EXPECT_EQ(0, doc->include_count);
  // A property that was set aside reads as an empty string, not as null.
  EXPECT_STREQ("", vqi_xml_getprop(h, doc, "Future"));
  // The document passed in has no includes at this point, so the newer part is not taken from its
  // include list.
  ASSERT_EQ(0, vqi_xml_write_locked(h, 0, 13, &lock, doc));
  EXPECT_EQ(text, vqtest::read_file(locale + "/settings.xml"));
  vqx_xml_free(h, doc);
  ASSERT_EQ(0, vqi_lock_release(h, &lock));

  // A top document newer than the engine: -705, message 1536, the document
  // handed out and the lock given back.
  dir.write("kb/locale/future.xml", kHead + "    <file type=\"T\" version=\"9.9\">\n"
                                    "        <data length=\"0\">\n        </data>\n    </file>\n" + kTail);
  doc = nullptr;
  EXPECT_EQ(VQ_E_NEWER, vqi_xml_read_under_lock(h, "future", 0, &lock, &doc));
  ASSERT_NE(nullptr, doc);
  EXPECT_EQ("The file " + locale + "/future.xml has version 9.9, which is newer than this engine's version 9.8.",
            std::string(h->last_error->text));
  EXPECT_FALSE(lock.locked);
  vqx_xml_free(h, doc);
}

// Every good fixture in the writer's form reads back and writes out as the
// same bytes, through a buffer and through a file.
TEST_F(XmlWriter, ReadThenWriteGivesTheSameBytes) {
  ASSERT_EQ(0, vqi_search_path_set(h(), fixture_dir().c_str()));
  for (const char* name : {"good_empty.xml", "good_properties.xml", "good_includes.xml", "good_ref_target.xml",
                           "good_typed.xml", "good_keyed.xml", "good_control_chars.xml"}) {
    std::string path = fixture_dir() + "/" + name;
    std::string original = vqtest::read_file(path);
    ASSERT_FALSE(original.empty()) << name;
    vq_xml* doc = nullptr;
    ASSERT_EQ(0, vqi_xml_read(h(), path.c_str(), 0, &doc)) << name;
    EXPECT_EQ(original, text_of(doc)) << name;
    // The copy goes to the temporary directory, so the fixtures themselves are not written to.
    std::string copy = dir_.sub(name);
    ASSERT_EQ(0, vqi_xml_write(h(), 13, copy.c_str(), 0, doc)) << name;
    EXPECT_EQ(original, vqtest::read_file(copy)) << name;
    vqx_xml_free(h(), doc);
  }
}

}  // namespace

/* The monitor-info dump of an execution and the table bean text. */
#include "exec_monitor.h"

#include <string>

#include <gtest/gtest.h>

#include "flowbase.h"

namespace {

/* A resident cursor with the columns and rows given (row-major cells). */
ResidentCursor* tableOf(std::initializer_list<const char*> columns,
                        std::initializer_list<std::initializer_list<const char*>> rows) {
  ResidentCursor* cursor = createResidentCursor();
  for (const char* c : columns) cursor->addColumn(c);
  for (auto& row : rows) {
    int r = cursor->addRow();
    int c = 0;
    for (const char* cell : row) cursor->setValue(c++, r, cell);
  }
  return cursor;
}

const std::string kBeanHead =
    "<bean id='Table' factory-bean='TableFactoryBean' factory-method='createInstance'>"
    "<constructor-arg index='0'><value>";

/* The part of a bean text after the prolog. */
std::string body(const VqbString& text) {
  size_t at = text.str().find("<bean ");
  return at == std::string::npos ? std::string() : text.str().substr(at);
}

TEST(TableBean, WritesColumnsAndAtMostTheMaximumOfRows) {
  struct {
    int maxRows;
    const char* rows;  /* the row list expected */
  } cases[] = {
      {0, ""},
      {-3, ""},
      {1, "<list><value>1</value><value>a</value></list>"},
      {2, "<list><value>1</value><value>a</value></list><list><value>2</value><value></value></list>"},
      {50, "<list><value>1</value><value>a</value></list><list><value>2</value><value></value></list>"},
  };
  for (auto& c : cases) {
    ResidentCursor* cursor = tableOf({"ID", "NAME"}, {{"1", "a"}, {"2", nullptr}});
    WECallCtx ctx;
    VqbString text;
    EXPECT_TRUE(cursorToTableBeanXml(false, &ctx, "T1", cursor, c.maxRows, text)) << c.maxRows;
    EXPECT_EQ(ctx.failed, 0);
    EXPECT_EQ(text.str().rfind("<?xml version='1.0' encoding='UTF-8'?><beans xmlns='http://www.springframework.org/schema/beans'", 0), 0u);
    EXPECT_EQ(body(text), kBeanHead + "T1</value></constructor-arg><constructor-arg index='1'><list>"
                                      "<value>ID</value><value>NAME</value></list></constructor-arg>"
                                      "<constructor-arg index='2'><list>" +
                              c.rows + "</list></constructor-arg></bean></beans>")
        << c.maxRows;
    cursor->release();
  }
}

TEST(TableBean, EscapesCellsOnceAndNamesAlike) {
  ResidentCursor* cursor = tableOf({"A<B"}, {{"x<y & 'z' &lt;"}});
  WECallCtx ctx;
  VqbString text;
  ASSERT_TRUE(cursorToTableBeanXml(false, &ctx, "T&'", cursor, 10, text));
  EXPECT_NE(text.str().find("<value>x&lt;y &amp; &apos;z&apos; &amp;lt;</value>"), std::string::npos);
  EXPECT_NE(text.str().find("<value>A&lt;B</value>"), std::string::npos);
  EXPECT_NE(text.str().find("<value>T&amp;&apos;</value>"), std::string::npos);
  EXPECT_EQ(text.str().find("&amp;amp;"), std::string::npos);
  cursor->release();
}

/* A cursor whose second step fails. */
class FailingCursor final : public WECursor {
 public:
  void getLastError(VqbString& text) override { text = "row 2 cannot be read"; }
  void release() override { delete this; }
  int next() override { return ++steps == 1 ? 1 : 2; }
  int getColumnCount() override { return 1; }
  void getColumnName(VqbString& text, int) override { text = "C"; }
  void getValue(VqbString& text, int) override { text = "v"; }
  bool getRowCount(int&) override { return false; }
  bool reserved7() override { return true; }
  bool reset() override { return false; }
  int steps = 0;
};

TEST(TableBean, ACursorErrorOrAnEarlierFailureAnswersFalse) {
  FailingCursor* cursor = new FailingCursor;
  WECallCtx ctx;
  VqbString text;
  EXPECT_FALSE(cursorToTableBeanXml(false, &ctx, "T", cursor, 10, text));
  EXPECT_EQ(ctx.failed, 1);
  EXPECT_EQ(ctx.message.str(), "row 2 cannot be read");
  EXPECT_NE(text.str().find("<list><value>v</value></list>"), std::string::npos);
  cursor->release();

  ResidentCursor* table = tableOf({"C"}, {});
  WECallCtx earlier;
  EXPECT_FALSE(cursorToTableBeanXml(true, &earlier, "T", table, 10, text));
  EXPECT_NE(text.str().find("</beans>"), std::string::npos);
  table->release();
}

}  // namespace

/* The child channel: a spawned child holds its channel and the standard
** descriptors only, the line read keeps its bounds (length, time-out,
** close), and a string written straight equals the JSON writer's. */
#include "childchan.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ChildChannel, TheChildHoldsItsChannelAndTheStandardDescriptorsOnly) {
  /* descriptor 20 without close-on-exec: it must not reach the child */
  int opened = open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  int leak = fcntl(opened, F_DUPFD, 20);
  close(opened);
  ASSERT_EQ(leak, 20);
  pid_t pid = -1;
  int channel = -1;
  char err[256] = "";
  const std::string script =
      "for n in 0 1 2 3 20; do if [ -e /proc/$$/fd/$n ]; then echo \"$n open\"; else echo \"$n closed\"; fi; done >&3";
  ASSERT_EQ(vq_spawn_channel_child("/bin/sh", {"-c", script}, &pid, &channel, err, sizeof err), 0) << err;
  std::string buffer, line, seen;
  while (vq_channel_read_line(channel, &buffer, 5000, 1024, &line) == VQ_LINE_OK) seen += line + ";";
  int status = 0;
  waitpid(pid, &status, 0);
  close(channel);
  close(leak);
  EXPECT_EQ(seen, "0 open;1 open;2 open;3 open;20 closed;");

  EXPECT_EQ(vq_spawn_channel_child("/no/such/program", {}, &pid, &channel, err, sizeof err), -1);
  EXPECT_EQ(std::string(err), "cannot start /no/such/program: No such file or directory");
}

TEST(ChildChannel, TheLineReadKeepsItsBounds) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  std::string buffer, line;
  /* two lines in one write, the second read from what was kept */
  ASSERT_TRUE(vq_channel_send(sv[1], "one\ntwo\nthr"));
  EXPECT_EQ(vq_channel_read_line(sv[0], &buffer, 1000, 16, &line), VQ_LINE_OK);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(vq_channel_read_line(sv[0], &buffer, 1000, 16, &line), VQ_LINE_OK);
  EXPECT_EQ(line, "two");
  EXPECT_EQ(vq_channel_read_line(sv[0], &buffer, 50, 16, &line), VQ_LINE_TIMEOUT) << "half a line";
  ASSERT_TRUE(vq_channel_send(sv[1], std::string(20, 'x')));
  EXPECT_EQ(vq_channel_read_line(sv[0], &buffer, 1000, 16, &line), VQ_LINE_TOO_LONG);
  close(sv[1]);
  buffer.clear();
  EXPECT_EQ(vq_channel_read_line(sv[0], &buffer, -1, 16, &line), VQ_LINE_CLOSED);
  close(sv[0]);

  Json::Value value;
  EXPECT_TRUE(vq_json_object("{\"a\":1}", &value));
  EXPECT_EQ(vq_json_line(value), "{\"a\":1}\n");
  for (const char* text : {"[1]", "7", "{", ""}) EXPECT_FALSE(vq_json_object(text, &value)) << text;
}

/* A string written straight into a line reads back as the same bytes as
** the JSON writer's, whatever it holds. */
TEST(ChildChannel, AStringWrittenStraightEqualsTheWritersForm) {
  const std::string cases[] = {"",
                               "john q public 17",
                               "quote \" and backslash \\",
                               "tab\tnew line\ncarriage\rbell\a\x01\x1f",
                               "del \x7f",
                               "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                               "broken \xc3 \xff\xfe and \xe2\x82",
                               "/slash </tag> {braces} [brackets]",
                               std::string("nul \0 inside", 13)};
  for (const std::string& text : cases) {
    std::string straight;
    vq_json_append_string(&straight, text);
    EXPECT_EQ(straight + "\n", vq_json_line(Json::Value(text))) << text;
  }
  std::string two = "x";
  vq_json_append_string(&two, "a");
  vq_json_append_string(&two, "\"");
  EXPECT_EQ(two, "x\"a\"\"\\\"\""); /* appended, never replaced */
  /* the cases as arrays of none, one and all of them */
  for (size_t count : {(size_t)0, (size_t)1, sizeof cases / sizeof cases[0]}) {
    Json::Value array(Json::arrayValue);
    for (size_t i = 0; i < count; i++) array.append(cases[i]);
    std::string straight;
    vq_json_append_strings(&straight, cases, count);
    EXPECT_EQ(straight + "\n", vq_json_line(array)) << count;
  }
}

}  // namespace

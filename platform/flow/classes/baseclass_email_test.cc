// The mail stand-in against real mail commands: vqmailspool and small
// scripts that fail, report the message file's mode or try to run more
// than one program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "baseclass.h"
#include "mailspool_testing.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) { return MailDirs::read(path); }

TEST(VqbEmail, InitializeRefusesWhatCannotSend) {
  MailDirs dirs;
  // The same plain file serves twice in the table: as a directory that is none, and, since it is
  // created without execute permission, as a program that cannot run.
  std::string file = dirs.root + "/plain";
  std::ofstream(file) << "x";
  struct {
    std::string directory, command, inError;
  } cases[] = {
      {dirs.root + "/missing", dirs.spoolCommand(), "is not a writable directory"},
      {file, dirs.spoolCommand(), "is not a writable directory"},
      {"", dirs.spoolCommand(), "is not a writable directory"},
      {dirs.temp, "", "The mail command is empty."},
      {dirs.temp, " \t ", "The mail command is empty."},
      {dirs.temp, "vq-no-such-mailer -t", "The program vq-no-such-mailer of the mail command cannot be found."},
      {dirs.temp, dirs.root + "/none -t", "cannot be found"},
      {dirs.temp, file, "cannot be found"},  // not executable
  };
  // The expected text is searched as a part of the message, because some messages also carry paths
  // that differ from run to run. After a refused initialize the object has to stay unable to send,
  // which the sendMail at the end of each turn checks.
  for (const auto& c : cases) {
    VqbEmail mail;
    EXPECT_FALSE(mail.initialize(VqbString(c.directory), VqbString(c.command))) << c.directory << " " << c.command;
    EXPECT_NE(mail.getErrorMessage().str().find(c.inError), std::string::npos) << mail.getErrorMessage().str();
    EXPECT_FALSE(mail.sendMail()) << "nothing to send with";
  }
  VqbEmail found;  // a program without '/' comes from PATH
  EXPECT_TRUE(found.initialize(VqbString(dirs.temp), VqbString("true")));
}

TEST(VqbEmail, MessageReachesTheSpoolAndTheFileGoes) {
  MailDirs dirs;
  VqbEmail mail;
  // The slash after the directory and the blanks around the command are deliberate: initialize has
  // to accept both and still build a usable file path and argument list.
  ASSERT_TRUE(mail.initialize(VqbString(dirs.temp + "/"), VqbString("  " + dirs.spoolCommand() + "  ")));
  mail.setTo(VqbString("ops@example.com"));
  mail.setSubject(VqbString("Rule fired"));
  mail.setFrom(VqbString("monitor@example.com"));
  mail.addMessage(VqbString("line one\n"));
  // A null text adds nothing, so the body compared further down is just the two lines around this
  // call.
  mail.addMessage(VqbString());
  mail.addMessage(VqbString("line two\n"));
  ASSERT_TRUE(mail.sendMail()) << mail.getErrorMessage().str();
  std::string text = readFile(dirs.spool + "/1.eml");
  // rfind with position 0 can match only at the start, so this checks a prefix and with it the
  // order of the headers, Date being the last.
  EXPECT_EQ(text.rfind("To: ops@example.com\nFrom: monitor@example.com\nSubject: Rule fired\nDate: ", 0), 0u) << text;
  size_t blank = text.find("\n\n");
  ASSERT_NE(blank, std::string::npos);
  EXPECT_EQ(text.substr(blank + 2), "line one\nline two\n");
  // "Date: " is 6 characters long, and as Date is the last header its value runs up to the blank
  // line. The 31 characters are 25 for day and time plus 6 for the blank and the zone.
  std::string date = text.substr(text.find("Date: ") + 6, blank - text.find("Date: ") - 6);
  EXPECT_EQ(date.size(), 31u) << date;  // "Mon, 28 Dec 2026 18:12:22 +0000"
  EXPECT_EQ(date.substr(25), " +0000");
  EXPECT_EQ(dirs.count(dirs.temp), 0u) << "the message file is deleted";
  // A second mail on the same object numbers on.
  ASSERT_TRUE(mail.sendMail());
  // Nothing is set again between the two sends, so the recipient, the headers and the body have to
  // outlast the first sendMail.
  EXPECT_TRUE(fs::exists(dirs.spool + "/2.eml"));
}

TEST(VqbEmail, OnlyARecipientWritesNoOtherHeader) {
  MailDirs dirs;
  VqbEmail mail;
  ASSERT_TRUE(mail.initialize(VqbString(dirs.temp), VqbString(dirs.spoolCommand())));
  mail.setTo(VqbString("a@example.com"));
  // A null text and an empty one count alike here: in both cases the header is left out instead of
  // being written with no value.
  mail.setSubject(VqbString());
  mail.setFrom(VqbString(""));
  ASSERT_TRUE(mail.sendMail());
  std::string text = readFile(dirs.spool + "/1.eml");
  EXPECT_EQ(text.find("From:"), std::string::npos);
  EXPECT_EQ(text.find("Subject:"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << "an empty body";
}

TEST(VqbEmail, LineEndsInHeadersAddNoHeader) {
  MailDirs dirs;
  VqbEmail mail;
  ASSERT_TRUE(mail.initialize(VqbString(dirs.temp), VqbString(dirs.spoolCommand())));
  mail.setTo(VqbString("a@example.com\nBcc: to@elsewhere.example"));
  // Each carriage return and each line feed becomes one blank of its own, so "\r\n" leaves two
  // blanks between "hello" and "Bcc:" in the text expected below.
  mail.setSubject(VqbString("hello\r\nBcc: x"));
  mail.setFrom(VqbString("me@example.com\rCc: y"));
  mail.addMessage(VqbString("body\nBcc: stays in the body\n"));
  ASSERT_TRUE(mail.sendMail());
  std::string text = readFile(dirs.spool + "/1.eml");
  // The + 1 keeps the line feed that ends the last header, so counting line feeds gives the number
  // of header lines. Cutting the body off keeps its own "Bcc:" line out of the searches.
  std::string head = text.substr(0, text.find("\n\n") + 1);
  EXPECT_NE(head.find("To: a@example.com Bcc: to@elsewhere.example\n"), std::string::npos) << head;
  EXPECT_NE(head.find("Subject: hello  Bcc: x\n"), std::string::npos) << head;
  EXPECT_NE(head.find("From: me@example.com Cc: y\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("\nBcc:"), std::string::npos) << head;
  EXPECT_EQ(head.find("\nCc:"), std::string::npos) << head;
  EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), 4) << "To, From, Subject and Date only";
  EXPECT_EQ(VqbEmail::headerText(VqbString()).isNull(), true);
}

TEST(VqbEmail, FailingCommandsNameStatusAndFirstErrorLine) {
  MailDirs dirs;
  // This file would appear only if a shell took the ';' in the last row as the end of a command
  // and ran touch.
  std::string marker = dirs.root + "/pwned";
  // The error holds the exit status and the first line of the standard error output, without a
  // carriage return at its end. When the command prints nothing, the text closes with a full stop
  // after the status.
  struct {
    std::string command, error;
  } cases[] = {
      {dirs.script("busy.sh", "echo 'mailbox busy' >&2; echo 'second line' >&2; exit 75"),
       "The mail command exited with status 75: mailbox busy"},
      {dirs.script("silent.sh", "exit 3"), "The mail command exited with status 3."},
      {dirs.script("crlf.sh", "printf 'deferred\\r\\nmore\\n' >&2; exit 1"),
       "The mail command exited with status 1: deferred"},
      // Split at blanks and run without a shell: ';' is one more argument.
      {dirs.spoolCommand() + " ; touch " + marker,
       "The mail command exited with status 64: usage: vqmailspool <directory>"},
  };
  for (const auto& c : cases) {
    VqbEmail mail;
    // initialize succeeds for all the rows, because each program exists and can be executed; the
    // failure shows only when sendMail runs it.
    ASSERT_TRUE(mail.initialize(VqbString(dirs.temp), VqbString(c.command))) << mail.getErrorMessage().str();
    mail.setTo(VqbString("a@example.com"));
    EXPECT_FALSE(mail.sendMail());
    EXPECT_EQ(mail.getErrorMessage().str(), c.error);
    EXPECT_EQ(dirs.count(dirs.temp), 0u) << "a failed send deletes its file too";
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(dirs.count(dirs.spool), 0u);
}

TEST(VqbEmail, MessageFileIsPrivateAndOnStandardInput) {
  MailDirs dirs;
  std::string report = dirs.root + "/mode";
  VqbEmail mail;
  // The script receives the report path as $1. With -L, stat follows the /dev/stdin link to the
  // message file itself, so the mode reported is that file's; cat then saves what arrived on
  // standard input.
  ASSERT_TRUE(mail.initialize(VqbString(dirs.temp),
                              VqbString(dirs.script("mode.sh", "stat -L -c %a /dev/stdin > \"$1\"; cat > \"$1.in\"") +
                                        " " + report)));
  mail.setTo(VqbString("a@example.com"));
  mail.addMessage(VqbString("body"));
  ASSERT_TRUE(mail.sendMail()) << mail.getErrorMessage().str();
  EXPECT_EQ(readFile(report), "600\n");
  std::string in = readFile(report + ".in");
  EXPECT_EQ(in.rfind("To: a@example.com\n", 0), 0u);
  // The six last characters are the two line feeds that end the headers and the four of "body": no
  // line feed is added after the message text.
  EXPECT_EQ(in.substr(in.size() - 6), "\n\nbody");
}

TEST(VqbEmail, ProgramGoneBeforeSending) {
  MailDirs dirs;
  std::string script = dirs.script("gone.sh", "exit 0");
  VqbEmail mail;
  ASSERT_TRUE(mail.initialize(VqbString(dirs.temp), VqbString(script)));
  // The program has to exist for initialize and be gone for sendMail, so the script is deleted
  // between the two calls. The error then comes from starting the program, and the message file
  // still has to be removed.
  unlink(script.c_str());
  EXPECT_FALSE(mail.sendMail());
  EXPECT_NE(mail.getErrorMessage().str().find("The mail command could not be started: "), std::string::npos)
      << mail.getErrorMessage().str();
  EXPECT_EQ(dirs.count(dirs.temp), 0u);
}

}  // namespace

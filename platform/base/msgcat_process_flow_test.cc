/*
** The "Process Flow" catalogue of the workflow library against the list of
** its numbers and their arguments: every number has a text, each text's
** conversions match the arguments its callers pass in count and kind, the
** file holds no number beside them, and each formats with such arguments.
*/
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "msgcat.h"

namespace {

constexpr const char* kComponent = "Process Flow";

/* Each number with the kinds of its arguments in order: 's' a text, 'd' an
** int, 'L' a signed 64-bit number (an event id). */
const std::map<int, std::string>& expected_numbers() {
  static const std::map<int, std::string> numbers = {
      {29, "s"},     {257, ""},     {284, "s"},    {288, ""},     {289, ""},     {290, ""},
      {443, ""},     {444, ""},     {465, ""},     {466, ""},     {467, "sd"},   {468, ""},
      {472, "ss"},   {473, "s"},    {506, ""},     {512, ""},     {1103, ""},    {1397, ""},
      {1420, ""},    {1509, ""},    {1512, ""},    {1516, ""},    {1579, ""},    {1585, "s"},
      {1586, ""},    {1587, "s"},   {1588, "s"},   {1589, ""},    {1590, "s"},   {1592, "ss"},
      {1593, ""},    {1594, ""},    {1595, ""},    {1596, ""},    {1597, "s"},   {1598, "s"},
      {1599, "s"},   {1600, ""},    {1601, ""},    {1602, "s"},   {1603, "s"},   {1604, "s"},
      {1605, ""},    {1606, "s"},   {1608, "ss"},  {1609, "ss"},  {1610, "s"},   {1611, ""},
      {1612, ""},    {1613, ""},    {1614, ""},    {1615, ""},    {1616, ""},    {1618, ""},
      {1619, "s"},   {1620, ""},    {1621, ""},    {1622, ""},    {1623, ""},    {1624, ""},
      {1625, ""},    {1626, "s"},   {1627, ""},    {1628, "s"},   {1629, ""},    {1630, ""},
      {1631, ""},    {1632, ""},    {1633, "ss"},  {1634, ""},    {1635, "sss"}, {1636, ""},
      {1637, ""},    {1638, ""},    {1639, ""},    {1640, ""},    {1641, ""},    {1642, ""},
      {1643, "s"},   {1644, ""},    {1645, "s"},   {1646, ""},    {1649, ""},    {1650, ""},
      {1651, "d"},   {1652, "d"},   {1654, ""},    {1655, ""},    {1656, "sd"},  {1657, ""},
      {1660, "s"},   {1661, "sLsd"}, {1662, ""},   {1663, "s"},   {1681, "ss"},  {1687, ""},
      {1689, "sd"},  {1690, "sd"},  {1691, "s"},   {1692, "ss"},  {1693, "ss"},
      {1757, "sds"}, {1758, "sLd"}, {1759, "sd"}, {1760, "s"}, {1761, "s"},
  };
  return numbers;
}

/* The kinds of the conversions of a format, in the letters above; '?' for
** a conversion of any other kind. */
std::string conversion_kinds(const std::string& text) {
  std::string kinds;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') continue;
    i++;
    if (i < text.size() && text[i] == '%') continue;
    while (i < text.size() && strchr("-+ #0123456789.", text[i])) i++;
    std::string length;
    while (i < text.size() && strchr("hlzj", text[i])) length.push_back(text[i++]);
    char conv = i < text.size() ? text[i] : '\0';
    if (conv == 's' && length.empty()) kinds.push_back('s');
    else if ((conv == 'd' || conv == 'i') && length.empty()) kinds.push_back('d');
    else if ((conv == 'd' || conv == 'i') && length == "ll") kinds.push_back('L');
    else kinds.push_back('?');
  }
  return kinds;
}

/* The texts of the catalogue file, by number, read as msgcat reads them
** (the escapes do not matter to the conversions). */
std::map<int, std::string> catalogue_lines() {
  const char* dir = getenv("VQ_MSGCAT_DIR");
  std::string path = std::string(dir ? dir : "platform/msgcat") + "/process_flow.en.msg";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::map<int, std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab == std::string::npos) continue;
    int number = atoi(line.substr(0, tab).c_str());
    EXPECT_EQ(lines.count(number), 0u) << "number " << number << " comes twice";
    lines[number] = line.substr(tab + 1);
  }
  return lines;
}

std::string format(int number, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, number);
  int n = msgcat_get_loc_vmessage("test", 1, "EN", kComponent, number, buffer, sizeof buffer, args);
  va_end(args);
  return n < 0 ? "<none>" : buffer;
}

TEST(ProcessFlowCatalogue, EveryNumberHasATextWithItsArguments) {
  std::map<int, std::string> lines = catalogue_lines();
  for (const auto& [number, kinds] : expected_numbers()) {
    auto it = lines.find(number);
    ASSERT_NE(it, lines.end()) << "no text for message " << number;
    EXPECT_EQ(conversion_kinds(it->second), kinds) << number << ": " << it->second;
    EXPECT_FALSE(it->second.empty());
  }
  for (const auto& line : lines)
    EXPECT_EQ(expected_numbers().count(line.first), 1u)
        << "message " << line.first << " is not one the library raises";
}

/* Each text formats through msgcat with arguments of its kinds (so none is
** skipped as a bad format), and the arguments land in the text. */
TEST(ProcessFlowCatalogue, EveryTextFormatsWithItsArguments) {
  for (const auto& [number, kinds] : expected_numbers()) {
    std::string text;
    if (kinds.empty()) text = format(number);
    else if (kinds == "s") text = format(number, "ARG1");
    else if (kinds == "ss") text = format(number, "ARG1", "ARG2");
    else if (kinds == "sss") text = format(number, "ARG1", "ARG2", "ARG3");
    else if (kinds == "d") text = format(number, 4711);
    else if (kinds == "sd") text = format(number, "ARG1", 4711);
    else if (kinds == "sds") text = format(number, "ARG1", 4711, "ARG3");
    else if (kinds == "sLsd") text = format(number, "ARG1", (long long)-9000000000LL, "ARG3", 4711);
    else if (kinds == "sLd") text = format(number, "ARG1", (long long)-9000000000LL, 4711);
    else FAIL() << "no case for the kinds " << kinds;
    ASSERT_NE(text, "<none>") << "message " << number << " does not format";
    EXPECT_EQ(text.find('%'), std::string::npos) << number << ": " << text;
    if (kinds.find('s') != std::string::npos) {
      EXPECT_NE(text.find("ARG1"), std::string::npos) << text;
    }
    if (kinds.find('d') != std::string::npos) {
      EXPECT_NE(text.find("4711"), std::string::npos) << text;
    }
    if (kinds.find('L') != std::string::npos) {
      EXPECT_NE(text.find("-9000000000"), std::string::npos) << text;
    }
  }
  EXPECT_EQ(format(1585, "run lock"), "The run lock could not be created.");
  EXPECT_EQ(format(1661, "done", 12LL, "N1", 0), "The event done with id 12 of node N1(0) is already recorded.");
  /* 1618 is followed by the state file's own text. */
  EXPECT_EQ(format(1618) + "disk full", "The state file could not be created: disk full");
}

}  // namespace

/* The cursor interface keeps its slot order (plug-ins call through the
** slots) and the call context starts clear. */
#include "wecursor.h"

#include <stddef.h>
#include <string.h>

#include <gtest/gtest.h>

namespace {

/* The slot of a virtual operation under the Itanium C++ ABI: a pointer to
** a virtual member holds 1 + the byte offset of its vtable entry. */
template <class F>
long slot_of(F member) {
  struct { ptrdiff_t ptr, adj; } raw;
  static_assert(sizeof raw == sizeof member, "Itanium member pointer");
  memcpy(&raw, &member, sizeof raw);
  return (long)((raw.ptr - 1) / (ptrdiff_t)sizeof(void*));
}

TEST(WECursor, OperationsSitInTheirSlots) {
  EXPECT_EQ(slot_of(&WECursor::getLastError), 0);
  EXPECT_EQ(slot_of(&WECursor::release), 1);
  EXPECT_EQ(slot_of(&WECursor::next), 2);
  EXPECT_EQ(slot_of(&WECursor::getColumnCount), 3);
  EXPECT_EQ(slot_of(&WECursor::getColumnName), 4);
  EXPECT_EQ(slot_of(&WECursor::getValue), 5);
  EXPECT_EQ(slot_of(&WECursor::getRowCount), 6);
  EXPECT_EQ(slot_of(&WECursor::reserved7), 7);
  EXPECT_EQ(slot_of(&WECursor::reset), 8);
}

TEST(WECallCtx, StartsWithoutFailure) {
  WECallCtx ctx;
  EXPECT_EQ(ctx.failed, 0);
  EXPECT_TRUE(ctx.message.isNull());
}

}  // namespace

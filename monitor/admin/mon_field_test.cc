/* Tests of fields and field sets and of the common save protocol: insert,
** nothing to write, conflicts with and without overwrite, renames, the
** name limit, and the member rows of field sets. */
#include <stdexcept>
#include <string>

#include "mon_admin_fixture_test.h"
#include "mon_field.h"

namespace {

using FieldSave = AdminFile;

// The returned field is unsaved and belongs to the caller, who gives it back with release().
DmonField* newField(DmonAdmin* admin, const char* name, const char* description) {
  DmonField* field = admin->createField();
  EXPECT_TRUE(field->setName(VqbString(name)));
  field->setDescription(VqbString(description));
  return field;
}

/* A new field saved and given back. */
void store(DmonAdmin* admin, const char* name, const char* description) {
  // The object is gone afterwards, so a test that needs the field again loads it with getField and
  // gets freshly remembered values.
  DmonField* field = newField(admin, name, description);
  EXPECT_EQ(field->save(false), 0) << name;
  field->release();
}

TEST_F(FieldSave, NewFieldInsertsOnceThenHasNothingToWrite) {
  DmonField* field = newField(admin_, "CITY", "the city");
  EXPECT_EQ(field->save(false), 0);
  EXPECT_EQ(rows("SELECT FI_NAME, FI_DESC FROM MFLD"), std::vector<std::string>{"CITY|the city"});
  // The row is changed behind the object's back so that a write would show: if the second save
  // wrote its values, the description would be "the city" again.
  sql("UPDATE MFLD SET FI_DESC = 'changed elsewhere'");
  EXPECT_EQ(field->save(false), 0) << "unchanged: nothing is read or written";
  EXPECT_EQ(rows("SELECT FI_DESC FROM MFLD"), std::vector<std::string>{"changed elsewhere"});
  field->release();
  /* a second new field of a taken name is a conflict without overwrite */
  DmonField* again = newField(admin_, "CITY", "other");
  // This object was created, not loaded, so it has no claim on the stored CITY row and the save
  // answers 2. With overwrite the same save replaces the description in place, and one row
  // remains.
  EXPECT_EQ(again->save(false), 2);
  EXPECT_EQ(again->save(true), 0);
  EXPECT_EQ(rows("SELECT FI_NAME, FI_DESC FROM MFLD"), std::vector<std::string>{"CITY|other"});
  again->release();
}

TEST_F(FieldSave, RenameToATakenName) {
  store(admin_, "A", "first");
  DmonField* b = newField(admin_, "B", "second");
  ASSERT_EQ(b->save(false), 0);
  b->release();
  DmonField* a = admin_->getField(VqbString("A"));
  ASSERT_NE(a, nullptr);
  // The loaded field remembers A but now asks for B, which another row holds. The conflict is
  // about the target name and leaves both rows as they were.
  a->setName(VqbString("B"));
  a->setDescription(VqbString("replaced"));
  EXPECT_EQ(a->save(false), 2);
  EXPECT_EQ(rows("SELECT FI_NAME, FI_DESC FROM MFLD ORDER BY FI_NAME"),
            (std::vector<std::string>{"A|first", "B|second"}));
  // Overwrite writes the description into row B and does not remove row A, so two rows remain
  // instead of one renamed row.
  EXPECT_EQ(a->save(true), 0);
  EXPECT_EQ(rows("SELECT FI_NAME, FI_DESC FROM MFLD ORDER BY FI_NAME"),
            (std::vector<std::string>{"A|first", "B|replaced"}))
      << "the loaded field keeps its old name in the repository";
  a->release();
  /* a plain rename to a free name renames the row */
  DmonField* c = admin_->getField(VqbString("A"));
  // The object is loaded afresh as A. As no row is named C, no overwrite is needed and row A
  // itself becomes C.
  c->setName(VqbString("C"));
  EXPECT_EQ(c->save(false), 0);
  EXPECT_EQ(rows("SELECT FI_NAME FROM MFLD ORDER BY FI_NAME"), (std::vector<std::string>{"B", "C"}));
  c->release();
}

TEST_F(FieldSave, ChangedOrDeletedElsewhere) {
  store(admin_, "F", "one");
  DmonField* field = admin_->getField(VqbString("F"));
  // Three values now differ: the field remembers "one", the row holds "two" and the save wants
  // "three". Remembered against stored is what makes the conflict.
  sql("UPDATE MFLD SET FI_DESC = 'two'");
  field->setDescription(VqbString("three"));
  EXPECT_EQ(field->save(false), 2);
  EXPECT_EQ(field->getLastError(), VqbString("")) << "a conflict sets no text";
  EXPECT_EQ(field->save(true), 0);
  EXPECT_EQ(rows("SELECT FI_DESC FROM MFLD"), std::vector<std::string>{"three"});
  /* renamed to a name that another program deleted meanwhile */
  sql("DELETE FROM MFLD");
  field->setName(VqbString("G"));
  // G is free, yet the save answers 2, because the row under the remembered name F is gone.
  // Overwrite then creates the row anew under G with the current description.
  EXPECT_EQ(field->save(false), 2);
  EXPECT_EQ(field->save(true), 0);
  EXPECT_EQ(rows("SELECT FI_NAME, FI_DESC FROM MFLD"), std::vector<std::string>{"G|three"});
  field->release();
}

TEST_F(FieldSave, NamesRefused) {
  DmonField* field = admin_->createField();
  // createField leaves the name null, and that is refused only at the save, with message 304.
  EXPECT_EQ(field->save(false), 1) << "a null name";
  EXPECT_TRUE(errorIs("Monitor Admin", 304));
  // The length limit counts characters, not bytes, and is checked by setName. Blank names pass
  // setName and fail at the save, so the third value matters only for accepted names.
  struct Case {
    std::string name;
    bool accepted;
    int save; /* the save's result when accepted */
  } cases[] = {{std::string(32, 'n'), true, 0},
               {std::string(33, 'n'), false, 0},
               {std::string(16, '\xC3') + std::string(), true, 0}, /* 16 invalid bytes: 16 characters */
               {"\xC3\xA4" + std::string(31, 'x'), true, 0},       /* 32 characters in 33 bytes */
               {"   ", true, 1},
               {"\t", true, 1}};
  for (const Case& c : cases) {
    DmonField* f = admin_->createField();
    // The session's text is cleared for each case, so that a message left by an earlier one cannot
    // satisfy the checks below.
    session_->setLastError(VqbString(""));
    EXPECT_EQ(f->setName(VqbString(c.name)), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_TRUE(errorIs("Monitor Admin", 1820)) << c.name;
      // A refusal puts the same text into the object and the session.
      EXPECT_EQ(f->getLastError(), session_->getLastError());
      EXPECT_TRUE(f->getName().isNull()) << "the field stays unchanged";
    } else {
      EXPECT_EQ(f->save(false), c.save) << c.name;
      if (c.save == 1) {
        EXPECT_TRUE(errorIs("Monitor Admin", 304)) << c.name;
      }
    }
    f->release();
  }
  /* a NUL inside a name is kept whole, and a description of 1 MB stores */
  /* a NUL inside a name is refused: the name would be stored cut at it */
  store(admin_, "a", "plain");
  DmonField* nul = admin_->createField();
  // The length 3 is passed explicitly, since a C string would end at the NUL and give the valid
  // name "a".
  EXPECT_FALSE(nul->setName(VqbString("a\0b", 3)));
  EXPECT_TRUE(errorIs("Monitor Admin", 1821));
  EXPECT_TRUE(nul->getName().isNull());
  nul->release();
  // Field "a" was stored above for this lookup: a name cut at the NUL would find it, so the null
  // result shows that the whole name is compared.
  EXPECT_EQ(admin_->getField(VqbString("a\0b", 3)), nullptr) << "not the field a";
  EXPECT_TRUE(errorIs("Monitor Admin", 1023));
  DmonField* big = newField(admin_, "BIG", "");
  // 1 << 20 is 1048576 characters, the length expected back below. The other descriptions stored
  // here are far under 1000, so the query picks this row alone.
  big->setDescription(VqbString(std::string(1 << 20, 'd')));
  EXPECT_EQ(big->save(false), 0) << big->getLastError().c_str();
  big->release();
  EXPECT_EQ(rows("SELECT length(FI_DESC) FROM MFLD WHERE length(FI_DESC) > 1000"),
            std::vector<std::string>{"1048576"});
  field->release();
}

TEST_F(FieldSave, GetOfAnUnknownName) {
  EXPECT_EQ(admin_->getField(VqbString("NOPE")), nullptr);
  EXPECT_TRUE(errorIs("Monitor Admin", 1023));
  EXPECT_NE(session_->getLastError().str().find("NOPE"), std::string::npos);
}

using FieldSetSave = AdminFile;

TEST_F(FieldSetSave, NewSetWithoutNameIsInsertedWithItsMembers) {
  for (const char* name : {"X", "Y"}) store(admin_, name, "");
  DmonFieldSet* set = admin_->createFieldSet();
  // Y is added before X on purpose: the object keeps the order of adding, so index 1 is X, while
  // the query on the member rows sorts by name.
  set->addField(VqbString("Y"));
  set->addField(VqbString("X"));
  // The id stays -1 until the insert supplies one; saveObject takes -1 as the sign of a new
  // object.
  EXPECT_EQ(set->getId(), -1);
  ASSERT_EQ(set->save(false), 0) << set->getLastError().c_str();
  int id = set->getId();
  EXPECT_NE(id, -1);
  EXPECT_EQ(rows("SELECT FS_ID FROM FLDSET"), std::vector<std::string>{std::to_string(id)});
  EXPECT_EQ(rows("SELECT FS_ID || ':' || FI_NAME FROM FIFSME ORDER BY FI_NAME"),
            (std::vector<std::string>{std::to_string(id) + ":X", std::to_string(id) + ":Y"}));
  EXPECT_EQ(set->getFieldCount(), 2);
  EXPECT_EQ(set->getFieldAt(1), VqbString("X"));
  // With two members the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_THROW(set->getFieldAt(2), std::out_of_range);
  EXPECT_THROW(set->getFieldAt(-1), std::out_of_range);
  set->release();
}

TEST_F(FieldSetSave, UnchangedNameRewritesOnlyTheMembers) {
  for (const char* name : {"X", "Y"}) store(admin_, name, "");
  DmonFieldSet* set = admin_->createFieldSet();
  set->setName(VqbString("S"));
  set->addField(VqbString("X"));
  ASSERT_EQ(set->save(false), 0);
  set->release();
  sql("UPDATE FLDSET SET FS_DESC = 'renamed elsewhere'");
  int id = std::stoi(rows("SELECT FS_ID FROM FLDSET")[0]);
  /* loaded after the rename: its name is the stored one */
  DmonFieldSet* loaded = admin_->getFieldSet(id);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getName(), VqbString("renamed elsewhere"));
  // Only the case changes here, so a write of the remembered name would be visible as lower-case
  // text. The loaded name equals its remembered one, so saveObject goes directly to the member
  // rows.
  sql("UPDATE FLDSET SET FS_DESC = 'RENAMED ELSEWHERE'");
  loaded->clearFields();
  loaded->addField(VqbString("Y"));
  EXPECT_EQ(loaded->save(false), 0);
  EXPECT_EQ(rows("SELECT FS_DESC FROM FLDSET"), std::vector<std::string>{"RENAMED ELSEWHERE"})
      << "the set row is not written when its name is unchanged";
  // The member rows are replaced by the current list, not added to: X is gone.
  EXPECT_EQ(rows("SELECT FI_NAME FROM FIFSME"), std::vector<std::string>{"Y"});
  /* a stored set changed elsewhere is a conflict, and written with overwrite */
  sql("UPDATE FLDSET SET FS_DESC = 'third'");
  // A changed name makes saveObject compare the row: stored "third" against remembered "renamed
  // elsewhere" differs beyond case, hence 2. With overwrite the comparison is skipped and "mine"
  // is written.
  loaded->setName(VqbString("mine"));
  EXPECT_EQ(loaded->save(false), 2);
  EXPECT_EQ(loaded->save(true), 0);
  EXPECT_EQ(rows("SELECT FS_DESC FROM FLDSET"), std::vector<std::string>{"mine"});
  loaded->release();
}

TEST_F(FieldSetSave, DeletedThroughTheFacadeThenRenamed) {
  DmonFieldSet* set = admin_->createFieldSet();
  set->setName(VqbString("S"));
  ASSERT_EQ(set->save(false), 0);
  ASSERT_TRUE(admin_->deleteFieldSet(set->getId()));
  // The set still holds its id after the deletion. The new name is needed to reach the comparison
  // with the stored row, because an unchanged set would write only its members.
  set->setName(VqbString("T"));
  // The comparison finds the row gone, which is a conflict and not a reason to insert it again.
  EXPECT_EQ(set->save(false), 2);
  EXPECT_TRUE(rows("SELECT * FROM FLDSET").empty());
  set->release();
  EXPECT_EQ(admin_->getFieldSet(4242), nullptr);
  EXPECT_TRUE(errorIs("Monitor Admin", 1357));
  EXPECT_NE(session_->getLastError().str().find("4242"), std::string::npos);
}

}  // namespace

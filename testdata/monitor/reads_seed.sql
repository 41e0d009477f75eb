-- Rows of the monitoring objects and of executions, applied with plain SQL
-- to a new repository file. Dates are real forms (days).

INSERT INTO "MFLD"(FI_NAME, FI_DESC) VALUES ('CITY', 'City name'), ('NAME', 'Customer name'),
  ('ZIP', 'Postal code');

INSERT INTO "FLDSET"(FS_ID, FS_DESC) VALUES (1, 'Address'), (2, 'Empty set');
INSERT INTO "FIFSME"(FS_ID, FI_NAME) VALUES (1, 'ZIP'), (1, 'CITY');

-- Rule 1 lists its fields ZIP then CITY (RF_SEQ), so a list by place differs from one by name.
INSERT INTO "RULE"(RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_UUID, RU_COMM, RU_DISP) VALUES
  (1, 'Zip present', 'ROW', 'ZIP <> ''''', 'u-1', 'c1', 'd1'),
  (2, 'Name''s case', 'ROW', 'NAME = upper(NAME)', 'u-2', 'c2', 'd2'),
  (3, 'City count', 'GROUP', 'count(CITY)', 'u-3', 'c3', 'd3'),
  (4, 'Groups without fields', 'GROUP', 'count(*)', 'u-4', 'c4', 'd4'),
  (5, 'Set rule', 'SET', 'x', 'u-5', 'c5', 'd5');
INSERT INTO "RUFIME"(RU_ID, FI_NAME, RF_SEQ) VALUES (1, 'ZIP', 1), (1, 'CITY', 2), (2, 'NAME', 1),
  (3, 'CITY', 1), (5, 'NAME', 1);

INSERT INTO "RULSET"(RS_ID, RS_DESC) VALUES (1, 'Addresses'), (2, 'Empty rules');
INSERT INTO "RURSME"(RU_ID, RS_ID) VALUES (1, 1), (3, 1);

INSERT INTO "CUSTM"(CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP, CM_UUID) VALUES
  (1, 'Average length', 'p', 'avg(len(X))', 'q', 'm-1'),
  (2, 'No fields', 'p', 'count(*)', 'q', 'm-2');
INSERT INTO "CMFLD"(CM_ID, CM_FLDNM, CM_TYPE) VALUES (1, 'X', 'S');
INSERT INTO "RUCMME"(RU_ID, CM_ID, RM_SEQ) VALUES (3, 1, 1);
INSERT INTO "CMFMAP"(CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME) VALUES (1, 3, 1, 'X', 'S', 'CITY');

-- Two tasks share rule 1.
INSERT INTO "MJOB"(JB_ID, JB_DESC, JB_CODE, FLDR_ID, JB_COMM, JB_DISP) VALUES
  (1, 'Address check', 'ADDR', 0, 'tc1', 'td1'),
  (2, 'Customer check', 'CUST', 0, 'tc2', 'td2');
INSERT INTO "JBRUME"(RU_ID, JB_ID, DIM_ID, THR_ID, WGHT) VALUES (1, 1, 2, 1, 1.0), (3, 1, 7, 1, 2.0),
  (1, 2, 2, 1, 1.0), (2, 2, 6, 1, 0.5);

INSERT INTO "RULEVT"(JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES
  (1, 1, 2, 'LOGREPOS', 'third'), (1, 1, 0, 'LOGREPOS', 'first'), (1, 1, 1, 'EMAIL', 'second');

INSERT INTO "EXSRC"(ES_ID, ES_DESC, ES_NAME) VALUES (1, 'Night run', 'O''Brien''s feed'),
  (2, 'Day run', 'O');

-- Dimensions 2, 6 and 7 and dashboard 1 are built-in rows of every repository.

-- 1: finished with counts; 2: still running (counts, no row count); 3: no counts, row count -1;
-- 4: finished, other source; 5: no counts and no row count.
INSERT INTO "EXEC"(EX_ID, JB_ID, EX_DATE, EX_DESC, ES_ID, EX_USER, GRP_ID, EX_RESLT, EX_NROWS) VALUES
  (1, 1, 100.0, 'first', 1, 'ann', 1, 'ok', 25),
  (2, 1, 101.0, 'running', 1, 'ann', 1, NULL, NULL),
  (3, 2, 102.0, 'failed', 2, 'bob', 1, 'failed', -1),
  (4, 2, 103.0, 'second', 2, 'bob', 1, 'ok', 10),
  (5, 1, 104.0, 'never', NULL, 'ann', 1, NULL, NULL);
INSERT INTO "TRIG"(EX_ID, RU_ID, TR_CNT) VALUES (1, 1, 3), (1, 3, 1), (2, 1, 7), (4, 2, 4);
INSERT INTO "EXPROP"(EX_ID, RU_ID, PR_NAME, PR_VALUE) VALUES (1, 1, 'rows', '25');

-- Row log of execution 1, rule 1: the header row 0 and rows 1 to 25; row 7 in three pieces.
WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 25)
INSERT INTO "ROWLOG"(RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA) SELECT 1, 1, I, 0, 'row ' || I FROM N;
INSERT INTO "ROWLOG"(RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA) VALUES (1, 1, 7, 1, ' more'), (1, 1, 7, 2, ' end'),
  (3, 1, 1, 0, 'other rule');

-- Grouping 5 of execution 1: two group fields, its maps and both data tables.
INSERT INTO "HGMETA"(HGM_ID, EX_ID, GRP1, GRP2, TYPE1, TYPE2) VALUES (5, 1, 'CITY', 'ZIP', 'S20', 'S10'),
  (6, 4, 'NAME', NULL, 'S30', NULL);
INSERT INTO "HSMMAP"(HGM_ID, FLDIDIX, FLDNAME, "TYPE") VALUES (5, 0, 'NAME', 'S30');
INSERT INTO "HCMMAP"(HGM_ID, METFLDNUM, RU_ID, OUTNAME, "TYPE") VALUES (5, 1, 3, 'AVG', 'R');
CREATE TABLE "HSM5" (FIELDIDX INTEGER, GRPFLD1 TEXT, GRPFLD2 TEXT, SM1 INTEGER, SM2 REAL);
INSERT INTO "HSM5" VALUES (1, 'B', 'x', 1, 1.5), (0, 'B', 'x', 2, 2.5), (0, 'A', 'y', 3, 3.5), (0, 'A', 'x', 4, 4.5);
CREATE TABLE "HCM5" (GRPFLD1 TEXT, GRPFLD2 TEXT, CM1 REAL);
INSERT INTO "HCM5" VALUES ('B', 'x', 1.0), ('A', 'x', 2.0);

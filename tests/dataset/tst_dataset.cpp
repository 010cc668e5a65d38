/*
 * Tests the dataset layer over a fixture register: cursor moves, sorting and locate, and
 * master-detail links between the partner, contract and instalment datasets. It also covers saving
 * or dropping pending rows when the cursor moves, refusing edits outside edit state or of bad
 * values, bound query parameters, and DatasetModel following the cursor and the query's columns.
 * Other tests refuse a save or delete on a row another program changed meanwhile. Every test
 * builds its own RegisterFixture, fills it with fill and opens the data module, so no state passes
 * between tests.
 */
#include "common/registerfixture.h"
#include "common/testregistry.h"
#include "common/testserver.h"
#include "dataset/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Partners P1..P3 with contracts, contract 1 with three receivable instalments.
void fill(RegisterFixture& f) {
    // P2 and P3 both contain trading in different cases, which the locate rows tell apart.
    f.addPartner(QStringLiteral("P1"), QStringLiteral("北方机械"), false, true);
    f.addPartner(QStringLiteral("P2"), QStringLiteral("南方 Trading"), true, false);
    f.addPartner(QStringLiteral("P3"), QStringLiteral("east trading"), true, true);
    // HT9 under P2 is the only contract with instalments. HT10 under P1 and ht2 under P2, with its
    // lower-case number, drive the sort and partner-order checks.
    const int id = f.addContract(QStringLiteral("HT9"), QStringLiteral("九"), QStringLiteral("P2"),
                                 QStringLiteral("收款"), 900);
    f.addContract(QStringLiteral("HT10"), QStringLiteral("十"), QStringLiteral("P1"),
                  QStringLiteral("付款"), 1000);
    f.addContract(QStringLiteral("ht2"), QStringLiteral("二"), QStringLiteral("P2"),
                  QStringLiteral("收款"), 200);
    for (int i = 1; i <= 3; ++i)
        f.addReceivable(id, QDate(2026, 1, i), i);
}

// Walks the dataset from its first row to the end and lists the contract numbers in row order. The
// cursor is left past the last row.
QStringList numbers(Dataset* ds) {
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next())
        out << ds->fieldByName(QStringLiteral("合同编号"))->asString();
    return out;
}

} // namespace

class TestDataset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sortAndIndexOrder() {
        RegisterFixture f;
        fill(f);
        Dataset* c = f.openModule().TBCompacter;
        // Opened in partner order; text order puts HT9 after HT10.
        QCOMPARE(numbers(c), (QStringList{QStringLiteral("HT10"), QStringLiteral("HT9"),
                                          QStringLiteral("ht2")}));
        // Sorting by number ignores case and compares character by character: lower-cased, ht10 <
        // ht2 < ht9. A case-sensitive order would put ht2 last instead.
        c->setSort(QStringLiteral("合同编号"));
        QCOMPARE(numbers(c), (QStringList{QStringLiteral("HT10"), QStringLiteral("ht2"),
                                          QStringLiteral("HT9")}));
        // Closing and opening drops the sort, and the cursor is on the first row in partner order
        // again.
        c->close();
        c->open();
        QCOMPARE(c->sort(), QString());
        QCOMPARE(c->fieldByName(QStringLiteral("合同编号"))->asString(), QStringLiteral("HT10"));
    }

    void locate_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact") << "east trading" << 0 << "P3";
        QTest::newRow("case counts by default") << "EAST TRADING" << 0 << "";
        QTest::newRow("case ignored") << "EAST TRADING" << int(LocateCaseInsensitive) << "P3";
        QTest::newRow("leading part") << "南方" << int(LocatePartialKey) << "P2";
        // A partial key matches only at the start of the name, so Trading inside 南方 Trading is
        // missed.
        QTest::newRow("leading part only") << "Trading" << int(LocatePartialKey) << "";
        // A leading * lets the rest of the value match anywhere in the name.
        QTest::newRow("wildcard anywhere") << "*Trading" << int(LocatePartialKey) << "P2";
        QTest::newRow("wildcard, any case")
            << "*trading" << int(LocatePartialKey | LocateCaseInsensitive) << "P2";
        // Only * is special: the dot is matched as itself, and no partner name has one.
        QTest::newRow("regex characters are plain") << "*.*" << int(LocatePartialKey) << "";
    }
    void locate() {
        QFETCH(QString, value);
        QFETCH(int, options);
        QFETCH(QString, found);
        RegisterFixture f;
        fill(f);
        Dataset* m = f.openModule().TBMarst;
        // Starting on the last partner, P3, lets each failed row show that a failed locate leaves
        // the cursor where it was.
        m->last();
        const bool hit = m->locate(QStringLiteral("客户/供应商名称"), value, options);
        QCOMPARE(hit, !found.isEmpty());
        QCOMPARE(m->fieldByName(QStringLiteral("客户/供应商编号"))->asString(),
                 found.isEmpty() ? QStringLiteral("P3") : found);
    }

    void masterLinkFollowsAndFills() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        Dataset* c = dm.TBCompacter;
        // Contracts are narrowed to those whose SCNum equals the current partner's number. The
        // partner cursor is on P1, so only HT10 remains.
        c->setMaster(dm.DSMarst, QStringLiteral("客户/供应商编号"), QStringLiteral("SCNum"));
        QCOMPARE(numbers(c), QStringList{QStringLiteral("HT10")});
        QVERIFY(dm.TBMarst->locate(QStringLiteral("客户/供应商编号"), QStringLiteral("P2")));
        QCOMPARE(c->recordCount(), 2);
        // A new row takes its partner number from the master row, and the partner's name appears
        // in 往来单位.
        c->append();
        QCOMPARE(c->fieldByName(QStringLiteral("SCNum"))->asString(), QStringLiteral("P2"));
        QCOMPARE(c->fieldByName(QStringLiteral("往来单位"))->asString(),
                 QStringLiteral("南方 Trading"));
        c->cancel();
        // Once the link is cleared and the dataset refreshed, all three contracts are back.
        c->clearMaster();
        c->refresh();
        QCOMPARE(c->recordCount(), 3);
    }

    void scheduleFollowsTheContract() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        // The instalment dataset follows the current contract: three rows for HT9, none for HT10.
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT9")));
        QCOMPARE(dm.TBSKJiLu->recordCount(), 3);
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT10")));
        QCOMPARE(dm.TBSKJiLu->recordCount(), 0);
        // A new contract has no key yet, so no schedule; once saved, its own (empty) one.
        dm.TBCompacter->append();
        QCOMPARE(dm.TBSKJiLu->recordCount(), 0);
        dm.TBCompacter->fieldByName(QStringLiteral("合同编号"))->setValue(QStringLiteral("N1"));
        QVERIFY(dm.TBCompacter->post());
        dm.TBSKJiLu->append();
        QVERIFY(dm.TBSKJiLu->post());
        // The newest instalment joins to N1, so it was saved under the key the new contract got
        // when posted.
        QCOMPARE(
            f.scalar(QStringLiteral(
                         "SELECT c.合同编号 FROM AccountReceive r JOIN Compact c USING (CompactID) "
                         "ORDER BY r.ID DESC LIMIT 1"))
                .toString(),
            QStringLiteral("N1"));
    }

    void refreshStaysOnTheRow() {
        RegisterFixture f;
        fill(f);
        Dataset* c = f.openModule().TBCompacter;
        QVERIFY(c->locate(QStringLiteral("合同编号"), QStringLiteral("ht2")));
        // This row is added straight to the store, under a partner that fill never created.
        f.exec(QStringLiteral("INSERT INTO Compact (合同编号, SCNum) VALUES ('A1', 'P0')"));
        // refresh re-reads the rows, picks up the fourth one and keeps the cursor on ht2. requery
        // then returns to the first record, since recNo counts from 1.
        c->refresh();
        QCOMPARE(c->recordCount(), 4);
        QCOMPARE(c->fieldByName(QStringLiteral("合同编号"))->asString(), QStringLiteral("ht2"));
        c->requery();
        QCOMPARE(c->recNo(), 1);
    }

    void untouchedNewRowIsDroppedOnMove() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        Dataset* sk = dm.TBSKJiLu;
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT9")));
        sk->append(); // defaults only: not worth keeping
        // Moving off a new row that holds only defaults drops it instead of saving it: three rows
        // remain, both in the dataset and in the table.
        sk->first();
        QCOMPARE(sk->recordCount(), 3);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM AccountReceive")).toInt(), 3);
        // A changed row is saved when the cursor leaves it.
        sk->setRecNo(2);
        sk->edit();
        sk->fieldByName(QStringLiteral("备注"))->setValue(QStringLiteral("改"));
        // Leaving the edited row posts it.
        sk->first();
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM AccountReceive WHERE 备注 = '改'"))
                     .toInt(),
                 1);
    }

    void editingNeedsEditState() {
        RegisterFixture f;
        fill(f);
        Dataset* c = f.openModule().TBCompacter;
        // A field can't be set while the dataset is only browsing.
        QVERIFY_THROWS_EXCEPTION(
            DataError, c->fieldByName(QStringLiteral("合同名称"))->setValue(QStringLiteral("x")));
        c->edit();
        // In edit state an amount that doesn't parse is refused, and 往来单位 can't be set at all.
        QVERIFY_THROWS_EXCEPTION(
            DataError,
            c->fieldByName(QStringLiteral("合同金额"))->setValue(QStringLiteral("12abc")));
        QVERIFY_THROWS_EXCEPTION(
            DataError, c->fieldByName(QStringLiteral("往来单位"))->setValue(QStringLiteral("x")));
        // 1,234.5 is stored as 12345000 ten-thousandths, and an empty string makes 责任人 NULL, which
        // the CASE in the query turns into 1.
        c->fieldByName(QStringLiteral("合同金额"))->setValue(QStringLiteral("1,234.5"));
        c->fieldByName(QStringLiteral("签订日期"))->setValue(QDate(2026, 3, 4));
        c->fieldByName(QStringLiteral("责任人"))->setValue(QString());
        QVERIFY(c->post());
        // the file keeps a date as text, a server in a timestamp column
        QCOMPARE(
            f.scalar(QStringLiteral("SELECT 合同金额 || ' ' || CAST(签订日期 AS TEXT) || ' ' || "
                                    "CASE WHEN 责任人 IS NULL THEN 1 END FROM Compact WHERE "
                                    "CompactID = ?"),
                     {c->fieldByName(QStringLiteral("CompactID"))->asInteger()})
                .toString(),
            TestServer::active() ? QStringLiteral("12345000 2026-03-04 00:00:00 1")
                                 : QStringLiteral("12345000 2026-03-04 1"));
        // Entering edit state on TBShoukuan is refused with a DataError.
        QVERIFY_THROWS_EXCEPTION(DataError, f.module().TBShoukuan->edit());
    }

    void suspendedControlsHearOnceOnResume() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        // currentChanged counts the contract cursor's moves, and the instalment dataset's reset
        // counts how often it followed.
        QSignalSpy moved(dm.TBCompacter, &Dataset::currentChanged);
        QSignalSpy followed(dm.TBSKJiLu, &Dataset::reset);
        // While controls are disabled, walking every contract emits neither signal.
        dm.TBCompacter->disableControls();
        for (dm.TBCompacter->first(); !dm.TBCompacter->eof(); dm.TBCompacter->next()) {
        }
        QCOMPARE(moved.count(), 0);
        QCOMPARE(followed.count(), 0);
        // Enabling controls again emits one currentChanged and one reset, for the row where the
        // cursor ended.
        dm.TBCompacter->enableControls();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(followed.count(), 1);
        QCOMPARE(dm.TBSKJiLu->recordCount(), 0); // the last contract, ht2, has no instalments
    }

    void modelFollowsTheCursor() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        DatasetModel model(dm.TBCompacter);
        // The tester checks every signal and index the model produces through the moves and the
        // emptying below.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("往来单位"));
        // Row 0 is HT10, and its amount of 1000 is shown grouped with two decimals.
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("1,000.00"));
        // recNo counts from 1 and model rows from 0, so recNo 3 is row 2, and selecting row 1
        // gives recNo 2.
        dm.TBCompacter->setRecNo(3);
        QCOMPARE(model.selectionModel()->currentIndex().row(), 2);
        model.selectionModel()->setCurrentIndex(model.index(1, 0),
                                                QItemSelectionModel::ClearAndSelect);
        QCOMPARE(dm.TBCompacter->recNo(), 2);
        dm.TBCompacter->refresh();
        // Deleting every contract and refreshing must leave a model with no rows that the tester
        // still accepts.
        f.removeContracts(QStringLiteral("1 = 1"));
        dm.TBCompacter->refresh();
        QCOMPARE(model.rowCount(), 0);
    }

    void refusedRowKeepsTheGridOnIt() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT9")));
        DatasetModel model(dm.TBSKJiLu);
        model.setEditable(true);
        // setData takes the 31 characters into the edit buffer; the column's limit only bites when
        // the row is saved.
        QVERIFY(model.setData(model.index(0, 5), QString(31, u'长'))); // 备注 holds 30
        // Moving the selection to row 2 tries to save row 0 first, and that save fails.
        model.selectionModel()->setCurrentIndex(model.index(2, 0),
                                                QItemSelectionModel::ClearAndSelect);
        // Exactly one error dialog appears, under the program's title. The dataset stays on its
        // first record in edit state, and the grid's current row is row 0 again.
        QCOMPARE(f.dialogs().count(), 1);
        QCOMPARE(f.dialogs().last().caption, Dialogs::programTitle());
        QCOMPARE(f.dialogs().last().icon, Dialogs::Icon::Error);
        QCOMPARE(dm.TBSKJiLu->recNo(), 1);
        QCOMPARE(dm.TBSKJiLu->state(), DatasetState::Edit);
        QCOMPARE(model.selectionModel()->currentIndex().row(), 0);
    }

    // Values reach a query as bound parameters, on every read, and go with their SQL.
    void queryParametersAreBound() {
        RegisterFixture f;
        fill(f);
        // The name holds a double quote and SQL text, so it would alter the statement if it were
        // pasted into the SQL rather than bound.
        f.exec(QStringLiteral("UPDATE Compact SET 合同名称 = '十\"; DROP TABLE Compact; --' "
                              "WHERE 合同编号 = 'HT10'"));
        Dataset* q = f.openModule().TBQuery;
        q->setSql(QStringLiteral("SELECT * FROM Compact WHERE 合同名称 LIKE ? AND 收付类型 = ?"),
                  {QStringLiteral("%\"; DROP%"), QStringLiteral("付款")});
        q->open();
        QCOMPARE(numbers(q), QStringList{QStringLiteral("HT10")});
        // refresh runs the same SQL with the same values again.
        q->refresh();
        QCOMPARE(numbers(q), QStringList{QStringLiteral("HT10")});
        // New SQL given without parameters drops the previous ones.
        q->setSql(QStringLiteral("SELECT * FROM Compact WHERE 收付类型 = '收款'"));
        QVERIFY(q->params().isEmpty());
        q->open();
        QCOMPARE(numbers(q), (QStringList{QStringLiteral("HT9"), QStringLiteral("ht2")}));
    }

    void editableModelWritesThroughTheDataset() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT9")));
        DatasetModel model(dm.TBSKJiLu);
        model.setEditable(true);
        // Once the model is set editable, it marks its cells editable.
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        // An empty amount cell starts an edit on the second instalment.
        QVERIFY(model.setData(model.index(1, 1), QString()));
        QCOMPARE(dm.TBSKJiLu->state(), DatasetState::Edit);
        dm.TBSKJiLu->first(); // leaving the row saves it, and the empty amount becomes 0
        QCOMPARE(f.scalar(QStringLiteral(
                              "SELECT 应收金额 FROM AccountReceive ORDER BY ID LIMIT 1 OFFSET 1"))
                     .toLongLong(),
                 0LL);
    }
    // A query whose SQL is replaced under a live model: the model takes the new columns.
    void modelFollowsTheQuerysColumns() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        Dataset* q = dm.TBQuery;
        q->setSql(QStringLiteral("SELECT 合同编号, 合同名称 FROM Compact"));
        q->open();
        DatasetModel model(q);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 2);
        // Replacing the SQL and opening again changes the live model from two columns to three,
        // with the new headers.
        q->setSql(
            QStringLiteral("SELECT 合同名称, 收付类型, 合同金额 FROM Compact ORDER BY 合同编号"));
        q->open();
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("收付类型"));
        QCOMPARE(model.rowCount(), 3);
        // Ordered by number, HT10 comes first, so its name 十 leads.
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("十"));
        // Closing the query empties the model.
        q->close();
        QCOMPARE(model.rowCount(), 0);
    }

    // Another program changed the row after it was read, in the column typed or another one,
    // or deleted it: a save or a delete is refused with what happened, whatever the kind of
    // the field, what was typed stays, and the register keeps the other program's row.
    void changedRowIsRefused_data() {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("otherSet"); // what the other program writes in another column
        QTest::addColumn<QString>("theirs");   // "other", "same" (emptied) or "deleted"
        QTest::addColumn<bool>("ourDelete");
        struct Field {
            const char *dataset, *column, *typed, *otherSet;
        };
        const Field fields[] = {
            {"TBCompacter", "合同名称", "新名称", "责任人 = '王五'"},
            {"TBCompacter", "合同内容", "新内容", "合同名称 = '别处'"},
            {"TBCompacter", "截止日期", "2027-03-01", "合同名称 = '别处'"},
            {"TBCompacter", "合同金额", "123.45", "合同名称 = '别处'"},
            {"TBSKJiLu", "应收日期", "2027-03-01", "备注 = '别处'"},
            {"TBSKJiLu", "应收金额", "88.80", "备注 = '别处'"},
            {"TBServer", "联系人", "李四", "联系电话 = '123'"},
            {"TBServer", "客户", "0", "联系电话 = '123'"},
            {"TBDepartment", "部门名称", "新部门", "部门名称 = '别处'"},
            {"TBOperator", "增加", "0", "k1 = 7"},
        };
        // Ten fields, each against three changes by the other program: setting another column,
        // emptying the typed column, or deleting the row. That makes 30 save rows.
        for (const Field& field : fields)
            for (const char* theirs : {"other", "same", "deleted"})
                QTest::addRow("%s %s, %s", field.dataset, field.column, theirs)
                    << field.dataset << field.column << field.typed << field.otherSet << theirs
                    << false;
        // Four datasets also try a delete against a changed or a deleted row. No column is typed
        // there, so the emptied-column case is left out, adding 8 rows.
        for (const Field& field : {fields[0], fields[4], fields[6], fields[9]})
            for (const char* theirs : {"other", "deleted"})
                QTest::addRow("%s delete, %s", field.dataset, theirs)
                    << field.dataset << field.column << "" << field.otherSet << theirs << true;
    }
    void changedRowIsRefused() {
        QFETCH(QString, dataset);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, otherSet);
        QFETCH(QString, theirs);
        QFETCH(bool, ourDelete);
        RegisterFixture f;
        fill(f);
        // This department row gives TBDepartment a row to edit.
        f.exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部')"));
        TDMod& dm = f.openModule();
        Dataset* ds = dm.findChild<Dataset*>(dataset);
        QVERIFY(ds);
        // With HT9 current, the instalment dataset shows its three instalments.
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT9")));
        QVERIFY(!ds->isEmpty());
        const QString table = ds->tableName();
        // Compact and Operator have key columns of their own; the other tables use ID.
        const QString key = table == QStringLiteral("Compact")    ? QStringLiteral("CompactID")
                            : table == QStringLiteral("Operator") ? QStringLiteral("OperatorID")
                                                                  : QStringLiteral("ID");
        // the row shown, found by a column that names it (an instalment: the contract's first)
        const QHash<QString, QString> naming{
            {QStringLiteral("Compact"), QStringLiteral("合同编号")},
            {QStringLiteral("server"), QStringLiteral("ScNum")},
            {QStringLiteral("Department"), QStringLiteral("部门名称")},
            {QStringLiteral("Operator"), QStringLiteral("OperatorName")}};
        // Instalments have no naming column, so they are found through their contract's CompactID,
        // taking the lowest ID. The check below ties that choice to the dataset being on its first
        // record.
        const QString by = naming.value(table, QStringLiteral("CompactID"));
        QVERIFY(naming.contains(table) || ds->recNo() == 1);
        const QVariant id =
            f.scalar(QStringLiteral("SELECT min(%1) FROM %2 WHERE %3 = ?").arg(key, table, by),
                     {naming.contains(table) ? ds->value(by) : dm.TBCompacter->value(by)});
        QVERIFY(!id.isNull());
        QVariant typedValue;
        if (!ourDelete) {
            ds->edit();
            // The typed text is converted on entry, so it is the field's stored value that must
            // survive the refusal.
            ds->fieldByName(column)->setValue(typed);
            typedValue = ds->fieldByName(column)->value();
        }
        const bool deleted = theirs == QStringLiteral("deleted");
        const QString row = QStringLiteral("FROM %1 WHERE %2 = ?").arg(table, key);
        // The other program's change goes straight to the store, after our row was read.
        if (deleted && table == QStringLiteral("Compact"))
            f.removeContracts(QStringLiteral("CompactID = ?"), {id});
        else if (deleted)
            f.exec(QStringLiteral("DELETE ") + row, {id});
        else
            f.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(table,
                            theirs == QStringLiteral("same") ? column + QStringLiteral(" = NULL")
                                                             : otherSet,
                            key),
                   {id});
        // Row and history counts are taken before our attempt, to show afterwards that it wrote
        // nothing.
        const int rows = f.count(table);
        const int history = f.count(QStringLiteral("CompactHistory"));

        // told in a message, or, where no window's rule shows it, thrown for the window
        QStringList told;
        try {
            // A contract delete goes through the module, and other deletes must throw. A save must
            // return false rather than throw.
            if (ourDelete && ds == dm.TBCompacter) {
                dm.deleteContract();
            } else if (ourDelete) {
                ds->deleteRecord();
                QFAIL("the delete was not refused");
            } else {
                QVERIFY(!ds->post());
            }
        } catch (const DataError& e) {
            told << e.text();
        }
        // Thrown texts and shown dialogs together must make exactly one message.
        told << f.dialogs().texts();
        for (const Dialogs::Message& m : f.dialogs().shown) // one caption, whatever the list
            QCOMPARE(m.caption, Dialogs::programTitle());
        // A refused save leaves the dataset in edit state with the typed value still in the field.
        if (!ourDelete) {
            QCOMPARE(ds->state(), DatasetState::Edit);
            QCOMPARE(ds->fieldByName(column)->value(), typedValue);
        }
        const QString what = deleted ? QStringLiteral("删除") : QStringLiteral("修改");
        QCOMPARE(told,
                 QStringList{ds == dm.TBCompacter
                                 ? QStringLiteral("合同“HT9”已被其他操作员%1").arg(what)
                             : deleted ? QStringLiteral("该记录已被其他操作员删除。")
                                       : QStringLiteral("该记录已被其他操作员修改，无法保存。")});
        // the register holds the other program's row, and nothing of ours
        QCOMPARE(f.count(table), rows);
        QCOMPARE(f.count(QStringLiteral("CompactHistory")), history);
        // The other program's column is still set as it wrote it.
        if (theirs == QStringLiteral("other"))
            QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) ") + row + QStringLiteral(" AND ") +
                                  otherSet,
                              {id})
                         .toInt(),
                     1);
        // The emptied column is still NULL, so our typed value was not written over it.
        if (theirs == QStringLiteral("same"))
            QVERIFY(f.scalar(QStringLiteral("SELECT %1 ").arg(column) + row, {id}).isNull());
        if (ourDelete && ds == dm.TBCompacter) // the list shows the register as it stands now
            QCOMPARE(dm.TBCompacter->locate(QStringLiteral("CompactID"), id), !deleted);
    }

    // A changed instalment is saved when its contract is left, not dropped.
    void pendingDetailIsSavedWhenTheMasterMoves() {
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT9")));
        // An instalment edit is left pending.
        dm.TBSKJiLu->edit();
        dm.TBSKJiLu->fieldByName(QStringLiteral("备注"))->setValue(QStringLiteral("首付"));
        // Moving to another contract saves the pending instalment and leaves the instalment
        // dataset browsing.
        dm.TBCompacter->next();
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM AccountReceive WHERE 备注 = '首付'"))
                     .toInt(),
                 1);
        QCOMPARE(dm.TBSKJiLu->state(), DatasetState::Browse);
    }

    // The contract text could not be read: the read fails loudly, and a later save of another
    // field must not write an empty text over it.
    void unreadTextIsNotWrittenBack() {
        RegisterFixture f;
        fill(f);
        f.exec(QStringLiteral("UPDATE Compact SET 合同内容 = '全文' WHERE 合同编号 = 'HT9'"));
        Dataset* c = f.openModule().TBCompacter;
        QVERIFY(c->locate(QStringLiteral("合同编号"), QStringLiteral("HT9")));
        // With the table renamed, reading the text fails even though the row was already located,
        // so the text is fetched when asked for.
        f.exec(QStringLiteral("ALTER TABLE Compact RENAME TO Compact_away"));
        QVERIFY_THROWS_EXCEPTION(DataError, c->fieldByName(QStringLiteral("合同内容"))->value());
        f.exec(QStringLiteral("ALTER TABLE Compact_away RENAME TO Compact"));
        c->edit();
        // Only the name is changed here; the post must not write the failed text back as empty.
        c->fieldByName(QStringLiteral("合同名称"))->setValue(QStringLiteral("改名"));
        QVERIFY(c->post());
        QCOMPARE(f.scalar(QStringLiteral("SELECT 合同内容 FROM Compact WHERE 合同编号 = 'HT9'"))
                     .toString(),
                 QStringLiteral("全文"));
        // After the save, the dataset reads the stored text again.
        QCOMPARE(c->value(QStringLiteral("合同内容")).toString(), QStringLiteral("全文"));
    }
};
QINTARA_TEST(TestDataset)
#include "tst_dataset.moc"

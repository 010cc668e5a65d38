// The receivable and payable schedules on the editor's tabs, used in modify mode.
#include "common/testregistry.h"
#include "common/userinput.h"
#include "components/dbgrid.h"
#include "contracts/scheduletab.h"
#include "contracts/tformaddcom.h"
#include "editorfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

// Each test starts from a fresh EditorFixture built in init and dropped in cleanup. The fixture
// holds two contracts of 12345.67 each: SK01 for receipts, kept in ids[0], and FK01 for payments,
// kept in ids[1]. The tests pick a side with the same receivable flag that openSchedule and rows
// take.
class TestSchedules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        f = std::make_unique<EditorFixture>();
        ids[0] = f->addContract(QStringLiteral("SK01"), QStringLiteral("设备销售"),
                                QStringLiteral("KH001"), QStringLiteral("收款"), 12345.67);
        ids[1] = f->addContract(QStringLiteral("FK01"), QStringLiteral("钢材采购"),
                                QStringLiteral("GY001"), QStringLiteral("付款"), 12345.67);
    }
    void cleanup() { f.reset(); }

    // The percentage starts at 10, so one add stores 10% of 12345.67 = 1234.567 as the amount due.
    // Settled and invoiced amounts are zero and both dates are null. The due total shows that
    // amount rounded to two places, 1,234.57, and no message appears.
    void addTenPercent() {
        ScheduleTab* tab = openSchedule(true);
        QCOMPARE(tab->percentInput->value(), 10.0);
        EditorFixture::click(tab->addButton);
        QCOMPARE(rows(true),
                 QList<QVariantList>({{units(1234.567), 0LL, 0LL, QVariant(), QVariant()}}));
        QCOMPARE(tab->totalText(QStringLiteral("应收金额")), QStringLiteral("￥1,234.57"));
        QCOMPARE(tab->totalText(QStringLiteral("实收金额")), QStringLiteral("￥0.00"));
        QCOMPARE(tab->totalText(QStringLiteral("发票额")), QStringLiteral("￥0.00"));
        QCOMPARE(f->dialogs().count(), 0);
    }

    // Typing 150 on the receivable side keeps 150 and stores 12345.67 × 1.5 = 18518.505. The
    // payable side holds the input at 100 and stores the full 12345.67.
    void percentOverHundred_data() {
        QTest::addColumn<bool>("receivable");
        QTest::addColumn<double>("kept");
        QTest::addColumn<double>("amount");
        QTest::newRow("receivable: no limit") << true << 150.0 << 18518.505;
        QTest::newRow("payable: held to 100") << false << 100.0 << 12345.67;
    }

    void percentOverHundred() {
        QFETCH(bool, receivable);
        QFETCH(double, kept);
        QFETCH(double, amount);
        ScheduleTab* tab = openSchedule(receivable);
        EditorFixture::type(tab->percentInput, QStringLiteral("150"));
        EditorFixture::click(tab->addButton); // the input loses the focus first
        QCOMPARE(tab->percentInput->value(), kept);
        // Only the amount due of the first stored row is checked; value() yields an invalid entry
        // instead of failing if no row was stored.
        QCOMPARE(rows(receivable).value(0).value(0).toLongLong(), units(amount));
    }

    // Two adds at 50% each store 6172.835, and together they give the full 12345.67 in the due
    // total. The dataset then stands on the newer record, recNo 2, so recNo counts from 1.
    void twoAddsAtFifty() {
        ScheduleTab* tab = openSchedule(false);
        EditorFixture::type(tab->percentInput, QStringLiteral("50"));
        EditorFixture::click(tab->addButton);
        EditorFixture::click(tab->addButton);
        const QList<QVariantList> stored = rows(false);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0][0].toLongLong(), units(6172.835));
        QCOMPARE(stored[1][0].toLongLong(), units(6172.835));
        QCOMPARE(tab->totalText(QStringLiteral("应付金额")), QStringLiteral("￥12,345.67"));
        QCOMPARE(tab->dataset()->recNo(), 2);
    }

    // With no instalments a delete does nothing: it asks nothing, stores nothing and leaves the
    // dataset browsing.
    void deleteOnEmptySchedule() {
        ScheduleTab* tab = openSchedule(true);
        EditorFixture::click(tab->deleteButton);
        QCOMPARE(f->dialogs().count(), 0);
        QCOMPARE(f->count(QStringLiteral("AccountReceive")), 0);
        QCOMPARE(tab->dataset()->state(), DatasetState::Browse);
    }

    // The delete button removes the current row without asking, whereas Ctrl+Delete in
    // ctrlDeleteAsks asks first. Removing 200 from 100, 200 and 300 leaves the cursor on the
    // following record, 300, now recNo 2 and grid row 1. The total drops from 600 to 400.
    void deleteSecondOfThree() {
        for (double amount : {100.0, 200.0, 300.0})
            f->addReceivable(ids[0], QVariant(), amount);
        ScheduleTab* tab = openSchedule(true);
        QCOMPARE(tab->totalText(QStringLiteral("应收金额")), QStringLiteral("￥600.00"));
        clickRow(tab, 1);
        EditorFixture::click(tab->deleteButton);
        QCOMPARE(f->dialogs().count(), 0);
        QCOMPARE(tab->dataset()->recNo(), 2);
        QCOMPARE(tab->dataset()->value(QStringLiteral("应收金额")).value<Currency>().toString(),
                 QStringLiteral("300"));
        QCOMPARE(tab->grid->currentIndex().row(), 1);
        QCOMPARE(tab->totalText(QStringLiteral("应收金额")), QStringLiteral("￥400.00"));
        QCOMPARE(f->count(QStringLiteral("AccountReceive")), 2);
    }

    void ctrlDeleteAsks_data() {
        QTest::addColumn<Dialogs::Button>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << Dialogs::Button::Yes << 1;
        QTest::newRow("no") << Dialogs::Button::No << 2;
        QTest::newRow("Enter keeps the row") << Dialogs::Button::None << 2;
    }

    // The reply is queued before the key press because the question is raised during it. Yes
    // removes one of the two payables, leaving 1. No or Enter keep both, so Enter is not taken as
    // Yes.
    void ctrlDeleteAsks() {
        QFETCH(Dialogs::Button, answer);
        QFETCH(int, left);
        f->addPayable(ids[1], QVariant(), 10);
        f->addPayable(ids[1], QVariant(), 20);
        ScheduleTab* tab = openSchedule(false);
        if (answer == Dialogs::Button::None)
            f->dialogs().pressEnter();
        else
            f->dialogs().answer(answer);
        EditorFixture::pressKey(tab->grid, Qt::Key_Delete, Qt::ControlModifier);
        // Exactly one question is asked, with the 确认 caption and only Yes and No buttons.
        QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("删除记录吗？")});
        QCOMPARE(f->dialogs().last().caption, QStringLiteral("确认"));
        QCOMPARE(f->dialogs().last().buttons, Dialogs::Button::Yes | Dialogs::Button::No);
        QCOMPARE(f->count(QStringLiteral("AccountPayable")), left);
    }

    // Clearing the amount due of the first row stores 0, not null, once Down saves the row. The
    // due total falls from 1100 to 0 + 600.
    void emptyAmountStoredAsZero() {
        f->addReceivable(ids[0], QDate(2024, 4, 1), 500);
        f->addReceivable(ids[0], QDate(2024, 5, 1), 600);
        ScheduleTab* tab = openSchedule(true);
        editCell(tab, 0, 1, QString());
        EditorFixture::pressKey(tab->grid, Qt::Key_Down); // leaving the row saves it
        QCOMPARE(tab->dataset()->state(), DatasetState::Browse);
        QCOMPARE(rows(true).value(0).value(0).toLongLong(), 0LL);
        QCOMPARE(tab->totalText(QStringLiteral("应收金额")), QStringLiteral("￥600.00"));
    }

    // Any text may be typed into an amount cell: grouped digits are taken; what is no amount is
    // refused with a message and the cell opens again with it, until it is corrected.
    void amountCellTakesOrRefuses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("grouped") << "1,234.50" << QString();
        QTest::newRow("five decimals")
            << "1.23456"
            << "“1.23456”的小数超过 4 位：字段“应收金额”最多保留 4 位小数。";
        QTest::newRow("letters") << "12abc"
                                 << "“12abc”不是字段“应收金额”的有效值。";
    }
    // Stored amounts are in ten-thousandths. "1,234.50" becomes 12345000, the untouched 500 stays
    // 5000000 while the cell is refused, and the corrected "1.2345" becomes 12345.
    void amountCellTakesOrRefuses() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        f->addReceivable(ids[0], QDate(2024, 4, 1), 500);
        f->addReceivable(ids[0], QDate(2024, 5, 1), 600);
        ScheduleTab* tab = openSchedule(true);
        editCell(tab, 0, 1, typed);
        QCoreApplication::processEvents(); // the grid commits a cell after the key
        if (message.isEmpty()) {
            EditorFixture::pressKey(tab->grid, Qt::Key_Down);
            QCOMPARE(rows(true).value(0).value(0).toLongLong(), 12345000LL);
            return;
        }
        QCOMPARE(f->dialogs().texts(), QStringList(message));
        // Returns the text of the focused line edit, or an empty string when the focus is
        // elsewhere, so the comparison below can be polled.
        auto focusedText = [] {
            auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return box ? box->text() : QString();
        };
        // QTRY_COMPARE keeps processing events until it matches, because the cell editor reopens
        // some time after the message, not at once.
        QTRY_COMPARE(focusedText(), typed);
        auto* reopened = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QCOMPARE(rows(true).value(0).value(0).toLongLong(), 5000000LL);
        // corrected in the same cell, it is taken
        EditorFixture::type(reopened, QStringLiteral("1.2345"));
        EditorFixture::pressKey(reopened, Qt::Key_Return);
        QCoreApplication::processEvents();
        EditorFixture::pressKey(tab->grid, Qt::Key_Down);
        QCOMPARE(rows(true).value(0).value(0).toLongLong(), 12345LL);
        // One message in total: the refusal. The corrected value raises no second one.
        QCOMPARE(f->dialogs().count(), 1);
    }

    // The first half shows that Escape drops every edit of the row, both the date and the note.
    // The second half shows that clicking Button2 while a date is still being edited saves the row
    // first. The two-digit year 24/6/30 is stored as 2024-06-30, and the editor stays open with
    // Button6 enabled.
    void cellEditsSaveOrDiscard() {
        f->addReceivable(ids[0], QVariant(), 500);
        ScheduleTab* tab = openSchedule(true);
        editCell(tab, 0, 0, QStringLiteral("24/6/30")); // a two-digit year
        editCell(tab, 0, 5, QStringLiteral("首付款"));

        QCOMPARE(tab->dataset()->state(), DatasetState::Edit);
        EditorFixture::pressKey(tab->grid, Qt::Key_Escape);
        QCOMPARE(tab->dataset()->state(), DatasetState::Browse);
        QCOMPARE(tab->dataset()->value(QStringLiteral("备注")), QVariant());

        editCell(tab, 0, 0, QStringLiteral("24/6/30"));
        EditorFixture::click(f->editor().Button2); // saving the contract leaves the grid
        // Grid column 0 is the due date, which rows reports at index 3.
        QCOMPARE(rows(true).value(0).value(3).toString(), QStringLiteral("2024-06-30"));
        QVERIFY(f->editor().isVisible());
        QCOMPARE(f->editor().Button6->isEnabled(), true);
    }

    // Down on the last row keeps the cursor there, leaves the dataset browsing and appends no
    // record, so the grid still has 2 rows.
    void downOnLastRowAddsNothing() {
        f->addReceivable(ids[0], QVariant(), 1);
        f->addReceivable(ids[0], QVariant(), 2);
        ScheduleTab* tab = openSchedule(true);
        clickRow(tab, 1);
        EditorFixture::pressKey(tab->grid, Qt::Key_Down);
        QCOMPARE(tab->dataset()->recNo(), 2);
        QCOMPARE(tab->dataset()->state(), DatasetState::Browse);
        QCOMPARE(tab->grid->model()->rowCount(), 2);
    }

    // The percentages outlive the editor's openings.
    void percentageKeptBetweenOpenings() {
        ScheduleTab* tab = openSchedule(true);
        EditorFixture::type(tab->percentInput, QStringLiteral("35"));
        // After Button5 and a new opening of SK01, both the input and the module's schedule view
        // for TBSKJiLu report the 35 typed before.
        EditorFixture::click(f->editor().Button5);
        f->openView(QStringLiteral("SK01"));
        QCOMPARE(tab->percentInput->value(), 35.0);
        QCOMPARE(f->module().scheduleView(f->module().TBSKJiLu)->percent(), 35.0);
    }

    // Typing on after a row is saved by leaving it: the grid stands on the row moved to.
    void typingOnAfterLeavingARow() {
        for (double amount : {100.0, 200.0, 300.0})
            f->addReceivable(ids[0], QVariant(), amount);
        ScheduleTab* tab = openSchedule(true);
        editCell(tab, 0, 5, QStringLiteral("首付"));
        // Down saves the note and keeps the column, so the grid stands on row 1, column 5, ready
        // for the next note.
        EditorFixture::pressKey(tab->grid, Qt::Key_Down);
        QCOMPARE(tab->grid->currentIndex().row(), 1);
        QCOMPARE(tab->grid->currentIndex().column(), 5);
        editCell(tab, 1, 5, QStringLiteral("二付"));
        EditorFixture::pressKey(tab->grid, Qt::Key_Down);
        QCOMPARE(tab->grid->currentIndex().row(), 2);
        QCOMPARE(tab->dataset()->recNo(), 3);
        QSqlQuery q(f->module().database().connection());
        // Notes are read straight from the table in ID order. The untouched third row yields an
        // empty string, which is also what a null note gives through toString.
        q.exec(QStringLiteral("SELECT 备注 FROM AccountReceive ORDER BY ID"));
        QStringList notes;
        while (q.next())
            notes << q.value(0).toString();
        QCOMPARE(notes, (QStringList{"首付", "二付", ""}));
    }

    // A second add while a cell of the first new row is still being typed in.
    void addWhileACellIsOpen() {
        ScheduleTab* tab = openSchedule(false);
        EditorFixture::click(tab->addButton);
        const QModelIndex due = tab->grid->model()->index(0, 0);
        tab->grid->setFocus();
        tab->grid->setCurrentIndex(due);
        // F2 opens the due-date cell of the first new row, and the typed date is still in the open
        // editor when add is clicked. The first row must receive it, and the second row's due date
        // stays null.
        EditorFixture::pressKey(tab->grid, Qt::Key_F2);
        EditorFixture::type(QApplication::focusWidget(), QStringLiteral("2025-01-31"));
        EditorFixture::click(tab->addButton);
        QCOMPARE(f->dialogs().texts(), QStringList());
        const QList<QVariantList> stored = rows(false);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0][3].toString(), QStringLiteral("2025-01-31"));
        QCOMPARE(stored[1][3], QVariant());
        QCOMPARE(tab->dataset()->recNo(), 2);
        QCOMPARE(tab->grid->currentIndex().row(), 1);
    }

    // A settled amount or date typed into the first row, then 添加记录 at once: that row takes
    // what was typed, a new row follows, and no other row changes, then or at the next add.
    void addRightAfterACellEdit_data() {
        QTest::addColumn<bool>("receivable");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("eventsBetween");
        // eventsBetween false means add is clicked with no event processing after Return.
        QTest::newRow("payable amount")
            << false << 2 << "179000" << QVariant(units(179000)) << true;
        QTest::newRow("receivable amount")
            << true << 2 << "179000" << QVariant(units(179000)) << true;
        QTest::newRow("payable date")
            << false << 3 << "2025-03-31" << QVariant(QStringLiteral("2025-03-31")) << true;
        QTest::newRow("receivable date, a quick click")
            << true << 3 << "2025-03-31" << QVariant(QStringLiteral("2025-03-31")) << false;
    }
    void addRightAfterACellEdit() {
        QFETCH(bool, receivable);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, eventsBetween);
        const int id = ids[receivable ? 0 : 1];
        for (double amount : {100.0, 200.0, 300.0}) {
            if (receivable)
                f->addReceivable(id, QDate(2025, 1, 31), amount, amount / 2);
            else
                f->addPayable(id, QDate(2025, 1, 31), amount, amount / 2);
        }
        ScheduleTab* tab = openSchedule(receivable);
        const QList<QVariantList> before = rows(receivable);
        const QModelIndex cell = tab->grid->model()->index(0, column);
        // A real double click opens the cell editor. It must be a child widget of the grid's
        // viewport, or the typing would go elsewhere.
        UserInput::doubleClick(tab->grid->viewport(), tab->grid->visualRect(cell).center());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor->parentWidget() == tab->grid->viewport());
        EditorFixture::type(editor, typed);
        EditorFixture::pressKey(editor, Qt::Key_Return);
        if (eventsBetween)
            QCoreApplication::processEvents();
        // Two adds, each followed by event processing. The first must commit the typed cell and
        // add a row; the second must leave that row alone.
        EditorFixture::click(tab->addButton);
        QCoreApplication::processEvents();
        EditorFixture::click(tab->addButton);
        QCoreApplication::processEvents();
        QCOMPARE(f->dialogs().texts(), QStringList());

        QList<QVariantList> expected = before;
        // Grid column 2, the settled amount, is rows index 1; grid column 3, the settlement date,
        // is rows index 4. Only that entry of the first row may differ from before, and two new
        // rows make 5.
        expected[0][column == 2 ? 1 : 4] = stored;
        const QList<QVariantList> after = rows(receivable);
        QCOMPARE(after.mid(0, 3), expected);
        QCOMPARE(after.size(), 5);
        QCOMPARE(tab->dataset()->recordCount(), 5);
    }

    // Another operator saved the same instalment while this one typed: leaving the row is
    // refused with one message, the row keeps what was typed, and Esc or C取消 give it up for
    // the register's values.
    void refusedRowAsksOnce_data() {
        QTest::addColumn<bool>("receivable");
        QTest::addColumn<bool>("cancelEdit");
        QTest::newRow("receivable, Esc") << true << false;
        QTest::newRow("payable, Esc") << false << false;
        QTest::newRow("receivable, C取消") << true << true;
        QTest::newRow("payable, C取消") << false << true;
    }
    void refusedRowAsksOnce() {
        QFETCH(bool, receivable);
        QFETCH(bool, cancelEdit);
        const int id = ids[receivable ? 0 : 1];
        const QString table =
            receivable ? QStringLiteral("AccountReceive") : QStringLiteral("AccountPayable");
        const QString due = receivable ? QStringLiteral("应收金额") : QStringLiteral("应付金额");
        for (double amount : {100.0, 200.0}) {
            if (receivable)
                f->addReceivable(id, QDate(2025, 1, 31), amount);
            else
                f->addPayable(id, QDate(2025, 1, 31), amount);
        }
        ScheduleTab* tab = openSchedule(receivable);
        editCell(tab, 0, 1, QStringLiteral("150"));
        QCoreApplication::processEvents();
        // The stored 100 is changed to 120 behind the open editor, standing for another operator's
        // save. quoted() wraps the column name for the statement.
        f->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, f->quoted(due)),
                {units(120), units(100)});
        settle();
        EditorFixture::pressKey(tab->grid, Qt::Key_Down);
        settle();
        QCOMPARE(f->dialogs().texts(),
                 QStringList{QStringLiteral("该记录已被其他操作员修改，无法保存。")});
        QCOMPARE(tab->dataset()->state(), DatasetState::Edit);
        QCOMPARE(tab->grid->currentIndex().row(), 0);
        // The row keeps the typed 150 and stays in Edit while the save is refused.
        QCOMPARE(tab->grid->model()->index(0, 1).data().toString(), QStringLiteral("150.00"));

        if (cancelEdit)
            EditorFixture::click(f->editor().Button3);
        else
            EditorFixture::pressKey(tab->grid, Qt::Key_Escape);
        settle();
        QCOMPARE(f->dialogs().count(), 1);
        QCOMPARE(tab->dataset()->state(), DatasetState::Browse);
        // After giving up, the row shows the stored 120, and the first stored amount in ID order
        // is still 120, not 150.
        QCOMPARE(tab->grid->model()->index(0, 1).data().toString(), QStringLiteral("120.00"));
        QCOMPARE(f->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE CompactID = ? ORDER BY ID")
                               .arg(f->quoted(due), table),
                           {id})
                     .toLongLong(),
                 units(120));
        if (!cancelEdit) { // the window goes on: the next row takes an edit
            editCell(tab, 1, 5, QStringLiteral("尾款"));
            EditorFixture::pressKey(tab->grid, Qt::Key_Up);
            // The next row's note is saved by leaving it upward, and no second message is shown.
            QCOMPARE(f->RegisterFixture::count(table, QStringLiteral("备注 = ?"),
                                               {QStringLiteral("尾款")}),
                     1);
            QCOMPARE(f->dialogs().count(), 1);
        }
    }

    // A delete the register refuses is told once; the row stays and the next edit is taken.
    void refusedDeleteAsksOnce() {
        f->addPayable(ids[1], QDate(2025, 1, 31), 100);
        f->addPayable(ids[1], QDate(2025, 2, 28), 200);
        // From here the register refuses every DELETE on AccountPayable with that text.
        f->refuse(QStringLiteral("DELETE"), QStringLiteral("AccountPayable"),
                  QStringLiteral("已开票的记录不能删除"));
        ScheduleTab* tab = openSchedule(false);
        clickRow(tab, 0);
        f->dialogs().answer(Dialogs::Button::Yes);
        EditorFixture::pressKey(tab->grid, Qt::Key_Delete, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // Two messages: the confirmation question, then the refusal carrying the register's text.
        QCOMPARE(f->dialogs().count(), 2);
        QVERIFY(f->dialogs().texts().last().contains(QStringLiteral("已开票的记录不能删除")));
        QCOMPARE(f->count(QStringLiteral("AccountPayable")), 2);
        QCOMPARE(tab->grid->model()->rowCount(), 2);
        editCell(tab, 0, 5, QStringLiteral("首付"));
        EditorFixture::pressKey(tab->grid, Qt::Key_Down);
        QCOMPARE(f->RegisterFixture::count(QStringLiteral("AccountPayable"),
                                           QStringLiteral("备注 = ?"), {QStringLiteral("首付")}),
                 1);
        // The note is saved and no further message follows the refusal.
        QCOMPARE(f->dialogs().count(), 2);
    }

private:
    // Opens a contract in view mode, switches to modify and brings its schedule to the front.
    ScheduleTab* openSchedule(bool receivable) {
        f->start();
        f->openView(receivable ? QStringLiteral("SK01") : QStringLiteral("FK01"));
        TFormAddCom& e = f->editor();
        // Button6 is clicked in view mode before the tab is brought to the front, so the
        // schedule's buttons act in modify mode.
        EditorFixture::click(e.Button6);
        ScheduleTab* tab = receivable ? e.receivables : e.payables;
        e.PageControl1->setCurrentWidget(tab);
        return tab;
    }

    // Amount due, settled, invoiced, due date, settlement date of each stored instalment.
    QList<QVariantList> rows(bool receivable) {
        const QString side = receivable ? QStringLiteral("应收") : QStringLiteral("应付");
        const QString done = receivable ? QStringLiteral("实收") : QStringLiteral("实付");
        QSqlQuery q(f->module().database().connection());
        // The column names are built by joining the side prefix (应收/应付, 实收/实付) to 金额 or 日期. 发票额 is
        // shared by both tables.
        q.exec(QStringLiteral("SELECT %1金额, %2金额, 发票额, %1日期, %2日期 FROM %3 ORDER BY ID")
                   .arg(side, done,
                        receivable ? QStringLiteral("AccountReceive")
                                   : QStringLiteral("AccountPayable")));
        QList<QVariantList> out;
        // Null columns become an invalid QVariant so tests compare them with QVariant(). Other
        // values go through RegisterFixture::asStored.
        auto value = [&q](int i) {
            return q.isNull(i) ? QVariant() : RegisterFixture::asStored(q.value(i));
        };
        while (q.next())
            out.append({value(0), value(1), value(2), value(3), value(4)});
        return out;
    }

    // Lets the program take in what the server announced meanwhile.
    void settle() {
        // Each of the three rounds runs a trivial query on the program's own connection, then
        // handles pending events.
        for (int i = 0; i < 3; ++i) {
            f->module().database().connection().exec(QStringLiteral("SELECT 1"));
            QCoreApplication::processEvents();
        }
    }

    // Clicks the centre of column 0 of the row, which moves the current record there.
    static void clickRow(ScheduleTab* tab, int row) {
        const QRect cell = tab->grid->visualRect(tab->grid->model()->index(row, 0));
        QTest::mouseClick(tab->grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // QVERIFY in this helper returns only from the helper when the edit fails. The test is marked
    // failed, but its own code goes on.
    static void editCell(ScheduleTab* tab, int row, int column, const QString& text) {
        QVERIFY(UserInput::editCell(tab->grid, row, column, text));
    }

    std::unique_ptr<EditorFixture> f;
    // Filled by init: [0] is SK01, [1] is FK01.
    int ids[2] = {};
};

QINTARA_TEST(TestSchedules)
#include "tst_schedules.moc"

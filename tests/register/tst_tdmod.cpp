/*
 * Drives the register's data module TDMod against a database seeded through RegisterFixture, which
 * also records each dialog the module shows. Each test seeds partners, contracts and instalments
 * through the fixture first, then calls openModule and works the module's datasets with append,
 * edit, setValue, post, deleteRecord and filters. The checks cover derived fields such as stamp
 * tax, balances and days left, and the reminder filter read from the settings file. They also
 * cover the first instalment proposed from the contract amount, where the cursor lands and when
 * totals are redone after a save or delete, and which save failures keep the pending row and which
 * discard it. Schedule stands in for a schedule window, attached to the module only while the
 * object lives.
 */
#include "common/registerfixture.h"
#include "common/testregistry.h"
#include "common/testserver.h"
#include "platform/clock.h"
#include "platform/profilefile.h"

#include <QSqlQuery>
#include <QTest>
#include <functional>

namespace {

// A schedule window as the data module sees it: 10 percent typed, totals shown by the given
// work; attached for as long as it lives.
class Schedule : public TDMod::ScheduleView {
public:
    // Registers itself with the module for the given dataset at once, so the module can ask it for
    // a percent and call showTotals while the object exists.
    Schedule(TDMod& dm, const Dataset* schedule, std::function<void()> totals = {})
        : m_dm(dm), m_schedule(schedule), m_totals(std::move(totals)) {
        dm.setScheduleView(schedule, this);
    }
    // Detaches by handing the module nullptr for the same dataset; the module is held by
    // reference, so a Schedule must end before the module does.
    ~Schedule() override { m_dm.setScheduleView(m_schedule, nullptr); }
    // A fixed 10, whatever the dataset holds.
    double percent() const override { return 10.0; }
    // With no work given this does nothing, so a test that only needs the view attached can leave
    // the third argument out.
    void showTotals() override {
        if (m_totals)
            m_totals();
    }

private:
    TDMod& m_dm;
    // Kept only so the destructor detaches from the same dataset it attached to.
    const Dataset* m_schedule;
    std::function<void()> m_totals;
};

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stampTax_data() {
        QTest::addColumn<QVariantList>("rates");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<double>("tax");
        // The tax is the amount times the partner's first rate: 10000 × 0.0003 = 3.
        QTest::newRow("with a rate") << QVariantList{0.0003} << QVariant(10000) << 3.0;
        QTest::newRow("without a rate") << QVariantList{} << QVariant(10000) << 0.0;
        // 10000 × 0.0005 = 5; taking the second rate would give 10.
        QTest::newRow("two rates: the first counts")
            << QVariantList{0.0005, 0.001} << QVariant(10000) << 5.0;
        // A null amount gives a tax of 0 rather than a null tax.
        QTest::newRow("no amount") << QVariantList{0.0003} << QVariant() << 0.0;
    }
    void stampTax() {
        QFETCH(QVariantList, rates);
        QFETCH(QVariant, amount);
        QFETCH(double, tax);
        RegisterFixture f;
        f.addPartner(QStringLiteral("P1"), QStringLiteral("甲"), true, false);
        // A rate belonging to another partner, P9; picking it up would make the tax 10000 × 0.5 =
        // 5000, so every row also checks that only P1's rates are read.
        f.exec(QStringLiteral("INSERT INTO StampTax (SCNum, 印花税率) VALUES ('P9', 0.5)"));
        for (const QVariant& rate : rates)
            f.exec(QStringLiteral("INSERT INTO StampTax (SCNum, 印花税率) VALUES ('P1', ?)"),
                   {rate});
        f.addContract(QStringLiteral("HT1"), QStringLiteral("合同"), QStringLiteral("P1"),
                      QStringLiteral("收款"), amount);
        TDMod& dm = f.openModule();
        // Both values are in place as soon as the module opens, with no reread: the tax from P1's
        // rates and 往来单位 as P1's name, found through the contract's partner number.
        QCOMPARE(dm.TBCompacter->fieldByName(QStringLiteral("印花税"))->asFloat(), tax);
        QCOMPARE(dm.TBCompacter->fieldByName(QStringLiteral("往来单位"))->asString(),
                 QStringLiteral("甲"));
    }

    void balance() {
        RegisterFixture f;
        f.addPartner(QStringLiteral("G1"), QStringLiteral("供方一"), false, true);
        f.addPartner(QStringLiteral("G2"), QStringLiteral("供方二"), false, true);
        f.exec(QStringLiteral(
            "INSERT INTO Compact (合同编号, SCNum, 收付类型) VALUES ('A', 'G1', '付款')"));
        // Contract id 1 is the row 'A' just inserted; the payable is 500 with 200 paid.
        f.addPayable(1, QDate(2026, 1, 1), 500, 200);
        TDMod& dm = f.openModule();
        Dataset* zong = dm.TBFuKuanZong;
        TDMod::reread(zong);
        QVERIFY(zong->locate(QStringLiteral("供应商编号"), QStringLiteral("G1")));
        // 500 due less 200 paid gives 300, under the title 欠款.
        QCOMPARE(zong->fieldByName(QStringLiteral("QKuan"))->asCurrency(),
                 Currency::fromDouble(300));
        QCOMPARE(zong->fieldByName(QStringLiteral("QKuan"))->title(), QStringLiteral("欠款"));
        // A supplier without instalments has no sums, so no balance either.
        QVERIFY(zong->locate(QStringLiteral("供应商编号"), QStringLiteral("G2")));
        // Both are null rather than 0, since G2 has no instalment rows to sum.
        QVERIFY(zong->fieldByName(QStringLiteral("应付金额"))->isNull());
        QVERIFY(zong->fieldByName(QStringLiteral("QKuan"))->isNull());
    }

    void daysLeft_data() {
        QTest::addColumn<QVariant>("due");
        QTest::addColumn<int>("days");
        const QDate today(2026, 12, 10);
        // Each due date is midnight UTC on a day counted from 2026-12-10.
        QTest::newRow("today") << QVariant(QDateTime(today, QTime(0, 0), Qt::UTC)) << 0;
        QTest::newRow("tomorrow") << QVariant(QDateTime(today.addDays(1), QTime(0, 0), Qt::UTC))
                                  << 1;
        QTest::newRow("yesterday")
            << QVariant(QDateTime(today.addDays(-1), QTime(0, 0), Qt::UTC)) << -1;
        QTest::newRow("in a week")
            << QVariant(QDateTime(today.addDays(7), QTime(0, 0), Qt::UTC)) << 7;
        QTest::newRow("a month ago")
            << QVariant(QDateTime(today.addDays(-30), QTime(0, 0), Qt::UTC)) << -30;
        // A missing date counts as 100 days away, which keeps it outside the default window of
        // seven.
        QTest::newRow("no date") << QVariant() << 100;
    }
    void daysLeft() {
        QFETCH(QVariant, due);
        QFETCH(int, days);
        // Checked at 15:30 and at one second past midnight; both give the same count, so only the
        // calendar day of now matters, not its time.
        QCOMPARE(TDMod::daysLeft(due, QDateTime(QDate(2026, 12, 10), QTime(15, 30), Qt::UTC)),
                 days);
        QCOMPARE(TDMod::daysLeft(due, QDateTime(QDate(2026, 12, 10), QTime(0, 0, 1), Qt::UTC)),
                 days);
    }

    void reminderFilter_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QList<int>>("passing");
        // The passing days are those at or under the window: 7, 0 and −30 with seven; with 100
        // also 8 and the undated instalment at 100.
        QTest::newRow("seven days") << "[Settings]\nDayTXing=7\n" << QList<int>{7, -30, 0};
        // A settings file without the key, or no file at all, falls back to the same seven days.
        QTest::newRow("no key: seven") << "[Settings]\nFirst=1\n" << QList<int>{7, -30, 0};
        QTest::newRow("no file: seven") << "" << QList<int>{7, -30, 0};
        QTest::newRow("a hundred") << "[Settings]\nDayTXing=100\n" << QList<int>{7, 8, -30, 0, 100};
        // 0x8 is not taken as 8: day 8 stays out, as with the default.
        QTest::newRow("hex") << "[Settings]\nDayTXing=0x8\n" << QList<int>{7, 8, -30, 0};
    }
    void reminderFilter() {
        QFETCH(QString, settings);
        QFETCH(QList<int>, passing);
        RegisterFixture f;
        // An empty setting writes no file at all, which is what the "no file" row needs.
        if (!settings.isEmpty()) {
            QFile file(f.settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settings.toUtf8());
        }
        // Fixes today for the module, so the instalments below are exactly 7, 8, −30 and 0 days
        // away.
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        const int id = f.addContract(QStringLiteral("HT1"), QStringLiteral("合同"), {},
                                     QStringLiteral("收款"));
        const QDate today(2026, 12, 10);
        for (int d : {7, 8, -30, 0})
            f.addReceivable(id, today.addDays(d), 100);
        // Undated, so its day is 100 as daysLeft gives it.
        f.addReceivable(id, QVariant(), 100);
        // Fully paid, so the cc>0 clause of the query drops it before the day filter applies; it
        // never shows up, even with a window of 100.
        f.addReceivable(id, today, 100, 100); // settled: cc is 0
        TDMod& dm = f.openModule();
        Dataset* tx = dm.TBSTiXing;
        // The query keeps only open instalments; setFiltered then applies the day window taken
        // from the settings.
        tx->setSql(QStringLiteral("Select * From 合同应收款表_明细 where (cc>0)"));
        tx->open();
        tx->setFiltered(true);
        QList<int> seen;
        for (tx->first(); !tx->eof(); tx->next())
            seen << tx->fieldByName(QStringLiteral("day"))->asInteger();
        // Both lists are sorted, so only which days pass is compared, not the order the dataset
        // returns them in.
        std::sort(seen.begin(), seen.end());
        std::sort(passing.begin(), passing.end());
        QCOMPARE(seen, passing);
    }

    void openInstalmentsOnlyWithSelector() {
        RegisterFixture f;
        const int id = f.addContract(QStringLiteral("HT1"), QStringLiteral("合同"), {},
                                     QStringLiteral("付款"));
        // Due 100 with 0, 100 and 150 paid gives cc of 100, 0 and −50, so only the first row is
        // open.
        f.addPayable(id, QDate(2026, 1, 1), 100, 0);
        f.addPayable(id, QDate(2026, 1, 2), 100, 100);
        f.addPayable(id, QDate(2026, 1, 3), 100, 150);
        TDMod& dm = f.openModule();
        TDMod::reread(dm.TBFukuan);
        QCOMPARE(dm.TBFukuan->recordCount(), 3);
        // The filter takes effect only with setFiltered(true), and switching it off brings back
        // all three rows.
        dm.TBFukuan->setFilter(QStringLiteral("cc>0"));
        dm.TBFukuan->setFiltered(true);
        QCOMPARE(dm.TBFukuan->recordCount(), 1);
        dm.TBFukuan->setFiltered(false);
        QCOMPARE(dm.TBFukuan->recordCount(), 3);
    }

    void partnerFilterNamesAColumnNotPresented() {
        RegisterFixture f;
        f.addPartner(QStringLiteral("K1"), QStringLiteral("客户一"), true, false);
        f.addPartner(QStringLiteral("G1"), QStringLiteral("供方一"), false, true);
        f.addPartner(QStringLiteral("B1"), QStringLiteral("两者"), true, true);
        TDMod& dm = f.openModule();
        // Only four fields are presented, and the filters below still work through columns of the
        // table.
        QCOMPARE(int(dm.TBMarst->fields().size()), 4);
        // The suppliers are G1 and B1, the partners added with the fourth argument true, so two
        // rows pass and G1 comes first.
        dm.TBMarst->setFilter(QStringLiteral("供应商=true"));
        dm.TBMarst->setFiltered(true);
        QCOMPARE(dm.TBMarst->recordCount(), 2);
        QCOMPARE(dm.TBMarst->fieldByName(QStringLiteral("客户/供应商编号"))->asString(),
                 QStringLiteral("G1"));
        // Changing the filter while filtering is on applies at once: K1 and B1 are the customers.
        dm.TBMarst->setFilter(QStringLiteral("客户=true"));
        QCOMPARE(dm.TBMarst->recordCount(), 2);
    }

    void firstInstalmentIsProposed() {
        RegisterFixture f;
        f.addContract(QStringLiteral("HT1"), QStringLiteral("合同"), {}, QStringLiteral("收款"),
                      12345.67);
        TDMod& dm = f.openModule();
        // A schedule view stays attached for the rest of the test and detaches when view goes out
        // of scope.
        Schedule view(dm, dm.TBSKJiLu);
        Dataset* sk = dm.TBSKJiLu;
        sk->append();
        // The first instalment is proposed at the full contract amount: 12345.67 becomes 12345670
        // units, three decimals kept as whole units.
        QCOMPARE(sk->fieldByName(QStringLiteral("应收金额"))->asCurrency(),
                 Currency::fromUnits(12345670));
        // 实收金额 starts at zero, not null, while the date is left empty.
        QCOMPARE(sk->fieldByName(QStringLiteral("实收金额"))->asCurrency(), Currency());
        QVERIFY(!sk->fieldByName(QStringLiteral("实收金额"))->isNull());
        QVERIFY(sk->fieldByName(QStringLiteral("应收日期"))->isNull());
        QVERIFY(sk->post());
        // With one instalment already saved, the second append proposes nothing: every money field
        // and the date stay null.
        sk->append();
        for (const char* name : {"应收金额", "实收金额", "发票额", "应收日期"})
            QVERIFY(sk->fieldByName(QString::fromUtf8(name))->isNull());
        QVERIFY(sk->post());
        // Nulls are stored as 0, and both rows get CompactID 1, the contract they were appended
        // under.
        QCOMPARE(
            f.firstColumn(QStringLiteral("SELECT 应收金额 || '/' || 实收金额 || '/' || 发票额 || "
                                         "'/' || CompactID FROM AccountReceive ORDER BY ID"))
                .join(u' '),
            QStringLiteral("12345670/0/0/1 0/0/0/1"));
    }

    void noAmountNoProposal() {
        RegisterFixture f;
        // No amount is passed, so the contract has none to propose from.
        f.addContract(QStringLiteral("HT1"), QStringLiteral("合同"), {}, QStringLiteral("付款"));
        TDMod& dm = f.openModule();
        dm.TBFKJiLu->append();
        QVERIFY(dm.TBFKJiLu->fieldByName(QStringLiteral("应付金额"))->isNull());
        QVERIFY(dm.TBFKJiLu->post());
        // The null amount is stored as 0.
        QCOMPARE(f.scalar(QStringLiteral("SELECT 应付金额 FROM AccountPayable")).toLongLong(), 0LL);
    }

    void savingKeepsTheCursorAndRecomputesTotals() {
        RegisterFixture f;
        const int id = f.addContract(QStringLiteral("HT1"), QStringLiteral("合同"), {},
                                     QStringLiteral("收款"), 1000);
        // Amounts 10, 20, 30, 40 and 50 on consecutive days; the third, 30, is the one edited
        // below.
        for (int i = 1; i <= 5; ++i)
            f.addReceivable(id, QDate(2026, 1, i), i * 10);
        TDMod& dm = f.openModule();
        Dataset* sk = dm.TBSKJiLu;
        Currency total;
        // The totals work walks the cursor to the end, so recNo still being 3 after the post shows
        // the module puts the cursor back after calling it.
        Schedule view(dm, sk, [&] {
            total = Currency();
            for (sk->first(); !sk->eof(); sk->next())
                total += sk->fieldByName(QStringLiteral("应收金额"))->asCurrency();
        });
        sk->setRecNo(3);
        sk->edit();
        sk->fieldByName(QStringLiteral("应收金额"))->setValue(QStringLiteral("99.5"));
        QVERIFY(sk->post());
        QCOMPARE(sk->recNo(), 3);
        QCOMPARE(sk->fieldByName(QStringLiteral("应收金额"))->asCurrency(),
                 Currency::fromDouble(99.5));
        // 10 + 20 + 99.5 + 40 + 50 = 219.5; the text "99.5" is turned into a currency by setValue.
        QCOMPARE(total, Currency::fromDouble(10 + 20 + 99.5 + 40 + 50));

        sk->setRecNo(2);
        // Deleting the second row (20) leaves the cursor at position 2, now on the former third
        // row.
        sk->deleteRecord();
        QCOMPARE(sk->recNo(), 2);
        QCOMPARE(sk->fieldByName(QStringLiteral("应收金额"))->asCurrency(),
                 Currency::fromDouble(99.5));
        // 219.5 − 20 = 199.5, recomputed through showTotals after the delete as well.
        QCOMPARE(total, Currency::fromDouble(10 + 99.5 + 40 + 50));
    }

    void countTextAfterSaveAndDelete() {
        RegisterFixture f;
        for (int i = 1; i <= 11; ++i)
            f.addContract(QStringLiteral("HT%1").arg(i), QStringLiteral("合同"), {},
                          QStringLiteral("其它"));
        TDMod& dm = f.openModule();
        QString shown;
        // Connected after openModule, so only the texts sent on the save and the delete below are
        // caught.
        QObject::connect(&dm, &TDMod::countChanged, [&](const QString& text) { shown = text; });
        Dataset* c = dm.TBCompacter;
        c->append();
        c->fieldByName(QStringLiteral("合同编号"))->setValue(QStringLiteral("HT12"));
        QVERIFY(c->post());
        // Eleven seeded contracts plus the new one; the text carries two spaces on each side of
        // the count.
        QCOMPARE(shown, QStringLiteral("共有  12  条记录"));
        QVERIFY(c->locate(QStringLiteral("合同编号"), QStringLiteral("HT12")));
        c->deleteRecord();
        QCOMPARE(shown, QStringLiteral("共有  11  条记录"));
    }

    void duplicateNumberKeepsTheRowPending_data() {
        QTest::addColumn<QString>("number");
        QTest::newRow("same number") << "HT1";
        // ht1 is refused too, so the number check ignores case.
        QTest::newRow("number in another case") << "ht1";
    }
    void duplicateNumberKeepsTheRowPending() {
        QFETCH(QString, number);
        RegisterFixture f;
        f.addContract(QStringLiteral("HT1"), QStringLiteral("第一份"), {}, QStringLiteral("其它"),
                      100);
        TDMod& dm = f.openModule();
        Dataset* c = dm.TBCompacter;
        c->append();
        c->fieldByName(QStringLiteral("合同编号"))->setValue(number);
        c->fieldByName(QStringLiteral("合同名称"))->setValue(QStringLiteral("第二份"));
        // post returns false instead of throwing, and exactly one dialog names the duplicate,
        // under the program title.
        QVERIFY(!c->post());
        QCOMPARE(f.dialogs().texts(), QStringList{QStringLiteral("编号不可重名")});
        QCOMPARE(f.dialogs().last().caption, Dialogs::programTitle());
        // The row stays in Insert with its typed name, and the stored HT1 keeps its own name.
        QCOMPARE(c->state(), DatasetState::Insert);
        QCOMPARE(c->fieldByName(QStringLiteral("合同名称"))->asString(), QStringLiteral("第二份"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT 合同名称 FROM Compact WHERE 合同编号 = 'HT1'"))
                     .toString(),
                 QStringLiteral("第一份"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM Compact")).toInt(), 1);
        // Corrected, the same pending row saves.
        c->fieldByName(QStringLiteral("合同编号"))->setValue(QStringLiteral("HT2"));
        QVERIFY(c->post());
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM Compact")).toInt(), 2);
    }

    // A register without room says so, and the typed contract stays to be saved once there is.
    void fullRegisterKeepsTheContractPending() {
        if (TestServer::active())
            QSKIP("a full register file");
        RegisterFixture f;
        TDMod& dm = f.openModule();
        QSqlQuery limit(dm.database().connection());
        // One page leaves no room for the new row; 100000 characters make sure the insert needs
        // more.
        QVERIFY(limit.exec(QStringLiteral("PRAGMA max_page_count = 1")));
        Dataset* c = dm.TBCompacter;
        c->append();
        c->fieldByName(QStringLiteral("合同编号"))->setValue(QStringLiteral("HT1"));
        c->fieldByName(QStringLiteral("合同内容"))->setValue(QString(100000, u'字'));
        QVERIFY(!c->post());
        // The full register is reported as lack of disk space, the row stays pending and nothing
        // is stored.
        QCOMPARE(f.dialogs().texts(), QStringList{QStringLiteral("磁盘空间不足，无法保存。")});
        QCOMPARE(c->state(), DatasetState::Insert);
        QCOMPARE(f.count(QStringLiteral("Compact")), 0);
        // With room again, the very same pending row posts and keeps all 100000 characters.
        QVERIFY(limit.exec(QStringLiteral("PRAGMA max_page_count = 1000000")));
        QVERIFY(c->post());
        QCOMPARE(f.scalar(QStringLiteral("SELECT length(合同内容) FROM Compact WHERE 合同编号 = "
                                         "'HT1'"))
                     .toInt(),
                 100000);
    }

    void otherContractErrorDiscardsAndReachesTheCaller() {
        RegisterFixture f;
        TDMod& dm = f.openModule();
        Dataset* c = dm.TBCompacter;
        c->append();
        c->fieldByName(QStringLiteral("合同编号"))
            ->setValue(QStringLiteral("1234567890123456789")); // 19 > 18
        // Unlike a duplicate number, this failure shows one dialog carrying the database text with
        // CHECK, drops the row back to Browse and throws DataError to the caller.
        QVERIFY_THROWS_EXCEPTION(DataError, c->post());
        QCOMPARE(f.dialogs().count(), 1);
        QVERIFY(f.dialogs().last().text.contains(QStringLiteral("CHECK")));
        QCOMPARE(c->state(), DatasetState::Browse);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM Compact")).toInt(), 0);
    }

    void partnerSaveErrors_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Each row fails for its own reason: P1 already exists, P2 has an empty name, and P3 has a
        // 31-character name that a CHECK constraint refuses.
        QTest::newRow("duplicate number") << "P1"
                                          << "乙"
                                          << "编号不可重名";
        QTest::newRow("empty name") << "P2"
                                    << ""
                                    << "往来单位编号或名称不得为空!";
        QTest::newRow("name too long") << "P3" << QString(31, u'名') << "CHECK";
    }
    void partnerSaveErrors() {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, message);
        RegisterFixture f;
        f.addPartner(QStringLiteral("P1"), QStringLiteral("甲"), true, false);
        TDMod& dm = f.openModule();
        Dataset* s = dm.TBServer;
        s->append();
        s->fieldByName(QStringLiteral("ScNum"))->setValue(number);
        s->fieldByName(QStringLiteral("ScName"))->setValue(name);
        // Whatever the cause, post returns false, one dialog is shown and the row stays pending
        // with its number, unlike the contract's CHECK failure.
        QVERIFY(!s->post());
        QCOMPARE(f.dialogs().count(), 1);
        QVERIFY2(f.dialogs().last().text.contains(message), qPrintable(f.dialogs().last().text));
        QCOMPARE(s->state(), DatasetState::Insert);
        QCOMPARE(s->fieldByName(QStringLiteral("ScNum"))->asString(), number);
    }

    void operatorSaveErrors() {
        RegisterFixture f;
        TDMod& dm = f.openModule();
        Dataset* op = dm.TBOperator;
        op->append();
        // 管理员 is already among the fixture's operators, so this is a duplicate.
        op->fieldByName(QStringLiteral("OperatorName"))->setValue(QStringLiteral("管理员"));
        QVERIFY(!op->post());
        QCOMPARE(f.dialogs().last().text, QStringLiteral("用户名称不可重名!"));
        QCOMPARE(f.dialogs().last().caption, Dialogs::programTitle());
        // Eleven characters fail differently: the dialog has the caption 错误提示 and no icon, where
        // the duplicate used the program title.
        op->fieldByName(QStringLiteral("OperatorName"))
            ->setValue(QStringLiteral("一二三四五六七八九十一"));
        QVERIFY(!op->post());
        QCOMPARE(f.dialogs().last().caption, QStringLiteral("错误提示"));
        QCOMPARE(f.dialogs().last().icon, Dialogs::Icon::None);
        QCOMPARE(op->state(), DatasetState::Insert);
    }

    void departmentSaveErrorAndEmptyName() {
        RegisterFixture f;
        f.exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部')"));
        TDMod& dm = f.openModule();
        Dataset* d = dm.TBDepartment;
        d->append();
        d->fieldByName(QStringLiteral("部门名称"))->setValue(QStringLiteral("财务部"));
        // A duplicate department name is reported with the same text as a duplicate number.
        QVERIFY(!d->post());
        QCOMPARE(f.dialogs().last().text, QStringLiteral("编号不可重名"));
        // An emptied name throws the pending row away and re-reads the list.
        d->fieldByName(QStringLiteral("部门名称"))->setValue(QString());
        // No post is needed: the setValue alone took the row back to Browse, leaving only the
        // seeded 财务部.
        QCOMPARE(d->state(), DatasetState::Browse);
        QCOMPARE(d->recordCount(), 1);
        QCOMPARE(d->fieldByName(QStringLiteral("部门名称"))->asString(), QStringLiteral("财务部"));
    }

    void emptyOperatorNameCancelsTheOperatorsWindow() {
        RegisterFixture f;
        TDMod& dm = f.openModule();
        int cancels = 0;
        // Counts each emission of operatorEntryDropped.
        QObject::connect(&dm, &TDMod::operatorEntryDropped, [&] { ++cancels; });
        dm.TBOperator->edit();
        // Clearing the existing operator's name cancels the edit at once: the signal fires once
        // and 管理员 is back.
        dm.TBOperator->fieldByName(QStringLiteral("OperatorName"))->setValue(QStringLiteral(""));
        QCOMPARE(cancels, 1);
        QCOMPARE(dm.TBOperator->state(), DatasetState::Browse);
        QCOMPARE(dm.TBOperator->fieldByName(QStringLiteral("OperatorName"))->asString(),
                 QStringLiteral("管理员"));
    }

    void deleteContractTakesItsInstalments() {
        RegisterFixture f;
        // HT1 keeps one receivable; HT2 gets three receivables and a payable, all of which must go
        // with it.
        const int keep =
            f.addContract(QStringLiteral("HT1"), QStringLiteral("留"), {}, QStringLiteral("收款"));
        const int gone =
            f.addContract(QStringLiteral("HT2"), QStringLiteral("删"), {}, QStringLiteral("收款"));
        for (int i = 0; i < 3; ++i)
            f.addReceivable(gone, QDate(2026, 1, 1), 10);
        f.addPayable(gone, QDate(2026, 1, 1), 10);
        f.addReceivable(keep, QDate(2026, 1, 1), 10);
        TDMod& dm = f.openModule();
        QString shown;
        QObject::connect(&dm, &TDMod::countChanged, [&](const QString& t) { shown = t; });
        // Locating HT2 makes the schedule show its three instalments.
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT2")));
        QCOMPARE(dm.TBSKJiLu->recordCount(), 3);
        // Deletes the contract under the cursor together with its instalments in both
        // AccountReceive and AccountPayable.
        dm.deleteContract();
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM AccountReceive WHERE CompactID = ?"),
                          {gone})
                     .toInt(),
                 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM AccountPayable WHERE CompactID = ?"),
                          {gone})
                     .toInt(),
                 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM AccountReceive WHERE CompactID = ?"),
                          {keep})
                     .toInt(),
                 1);
        // The count text is sent again with one contract left.
        QCOMPARE(shown, QStringLiteral("共有  1  条记录"));
        QCOMPARE(dm.TBSKJiLu->recordCount(), 1); // the schedule follows the remaining contract
    }

    void failedDeleteLeavesContractAndInstalments() {
        RegisterFixture f;
        const int id = f.addContract(QStringLiteral("HT1"), QStringLiteral("合同"), {},
                                     QStringLiteral("收款"));
        for (int i = 0; i < 3; ++i)
            f.addReceivable(id, QDate(2026, 1, 1), 10);
        // Every DELETE on Compact fails with "locked".
        f.refuse(QStringLiteral("DELETE"), QStringLiteral("Compact"), QStringLiteral("locked"));
        TDMod& dm = f.openModule();
        // The exception reaches the caller, and the contract's three instalments are all still
        // there, so no part of the delete is kept.
        QVERIFY_THROWS_EXCEPTION(DataError, dm.deleteContract());
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM AccountReceive")).toInt(), 3);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM Compact")).toInt(), 1);
        // Both the dataset and the schedule still show the contract and its three instalments.
        QCOMPARE(dm.TBCompacter->recordCount(), 1);
        QCOMPARE(dm.TBSKJiLu->recordCount(), 3);
    }

    void contractTextIsReadAndWrittenOnDemand() {
        RegisterFixture f;
        f.exec(QStringLiteral("INSERT INTO Compact (合同编号, 合同内容) VALUES ('HT1', '第一条')"));
        f.exec(QStringLiteral("INSERT INTO Compact (合同编号, 合同内容) VALUES ('HT2', '第二条')"));
        TDMod& dm = f.openModule();
        Dataset* c = dm.TBCompacter;
        // Reading 合同内容 on HT2 gives its own text, not the first row's.
        QVERIFY(c->locate(QStringLiteral("合同编号"), QStringLiteral("HT2")));
        QCOMPARE(c->fieldByName(QStringLiteral("合同内容"))->asString(), QStringLiteral("第二条"));
        c->edit();
        c->fieldByName(QStringLiteral("合同内容"))->setValue(QStringLiteral("改过"));
        QVERIFY(c->post());
        QCOMPARE(c->fieldByName(QStringLiteral("合同内容"))->asString(), QStringLiteral("改过"));
        // Moving back to HT1 shows its own text, so the edit did not spill into another row.
        QVERIFY(c->locate(QStringLiteral("合同编号"), QStringLiteral("HT1")));
        QCOMPARE(c->fieldByName(QStringLiteral("合同内容"))->asString(), QStringLiteral("第一条"));
        QCOMPARE(f.scalar(QStringLiteral("SELECT 合同内容 FROM Compact WHERE 合同编号 = 'HT2'"))
                     .toString(),
                 QStringLiteral("改过"));
        // A separate dataset, once re-read, sees the stored text as well.
        TDMod::reread(dm.TBQuery);
        QVERIFY(dm.TBQuery->locate(QStringLiteral("合同编号"), QStringLiteral("HT2")));
        QCOMPARE(dm.TBQuery->fieldByName(QStringLiteral("合同内容"))->asString(),
                 QStringLiteral("改过"));
    }
};
QINTARA_TEST(TestDataModule)
#include "tst_tdmod.moc"

// Several operators on one register: two data modules, each with its own connection, as two
// programs on two desks have.
#include "common/registerfixture.h"
#include "common/testregistry.h"
#include "common/testserver.h"
#include "core/nextcompactno.h"
#include "register/contractfiles.h"
#include "register/managerguard.h"
#include "store/database.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>
#include <map>
#include <random>

namespace {

const QString Number = QStringLiteral("合同编号");
const QString Name = QStringLiteral("合同名称");
const QString ConflictText = QStringLiteral("合同“HT1”已被其他操作员修改");

// The announcements the server sent a program so far reach it: its next statement brings
// in those that came before the answer, and the event loop hands them on.
void settle(TDMod& dm) {
    QSqlQuery q(dm.database().connection());
    q.exec(QStringLiteral("SELECT 1"));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QVariant keyOf(RegisterFixture& f, const QString& number) {
    return f.scalar(QStringLiteral("SELECT CompactID FROM Compact WHERE 合同编号 = ?"), {number});
}

void fill(RegisterFixture& f) {
    f.addPartner(QStringLiteral("P1"), QStringLiteral("甲方"), true, false);
    for (const char* number : {"HT1", "HT2", "HT3"})
        f.addContract(QString::fromLatin1(number), QStringLiteral("合同"), QStringLiteral("P1"),
                      QStringLiteral("收款"), 100);
}

void rename(TDMod& dm, const QString& number, const QString& name) {
    QVERIFY(dm.TBCompacter->locate(Number, number));
    dm.TBCompacter->edit();
    dm.TBCompacter->fieldByName(Name)->setValue(name);
}

// The server ends the program's connection, as a network failure would.
void breakLink(RegisterFixture& f, TDMod& dm) {
    QSqlQuery pid(dm.database().connection());
    QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    f.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.value(0)});
}

// The link breaks, another operator renames HT2 to 断线时改, and the program takes its next
// look at the connection.
void changeWhileBroken(RegisterFixture& f, TDMod& dm) {
    breakLink(f, dm);
    f.exec(QStringLiteral("UPDATE Compact SET 合同名称 = '断线时改' WHERE 合同编号 = 'HT2'"));
    dm.watch().look();
    QCoreApplication::processEvents();
}

// What the walk of two programs keeps of a contract: the fields it changes.
struct Kept {
    QString name;
    qlonglong units = 0;
    QString day; // yyyy-MM-dd, empty for none
    QString text;
    bool operator==(const Kept&) const = default;
};
using Register = std::map<QString, Kept>;

QString dayOf(const QVariant& value) {
    return value.isNull() ? QString() : RegisterFixture::asStored(value).toString().left(10);
}

Register readRegister(TDMod& dm) {
    QSqlQuery q(dm.database().connection());
    q.exec(QStringLiteral("SELECT 合同编号, 合同名称, 合同金额, 截止日期, 合同内容 FROM Compact"));
    Register rows;
    while (q.next())
        rows[q.value(0).toString()] = {q.value(1).toString(), q.value(2).toLongLong(),
                                       dayOf(q.value(3)), q.value(4).toString()};
    return rows;
}

Kept shown(const Dataset* list) {
    return {list->value(Name).toString(),
            list->fieldByName(QStringLiteral("合同金额"))->asCurrency().units(),
            dayOf(list->value(QStringLiteral("截止日期"))),
            list->value(QStringLiteral("合同内容")).toString()};
}

// One program of the walk: its list, and the edit it has under way.
struct Desk {
    TDMod& dm;
    QString field; // the field being typed into, empty when none
    QVariant typed;
};

} // namespace

class TestSeveralOperators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The second of two operators saving the same contract is refused, saying what happened
    // and who did it, and keeps what was typed; the first one's save stays, whichever field
    // each changed and whatever the first saved next. A contract deleted by one while the
    // other edits it is not written back either. Once the edit is given up, the list shows
    // the register.
    void secondSaveOfAContractIsRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("name changed") << Name << false;
        QTest::newRow("text changed") << QStringLiteral("合同内容") << false;
        QTest::newRow("date changed") << QStringLiteral("截止日期") << false;
        QTest::newRow("deleted") << Name << true;
    }
    void secondSaveOfAContractIsRefused() {
        QFETCH(QString, field);
        QFETCH(bool, deleted);
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        first.history().setOperatorName(QStringLiteral("张三"));
        TDMod second(f.databasePath());
        const QString typed = field == QStringLiteral("截止日期") ? QStringLiteral("2027-01-02")
                                                                  : QStringLiteral("第二位");
        QVERIFY(second.TBCompacter->locate(Number, QStringLiteral("HT2")));
        second.TBCompacter->edit();
        second.TBCompacter->fieldByName(field)->setValue(typed);
        const QVariant typedValue = second.TBCompacter->fieldByName(field)->value();
        QVERIFY(first.TBCompacter->locate(Number, QStringLiteral("HT2")));
        if (deleted) {
            first.deleteContract();
        } else {
            // the first saves a field of its own choice, then another contract
            first.TBCompacter->edit();
            first.TBCompacter->fieldByName(QStringLiteral("修改"))
                ->setValue(QStringLiteral("张三"));
            first.TBCompacter->fieldByName(QStringLiteral("合同内容"))
                ->setValue(QStringLiteral("第一位"));
            QVERIFY(first.TBCompacter->post());
            rename(first, QStringLiteral("HT3"), QStringLiteral("第三"));
            QVERIFY(first.TBCompacter->post());
        }
        settle(second);
        QVERIFY(!second.TBCompacter->post());
        QCOMPARE(f.dialogs().texts(),
                 QStringList{QStringLiteral("合同“HT2”已被其他操作员（张三）%1")
                                 .arg(deleted ? QStringLiteral("删除") : QStringLiteral("修改"))});
        QCOMPARE(second.TBCompacter->state(), DatasetState::Edit);
        QCOMPARE(second.TBCompacter->fieldByName(field)->value(), typedValue);
        QCOMPARE(f.count(QStringLiteral("Compact"), QStringLiteral("合同编号 = 'HT2'")),
                 deleted ? 0 : 1);
        if (!deleted)
            QCOMPARE(f.scalar(QStringLiteral("SELECT 合同内容 FROM Compact WHERE 合同编号 = 'HT2'"))
                         .toString(),
                     QStringLiteral("第一位"));
        second.TBCompacter->cancel();
        if (!TestServer::active())
            return; // a file has one program at a time: nothing announces changes
        QCOMPARE(second.TBCompacter->locate(Number, QStringLiteral("HT2")), !deleted);
        if (!deleted)
            QCOMPARE(second.TBCompacter->value(QStringLiteral("合同内容")).toString(),
                     QStringLiteral("第一位"));
    }

    // One operator deletes a contract while the other still shows it: an instalment or a
    // stored file the other adds afterwards is refused by the register, with a word, and
    // nothing is kept of it, not even history.
    void nothingIsWrittenForADeletedContract() {
        if (!TestServer::active())
            QSKIP("a file has one program at a time, whose own deletes hold its references");
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        TDMod second(f.databasePath());
        QVERIFY(second.TBCompacter->locate(Number, QStringLiteral("HT2")));
        const QVariant id = keyOf(f, QStringLiteral("HT2"));
        QVERIFY(first.TBCompacter->locate(Number, QStringLiteral("HT2")));
        first.deleteContract();
        const int history = f.count(QStringLiteral("CompactHistory"));

        second.TBSKJiLu->append();
        second.TBSKJiLu->fieldByName(QStringLiteral("应收日期"))
            ->setValue(QStringLiteral("2027-01-01"));
        second.TBSKJiLu->fieldByName(QStringLiteral("应收金额"))->setValue(QStringLiteral("10"));
        QString told; // the schedule's window shows what the data module throws
        try {
            second.TBSKJiLu->post();
        } catch (const DataError& e) {
            told = e.text();
        }
        QCOMPARE(told, QStringLiteral("该记录所属的合同已被其他操作员删除，无法保存。"));
        QBuffer bytes;
        bytes.setData("合同扫描件");
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        QVERIFY_THROWS_EXCEPTION(
            DataError,
            ContractFiles::Store(second.database())
                .add(id.toLongLong(), bytes, QStringLiteral("扫描.pdf"), QStringLiteral("李四")));
        QCOMPARE(f.count(QStringLiteral("AccountReceive"), QStringLiteral("CompactID = ?"), {id}),
                 0);
        QCOMPARE(f.count(QStringLiteral("CompactFile"), QStringLiteral("CompactID = ?"), {id}), 0);
        QCOMPARE(f.count(QStringLiteral("CompactHistory")), history);
    }

    // A row another operator's unfinished save holds: a save of it waits a few seconds, not
    // for as long as it is held, says why, and keeps what was typed for a later try.
    void rowHeldByAnotherIsWaitedForAWhile() {
        if (!TestServer::active())
            QSKIP("the file's own wait for another program is tried elsewhere");
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        Database other;
        other.open(f.databasePath());
        other.transaction();
        QSqlQuery hold(other.connection());
        QVERIFY(
            hold.exec(QStringLiteral("UPDATE Compact SET 责任人 = '王五' WHERE 合同编号 = 'HT1'")));
        rename(first, QStringLiteral("HT1"), QStringLiteral("等一等"));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!first.TBCompacter->post());
        QVERIFY(waited.elapsed() < 15000);
        QCOMPARE(f.dialogs().texts(), QStringList{QStringLiteral(
                                          "该记录正被其他操作员修改，暂时无法保存，请稍后再试。")});
        QCOMPARE(first.TBCompacter->state(), DatasetState::Edit);
        QCOMPARE(first.TBCompacter->value(Name).toString(), QStringLiteral("等一等"));
        other.rollback();
        QVERIFY(first.TBCompacter->post());
        QCOMPARE(f.scalar(QStringLiteral("SELECT 合同名称 FROM Compact WHERE 合同编号 = 'HT1'"))
                     .toString(),
                 QStringLiteral("等一等"));
    }

    // An idle program whose connection the server ended notices it on its next look, opens
    // it again with what lived in the session (the reminders' table), and shows what another
    // operator changed meanwhile.
    void idleProgramCatchesUpAfterABreak() {
        if (!TestServer::active())
            QSKIP("a file has no connection to lose");
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        first.updateReminderHorizon();
        changeWhileBroken(f, first);
        QTRY_COMPARE(first.watch().text(), QString());
        QVERIFY(first.TBCompacter->locate(Number, QStringLiteral("HT2")));
        QCOMPARE(first.TBCompacter->value(Name).toString(), QStringLiteral("断线时改"));
        QSqlQuery horizon(first.database().connection());
        QVERIFY(horizon.exec(QStringLiteral("SELECT count(*) FROM ReminderHorizon")));
        // and it listens again: the next change arrives as an announcement
        TDMod second(f.databasePath());
        rename(second, QStringLiteral("HT3"), QStringLiteral("之后改"));
        QVERIFY(second.TBCompacter->post());
        settle(first);
        QVERIFY(first.TBCompacter->locate(Number, QStringLiteral("HT3")));
        QCOMPARE(first.TBCompacter->value(Name).toString(), QStringLiteral("之后改"));
    }

    // A list being edited as the link came back is marked stale, says so, keeps what is typed,
    // and is read again once the edit is given up.
    void editedListIsReadAgainAfterTheEdit() {
        if (!TestServer::active())
            QSKIP("a file has no connection to lose");
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        rename(first, QStringLiteral("HT1"), QStringLiteral("正在输入"));
        changeWhileBroken(f, first);
        QCOMPARE(first.watch().text(), RegisterWatch::StaleText);
        QCOMPARE(first.TBCompacter->value(Name).toString(), QStringLiteral("正在输入"));
        first.TBCompacter->cancel();
        first.watch().look();
        QTRY_COMPARE(first.watch().text(), QString());
        QVERIFY(first.TBCompacter->locate(Number, QStringLiteral("HT2")));
        QCOMPARE(first.TBCompacter->value(Name).toString(), QStringLiteral("断线时改"));
    }

    // Two operators press 合同增加 at once and are proposed the same number: the one who saves
    // second is told and given the next free number; a number typed by hand that exists stays
    // refused as a duplicate.
    void takenNumberIsProposedAnew_data() {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("after");
        QTest::newRow("proposed")
            << "HT4"
            << "HT4"
            << QStringList{QStringLiteral(
                   "合同编号“HT4”已被其他操作员使用，新合同的编号已改为“HT5”，请再次保存。")}
            << "HT5";
        QTest::newRow("typed by hand")
            << "HT4"
            << "HT1" << QStringList{QStringLiteral("编号不可重名")} << "HT1";
    }
    void takenNumberIsProposedAnew() {
        QFETCH(QString, proposed);
        QFETCH(QString, typed);
        QFETCH(QStringList, texts);
        QFETCH(QString, after);
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        TDMod second(f.databasePath());
        for (TDMod* dm : {&first, &second}) {
            dm->TBCompacter->append();
            dm->TBCompacter->fieldByName(Number)->setValue(proposed);
            dm->proposedNumber = proposed;
            dm->TBCompacter->fieldByName(Name)->setValue(QStringLiteral("新合同"));
        }
        QVERIFY(first.TBCompacter->post());
        second.TBCompacter->fieldByName(Number)->setValue(typed);
        QVERIFY(!second.TBCompacter->post());
        QCOMPARE(f.dialogs().texts(), texts);
        QCOMPARE(second.TBCompacter->state(), DatasetState::Insert);
        QCOMPARE(second.TBCompacter->value(Number).toString(), after);
        if (after == typed)
            return;
        QVERIFY(second.TBCompacter->post());
        QCOMPARE(f.count(QStringLiteral("Compact"), QStringLiteral("合同名称 = '新合同'")), 2);
        QCOMPARE(f.count(QStringLiteral("Compact"), QStringLiteral("合同编号 = ?"), {after}), 1);
    }

    // Two operators each take the right 用户权限设置 from one of its two holders: whoever
    // saves second is refused, and one holder stays.
    void lastHolderOfTheRightsRightStays() {
        RegisterFixture f;
        f.exec(QStringLiteral("INSERT INTO Operator (OperatorName, \"用户权限设置\") VALUES "
                              "('张三', 1)"));
        TDMod& first = f.openModule();
        TDMod second(f.databasePath());
        const QString right = QStringLiteral("用户权限设置");
        const QString user = QStringLiteral("OperatorName");
        QVERIFY(first.TBOperator->locate(user, QStringLiteral("管理员")));
        QVERIFY(second.TBOperator->locate(user, QStringLiteral("张三")));
        for (TDMod* dm : {&first, &second}) {
            dm->TBOperator->edit();
            dm->TBOperator->fieldByName(right)->setValue(false);
        }
        QVERIFY(first.TBOperator->post());
        QVERIFY(!second.TBOperator->post());
        QCOMPARE(f.dialogs().texts(), QStringList{ManagerGuard::LastManagerText});
        QCOMPARE(f.count(QStringLiteral("Operator"), QStringLiteral("\"用户权限设置\" <> 0")), 1);
        QCOMPARE(f.scalar(QStringLiteral("SELECT OperatorName FROM Operator WHERE "
                                         "\"用户权限设置\" <> 0"))
                     .toString(),
                 QStringLiteral("张三"));
    }

    // A save, an add and a delete by one operator reach the other's open lists as the server
    // announces them: the contract list, the partner list's counts, the instalments and their
    // sums; the other's cursor and the row being typed stay.
    void changesReachTheOtherOperator() {
        if (!TestServer::active())
            QSKIP("one program at a time works on a file");
        RegisterFixture f;
        fill(f);
        const int ht1 = keyOf(f, QStringLiteral("HT1")).toInt();
        TDMod& first = f.openModule();
        TDMod second(f.databasePath());
        Dataset* list = second.TBCompacter;
        TDMod::reread(second.TBShouKuanZong);
        TDMod::reread(second.TBShoukuan);
        rename(second, QStringLiteral("HT2"), QStringLiteral("正在输入"));
        const int cursor = list->recNo();

        rename(first, QStringLiteral("HT1"), QStringLiteral("改过"));
        QVERIFY(first.TBCompacter->post());
        first.TBCompacter->append();
        first.TBCompacter->fieldByName(Number)->setValue(QStringLiteral("HT9"));
        first.TBCompacter->fieldByName(QStringLiteral("SCNum"))->setValue(QStringLiteral("P1"));
        QVERIFY(first.TBCompacter->post());
        QVERIFY(first.TBCompacter->locate(Number, QStringLiteral("HT3")));
        first.deleteContract();
        QVERIFY(first.TBCompacter->locate(Number, QStringLiteral("HT1")));
        first.TBSKJiLu->append();
        first.TBSKJiLu->fieldByName(QStringLiteral("应收金额"))
            ->setValue(QVariant::fromValue(Currency::fromDouble(40)));
        QVERIFY(first.TBSKJiLu->post());
        settle(second);

        QCOMPARE(list->state(), DatasetState::Edit);
        QCOMPARE(list->value(Name).toString(), QStringLiteral("正在输入"));
        QCOMPARE(list->recNo(), cursor);
        QCOMPARE(list->recordCount(), 3);
        QCOMPARE(list->storedValue(ht1, Name).toString(), QStringLiteral("改过"));
        QVERIFY(list->post());
        QVERIFY(list->locate(Number, QStringLiteral("HT9")));
        QVERIFY(!list->locate(Number, QStringLiteral("HT3")));
        QVERIFY(second.TBMarst->locate(QStringLiteral("客户/供应商编号"), QStringLiteral("P1")));
        QCOMPARE(second.TBMarst->value(QStringLiteral("合同数量")).toInt(), 3);
        QVERIFY(second.TBShouKuanZong->locate(QStringLiteral("客户编号"), QStringLiteral("P1")));
        QCOMPARE(second.TBShouKuanZong->fieldByName(QStringLiteral("应收金额"))->displayText(),
                 QStringLiteral("40.00"));
        QVERIFY(second.TBShoukuan->locate(Number, QStringLiteral("HT1")));
        QCOMPARE(second.TBShoukuan->value(QStringLiteral("应收金额")).value<Currency>(),
                 Currency::fromDouble(40));
    }

    // The partner totals follow the other operator's instalments and partners: a contract
    // whose partner number differs from the partner's in letter case counts on the partner's
    // row, one without a listed partner on the row for those, and it moves when it gets one.
    void partnerTotalsReachTheOtherOperator() {
        if (!TestServer::active())
            QSKIP("one program at a time works on a file");
        RegisterFixture f;
        fill(f);
        f.addContract(QStringLiteral("HT4"), QStringLiteral("合同"), QStringLiteral("p1"),
                      QStringLiteral("收款"), 100);
        f.addContract(QStringLiteral("HT5"), QStringLiteral("合同"), QString(),
                      QStringLiteral("收款"), 100);
        TDMod& first = f.openModule();
        TDMod second(f.databasePath());
        Dataset* totals = second.TBShouKuanZong;
        TDMod::reread(totals);
        const auto rows = [totals] {
            QStringList texts;
            for (int r = 0; r < totals->recordCount(); ++r) {
                QStringList cells;
                for (const Field* field : totals->visibleFields())
                    cells << FieldValues::displayText(field->type(), totals->valueAt(r, field));
                texts << cells.join(u'|');
            }
            return texts;
        };
        QCOMPARE(rows(), QStringList("P1|甲方|0|||"));
        const auto pay = [&first](const QString& contract, double amount) {
            QVERIFY(first.TBCompacter->locate(Number, contract));
            first.TBSKJiLu->append();
            first.TBSKJiLu->fieldByName(QStringLiteral("应收金额"))
                ->setValue(QVariant::fromValue(Currency::fromDouble(amount)));
            QVERIFY(first.TBSKJiLu->post());
        };
        pay(QStringLiteral("HT4"), 40);
        pay(QStringLiteral("HT5"), 7);
        settle(second);
        QCOMPARE(rows(),
                 QStringList({"P1|甲方|1|40.00|0.00|40.00", "|（无往来单位）|1|7.00|0.00|7.00"}));
        QVERIFY(first.TBCompacter->locate(Number, QStringLiteral("HT5")));
        first.TBCompacter->edit();
        first.TBCompacter->fieldByName(QStringLiteral("SCNum"))->setValue(QStringLiteral("P1"));
        QVERIFY(first.TBCompacter->post());
        settle(second);
        QCOMPARE(rows(), QStringList("P1|甲方|2|47.00|0.00|47.00"));
    }

    // Another operator put the whole register back from a backup: what was being typed stays,
    // with a word that it no longer matches the register, and the lists are read again once
    // it is given up; with nothing typed, at once.
    void registerPutBackIsReadAgain() {
        if (!TestServer::active())
            QSKIP("one program at a time works on a file");
        RegisterFixture f;
        fill(f);
        TDMod& dm = f.openModule();
        rename(dm, QStringLiteral("HT1"), QStringLiteral("输入中"));
        // a bulk writer announces nothing row by row, and the whole register once
        f.exec(QStringLiteral("SELECT set_config('qintara.quiet', 'on', false)"));
        f.removeContracts(QStringLiteral("合同编号 = 'HT3'"));
        f.exec(QStringLiteral("SELECT pg_notify('qintara_changes', '*:restore:0')"));
        settle(dm);
        QCOMPARE(
            f.dialogs().texts(),
            QStringList{QStringLiteral("其他操作员已从备份恢复了数据库。您正在修改的内容仍然保留，"
                                       "但已与数据库中的内容不一致，请核对后保存或取消。")});
        QCOMPARE(dm.TBCompacter->state(), DatasetState::Edit);
        QCOMPARE(dm.TBCompacter->value(Name).toString(), QStringLiteral("输入中"));
        QCOMPARE(dm.watch().text(), RegisterWatch::StaleText);
        dm.TBCompacter->cancel();
        dm.watch().look();
        QTRY_COMPARE(dm.watch().text(), QString());
        QCOMPARE(dm.TBCompacter->recordCount(), 2);
        QVERIFY(!dm.TBCompacter->locate(Number, QStringLiteral("HT3")));

        // with nothing being typed, the lists are read at once
        f.dialogs().clear();
        f.exec(QStringLiteral("SELECT pg_notify('qintara_changes', '*:restore:0')"));
        settle(dm);
        QCOMPARE(f.dialogs().texts(), QStringList{QStringLiteral(
                                          "其他操作员已从备份恢复了数据库，所有数据已重新读取。")});
    }

    // The server drops the connection: the save says so and keeps what was typed; the next
    // save connects again and is written once, and the other operator's changes arrive again.
    void droppedConnectionIsOpenedAgain() {
        if (!TestServer::active())
            QSKIP("a file has no connection to lose");
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        TDMod second(f.databasePath());
        rename(first, QStringLiteral("HT1"), QStringLiteral("断线前输入"));
        breakLink(f, first);
        QVERIFY(!first.TBCompacter->post());
        QCOMPARE(
            f.dialogs().texts(),
            QStringList{QStringLiteral("与数据库服务器的连接已断开，刚才的操作没有完成，"
                                       "输入的内容仍然保留。程序将重新连接服务器，请稍后再试。")});
        QCOMPARE(first.TBCompacter->state(), DatasetState::Edit);
        QCOMPARE(first.TBCompacter->value(Name).toString(), QStringLiteral("断线前输入"));
        QVERIFY(first.TBCompacter->post());
        QCOMPARE(f.count(QStringLiteral("Compact"), QStringLiteral("合同名称 = '断线前输入'")), 1);
        QCoreApplication::processEvents(); // what was missed meanwhile is read back

        rename(second, QStringLiteral("HT2"), QStringLiteral("另一位"));
        QVERIFY(second.TBCompacter->post());
        settle(first);
        QCOMPARE(first.TBCompacter->storedValue(keyOf(f, QStringLiteral("HT2")), Name).toString(),
                 QStringLiteral("另一位"));
    }

    // Two programs take turns at random on the same contracts, each with a list that may be
    // out of date: an edit begun on one and saved a few steps later, contracts added and
    // deleted, lists read again. After every step the register holds exactly what the saves
    // reported done left, and a refused save kept what was typed. Seeded, so that a failure
    // can be replayed (QINTARA_WALK_SEED).
    void randomWalkOfTwoPrograms() {
        const uint seed = qEnvironmentVariableIsSet("QINTARA_WALK_SEED")
                              ? qEnvironmentVariableIntValue("QINTARA_WALK_SEED")
                              : 20261213u;
        std::mt19937 random(seed);
        const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        TDMod second(f.databasePath());
        Desk desks[] = {{first, {}, {}}, {second, {}, {}}};
        Register oracle = readRegister(first);
        const QStringList fields{Name, QStringLiteral("合同金额"), QStringLiteral("截止日期"),
                                 QStringLiteral("合同内容")};
        int saved = 0, refused = 0, deleted = 0;
        for (int step = 0; step < 160; ++step) {
            const QString at = QStringLiteral("seed %1, step %2").arg(seed).arg(step);
            Desk& desk = desks[pick(2)];
            Dataset* list = desk.dm.TBCompacter;
            const int dialogs = f.dialogs().count();
            if (!desk.field.isEmpty()) { // the edit under way is saved
                const QString number = list->value(Number).toString();
                if (list->post()) {
                    QVERIFY2(f.dialogs().count() == dialogs, qPrintable(at));
                    oracle[number] = shown(list);
                    ++saved;
                } else {
                    QVERIFY2(f.dialogs().count() == dialogs + 1, qPrintable(at));
                    QVERIFY2(f.dialogs().last().text.startsWith(
                                 QStringLiteral("合同“%1”已被其他操作员").arg(number)),
                             qPrintable(at + f.dialogs().last().text));
                    QVERIFY2(list->state() == DatasetState::Edit, qPrintable(at));
                    QVERIFY2(list->fieldByName(desk.field)->value() == desk.typed, qPrintable(at));
                    list->cancel();
                    list->refresh();
                    ++refused;
                }
                desk.field.clear();
            } else if (const int what = pick(6); what == 0) { // a contract added
                list->append();
                list->fieldByName(Number)->setValue(QStringLiteral("W%1").arg(step));
                list->fieldByName(QStringLiteral("SCNum"))->setValue(QStringLiteral("P1"));
                QVERIFY2(list->post(), qPrintable(at));
                oracle[list->value(Number).toString()] = shown(list);
            } else if (what == 1 && !list->isEmpty()) { // the contract shown deleted
                list->setRecNo(1 + pick(list->recordCount()));
                const QString number = list->value(Number).toString();
                desk.dm.deleteContract();
                if (f.dialogs().count() == dialogs)
                    deleted += int(oracle.erase(number));
                else
                    QVERIFY2(f.dialogs().last().text.startsWith(
                                 QStringLiteral("合同“%1”已被其他操作员").arg(number)),
                             qPrintable(at + f.dialogs().last().text));
            } else if (what == 2) { // the list read again, or brought up to date
                settle(desk.dm);
                list->refresh();
            } else if (!list->isEmpty()) { // an edit begun, saved at the desk's next turn
                list->setRecNo(1 + pick(list->recordCount()));
                desk.field = fields[pick(fields.size())];
                const QVariant value =
                    desk.field == Name ? QVariant(QStringLiteral("名称%1").arg(step))
                    : desk.field == fields[1]
                        ? QVariant::fromValue(Currency::fromUnits(qlonglong(pick(1000)) * 100))
                    : desk.field == fields[2]
                        ? QVariant(QDateTime(QDate(2027, 1, 1).addDays(pick(300)), QTime()))
                        : QVariant(QStringLiteral("内容%1").arg(step));
                list->edit();
                list->fieldByName(desk.field)->setValue(value);
                desk.typed = list->fieldByName(desk.field)->value();
            }
            QVERIFY2(readRegister(first) == oracle, qPrintable(at));
        }
        // the walk met every outcome
        QVERIFY(saved > 0 && refused > 0 && deleted > 0);
    }

    // The link breaks as the server commits a change: the next save of it meets the change
    // itself, and the user is told it may be saved already, not that someone else changed it.
    void changeKeptAsTheLinkBroke() {
        if (!TestServer::active())
            QSKIP("a file has no connection to lose");
        RegisterFixture f;
        fill(f);
        TDMod& first = f.openModule();
        rename(first, QStringLiteral("HT1"), QStringLiteral("断线时保存"));
        breakLink(f, first);
        QVERIFY(!first.TBCompacter->post());
        // what the server kept of the broken save
        f.scalar(
            QStringLiteral("UPDATE Compact SET 合同名称 = '断线时保存' WHERE 合同编号 = 'HT1'"));
        QVERIFY(!first.TBCompacter->post());
        QCOMPARE(f.dialogs().texts().mid(1),
                 QStringList{QStringLiteral("与服务器的连接断开时，对合同“HT1”的修改可能已经保存。"
                                            "请取消修改，查看合同现在的内容。")});
        QCOMPARE(first.TBCompacter->value(Name).toString(), QStringLiteral("断线时保存"));
        first.TBCompacter->cancel();
        settle(first);
        QCOMPARE(first.TBCompacter->value(Name).toString(), QStringLiteral("断线时保存"));
        QCOMPARE(f.count(QStringLiteral("Compact"), QStringLiteral("合同名称 = '断线时保存'")), 1);

        // a later change of the same contract meets another operator's as before
        rename(first, QStringLiteral("HT1"), QStringLiteral("之后"));
        f.scalar(QStringLiteral("UPDATE Compact SET 合同名称 = '另一位' WHERE 合同编号 = 'HT1'"));
        QVERIFY(!first.TBCompacter->post());
        QCOMPARE(f.dialogs().texts().last(), ConflictText);
    }
};

QINTARA_TEST(TestSeveralOperators)
#include "tst_severaloperators.moc"

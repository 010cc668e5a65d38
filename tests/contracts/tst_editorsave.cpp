// Saving a contract from the editor: the required-field tests, the add mode after a save, and
// the store's refusals.
#include "common/testregistry.h"
#include "contracts/scheduletab.h"
#include "contracts/tformaddcom.h"
#include "core/currency.h"
#include "editorfixture.h"
#include "shell/appcontext.h"
#include "shell/tfrmcompactmanager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// True when the tab holding page is visible. Hidden tabs stay in the tab widget, so indexOf still
// finds them.
bool tabShown(const TFormAddCom& e, QWidget* page) {
    return e.PageControl1->isTabVisible(e.PageControl1->indexOf(page));
}

} // namespace

class TestEditorSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new fixture before every test function and every data row.
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    // Each row leaves one required box empty or blank and gives the message the save must show for
    // it.
    void failedTest_data() {
        QTest::addColumn<QString>("control"); // the box left empty (or blank)
        QTest::addColumn<QString>("text");    // what is left in it
        QTest::addColumn<QString>("message");
        QTest::newRow("number empty") << "DBEdit1"
                                      << ""
                                      << "合同编号不可为空！";
        // A box holding only spaces counts as empty, the same as one with no text.
        QTest::newRow("number blank") << "DBEdit1"
                                      << "   "
                                      << "合同编号不可为空！";
        QTest::newRow("name blank") << "DBEdit2"
                                    << "  "
                                    << "合同名称不可为空！";
        QTest::newRow("no direction") << "DBComboBox1"
                                      << ""
                                      << "收付类型不可为空！";
        QTest::newRow("no partner") << "DBLookupComboBox1"
                                    << ""
                                    << "往来单位不可为空！";
        QTest::newRow("no amount") << "DBEdit5"
                                   << ""
                                   << "合同金额不可为空！";
    }

    void failedTest() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        f->start();
        f->openAdd();
        TFormAddCom& e = f->editor();
        type(e.DBEdit2, QStringLiteral("办公设备采购"));
        type(e.DBEdit5, QStringLiteral("100"));
        // Every required box except the one under test is filled; a combo under test is simply
        // left unchosen.
        if (control != QLatin1String("DBComboBox1"))
            EditorFixture::choose(e.DBComboBox1, QStringLiteral("收款"));
        if (control != QLatin1String("DBLookupComboBox1"))
            EditorFixture::choose(e.DBLookupComboBox1, QStringLiteral("华东客户"));
        QWidget* box = control_(control);
        // Only line edits take the row's text; the combos need none.
        if (qobject_cast<QLineEdit*>(box))
            type(box, text);

        // Button2 saves.
        EditorFixture::click(e.Button2);

        QCOMPARE(f->dialogs().texts(), QStringList{message});
        QCOMPARE(f->dialogs().last().caption, QStringLiteral("提示信息"));
        QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::Information);
        QCOMPARE(f->dialogs().last().buttons, Dialogs::Buttons(Dialogs::Button::Ok));
        // The refused save moves focus to the box it complained about.
        QCOMPARE(e.focusWidget(), box);
        // The dataset stays in Insert and nothing reaches Compact, so the user can fill the box
        // and save again.
        QCOMPARE(f->contracts().state(), DatasetState::Insert);
        QCOMPARE(f->count(QStringLiteral("Compact")), 0);
        QCOMPARE(e.windowTitle(), QStringLiteral("合同增加"));
    }

    // A contract whose partner is gone shows no partner and cannot be saved until one is chosen.
    void unknownPartnerBlocksSave() {
        // XX999 is not among the fixture's partners, so the lookup combo has nothing to select.
        f->addContract(QStringLiteral("HT009"), QStringLiteral("旧合同"), QStringLiteral("XX999"),
                       QStringLiteral("收款"), 100);
        f->start();
        f->openView(QStringLiteral("HT009"));
        TFormAddCom& e = f->editor();
        QCOMPARE(e.DBLookupComboBox1->currentIndex(), -1);
        // Button6 switches to modify, and the save follows without choosing a partner.
        EditorFixture::click(e.Button6);
        EditorFixture::click(e.Button2);
        QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("往来单位不可为空！")});
        QCOMPARE(e.focusWidget(), e.DBLookupComboBox1);
        // The stored partner code is left as it was.
        QCOMPARE(f->stored(QStringLiteral("HT009"), QStringLiteral("SCNum")).toString(),
                 QStringLiteral("XX999"));
    }

    void addSaveShowsDirectionTab_data() {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("receivable");
        QTest::addColumn<bool>("payable");
        QTest::addColumn<QString>("partnerLabel");
        // The partner label is compared exactly, padding spaces included.
        QTest::newRow("收款") << "收款" << true << false << "客    户  ";
        QTest::newRow("付款") << "付款" << false << true << "供 应 商  ";
        QTest::newRow("其它") << "其它" << false << false << "往来单位  ";
    }

    void addSaveShowsDirectionTab() {
        QFETCH(QString, direction);
        QFETCH(bool, receivable);
        QFETCH(bool, payable);
        QFETCH(QString, partnerLabel);
        f->start();
        f->openAdd(QStringLiteral("HT-7"));
        TFormAddCom& e = f->editor();
        // The checks below expect fillRequired to set the name 办公设备采购, partner KH001 (华东客户) and
        // amount 12345.67, along with the given direction.
        f->fillRequired(direction);
        // in add mode a new direction relabels the partner but leaves the tabs hidden
        QCOMPARE(e.Label4->text(), partnerLabel);
        QVERIFY(!tabShown(e, e.receivables) && !tabShown(e, e.payables));

        EditorFixture::click(e.Button2);

        QCOMPARE(f->dialogs().count(), 0);
        QCOMPARE(f->stored(QStringLiteral("HT-7"), QStringLiteral("合同名称")).toString(),
                 QStringLiteral("办公设备采购"));
        QCOMPARE(f->stored(QStringLiteral("HT-7"), QStringLiteral("收付类型")).toString(),
                 direction);
        QCOMPARE(f->stored(QStringLiteral("HT-7"), QStringLiteral("SCNum")).toString(),
                 QStringLiteral("KH001"));
        // The amount is compared in the stored form that units() gives for 12345.67.
        QCOMPARE(f->stored(QStringLiteral("HT-7"), QStringLiteral("合同金额")).toLongLong(),
                 units(12345.67));
        QCOMPARE(f->stored(QStringLiteral("HT-7"), QStringLiteral("录入")).toString(),
                 QStringLiteral("管理员"));
        // Only the save brings up the direction's tab: receivables for 收款, payables for 付款,
        // neither for 其它.
        QCOMPARE(tabShown(e, e.receivables), receivable);
        QCOMPARE(tabShown(e, e.payables), payable);
        // still add mode: editable, no 修改, no print panel, schedules open for instalments
        QCOMPARE(e.windowTitle(), QStringLiteral("合同增加"));
        QVERIFY(e.isVisible());
        QVERIFY(!e.DBEdit2->isReadOnly());
        QVERIFY(e.Button2->isEnabled() && e.Button3->isEnabled());
        QVERIFY(e.Button6->isHidden());
        QVERIFY(e.Panel1->isHidden());
        QVERIFY(e.Label20->isHidden() && e.Label21->isHidden());
        QVERIFY(e.receivables->addButton->isEnabled() && e.payables->addButton->isEnabled());
        // The dataset has moved from Insert to Browse, so the saved row is current.
        QCOMPARE(f->contracts().state(), DatasetState::Browse);
    }

    void duplicateNumberKeepsValues() {
        f->addContract(QStringLiteral("HT001"), QStringLiteral("已有合同"), QStringLiteral("KH001"),
                       QStringLiteral("收款"), 10);
        f->start();
        f->openAdd(QStringLiteral("HT001"));
        TFormAddCom& e = f->editor();
        f->fillRequired();

        // The save meets the existing HT001.
        EditorFixture::click(e.Button2);

        QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("编号不可重名")});
        // This message carries the program's title and no icon, unlike the required-field
        // messages.
        QCOMPARE(f->dialogs().last().caption, Dialogs::programTitle());
        QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::None);
        QCOMPARE(f->contracts().state(), DatasetState::Insert);
        QCOMPARE(e.DBEdit1->text(), QStringLiteral("HT001"));
        QCOMPARE(e.DBEdit2->text(), QStringLiteral("办公设备采购"));
        // The amount is grouped once its box is left, and it must stay that way after the refusal.
        QCOMPARE(e.DBEdit5->text(), QStringLiteral("12,345.67")); // grouped once left
        QCOMPARE(e.DBLookupComboBox1->currentText(), QStringLiteral("华东客户"));
        // The tab stays hidden, since no contract was saved.
        QVERIFY(!tabShown(e, e.receivables));

        type(e.DBEdit1, QStringLiteral("HT002"));
        EditorFixture::click(e.Button2);
        // Still only one message in all, so the second save met no refusal.
        QCOMPARE(f->dialogs().count(), 1);
        QCOMPARE(f->stored(QStringLiteral("HT002"), QStringLiteral("合同名称")).toString(),
                 QStringLiteral("办公设备采购"));
        QVERIFY(tabShown(e, e.receivables));
    }

    // Any other refusal: its text once, and the typed contract back in the boxes to retry.
    void refusedSaveKeepsValues() {
        // Going by the checks below, inserts into Compact whose new 合同名称 is 不许保存 fail with 磁盘已满,
        // while other names go through.
        f->refuse(QStringLiteral("INSERT"), QStringLiteral("Compact"), QStringLiteral("磁盘已满"),
                  QStringLiteral("NEW.合同名称 = '不许保存'"));
        f->start();
        f->openAdd(QStringLiteral("HT005"));
        TFormAddCom& e = f->editor();
        f->fillRequired();
        type(e.DBEdit2, QStringLiteral("不许保存"));

        EditorFixture::click(e.Button2);

        // Only the store's text is shown, and only once.
        QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("磁盘已满")});
        QCOMPARE(f->contracts().state(), DatasetState::Insert);
        QCOMPARE(e.DBEdit1->text(), QStringLiteral("HT005"));
        QCOMPARE(e.DBEdit2->text(), QStringLiteral("不许保存"));
        QCOMPARE(e.DBLookupComboBox1->currentText(), QStringLiteral("华东客户"));
        // The operator name filled in for the add also survives the refused save.
        QCOMPARE(e.DBEdit8->text(), QStringLiteral("管理员"));
        QVERIFY(!tabShown(e, e.receivables));

        type(e.DBEdit2, QStringLiteral("可以保存"));
        EditorFixture::click(e.Button2);
        QCOMPARE(f->dialogs().count(), 1);
        // The retried save stores the row, with 录入日期 filled in.
        QCOMPARE(f->stored(QStringLiteral("HT005"), QStringLiteral("录入日期")).toString(),
                 QStringLiteral("2024-03-15"));
    }

    // The main window's lists are re-linked after a save; on a partner tab they stood on the
    // first supplier, so they move to the saved contract's partner and the editor stays on it.
    void saveOnPartnerTabStaysOnContract() {
        // A second supplier, so the editor's default partner and the chosen one differ.
        f->addPartner(QStringLiteral("GY002"), QStringLiteral("南方供应商"), false, true);
        f->start();
        TfrmCompactManager main;
        main.bindData(f->module());
        // The main window is reached through app(); it is cleared at the end because main is a
        // local.
        app().frmCompactManager = &main;
        // The main window is put on a partner tab, whose lists stood on the first supplier.
        main.PageControl1->setCurrentIndex(1);
        f->openAdd(QStringLiteral("HT050"));
        TFormAddCom& e = f->editor();
        // The new contract's partner starts as the supplier the main window's lists stand on.
        QCOMPARE(e.DBLookupComboBox1->currentText(), QStringLiteral("北方供应商"));
        type(e.DBEdit2, QStringLiteral("钢材采购"));
        EditorFixture::choose(e.DBComboBox1, QStringLiteral("付款"));
        EditorFixture::choose(e.DBLookupComboBox1, QStringLiteral("南方供应商"));
        type(e.DBEdit5, QStringLiteral("1000"));
        EditorFixture::click(e.Button2);

        QCOMPARE(f->dialogs().count(), 0);
        QCOMPARE(f->contracts().value(QStringLiteral("合同编号")).toString(),
                 QStringLiteral("HT050"));
        // After the save, the main window's partner list has moved to the saved contract's
        // partner.
        QCOMPARE(f->module().TBMarst->value(QStringLiteral("客户/供应商编号")).toString(),
                 QStringLiteral("GY002"));
        // One record is listed in panel 3 after the re-link.
        QCOMPARE(main.panelText(3), QStringLiteral("共有  1  条记录"));
        // An instalment added now belongs to HT050, which shows the editor still stands on the
        // saved contract.
        EditorFixture::click(e.payables->addButton);
        QCOMPARE(f->scalar(QStringLiteral("SELECT c.合同编号 FROM AccountPayable p "
                                          "JOIN Compact c ON c.CompactID = p.CompactID"))
                     .toString(),
                 QStringLiteral("HT050"));
        // Cleared so that no later test sees a pointer to the destroyed window.
        app().frmCompactManager = nullptr;
    }

    // A value the program cannot take is refused when the box is left, stays in the box, and
    // stops the save; once corrected, the contract is saved as typed.
    void refusedValuesStayInTheBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        // The expected message comes from Currency::rangeMessage applied to the typed text, so the
        // test does not fix its wording.
        const QString range = Currency::rangeMessage(QStringLiteral("1234567890123456"));
        // 922337203685477.5807 × 10000 = 9,223,372,036,854,775,807, the largest qint64, so the
        // largest amount that fits is stored exactly.
        QTest::newRow("amount too large") << "DBEdit5"
                                          << "1234567890123456" << range << "922337203685477.5807"
                                          << "合同金额" << QVariant(Q_INT64_C(9223372036854775807));
        // Dates that match the pattern but not the calendar: 30 February, 31 April and month 13.
        QTest::newRow("no 30 February") << "wwDBDateTimePicker1"
                                        << "2025-02-30"
                                        << "“2025-02-30”不是有效的日期，请重新输入。"
                                        << "2025-02-28"
                                        << "签订日期" << QVariant(QStringLiteral("2025-02-28"));
        QTest::newRow("no 31 April") << "wwDBDateTimePicker1"
                                     << "2025-04-31"
                                     << "“2025-04-31”不是有效的日期，请重新输入。"
                                     << "2025-04-30"
                                     << "签订日期" << QVariant(QStringLiteral("2025-04-30"));
        QTest::newRow("no month 13") << "wwDBDateTimePicker1"
                                     << "2025-13-01"
                                     << "“2025-13-01”不是有效的日期，请重新输入。"
                                     << "2025-12-01"
                                     << "签订日期" << QVariant(QStringLiteral("2025-12-01"));
    }
    void refusedValuesStayInTheBox() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        f->start();
        f->openAdd();
        TFormAddCom& e = f->editor();
        f->fillRequired();
        // In every row, box names a QLineEdit, the date picker's included.
        auto* edit = e.findChild<QLineEdit*>(box);
        edit->setFocus();
        edit->selectAll();
        // Select-all followed by typing replaces the value fillRequired left.
        QTest::keyClicks(edit, typed); // key by key: on the way it may pass valid values
        // Clicking DBEdit7 takes focus out of the box, which is when the value is checked.
        EditorFixture::click(e.DBEdit7);
        QCOMPARE(f->dialogs().texts(), QStringList{message});
        // The refused text stays in the box for correcting.
        QCOMPARE(edit->text(), typed);

        EditorFixture::click(e.Button2);
        // The save checks the box again and shows the same message a second time.
        QCOMPARE(f->dialogs().texts(), (QStringList{message, message}));
        QCOMPARE(f->count(QStringLiteral("Compact")), 0);
        QCOMPARE(edit->text(), typed);

        // Once corrected, the save gives no further message and stores the value under the named
        // column.
        EditorFixture::type(edit, corrected);
        EditorFixture::click(e.Button2);
        QCOMPARE(f->dialogs().count(), 2);
        QCOMPARE(f->stored(QStringLiteral("HT001"), column), stored);
    }

    // Ten times the amount as the first instalment would not fit: nothing is added.
    void percentageAddOutOfRange() {
        f->addContract(QStringLiteral("HT001"), QStringLiteral("大额"), QStringLiteral("KH001"),
                       QStringLiteral("收款"), 99999999999999.0);
        f->start();
        f->openView(QStringLiteral("HT001"));
        TFormAddCom& e = f->editor();
        EditorFixture::click(e.Button6);
        e.PageControl1->setCurrentWidget(e.receivables);
        // 100000 in the percent box makes the instalment far larger than the contract's amount.
        EditorFixture::type(e.receivables->percentInput, QStringLiteral("100000"));
        EditorFixture::click(e.receivables->addButton);
        // One message, starting with 金额. No row is added and the receivables dataset is back in
        // Browse.
        QCOMPARE(f->dialogs().count(), 1);
        QVERIFY(f->dialogs().last().text.startsWith(QStringLiteral("金额 ")));
        QCOMPARE(f->count(QStringLiteral("AccountReceive")), 0);
        QCOMPARE(e.receivables->dataset()->state(), DatasetState::Browse);
    }

    // Totals of amounts near the top of the range are exact, not wrapped. (The instalments
    // go in after the data module has read its per-partner views, whose sums could not hold
    // them.)
    void totalsBeyondOneAmount() {
        f->addContract(QStringLiteral("HT000"), QStringLiteral("小额"), QStringLiteral("KH001"),
                       QStringLiteral("收款"), 1);
        const int id = f->addContract(QStringLiteral("HT001"), QStringLiteral("大额"),
                                      QStringLiteral("KH001"), QStringLiteral("收款"), 1);
        f->start();
        // Three instalments of 9,000,000,000,000,000,000 each sum to 27 × 10^18, above the qint64
        // maximum of about 9.22 × 10^18; they are written after start, as the note above explains.
        for (int i = 0; i < 3; ++i)
            f->exec(QStringLiteral("INSERT INTO AccountReceive (CompactID, 应收金额, 实收金额, "
                                   "发票额) VALUES (?, ?, 0, 0)"),
                    {id, Q_INT64_C(9000000000000000000)});
        f->openView(QStringLiteral("HT001"));
        // The 27 × 10^18 stored units are shown as ￥2,700,000,000,000,000.00, that is 10000 units
        // to the yuan, the same scale as the amount row above.
        QCOMPARE(f->editor().receivables->totalText(QStringLiteral("应收金额")),
                 QStringLiteral("￥2,700,000,000,000,000.00"));
    }

private:
    // Shorthand for EditorFixture::type.
    static void type(QWidget* box, const QString& text) { EditorFixture::type(box, text); }
    // The editor's child widget with that object name, as given in the data rows.
    QWidget* control_(const QString& name) { return control<QWidget>(f->editor(), name); }

    std::unique_ptr<EditorFixture> f;
};

QINTARA_TEST(TestEditorSave)
#include "tst_editorsave.moc"

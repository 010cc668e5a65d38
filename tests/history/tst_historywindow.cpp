// The change history as the user meets it: a contract edited in the editor and its history
// opened from there and from the main window, a deleted contract found by its number with the
// files that went with it, a partner changed and renumbered, an instalment changed, a save
// that the register refuses, and the export offered only with the right 用户权限设置.
#include "common/externalreaders.h"
#include "common/testregistry.h"
#include "common/userinput.h"
#include "components/dateedit.h"
#include "components/dbgrid.h"
#include "contracts/scheduletab.h"
#include "contracts/tformaddcom.h"
#include "history/txgjilu.h"
#include "masterdata/twldanwei.h"
#include "output/spreadsheetexport.h"
#include "platform/clock.h"
#include "platform/gui/shellopen.h"
#include "platform/paths.h"
#include "register/import/sheetfile.h"
#include "shell/appcontext.h"
#include "shell/shellfixture.h"
#include "shell/tcloseform.h"
#include "shell/tfrmcompactmanager.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// init fixes the clock to this moment, so every row the window shows starts with this exact text;
// row() and instalmentRow() put it in the first cell.
const QString When = QStringLiteral("2026-12-11 09:30:15");

// What the window shows: its count and every row, cells joined by "|".
struct Shown {
    // The label text exactly as shown, spacing included; for example, three rows give "共有  3
    // 条记录".
    QString count;
    QStringList rows;
    // True when the export button is not hidden. The window decides this from the operator's
    // rights.
    bool exportOffered = false;
};

// Reads the grid's model rather than the painted view, taking each cell's display text row by row.
// The strings match what row() builds only while the model keeps eight columns in this order:
// time, operator, action, number, item, instalment, old value, new value.
Shown shownBy(const TXGJiLu& w) {
    Shown shown{w.LbCount->text(), {}, !w.BtExport->isHidden()};
    const QAbstractItemModel* m = w.wwDBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        shown.rows << cells.join(u'|');
    }
    return shown;
}

// Builds one expected window row for a change of the contract itself, with the instalment cell
// left empty. For example, row("修改合同", "HT001", "修改人", "", "管理员") gives
// When|管理员|修改合同|HT001|修改人|||管理员.
QString row(const QString& action, const QString& number, const QString& item,
            const QString& before, const QString& after, const QString& who = "管理员") {
    return QStringList{When, who, action, number, item, QString(), before, after}.join(u'|');
}

// A row of an instalment's change, which names the instalment.
QString instalmentRow(const QString& action, const QString& instalment, const QString& item,
                      const QString& before, const QString& after) {
    // The operator and the contract number are fixed because every instalment test here works on
    // HT001 as 管理员.
    return QStringList{When, "管理员", action, "HT001", item, instalment, before, after}.join(u'|');
}

void click(QWidget* w) {
    // Clicks at the widget's centre, which is QTest's default position when none is given.
    QTest::mouseClick(w, Qt::LeftButton);
}

// Fills the requested size with lowercase letters from a fixed formula, so the test can compute a
// file's checksum itself and compare it with the stored one. Byte 0 is 'a' and byte 1 is 'h'. The
// i / 1000 term shifts the run every thousand bytes, so the content does not simply repeat every
// 26 bytes.
QByteArray pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 1000) % 26);
    return bytes;
}

// Lowercase hex, the same form the history stores in its 校验 rows and the window shows.
QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Goes to the cell of the schedule, opens its editor with F2, replaces the text and confirms
// with Enter.
void editCell(ScheduleTab* tab, int row, int column, const QString& text) {
    // F2 and Enter reach only the active window, so the editor is brought to the front and awaited
    // before the keys are sent.
    QWidget* editorWindow = tab->window();
    if (!editorWindow->isActiveWindow()) {
        editorWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editorWindow));
    }
    // A QVERIFY in this helper returns only from the helper, so the calling lambda goes on with
    // its next cell after a failed edit.
    QVERIFY(UserInput::editCell(tab->grid, row, column, text));
}

} // namespace

// Each test drives the real windows through the shell fixture. It checks both the rows stored in
// CompactHistory and the rows the history window shows for them.
class TestHistoryWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> f;
    // CompactID of HT001 from init. It aims the direct register updates and the instalments at
    // that contract.
    int m_contract = 0;

    // The history window is a single instance held by the application context, so its fields can
    // still be read after it has shown, as the menu test does with EdNumber.
    TXGJiLu& window() { return *app().XGJiLu; }

    // The history rows in the register, oldest first: action, subject, field, old, new, who.
    QStringList stored() {
        QStringList rows;
        // IDs are read from 1 to the row count, which relies on IDs running from 1 without gaps in
        // a fresh fixture. Amounts come out in the stored scale, so 1000 becomes 10000000.
        const int n = f->count(QStringLiteral("CompactHistory"));
        for (int id = 1; id <= n; ++id) {
            QStringList cells;
            // Column names are quoted as SQL identifiers before being put into the query.
            for (const char* column :
                 {"合同编号", "操作", "对象", "字段", "原值", "新值", "操作员"})
                cells << f->scalar(QStringLiteral("SELECT \"%1\" FROM CompactHistory WHERE ID = ?")
                                       .arg(QString::fromUtf8(column)),
                                   {id})
                             .toString();
            rows << cells.join(u'|');
        }
        return rows;
    }

    // The history window's next showing: what it shows, after typing a number and 查询 when
    // one is given.
    void expectWindow(Shown& shown, const QString& number = {}) {
        // Queues a handler for the next modal dialog and returns at once, so the caller must
        // trigger the window's opening afterwards. shown is captured by reference and must still
        // exist then. The handler reads the window while it is modal, after 查询 when a number is
        // given.
        f->modal.then([this, &shown, number](QDialog*) {
            if (!number.isEmpty()) {
                UserInput::type(window().EdNumber, number);
                click(window().BtFind);
            }
            shown = shownBy(window());
        });
    }

    // The editor on the first contract of the list: 修改, typing, 保存, then 修改记录.
    void editThenOpenHistory(const std::function<void(TFormAddCom*)>& typing, Shown& shown) {
        // The editor's handler is queued first and expectWindow's second, matching the order the
        // two dialogs appear, since the history window opens from inside the editor. Both must be
        // queued before the double click that shows the editor.
        f->modal.then([typing](QDialog*) {
            TFormAddCom* e = app().FormAddCom;
            click(e->Button6);
            typing(e);
            click(e->Button2);
            click(e->Button17);
            click(e->Button5);
        });
        expectWindow(shown);
        ShellFixture::doubleClickRow(f->main().wwDBGrid1, 0);
    }

private Q_SLOTS:
    void init() {
        // A fresh shell fixture per test gives an empty register, so stored() starts at ID 1.
        f = std::make_unique<ShellFixture>();
        f->addPartner(QStringLiteral("KH001"), QStringLiteral("华东客户"), true, false);
        m_contract =
            f->RegisterFixture::addContract(QStringLiteral("HT001"), QStringLiteral("办公设备采购"),
                                            QStringLiteral("KH001"), QStringLiteral("收款"), 1000);
        // The signing date is set so that the date change in the first test has a known old value.
        f->exec(QStringLiteral("UPDATE Compact SET 签订日期 = '2024-03-05' WHERE CompactID = ?"),
                {m_contract});
        // The clock is parsed from When, so stored times equal the window's first column.
        Clock::setNow(QDateTime::fromString(When, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    void cleanup() { f.reset(); }

    void editedAmountAndDate() {
        QVERIFY(f->start());
        Shown fromEditor;
        editThenOpenHistory(
            [](TFormAddCom* e) {
                UserInput::type(e->DBEdit5, QStringLiteral("12345.6"));
                UserInput::type(e->wwDBDateTimePicker1, QStringLiteral("2024-04-01"));
            },
            fromEditor);
        // No queued handler is left over, which proves that both the editor and the history window
        // showed.
        QCOMPARE(f->modal.pending(), 0);
        // the register: one row per changed field, in the save's own transaction
        QCOMPARE(stored(), (QStringList{"HT001|修改|合同|合同金额|10000000|123456000|管理员",
                                        "HT001|修改|合同|签订日期|2024-03-05|2024-04-01|管理员",
                                        "HT001|修改|合同|修改||管理员|管理员"}));
        // The window lists the same save in the reverse of the stored order and uses labels and
        // display formats. The stored 修改 field shows as 修改人, and amounts stored at ten thousand
        // per unit show with separators and two decimals: 123456000 becomes 12,345.60.
        const QStringList expected{row("修改合同", "HT001", "修改人", "", "管理员"),
                                   row("修改合同", "HT001", "签订日期", "2024-03-05", "2024-04-01"),
                                   row("修改合同", "HT001", "合同金额", "1,000.00", "12,345.60")};
        QCOMPARE(fromEditor.rows, expected);
        QCOMPARE(fromEditor.count, QStringLiteral("共有  3  条记录"));

        // the same history from the main window's menu, which proposes the current contract
        Shown fromMenu;
        // No number is typed here, so the window shows what the menu proposes for the current
        // contract.
        expectWindow(fromMenu);
        f->main().N18->trigger();
        QCOMPARE(window().EdNumber->text(), QStringLiteral("HT001"));
        QCOMPARE(fromMenu.rows, expected);

        // a second save comes first; the history window has no way to change a row
        Shown again;
        editThenOpenHistory(
            [](TFormAddCom* e) { UserInput::type(e->DBEdit5, QStringLiteral("20000")); }, again);
        // Only the amount changed, and the 修改人 field already holds 管理员, so the second save adds
        // one row. The window lists it above the first save's three.
        QCOMPARE(again.rows.size(), 4);
        QCOMPARE(again.rows.first(),
                 row("修改合同", "HT001", "合同金额", "12,345.60", "20,000.00"));
        QCOMPARE(again.rows.mid(1), expected);
        QCOMPARE(window().wwDBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void deletedContractByNumber() {
        // The instalment is due 2000 with 500 settled, stored as 20000000 and 5000000 in the rows
        // below.
        f->RegisterFixture::addReceivable(m_contract, QDate(2024, 6, 30), 2000, 500);
        QVERIFY(f->start());
        ShellFixture::clickRow(f->main().wwDBGrid1, 0);
        // The answer is queued before the click because the question is modal and appears during
        // the delete.
        f->dialogs().answer(Dialogs::Button::Yes);
        click(f->main().DelCompSBtn);
        QCOMPARE(f->dialogs().texts(),
                 QStringList{QStringLiteral("确定删除编号为：\r\nHT001记录吗？")});
        // The contract and its instalment are both gone. The register holds the instalment's
        // fields before the contract's.
        QCOMPARE(f->count(QStringLiteral("Compact")), 0);
        QCOMPARE(f->count(QStringLiteral("AccountReceive")), 0);
        QCOMPARE(stored(), (QStringList{"HT001|删除|应收款|应收日期|2024-06-30||管理员",
                                        "HT001|删除|应收款|应收金额|20000000||管理员",
                                        "HT001|删除|应收款|实收金额|5000000||管理员",
                                        "HT001|删除|应收款|发票额|0||管理员",
                                        "HT001|删除|合同|合同编号|HT001||管理员",
                                        "HT001|删除|合同|合同名称|办公设备采购||管理员",
                                        "HT001|删除|合同|合同金额|10000000||管理员",
                                        "HT001|删除|合同|签订日期|2024-03-05||管理员",
                                        "HT001|删除|合同|收付类型|收款||管理员",
                                        "HT001|删除|合同|SCNum|KH001||管理员"}));

        Shown shown;
        expectWindow(shown, QStringLiteral("ht001")); // numbers match without regard to case
        f->main().N18->trigger();
        const QString instalment = QStringLiteral("应收日期 2024-06-30，应收金额 2,000.00");
        // Newest first, so the contract's fields come above the instalment's, in the reverse of
        // the stored order. SCNum shows as 往来单位 with the partner's name, and each instalment row
        // names the instalment by its due date and due amount.
        QCOMPARE(
            shown.rows,
            (QStringList{row("删除合同", "HT001", "往来单位", "KH001（华东客户）", ""),
                         row("删除合同", "HT001", "收付类型", "收款", ""),
                         row("删除合同", "HT001", "签订日期", "2024-03-05", ""),
                         row("删除合同", "HT001", "合同金额", "1,000.00", ""),
                         row("删除合同", "HT001", "合同名称", "办公设备采购", ""),
                         row("删除合同", "HT001", "合同编号", "HT001", ""),
                         instalmentRow("删除应收款", instalment, "发票额", "0.00", ""),
                         instalmentRow("删除应收款", instalment, "实收金额", "500.00", ""),
                         instalmentRow("删除应收款", instalment, "应收金额", "2,000.00", ""),
                         instalmentRow("删除应收款", instalment, "应收日期", "2024-06-30", "")}));
        QCOMPARE(f->dialogs().count(), 1); // the delete question only

        // a number nobody ever used is said so
        Shown none;
        expectWindow(none, QStringLiteral("HT999"));
        f->main().N18->trigger();
        QCOMPARE(none.count, QStringLiteral("共有  0  条记录"));
        // An unknown number adds a message dialog, so last() is that message and not the earlier
        // delete question.
        QCOMPARE(f->dialogs().last().text, QStringLiteral("没有合同编号为“HT999”的修改记录。"));
    }

    // The files kept with a contract go with it: the question says how many and how large, and
    // the history keeps each one's name, size and checksum. No answers No and keeps them.
    void deletedContractWithFiles_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("否") << false;
        QTest::newRow("是") << true;
    }
    void deletedContractWithFiles() {
        QFETCH(bool, yes);
        // 1,500,000 and 4,896,849 bytes make 6,396,849 in all. At 1,048,576 bytes per MB the
        // question rounds that to 6.1 MB, and the window shows the two files alone as 1.4 MB and
        // 4.7 MB.
        const QByteArray offer = pattern(1500000);
        const QByteArray scan = pattern(4896849);
        f->addStoredFile(m_contract, QStringLiteral("报价.xlsx"), offer);
        f->addStoredFile(m_contract, QStringLiteral("合同扫描件.pdf"), scan);
        QVERIFY(f->start());
        ShellFixture::clickRow(f->main().wwDBGrid1, 0);
        // No is the default button. Answering it checks that a refusal deletes nothing and writes
        // no history.
        f->dialogs().answer(yes ? Dialogs::Button::Yes : Dialogs::Button::No);
        click(f->main().DelCompSBtn);
        QCOMPARE(f->dialogs().texts(),
                 QStringList{QStringLiteral("确定删除编号为：\r\nHT001记录吗？\r\n“合同附件”中的 2 "
                                            "个文件（共 6.1 MB）将一并删除，无法恢复。")});
        QCOMPARE(f->dialogs().last().caption, QStringLiteral("删除记录"));
        QCOMPARE(f->dialogs().last().defaultButton, Dialogs::Button::No);
        QCOMPARE(f->count(QStringLiteral("Compact")), yes ? 0 : 1);
        QCOMPARE(f->count(QStringLiteral("CompactFile")), yes ? 0 : 2);
        // The two files are kept as seven rows in CompactFilePart, and those go with the files.
        QCOMPARE(f->count(QStringLiteral("CompactFilePart")), yes ? 0 : 7);
        if (!yes) {
            QCOMPARE(f->count(QStringLiteral("CompactHistory")), 0);
            return;
        }
        // The file rows are stored first, three per file in the order the files were added: name,
        // size in bytes and SHA-256.
        QCOMPARE(stored().mid(0, 6),
                 (QStringList{"HT001|删除|合同附件|文件名|报价.xlsx||管理员",
                              "HT001|删除|合同附件|大小|1500000||管理员",
                              "HT001|删除|合同附件|校验|" + sha256(offer) + "||管理员",
                              "HT001|删除|合同附件|文件名|合同扫描件.pdf||管理员",
                              "HT001|删除|合同附件|大小|4896849||管理员",
                              "HT001|删除|合同附件|校验|" + sha256(scan) + "||管理员"}));

        Shown shown;
        expectWindow(shown, QStringLiteral("HT001"));
        f->main().N18->trigger();
        // HT001 has no instalments here, so the six newest rows shown are the contract's own
        // fields. Skipping them leaves the file rows, newest first, so the scan comes before the
        // offer.
        QCOMPARE(shown.rows.mid(6),
                 (QStringList{
                     row("删除合同附件", "HT001", "校验值（SHA-256）", sha256(scan), ""),
                     row("删除合同附件", "HT001", "大小", "4.7 MB（4,896,849 字节）", ""),
                     row("删除合同附件", "HT001", "文件名", "合同扫描件.pdf", ""),
                     row("删除合同附件", "HT001", "校验值（SHA-256）", sha256(offer), ""),
                     row("删除合同附件", "HT001", "大小", "1.4 MB（1,500,000 字节）", ""),
                     row("删除合同附件", "HT001", "文件名", "报价.xlsx", ""),
                 }));
    }

    // A partner chosen in the editor shows with its number and name; renumbering and renaming
    // the partner later leaves that row as it was and adds one to every contract of the
    // partner, by the operator who did it.
    void partnerAsItWas() {
        // HT002 belongs to KH002 and HT003 to KH001, so the renumbering below should reach HT002
        // and leave HT003 alone.
        f->addPartner(QStringLiteral("KH002"), QStringLiteral("华南客户"), true, false);
        f->RegisterFixture::addContract(QStringLiteral("HT002"), QStringLiteral("仓储服务"),
                                        QStringLiteral("KH002"), QStringLiteral("收款"), 300);
        f->RegisterFixture::addContract(QStringLiteral("HT003"), QStringLiteral("运输服务"),
                                        QStringLiteral("KH001"), QStringLiteral("收款"), 300);
        QVERIFY(f->start());
        Shown chosen;
        editThenOpenHistory(
            [](TFormAddCom* e) {
                UserInput::choose(e->DBLookupComboBox1, QStringLiteral("华南客户"));
            },
            chosen);
        const QStringList first{
            row("修改合同", "HT001", "修改人", "", "管理员"),
            row("修改合同", "HT001", "往来单位", "KH001（华东客户）", "KH002（华南客户）")};
        QCOMPARE(chosen.rows, first);

        // The partner window is activated and awaited before the row click, since its grid and
        // buttons take the input. The second row is chosen, then its number and name are replaced
        // and saved through the window's buttons.
        f->modal.then([](QDialog* dialog) {
            auto* w = static_cast<TWLDanWei*>(dialog);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            ShellFixture::clickRow(w->wwDBGrid1, 1);
            click(w->Button4);
            UserInput::type(w->DBEdit1, QStringLiteral("KH002X"));
            UserInput::type(w->DBEdit2, QStringLiteral("华南客户集团"));
            click(w->Button5);
            click(w->Button3);
        });
        f->main().N7->trigger();
        QCOMPARE(f->modal.pending(), 0);
        // Both HT001, which now has KH002, and HT002 follow the new number.
        QCOMPARE(f->count(QStringLiteral("Compact"), QStringLiteral("SCNum = 'KH002X'")), 2);

        // The renumbering row records the partner's old number and name as they were. The editor's
        // earlier row still shows KH001 to KH002 with the names of that time.
        const QString renumbered =
            row("修改合同", "HT001", "往来单位", "KH002（华南客户）", "KH002X（华南客户集团）");
        Shown after;
        expectWindow(after, QStringLiteral("HT001"));
        f->main().N18->trigger();
        QCOMPARE(after.rows, QStringList{renumbered} + first);
        Shown other;
        expectWindow(other, QStringLiteral("HT002"));
        f->main().N18->trigger();
        // A copy is taken because replace() changes the string in place and renumbered is const.
        QCOMPARE(other.rows, QStringList{QString(renumbered).replace("HT001", "HT002")});
        Shown untouched; // KH001's contract kept its partner
        expectWindow(untouched, QStringLiteral("HT003"));
        f->main().N18->trigger();
        QCOMPARE(untouched.count, QStringLiteral("共有  0  条记录"));
    }

    // Every change of an instalment names the instalment by its due date and amount as they
    // were then; deleting it names it by its last ones.
    void instalmentNamed_data() {
        QTest::addColumn<QString>("direction");
        QTest::newRow("应收款") << "收款";
        QTest::newRow("应付款") << "付款";
    }
    void instalmentNamed() {
        QFETCH(QString, direction);
        // The contract's 收付类型 picks the schedule, the instalment table and the column names: 应收
        // and 实收 for 收款, 应付 and 实付 for 付款.
        const bool receivable = direction == QStringLiteral("收款");
        const QString side = receivable ? QStringLiteral("应收") : QStringLiteral("应付");
        const QString done = receivable ? QStringLiteral("实收") : QStringLiteral("实付");
        const QString subject = receivable ? QStringLiteral("应收款") : QStringLiteral("应付款");
        f->exec(QStringLiteral("UPDATE Compact SET 收付类型 = ? WHERE CompactID = ?"),
                {direction, m_contract});
        // Adds two instalments, each settled in full: one due 2026-10-31 for 5000 and one due
        // 2026-12-31 for 3000.
        for (const auto& [due, amount] :
             {std::pair{QDate(2026, 10, 31), 5000}, std::pair{QDate(2026, 12, 31), 3000}}) {
            if (receivable)
                f->RegisterFixture::addReceivable(m_contract, due, amount, amount);
            else
                f->RegisterFixture::addPayable(m_contract, due, amount, amount);
        }
        // Every instalment gets the same settlement date, so clearing the first one's date has a
        // known old value.
        f->exec(QStringLiteral("UPDATE %1 SET %2日期 = '2026-11-18'")
                    .arg(receivable ? QStringLiteral("AccountReceive")
                                    : QStringLiteral("AccountPayable"),
                         done));
        QVERIFY(f->start());
        Shown shown;
        editThenOpenHistory(
            [receivable](TFormAddCom* e) {
                ScheduleTab* tab = receivable ? e->receivables : e->payables;
                e->PageControl1->setCurrentWidget(tab);
                editCell(tab, 0, 3, QString()); // the settlement date of the first
                editCell(tab, 1, 0, QStringLiteral("2027-01-15")); // the due date of the second
                editCell(tab, 1, 2, QStringLiteral("1000"));
            },
            shown);
        // The second instalment is named by its new due date 2027-01-15, even on the row that
        // changes that date. It keeps its due amount 3,000.00, since only its settled amount
        // changes.
        const QString first = QStringLiteral("%1日期 2026-10-31，%1金额 5,000.00").arg(side);
        const QString second = QStringLiteral("%1日期 2027-01-15，%1金额 3,000.00").arg(side);
        // Newest first: the contract's 修改人 row tops the list, then the second instalment's two
        // rows, then the first's. This is the reverse of the order in which the cells were edited.
        QCOMPARE(
            shown.rows,
            (QStringList{
                row("修改合同", "HT001", "修改人", "", "管理员"),
                instalmentRow("修改" + subject, second, done + "金额", "3,000.00", "1,000.00"),
                instalmentRow("修改" + subject, second, side + "日期", "2026-12-31", "2027-01-15"),
                instalmentRow("修改" + subject, first, done + "日期", "2026-11-18", "")}));
    }

    // The history of a deleted contract is the only copy of its text, amounts and partner: an
    // operator without 用户权限设置 finds none of it, by its number or from the list, while
    // the history of the contract now under that number is open to every operator.
    void deletedContractOnlyWithRight_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The ten deleted rows are the instalment's four fields and the contract's six, as in
        // deletedContractByNumber.
        QTest::addColumn<int>("deletedRows");
        QTest::newRow("管理员") << "管理员"
                                << "" << 10;
        QTest::newRow("李四") << "李四"
                              << "abc" << 0;
    }
    void deletedContractOnlyWithRight() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, deletedRows);
        // 李四 gets an empty list of rights, so 用户权限设置 is among those he lacks.
        f->addOperator(QStringLiteral("李四"), QStringLiteral("abc"), {});
        f->RegisterFixture::addReceivable(m_contract, QDate(2024, 6, 30), 2000, 500);
        QVERIFY(f->start());
        // 管理员 deletes HT001; a new HT001 comes in and 管理员 changes its name
        f->dialogs().answer(Dialogs::Button::Yes);
        ShellFixture::clickRow(f->main().wwDBGrid1, 0);
        click(f->main().DelCompSBtn);
        f->RegisterFixture::addContract(QStringLiteral("HT001"), QStringLiteral("新合同"),
                                        QStringLiteral("KH001"), QStringLiteral("收款"), 10);
        f->main().N16->trigger();
        Shown live;
        editThenOpenHistory(
            [](TFormAddCom* e) { UserInput::type(e->DBEdit2, QStringLiteral("新合同二")); }, live);
        // From the editor the window lists only the live contract's rows, with the name change
        // last as the oldest. The deleted contract's rows, being older still, would otherwise
        // follow it.
        QCOMPARE(live.rows.last(), row("修改合同", "HT001", "合同名称", "新合同", "新合同二"));

        // Two chained handlers answer the close form with its Button2 and then log in as this
        // row's operator, both for the dialogs that SpeedButton3 leads to.
        f->modal.then([](QDialog* dialog) { click(static_cast<TCloseForm*>(dialog)->Button2); })
            .then(ShellFixture::login(user, password));
        click(f->main().SpeedButton3);
        // The status panel confirms the operator has switched before the window is opened.
        QCOMPARE(f->main().panelText(2), QStringLiteral("操作员：") + user);
        Shown fromList, byNumber;
        expectWindow(fromList);
        f->main().N18->trigger();
        expectWindow(byNumber, QStringLiteral("HT001"));
        f->main().N18->trigger();
        // Whichever way the window is opened, the live contract's rows come first and are the same
        // for every operator. The deleted contract's rows follow only for 管理员. Matching "|删除"
        // counts rows whose action begins with 删除, since cells are joined by "|".
        for (const Shown& shown : {fromList, byNumber}) {
            QCOMPARE(shown.rows.mid(0, live.rows.size()), live.rows);
            QCOMPARE(shown.rows.size(), live.rows.size() + deletedRows);
            QCOMPARE(shown.rows.filter(QStringLiteral("|删除")).size(), deletedRows);
        }
    }

    // Another program changed the contract meanwhile: the save is refused and leaves no history.
    void refusedSaveLeavesNoHistory() {
        QVERIFY(f->start());
        Shown shown;
        editThenOpenHistory(
            [this](TFormAddCom* e) {
                UserInput::type(e->DBEdit5, QStringLiteral("12345.6"));
                f->exec(QStringLiteral("UPDATE Compact SET 合同金额 = 7 WHERE CompactID = ?"),
                        {m_contract});
            },
            shown);
        QCOMPARE(f->dialogs().texts(),
                 QStringList{QStringLiteral("合同“HT001”已被其他操作员修改")});
        // The amount stays at the raw 7 written above, not the typed value, and no history row is
        // written. The history window still opens from the editor and lists nothing.
        QCOMPARE(f->scalar(QStringLiteral("SELECT 合同金额 FROM Compact")).toLongLong(), 7);
        QCOMPARE(f->count(QStringLiteral("CompactHistory")), 0);
        QCOMPARE(shown.rows, QStringList());
        QCOMPARE(shown.count, QStringLiteral("共有  0  条记录"));
    }

    void exportOnlyWithRight_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("offered");
        QTest::newRow("管理员") << "管理员"
                                << "" << true;
        QTest::newRow("张三") << "张三"
                              << "123" << false;
    }

    void exportOnlyWithRight() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, offered);
        // 张三 may add, delete and change but lacks 用户权限设置. The export button is therefore hidden
        // for him, while his own change is still listed under his name.
        f->addOperator(QStringLiteral("张三"), QStringLiteral("123"),
                       {QStringLiteral("增加"), QStringLiteral("删除"), QStringLiteral("修改")});
        QVERIFY(f->start(user, password));
        Shown shown;
        editThenOpenHistory(
            [](TFormAddCom* e) { UserInput::type(e->DBEdit2, QStringLiteral("办公家具采购")); },
            shown);
        QCOMPARE(shown.exportOffered, offered);
        QCOMPARE(shown.rows.last(),
                 row("修改合同", "HT001", "合同名称", "办公设备采购", "办公家具采购", user));
        if (!offered)
            return;

        // The recording opener keeps the paths that would be opened instead of launching them.
        Shell::RecordingOpener opener;
        // BtExport and then BtExportXlsx write the export file and its .xlsx twin, and both paths
        // are handed to the opener.
        f->modal.then([this](QDialog*) {
            click(window().BtExport);
            click(window().BtExportXlsx);
        });
        f->main().N18->trigger();
        const QString path = Paths::mapped(TXGJiLu::ExportFile);
        QCOMPARE(opener.opened, QStringList({path, SpreadsheetExport::xlsxPath(path)}));
        // the .xlsx twin holds the same rows
        const QList<Sheet> twin = SheetFile::read(SpreadsheetExport::xlsxPath(path));
        QCOMPARE(twin.size(), 1);
        // The twin has one row more than the window, for the header.
        QCOMPARE(twin.at(0).rows.size(), shown.rows.size() + 1);
        // The .xls is read as JSON: a list of sheets, each with a name and rows of cells, where a
        // cell's text sits at index 1 of its array.
        const QJsonObject book = ExternalReaders::readXls(path);
        const QJsonObject sheet = book[QStringLiteral("sheets")][0].toObject();
        QCOMPARE(sheet[QStringLiteral("name")].toString(), QStringLiteral("修改记录"));
        QStringList lines;
        for (const QJsonValue& r : sheet[QStringLiteral("rows")].toArray()) {
            QStringList cells;
            for (const QJsonValue& c : r.toArray())
                cells << c.toArray().at(1).toString();
            lines << cells.join(u'|');
        }
        // The header names the same eight columns that row() fills, so the data lines compare
        // directly with the window's rows.
        QCOMPARE(lines.first(), QStringLiteral("时间|操作员|操作|合同编号|项目|款项|原值|新值"));
        QCOMPARE(lines.mid(1), shown.rows);
    }
};

QINTARA_TEST(TestHistoryWindow)
#include "tst_historywindow.moc"

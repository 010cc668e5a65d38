// 合同导入 as a user runs it: the toolbar button, a workbook LibreOffice saved, the preview with
// each row's result, a column given another field, the import, and the contract list and the
// register holding exactly what the preview said; a cancel part-way, a file that is no table,
// and an operator without the right to add.
#include "common/calcsheets.h"
#include "common/testregistry.h"
#include "contracts/tdaoru.h"
#include "shell/tfrmcompactmanager.h"
#include "shellfixture.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using CalcSheets::Cell;

namespace {

// Builds an .xlsx named 台账 in the folder with two sheets. On 合同台账 the title sits on row 1 and the
// headers on row 2, so the three contracts are sheet rows 3 to 5, the numbers the preview starts
// its rows with. HT-101 has a known client and a currency text, HT-102 a numeric amount and an
// unknown client, and HT-103 an amount text the import cannot read. 收款计划 holds one payment for
// HT-101.
QString workbook(const QString& folder) {
    // Wraps a UTF-8 literal as a text cell, so amounts given through it stay text, as those of
    // HT-101 and HT-103 do.
    const auto t = [](const char* s) { return Cell{QString::fromUtf8(s)}; };
    return CalcSheets::saved(
        {{QStringLiteral("合同台账"),
          {{Cell{QStringLiteral("2026年合同"), 3}},
           {t("合同号"), t("名称"), t("客户"), t("金额"), t("收付"), t("说明")},
           {t("HT-101"), t("维保"), t("甲公司"), t("¥1,200.00"), t("收款"), t("三年")},
           {t("HT-102"), t("采购"), t("新单位"), Cell{300.0}, t("付款"), t("")},
           {t("HT-103"), t("坏"), t("甲公司"), t("1.200,00"), t("收款"), t("")}}},
         {QStringLiteral("收款计划"),
          {{t("合同编号"), t("应收日期"), t("应收金额")},
           {t("HT-101"), Cell{QDate(2027, 1, 31)}, Cell{600.0}}}}},
        CalcSheets::Format::Xlsx, folder, QStringLiteral("台账"));
}

// Joins each preview row's display texts with '|' so a row compares as one string; an empty cell
// leaves two bars together, as at the end of HT-102's row.
QStringList rowsOf(const QTableView* grid) {
    const QAbstractItemModel* model = grid->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// The field chooser for the sheet's column number `column` (from 0) is the cell widget in column 1
// of that ColumnGrid row, so 5 is the sixth header, 说明; the cast gives null if that cell holds no
// combo box.
QComboBox* columnBox(TDaoRu* w, int column) {
    return qobject_cast<QComboBox*>(w->ColumnGrid->cellWidget(column, 1));
}

} // namespace

class TestImportWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // K01 exists as 甲公司, so HT-101 and HT-103 match it while 新单位 is new; the register then shows
    // it created under K02.
    void previewThenImport() {
        ShellFixture f;
        f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
        QTemporaryDir dir;
        const QString file = workbook(dir.path());
        QVERIFY(f.start());
        // Cleared after the login so texts() below holds only what the import says; nextFileName
        // queues the file the open dialog will return.
        f.dialogs().clear();
        f.dialogs().nextFileName(file);
        QStringList preview, changed;
        QString summary, label;
        // Runs when the import window opens modally; its findings are kept and compared after the
        // button click below returns.
        f.modal.then([&](QDialog* dialog) {
            auto* w = qobject_cast<TDaoRu*>(dialog);
            QVERIFY(w);
            label = w->Label1->text();
            preview = rowsOf(w->PreviewGrid);
            summary = w->SummaryLabel->text();
            // 说明 is not known by its header: the user sends it to 合同内容
            QCOMPARE(columnBox(w, 5)->currentText(), QStringLiteral("（不导入）"));
            // The preview shows no content column, so sending 说明 to 合同内容 leaves the preview rows
            // unchanged, as the comparison of changed with preview shows.
            columnBox(w, 5)->setCurrentText(QStringLiteral("合同内容"));
            changed = rowsOf(w->PreviewGrid);
            // with QINTARA_SHOTS set to a folder, the preview is saved there as a picture
            if (const QString shots = qEnvironmentVariable("QINTARA_SHOTS"); !shots.isEmpty())
                QVERIFY(w->grab().save(QDir(shots).filePath(QStringLiteral("import-preview.png"))));
            QTest::mouseClick(w->ImportButton, Qt::LeftButton);
        });
        QTest::mouseClick(f.main().SpeedButton9, Qt::LeftButton);
        QCOMPARE(f.modal.seen.last(), QStringLiteral("DaoRu"));
        QCOMPARE(label,
                 QStringLiteral(
                     "文件：台账.xlsx    合同：工作表“合同台账”；收付款记录：工作表“收款计划”"));
        // HT-103 is refused for its amount and shows only its number; HT-102's client is marked as
        // one to be created.
        QCOMPARE(preview, QStringList({"3|新增|HT-101|维保|甲公司|1,200.00|",
                                       "4|新增|HT-102|采购|新单位（新建）|300.00|",
                                       "5|拒绝|HT-103||||合同金额：金额“1.200,00”无法识别"}));
        QCOMPARE(
            summary,
            QStringLiteral("新增 2 份，更新 0 份，跳过 0 份，拒绝 1 份。将新建往来单位：新单位。"));
        QCOMPARE(changed, preview);
        QCOMPARE(f.dialogs().texts(), QStringList(QStringLiteral("已导入 2 份合同，更新 0 份。")));
        QCOMPARE(f.main().panelText(3), QStringLiteral("共有  2  条记录"));
        // HT-102 got partner K02 and, with an empty 说明, an empty content through coalesce; 录入 is
        // the operator logged in.
        QCOMPARE(f.firstColumn(QStringLiteral("SELECT 合同编号 || '/' || SCNum || '/' || "
                                              "coalesce(合同内容, '') || '/' || 录入 FROM Compact "
                                              "ORDER BY 合同编号")),
                 QStringList({"HT-101/K01/三年/管理员", "HT-102/K02//管理员"}));
        // The one row of 收款计划 becomes the one payment record.
        QCOMPARE(f.count(QStringLiteral("AccountReceive")), 1);

        // the column's field is remembered for a sheet with the same headers
        f.dialogs().clear();
        // The same file a second time, with HT-101 and HT-102 now in the register.
        f.dialogs().nextFileName(file);
        QString remembered;
        QStringList again;
        f.modal.then([&](QDialog* dialog) {
            auto* w = qobject_cast<TDaoRu*>(dialog);
            remembered = columnBox(w, 5)->currentText();
            again = rowsOf(w->PreviewGrid);
            QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(f.main().SpeedButton9, Qt::LeftButton);
        QCOMPARE(remembered, QStringLiteral("合同内容"));
        // HT-101's number now exists, so its row is skipped rather than added.
        QCOMPARE(again.first(),
                 QStringLiteral("3|跳过|HT-101|维保|甲公司|1,200.00|合同编号已存在，跳过"));
        // Cancelling the window adds nothing: still the two contracts of the first import.
        QCOMPARE(f.count(QStringLiteral("Compact")), 2);
    }

    // 取消 on the progress leaves the register as it was.
    void cancelledOnTheProgress() {
        ShellFixture f;
        QTemporaryDir dir;
        const QString file = workbook(dir.path());
        QVERIFY(f.start());
        f.dialogs().clear();
        f.dialogs().nextFileName(file);
        f.modal.then([&](QDialog* dialog) {
            auto* w = qobject_cast<TDaoRu*>(dialog);
            // Queued on the event loop so the cancel runs once the import, started by the click
            // below, turns events with its progress dialog open; if no dialog named Progress
            // exists then, nothing is cancelled.
            QTimer::singleShot(0, w, [w] {
                if (auto* progress = w->findChild<QProgressDialog*>(QStringLiteral("Progress")))
                    progress->cancel();
            });
            QTest::mouseClick(w->ImportButton, Qt::LeftButton);
        });
        QTest::mouseClick(f.main().SpeedButton9, Qt::LeftButton);
        QCOMPARE(f.dialogs().texts(), QStringList(QStringLiteral("导入已取消，数据库没有改变。")));
        // Not even the new partner or the payment plan is left behind by the part-way import.
        for (const char* table : {"Compact", "server", "AccountReceive", "CompactHistory"})
            QCOMPARE(f.count(QString::fromUtf8(table)), 0);
    }

    void fileThatIsNoTableAndNoRight() {
        ShellFixture f;
        f.addOperator(QStringLiteral("王五"), {}, {});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("照片.csv"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Sixteen bytes that are no table, under a .csv name, so the name alone does not make the
        // file importable.
        out.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        out.close();
        QVERIFY(f.start());
        f.dialogs().clear();
        f.dialogs().nextFileName(file);
        QTest::mouseClick(f.main().SpeedButton9, Qt::LeftButton);
        QCOMPARE(
            f.dialogs().texts(),
            QStringList(QStringLiteral(
                "无法导入“照片.csv”：不是可以导入的表格文件（应为 .xlsx、.xls 或 .csv 文件）")));
        // Only the login window was ever shown: the import window did not open for this file.
        QCOMPARE(f.modal.seen, QStringList(QStringLiteral("Login")));

        QVERIFY(f.start(QStringLiteral("王五")));
        f.dialogs().clear();
        f.dialogs().nextFileName(file);
        // The menu item is refused before any file is asked for, so the queued file name is still
        // waiting.
        f.main().N20->trigger();
        QCOMPARE(f.dialogs().texts(),
                 QStringList(QStringLiteral("您的权限不够，不能完成此项功能！")));
        QCOMPARE(f.dialogs().pendingFileNames(), 1); // no file was asked for
    }
};

QINTARA_TEST(TestImportWindow)
#include "tst_importwindow.moc"

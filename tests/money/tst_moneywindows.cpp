/*
 * Checks the payables and receivables instalment windows, which share the MoneyWindow view and
 * differ only through the payables flag given to Money. Most slots run once per side from data
 * rows. Each builds a Money fixture with its instalments, starts the shell, and then opens the
 * window. The checks run inside the open callback while the window is up as a modal; after the
 * callback the window is hidden. Instalments and partners are added before m.f.start(). Bars and
 * shownTexts read the chart back: first the bar values of each series, then the texts as laid out
 * on screen and any that overlap.
 */
#include "common/testregistry.h"
#include "components/dbgrid.h"
#include "contracts/tformaddcom.h"
#include "money/tfukfrm.h"
#include "money/tshkfrm.h"
#include "moneyfixture.h"
#include "register/tdmod.h"
#include "shell/appcontext.h"
#include "shell/shellfixture.h"
#include "shell/tfrmcompactmanager.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

namespace {

// Chart contents read back per category: labels from the month axis, due from Series1 and settled
// from Series2. Tests compare all three lists in bar order.
struct Bars {
    QStringList labels;
    QList<double> due, settled;
};

// Copies the axis categories and every value of each bar series in index order. Nothing checks
// that the lists have equal lengths, so a series with a missing or extra value shows up as a
// length mismatch in the caller's QCOMPARE.
Bars bars(MoneyWindow* w) {
    Bars b;
    b.labels = w->chartMonths->categories();
    for (int i = 0; i < w->Series1->count(); ++i)
        b.due << w->Series1->at(i);
    for (int i = 0; i < w->Series2->count(); ++i)
        b.settled << w->Series2->at(i);
    return b;
}

// The texts the chart draws, left to right, once it is laid out at its size; with the pairs
// of them whose boxes overlap.
struct Shown {
    // Each visible, non-empty text item with its scene bounding rectangle, ordered by the
    // rectangle's horizontal centre.
    QList<std::pair<QString, QRectF>> items;
    // One "left|right" entry for each pair of items whose rectangles share area.
    QStringList overlaps;
    // True when at least one shown text matches the pattern; an empty item list gives false.
    bool any(const QRegularExpression& pattern) const {
        return std::any_of(items.begin(), items.end(),
                           [&](const auto& item) { return pattern.match(item.first).hasMatch(); });
    }
};

// Lays the view out and paints it, then gathers the text items from the scene. It sorts them left
// to right and tests every pair once for overlap. For example, three labels A, B and C where only
// B and C share area give overlaps {"B|C"}.
Shown shownTexts(QChartView* view) {
    // Pending resize and layout events are delivered first, so the grab below works on the current
    // geometry.
    QCoreApplication::processEvents();
    view->grab(); // lays the chart out as it is painted
    Shown shown;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        // Hidden items and empty strings are skipped, so a blank placeholder cannot count as an
        // overlap.
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            shown.items.append({text->toPlainText(), text->sceneBoundingRect()});
    }
    // std::sort is not stable, so two items with the same centre x may come in either order.
    std::sort(shown.items.begin(), shown.items.end(), [](const auto& a, const auto& b) {
        return a.second.center().x() < b.second.center().x();
    });
    // Each pair is visited once, with i < j. QRectF::intersects needs a non-empty common area, so
    // labels that only touch at an edge do not count.
    for (qsizetype i = 0; i < shown.items.size(); ++i)
        for (qsizetype j = i + 1; j < shown.items.size(); ++j)
            if (shown.items[i].second.intersects(shown.items[j].second))
                shown.overlaps << shown.items[i].first + u'|' + shown.items[j].first;
    return shown;
}

} // namespace

// QTest runs the private slots in order; each *_data slot supplies the rows for the slot of the
// same name without the suffix.
class TestMoneyWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per side: the expected caption, size, names, page list, grid titles, chart title,
    // series labels, colours and background.
    void layoutOfEachSide_data() {
        QTest::addColumn<bool>("payables");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("checkName");
        QTest::addColumn<QString>("checkCaption");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("detailTitles");
        QTest::addColumn<QStringList>("summaryTitles");
        QTest::addColumn<QString>("chartTitle");
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<QColor>("background");
        // The payables chart title keeps its three leading spaces, and the compare is exact.
        QTest::newRow("payables")
            << true << "应付款表" << QSize(782, 485) << "RadioButton1"
            << "显示所有付款记录"
            << QStringList{"YFKShiJian:按时间", "YFKKeHu:按供应商", "YFKTuBiao:分析图表",
                           "YFKZhangLing:账龄分析"}
            << QStringList{"应付日期", "应付金额", "实付金额", "合同编号", "合同名称", "供应商"}
            << QStringList{"供应商编号", "供应商名称", "合同数", "应付金额", "实付金额", "欠款"}
            << "   应付款分析图表" << QStringList{"应付款", "实付款"}
            << QList<QColor>{QColor(0xFF, 0x80, 0x40), QColor(0x80, 0x80, 0xFF)}
            << QColor(Qt::white);
        QTest::newRow("receivables")
            << false << "应收款表" << QSize(788, 478) << "CheckBox1"
            << "显示所有收款记录"
            << QStringList{"YSKShiJian:按时间", "YSKKeHu:按客户", "YSKTuBiao:分析图表",
                           "YSKZhangLing:账龄分析"}
            << QStringList{"应收日期", "应收金额", "实收金额", "合同编号", "合同名称", "客户名称"}
            << QStringList{"客户编号", "客户名称", "合同数", "应收金额", "实收金额", "欠款"}
            << "应收款分析图表" << QStringList{"应收款", "实收款"}
            << QList<QColor>{QColor(0x80, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00)}
            << QColor(0xC0, 0xC0, 0xC0);
    }
    // Inspects the window straight after start, without opening it. It checks the geometry, texts,
    // tab layout, grid titles, the chart look and the three tool buttons.
    void layoutOfEachSide() {
        QFETCH(bool, payables);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(QString, checkName);
        QFETCH(QString, checkCaption);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, detailTitles);
        QFETCH(QStringList, summaryTitles);
        QFETCH(QString, chartTitle);
        QFETCH(QStringList, series);
        QFETCH(QList<QColor>, colours);
        QFETCH(QColor, background);
        // One open instalment of 100 due on 2007-03-05, with no settled amount given.
        Money m(payables, {{QDate(2007, 3, 5), 100}});
        QVERIFY(m.f.start());
        MoneyWindow* w = m.window();
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->size(), size);
        QCOMPARE(w->showAll->objectName(), checkName);
        QCOMPARE(w->showAll->text(), checkCaption);
        QStringList shownPages;
        // Each page becomes "objectName:tabText", so a wrong object name and a wrong caption both
        // fail the same compare.
        for (int i = 0; i < w->PageControl1->count(); ++i)
            shownPages << w->PageControl1->widget(i)->objectName() + u':' +
                              w->PageControl1->tabText(i);
        QCOMPARE(shownPages, pages);
        QCOMPARE(w->PageControl1->tabPosition(), QTabWidget::West);
        QCOMPARE(titles(w->wwDBGrid1), detailTitles);
        QCOMPARE(titles(w->wwDBGrid2), summaryTitles);
        QCOMPARE(w->wwDBGrid1->toolTip(), QStringLiteral("双击即可打开合同"));
        QCOMPARE(w->DBChart1->chart()->title(), chartTitle);
        QCOMPARE(QStringList({w->Series1->label(), w->Series2->label()}), series);
        QCOMPARE(QList<QColor>({w->Series1->color(), w->Series2->color()}), colours);
        QCOMPARE(w->DBChart1->chart()->backgroundBrush().color(), background);
        QCOMPARE(w->DBChart1->chart()->legend()->alignment(), Qt::AlignBottom);
        // Only that each of the three tool buttons exists by object name is checked, not its order
        // or text.
        for (const char* name : {"SpeedButton1", "SpeedButton3", "SpeedButton2"})
            QVERIFY(w->findChild<QToolButton*>(QLatin1String(name)));
        // The cast to the concrete form of each side checks that its own box member is the same
        // object as showAll.
        if (payables)
            QCOMPARE(static_cast<Tfukfrm*>(w)->RadioButton1, w->showAll);
        else
            QCOMPARE(static_cast<Tshkfrm*>(w)->CheckBox1, w->showAll);
    }

    // The box lists the settled instalment in the list and in the chart; the next showing
    // starts unchecked again.
    void showAllBox_data() { sides(); }
    // Rows: April 80 fully settled, March 100 with 40 settled. Unchecked, only the open March row
    // is listed and charted. Checked, both rows are listed by due date and charted as two bars.
    // SpeedButton2 ends the first showing. The second showing starts unchecked with the "cc>0"
    // filter in force. Checking and unchecking then switch between two rows and one without
    // re-reading.
    void showAllBox() {
        QFETCH(bool, payables);
        // April is added first, so the March-then-April order checked below comes from sorting by
        // due date and not from insertion order.
        Money m(payables, {{QDate(2007, 4, 10), 80, 80}, {QDate(2007, 3, 5), 100, 40}});
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            QCOMPARE(w->PageControl1->currentIndex(), 0);
            QVERIFY(!w->showAll->isChecked());
            QCOMPARE(column(w->wwDBGrid1, 1), QStringList({"100.00"}));
            choosePage(w, 2);
            QCOMPARE(bars(w).labels, QStringList({"07/3"}));
            // The box shows only on the list page (index 0), not on the chart page or the summary
            // page.
            QVERIFY(!w->showAll->isVisible());
            choosePage(w, 0);
            QVERIFY(w->showAll->isVisible());
            QTest::mouseClick(w->showAll, Qt::LeftButton);
            QVERIFY(w->showAll->isChecked());
            // both, by due date
            QCOMPARE(column(w->wwDBGrid1, 1), QStringList({"100.00", "80.00"}));
            choosePage(w, 2);
            QCOMPARE(bars(w).labels, QStringList({"07/3", "07/4"}));
            QCOMPARE(bars(w).due, QList<double>({100, 80}));
            QCOMPARE(bars(w).settled, QList<double>({40, 80}));
            choosePage(w, 1);
            QVERIFY(!w->showAll->isVisible());
            QVERIFY(w->showAll->isChecked()); // kept while hidden
            choosePage(w, 0);
            QVERIFY(w->showAll->isVisible());
            QVERIFY(w->showAll->isChecked());
            QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        });
        // SpeedButton2 inside the first callback hid the window before open returned.
        QVERIFY(!m.window()->isVisible());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            QVERIFY(!w->showAll->isChecked());
            QCOMPARE(column(w->wwDBGrid1, 1), QStringList({"100.00"}));
            QVERIFY(w->detail()->isFiltered());
            // The in-memory filter is written without spaces, while the query text checked in
            // readsWhatItShows has "cc > 0"; each is compared exactly as written.
            QCOMPARE(w->detail()->filter(), QStringLiteral("cc>0"));
            // unchecking again filters what is in memory
            QTest::mouseClick(w->showAll, Qt::LeftButton);
            // Checking brings back both stored rows: the April row, settled 80 of 80, is counted
            // again.
            QCOMPARE(w->detail()->recordCount(), 2);
            QTest::mouseClick(w->showAll, Qt::LeftButton);
            QCOMPARE(column(w->wwDBGrid1, 1), QStringList({"100.00"}));
        });
        // The modal log holds the login and then the money window once for each of the two
        // showings.
        QCOMPARE(m.f.modal.seen,
                 QStringList({"Login", m.window()->objectName(), m.window()->objectName()}));
    }

    // Start-up reads none of the instalment views; the window reads only the open rows while
    // the box is unchecked, every row once it is checked.
    void readsWhatItShows_data() { sides(); }
    // Rows: March 100 open, April 100 fully settled. None of the seven instalment datasets is open
    // after start. On opening, detail and summary are active, the query keeps only open rows
    // (count 1), and checking the box drops the condition (count 2) and sorts by the due-date
    // column of the side.
    void readsWhatItShows() {
        QFETCH(bool, payables);
        Money m(payables, {{QDate(2007, 3, 5), 100}, {QDate(2007, 4, 5), 100, 100}});
        QVERIFY(m.f.start());
        TDMod& dm = m.f.dm();
        for (Dataset* ds : {dm.TBShoukuan, dm.TBFukuan, dm.TBShouKuanZong, dm.TBFuKuanZong,
                            dm.TBSTiXing, dm.TBFTiXing, dm.TBQuery})
            QVERIFY2(!ds->isActive(), qPrintable(ds->name()));
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            QVERIFY(w->detail()->isActive() && w->summary()->isActive());
            QVERIFY(w->detail()->sql().contains(QStringLiteral("cc > 0")));
            QCOMPARE(w->detail()->recordCount(), 1);
            QTest::mouseClick(w->showAll, Qt::LeftButton);
            QVERIFY(!w->detail()->sql().contains(QStringLiteral("cc")));
            QCOMPARE(w->detail()->recordCount(), 2);
            QCOMPARE(w->detail()->sort(),
                     payables ? QStringLiteral("应付日期") : QStringLiteral("应收日期"));
        });
        // The window is closed here, yet its detail dataset is still active.
        QVERIFY(m.window()->detail()->isActive()); // closing leaves it open
    }

    // Instalment rows are {due date, amount, settled}, and settled is 0 when left out. Labels read
    // as two-digit year, slash, month without padding, for example 2007-03 gives "07/3". Only open
    // rows are listed while the box is unchecked, and months without any row get no bar.
    void chart_data() {
        QTest::addColumn<bool>("payables");
        QTest::addColumn<QList<Instalment>>("rows");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("due");
        QTest::addColumn<QList<double>>("settled");
        const QList<Instalment> spring{
            {QDate(2007, 5, 1), 50}, {QDate(2007, 3, 20), 200, 20.5}, {QDate(2007, 3, 5), 100}};
        // Every case is added once for each side, with the side's name as a prefix in the row
        // name.
        for (bool payables : {true, false}) {
            const char* side = payables ? "payables" : "receivables";
            // March holds 100 + 200 = 300 due and 20.5 settled, April has no rows so it has no
            // bar, and May has 50 due with 0 settled; all three rows are open, so listed is 3.
            QTest::addRow("%s: no April bar", side)
                << payables << spring << 3 << QStringList{"07/3", "07/5"} << QList<double>{300, 50}
                << QList<double>{20.5, 0};
            // The bar keeps 1234.5678 unrounded; a single row gives a single bar.
            QTest::addRow("%s: one instalment", side)
                << payables << QList<Instalment>{{QDate(2010, 11, 30), 1234.5678}} << 1
                << QStringList{"10/11"} << QList<double>{1234.5678} << QList<double>{0};
            // 2007-12-31 comes before 2008-01-02, giving "07/12" then "08/1" by date order across
            // the year.
            QTest::addRow("%s: across the year", side)
                << payables << QList<Instalment>{{QDate(2008, 1, 2), 10}, {QDate(2007, 12, 31), 20}}
                << 2 << QStringList{"07/12", "08/1"} << QList<double>{20, 10}
                << QList<double>{0, 0};
            // Two rows without a date are listed, but only the dated 100 reaches the chart.
            QTest::addRow("%s: undated rows listed, not charted", side)
                << payables
                << QList<Instalment>{{QDate(), 70}, {QDate(2007, 3, 5), 100}, {QDate(), 30}} << 3
                << QStringList{"07/3"} << QList<double>{100} << QList<double>{0};
            // a credit note: open, yet below zero
            QTest::addRow("%s: a month in credit", side)
                << payables
                << QList<Instalment>{{QDate(2007, 3, 5), -100, -300}, {QDate(2007, 4, 5), 50}} << 2
                << QStringList{"07/3", "07/4"} << QList<double>{-100, 50} << QList<double>{-300, 0};
            // The single row is fully settled, so the unchecked list is empty and the chart has no
            // categories at all.
            QTest::addRow("%s: nothing open", side)
                << payables << QList<Instalment>{{QDate(2007, 3, 5), 100, 100}} << 0
                << QStringList{} << QList<double>{} << QList<double>{};
        }
    }
    // Compares the listed row count and the bars against the data row. It also checks that the
    // value axis covers every bar and zero, that no message came up, and that returning to the
    // chart rebuilds it.
    void chart() {
        QFETCH(bool, payables);
        QFETCH(QList<Instalment>, rows);
        QFETCH(int, listed);
        QFETCH(QStringList, labels);
        QFETCH(QList<double>, due);
        QFETCH(QList<double>, settled);
        Money m(payables, rows);
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            QCOMPARE(w->wwDBGrid1->model()->rowCount(), listed);
            choosePage(w, 2);
            QCOMPARE(bars(w).labels, labels);
            QCOMPARE(bars(w).due, due);
            QCOMPARE(bars(w).settled, settled);
            // every bar, above zero or below, lies within the value axis
            for (double v : due + settled) {
                // Taking the smaller of v and 0 means the axis must reach zero even when every bar
                // is above it; for v = -300 min must be at most -300, for v = 50 at most 0.
                QVERIFY2(w->chartAmounts->min() <= std::min(v, 0.0),
                         qPrintable(QString::number(v)));
                QVERIFY2(w->chartAmounts->max() >= std::max(v, 0.0),
                         qPrintable(QString::number(v)));
            }
            QCOMPARE(m.f.dialogs().count(), 0);
            // The detail dataset is not left with its controls disabled after the chart is built
            // from it.
            QVERIFY(!w->detail()->controlsDisabled());
            // rebuilt, not added to, on the next visit
            choosePage(w, 1);
            choosePage(w, 2);
            // Bars appended on each visit instead of rebuilt would double the length of due here.
            QCOMPARE(bars(w).due, due);
        });
    }

    // Two partners' instalments in one month add up beyond one amount's range: the bar shows
    // the exact total and the list goes on following its cursor.
    void monthBeyondOneAmount_data() { sides(); }
    // Two instalments of 6e14, from two partners, fall in March 2007, so the bar must read 1.2e15.
    // That is an integer below 2^53, so a double holds the sum exactly and QCOMPARE can demand the
    // exact value. The list must still move its record with the grid selection afterwards.
    void monthBeyondOneAmount() {
        QFETCH(bool, payables);
        const double big = 600000000000000.0; // 6e14, two thirds of the largest amount
        Money m(payables, {{QDate(2007, 3, 5), big}});
        // A second partner, G02, with both flags set.
        m.f.addPartner(QStringLiteral("G02"), QStringLiteral("供方二"), true, true);
        m.contract = m.f.RegisterFixture::addContract(
            QStringLiteral("HT-2"), QStringLiteral("设备"), QStringLiteral("G02"),
            payables ? QStringLiteral("付款") : QStringLiteral("收款"), 1000);
        // This instalment is added after m.contract holds the id of HT-2.
        m.add({QDate(2007, 3, 20), big});
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            choosePage(w, 2);
            QCOMPARE(bars(w).due, QList<double>({2 * big}));
            QVERIFY(w->chartAmounts->max() >= 2 * big);
            QVERIFY(!w->detail()->controlsDisabled());
            choosePage(w, 0);
            w->wwDBGrid1->selectRow(1);
            // recNo counts from 1, so grid row 1 is record 2.
            QCOMPARE(w->detail()->recNo(), 2);
        });
        QCOMPARE(m.f.dialogs().count(), 0);
    }

    // Seven and a half years of months: every month's label shows, none over another, and
    // the value axis groups thousands as the amounts do.
    void everyMonthReadable_data() { sides(); }
    // Ninety monthly rows from 2001-01-15 to 2008-06-15, with amounts from 1,000,000 rising by
    // 12,345 up to 2,098,705. The chart must carry every label in order. Each visible page must
    // show more than 12 month labels with no overlapping texts and at least one comma-grouped axis
    // number. Paging back from the newest view must meet every month.
    void everyMonthReadable() {
        QFETCH(bool, payables);
        QList<Instalment> rows;
        QStringList months;
        for (int i = 0; i < 90; ++i) {
            // Day 15 exists in every month, so addMonths never clamps the day and each row falls
            // in a different month.
            const QDate due = QDate(2001, 1, 15).addMonths(i);
            rows.append({due, 1000000.0 + i * 12345});
            // The year is padded to two digits and the month is not, for example 2001-01 gives
            // "01/1" and 2008-06 gives "08/6".
            months << QStringLiteral("%1/%2")
                          .arg(due.year() % 100, 2, 10, QChar(u'0'))
                          .arg(due.month());
        }
        Money m(payables, rows);
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            choosePage(w, 2);
            QCOMPARE(bars(w).labels, months);
            // the newest months in view first; then, where they do not all fit, back page by page
            // to the oldest
            QScrollBar* scroller = w->findChild<QScrollBar*>(QStringLiteral("chartScroller"));
            // With no visible scroller every month has to fit in one view, and the loop below runs
            // once.
            const bool scrolls = scroller && scroller->isVisible();
            if (scrolls)
                QCOMPARE(scroller->value(), scroller->maximum());
            // triggerAction returns void, so the comma operator turns a page step into true.
            // Short-circuiting means no step is taken once the value is 0 or when there is no
            // scroller.
            auto pageBack = [&] {
                return scrolls && scroller->value() > 0 &&
                       (scroller->triggerAction(QScrollBar::SliderPageStepSub), true);
            };
            QStringList seen;
            do {
                const Shown shown = shownTexts(w->DBChart1);
                QStringList inView;
                for (const auto& [text, rect] : shown.items)
                    if (months.contains(text))
                        inView << text;
                QVERIFY(inView.size() > 12);
                QVERIFY2(shown.overlaps.isEmpty(), qPrintable(shown.overlaps.join(u' ')));
                // At least one comma group is required: "2,098,705" matches, while "1000" and
                // "500" do not.
                QVERIFY(shown.any(QRegularExpression(QStringLiteral("^\\d{1,3}(,\\d{3})+$"))));
                // Each page back shows older months, so they go in front of those already seen.
                seen = inView + seen;
            } while (pageBack());
            // Pages that overlap repeat months; removeDuplicates keeps the first of each, and the
            // prepend order keeps the list oldest first.
            seen.removeDuplicates();
            QCOMPARE(seen, months);
        });
    }

    // Leaving the chart puts the list on its first row.
    void leavingTheChart_data() { sides(); }
    // Rows: March 100, April 50, and one undated 5. Selecting grid row 2 makes record 3 current. A
    // visit to the chart and back puts both the dataset and the grid on the first row.
    void leavingTheChart() {
        QFETCH(bool, payables);
        Money m(payables, {{QDate(2007, 3, 5), 100}, {QDate(2007, 4, 5), 50}, {QDate(), 5}});
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            w->wwDBGrid1->selectRow(2);
            QCOMPARE(w->detail()->recNo(), 3);
            choosePage(w, 2);
            choosePage(w, 0);
            QCOMPARE(w->detail()->recNo(), 1);
            QCOMPARE(w->wwDBGrid1->currentIndex().row(), 0);
        });
    }

    void summary_data() { sides(); }
    // One partner with 500 due (200 settled) and 100 due gives one summary row. The due column
    // holds 500 + 100 = 600 and the owed column holds 600 - 200 = 400. Column 0 holds the partner
    // code of the side.
    void summary() {
        QFETCH(bool, payables);
        Money m(payables, {{QDate(2007, 3, 5), 500, 200}, {QDate(2007, 4, 5), 100}});
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            choosePage(w, 1);
            QCOMPARE(w->wwDBGrid2->model()->rowCount(), 1);
            QCOMPARE(column(w->wwDBGrid2, 0), QStringList(payables ? "G01" : "K01"));
            QCOMPARE(column(w->wwDBGrid2, 3), QStringList("600.00"));
            QCOMPARE(column(w->wwDBGrid2, 5), QStringList("400.00"));
        });
    }

    // Refresh reads rows stored since the showing; the box's choice stays in force.
    void refresh_data() { sides(); }
    // The box is checked and two rows are stored while the window is up; the grid keeps one row
    // until SpeedButton3 re-reads. After the refresh the box is still checked, the list is by date
    // (30, 40, 100) and the summary due is 30 + 40 + 100 = 170. Unchecking and refreshing drops
    // the fully settled 30.
    void refresh() {
        QFETCH(bool, payables);
        Money m(payables, {{QDate(2007, 3, 5), 100}});
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            QTest::mouseClick(w->showAll, Qt::LeftButton);
            m.add({QDate(2007, 1, 5), 30, 30});
            m.add({QDate(2007, 2, 5), 40});
            QCOMPARE(w->wwDBGrid1->model()->rowCount(), 1);
            QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
            QVERIFY(w->showAll->isChecked());
            QCOMPARE(column(w->wwDBGrid1, 1), QStringList({"30.00", "40.00", "100.00"}));
            QCOMPARE(column(w->wwDBGrid2, 3), QStringList("170.00"));
            QTest::mouseClick(w->showAll, Qt::LeftButton);
            QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
            QCOMPARE(column(w->wwDBGrid1, 1), QStringList({"40.00", "100.00"}));
        });
    }

    void doubleClickOpensTheContract_data() { sides(); }
    // An extra contract HT-A0 of the same partner is added. A double-click on the first cell of
    // the money window must open the contract editor on the instalment's own contract (HT-P1 or
    // HT-R1), not on HT-A0. The editor must open with the save button disabled and the modify
    // button enabled.
    void doubleClickOpensTheContract() {
        QFETCH(bool, payables);
        Money m(payables, {{QDate(2007, 3, 5), 100}});
        // another contract of the same partner, current in the main window's list
        const int other = m.f.RegisterFixture::addContract(
            QStringLiteral("HT-A0"), QStringLiteral("其它"),
            payables ? QStringLiteral("G01") : QStringLiteral("K01"),
            payables ? QStringLiteral("付款") : QStringLiteral("收款"), 5);
        Q_UNUSED(other);
        QVERIFY(m.f.start());
        QString number, caption;
        // The start values are the opposite of the expected ones, so an editor callback that never
        // runs fails both checks below.
        bool saveEnabled = true, modifyEnabled = false;
        // The scripted actions answer the next modals in turn: first the money window, then the
        // editor opened from it.
        m.f.modal
            .then([&](QDialog*) {
                MoneyWindow* w = m.window();
                // The centre of cell (0, 0) in viewport coordinates, where the double-click is
                // delivered.
                const QPoint at =
                    w->wwDBGrid1->visualRect(w->wwDBGrid1->model()->index(0, 0)).center();
                QTest::mouseDClick(w->wwDBGrid1->viewport(), Qt::LeftButton, {}, at);
            })
            .then([&](QDialog* editor) {
                auto* e = static_cast<TFormAddCom*>(editor);
                caption = e->windowTitle();
                number = e->DBEdit1->text();
                saveEnabled = e->Button2->isEnabled();
                modifyEnabled = e->Button6->isEnabled();
            });
        // The tool button of the side on the main window opens its money window, which starts the
        // scripted modals.
        QTest::mouseClick(payables ? m.f.main().SpeedButton6 : m.f.main().SpeedButton4,
                          Qt::LeftButton);
        QCOMPARE(m.f.modal.seen,
                 QStringList({"Login", m.window()->objectName(), app().FormAddCom->objectName()}));
        QCOMPARE(caption, QStringLiteral("合同查看"));
        QCOMPARE(number, payables ? QStringLiteral("HT-P1") : QStringLiteral("HT-R1"));
        QVERIFY(!saveEnabled);
        QVERIFY(modifyEnabled);
        QCOMPARE(m.f.dialogs().count(), 0);
    }

    // The main window shows another partner's contracts: the contract is found among all.
    void doubleClickFromAPartnerTab() {
        // The main window is on the customers page, whose list holds only HT-K1. Calling the
        // double-click slot on the payables window must still open HT-P1, and the main window ends
        // back on its first tab.
        Money m(true, {{QDate(2007, 3, 5), 100}});
        m.f.RegisterFixture::addContract(QStringLiteral("HT-K1"), QStringLiteral("销售"),
                                         QStringLiteral("K01"), QStringLiteral("收款"), 5);
        QVERIFY(m.f.start());
        TfrmCompactManager& main = m.f.main();
        main.PageControl1->setCurrentIndex(2); // customers: K01 only
        QCOMPARE(column(main.DBGrid4, 0), QStringList("HT-K1"));
        QString number;
        m.f.modal
            .then([&](QDialog*) {
                MoneyWindow* w = m.window();
                w->wwDBGrid1DblClick();
            })
            .then([&](QDialog* editor) {
                number = static_cast<TFormAddCom*>(editor)->DBEdit1->text();
            });
        QTest::mouseClick(main.SpeedButton6, Qt::LeftButton);
        QCOMPARE(number, QStringLiteral("HT-P1"));
        // After the editor closes, the main window's active tab is 0 again.
        QCOMPARE(main.activeTab(), 0);
    }

    // The expected texts keep their three trailing spaces, and the compare is exact.
    void doubleClickOnAnEmptyList_data() {
        QTest::addColumn<bool>("payables");
        QTest::addColumn<QString>("message");
        QTest::newRow("payables") << true << QStringLiteral("应付款表中没有记录!   ");
        QTest::newRow("receivables") << false << QStringLiteral("应收款表中没有记录!   ");
    }
    // The only instalment is fully settled, so the unchecked list is empty. A double-click inside
    // the viewport then raises the side's message with the application caption, and no editor
    // joins the modal log.
    void doubleClickOnAnEmptyList() {
        QFETCH(bool, payables);
        QFETCH(QString, message);
        Money m(payables, {{QDate(2007, 3, 5), 100, 100}});
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            QTest::mouseDClick(w->wwDBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        });
        QCOMPARE(m.f.dialogs().texts(), QStringList(message));
        QCOMPARE(m.f.dialogs().last().caption, QStringLiteral("Qintara合同管理系统"));
        QCOMPARE(m.f.modal.seen, QStringList({"Login", m.window()->objectName()}));
    }

    // Down on the last row of either grid stays there and starts no row.
    void downArrowGuard_data() { sides(); }
    // With two rows, the first Down moves to record 2 and the second stays there. The count stays
    // at 2 and the state stays Browse, so no new row is started. On the summary page, Down on its
    // last row keeps recNo equal to recordCount.
    void downArrowGuard() {
        QFETCH(bool, payables);
        Money m(payables, {{QDate(2007, 3, 5), 100}, {QDate(2007, 4, 5), 100}});
        QVERIFY(m.f.start());
        m.open([&](QDialog*) {
            MoneyWindow* w = m.window();
            w->wwDBGrid1->setFocus();
            QTest::keyClick(w->wwDBGrid1, Qt::Key_Down);
            QCOMPARE(w->detail()->recNo(), 2);
            QTest::keyClick(w->wwDBGrid1, Qt::Key_Down);
            QCOMPARE(w->detail()->recNo(), 2);
            QCOMPARE(w->detail()->recordCount(), 2);
            QCOMPARE(w->detail()->state(), DatasetState::Browse);
            choosePage(w, 1);
            QTest::keyClick(w->wwDBGrid2, Qt::Key_Down);
            QCOMPARE(w->summary()->recNo(), w->summary()->recordCount());
            QCOMPARE(w->summary()->state(), DatasetState::Browse);
        });
    }
};
QINTARA_TEST(TestMoneyWindows)
#include "tst_moneywindows.moc"

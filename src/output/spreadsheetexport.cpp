/*
 * Writes lists and computed tables into an .xls or .xlsx workbook. A Definition names the file,
 * the datasets to write, and extra tables such as the ageing analysis; each dataset becomes a
 * worksheet of all or only visible fields. writeWith first adds every worksheet, splitting a long
 * list over several sheets, then writes the rows and the tables and commits. DemandTexts reads in
 * advance, in one query per field, the texts a dataset would fetch row by row, decoding them on a
 * second thread. run maps the path, writes, opens the result and names the contracts whose texts
 * the cell length limit cut short.
 */
#include "spreadsheetexport.h"

#include "components/xlsxwriter.h"
#include "money/moneylook.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/gui/shellopen.h"
#include "platform/paths.h"
#include "register/ageing.h"
#include "register/tdmod.h"
#include "store/sqldialect.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QSqlQuery>
#include <QToolButton>
#include <algorithm>
#include <future>
#include <vector>

namespace SpreadsheetExport {

namespace {

// Widths are in characters. Strings take their field size kept within 8 to 30, and the other plain
// types take twice their title length plus 2 but at least 8, so a 5-character title gives 12.
int columnWidth(const Field& f) {
    switch (f.type()) {
    case FieldType::Memo:
        return 40;
    case FieldType::String:
        return std::clamp(f.size(), 8, 30);
    case FieldType::Currency:
    case FieldType::Total:
        return 14;
    case FieldType::DateTime:
        return 12;
    default:
        return std::max(8, int(f.title().size()) * 2 + 2);
    }
}

// Texts as the store keeps them (UTF-8) and as they go into the file.
struct TextBatch {
    // keys and bytes are filled together while reading; texts replaces bytes once decoded, index
    // for index.
    std::vector<qint64> keys;
    std::vector<QByteArray> bytes;
    std::vector<QString> texts;
};

// Counts kept rows, not rows scanned: rows outside the wanted keys do not fill a batch.
constexpr size_t TextsPerBatch = 512;

// Decoding is the larger part of writing long texts: each batch is decoded on a thread of its
// own while this one reads the next and hands the last to each(key, text), in the order read.
template <class Each> void readDecoded(QSqlQuery& q, const QSet<qint64>& wanted, const Each& each) {
    // Reads up to TextsPerBatch wanted rows from where the query stands; an empty batch means the
    // query is exhausted.
    auto read = [&q, &wanted] {
        TextBatch batch;
        while (batch.keys.size() < TextsPerBatch && q.next()) {
            const qint64 k = q.value(0).toLongLong();
            if (!wanted.contains(k))
                continue;
            batch.keys.push_back(k);
            batch.bytes.push_back(q.value(1).toByteArray());
        }
        return batch;
    };
    // Takes the batch by value, so the decoding thread works on its own batch and shares nothing
    // with the reading one.
    auto decoded = [](TextBatch batch) {
        batch.texts.reserve(batch.bytes.size());
        for (const QByteArray& b : batch.bytes)
            batch.texts.push_back(QString::fromUtf8(b));
        batch.bytes.clear();
        return batch;
    };
    // With 1200 wanted rows, the batches hold 512, 512 and 176 keys; the fourth read comes back
    // empty and ends the loop once the 176 are handed out.
    std::future<TextBatch> pending = std::async(std::launch::async, decoded, read());
    for (;;) {
        TextBatch coming = read();
        const TextBatch done = pending.get();
        const bool last = coming.keys.empty();
        if (!last)
            pending = std::async(std::launch::async, decoded, std::move(coming));
        for (size_t i = 0; i < done.keys.size(); ++i)
            each(done.keys[i], done.texts[i]);
        if (last)
            return;
    }
}

// Texts a dataset reads one row at a time are read here in one pass over their table, keyed by
// the table's key, so a large list is not read row by row.
template <class Writer> class DemandTexts {
public:
    using Cell = typename Writer::Cell;

    DemandTexts(const Sheet& sheet, Database* db, const std::vector<Field*>& fields, Writer& out) {
        const Dataset& ds = *sheet.source;
        const QString table = ds.tableName();
        // Gives up, leaving every field to the dataset, when the sheet names no text key or the
        // dataset lacks it, the dataset has no table, no database is given, no field is read on
        // demand, or the list is small against its table.
        const Field* key = sheet.textKey.isEmpty() || table.isEmpty() || !db
                               ? nullptr
                               : ds.findField(sheet.textKey);
        const bool any = std::any_of(fields.begin(), fields.end(), [](const Field* f) {
            return f->kind() == Field::Kind::OnDemand;
        });
        if (!key || !any || !worthIt(*db, ds, table))
            return;
        m_key = key;
        // only the rows shown: the texts of other contracts stay out of the file
        QSet<qint64> shown;
        shown.reserve(ds.recordCount());
        for (int pos = 0; pos < ds.recordCount(); ++pos)
            shown.insert(ds.valueAt(pos, key).toLongLong());
        for (const Field* f : fields) {
            if (f->kind() != Field::Kind::OnDemand)
                continue;
            QSqlQuery q(db->connection());
            q.setForwardOnly(true);
            // as bytes: the store's UTF-8 reaches us without a conversion on its side
            const QSqlDatabase& c = db->connection();
            // A failed query leaves that field out of m_cells, so its texts come from the dataset
            // instead.
            if (!q.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                            .arg(SqlDialect::name(c, key->name()),
                                 SqlDialect::utf8Bytes(c, SqlDialect::name(c, f->name())),
                                 SqlDialect::name(c, table))))
                continue;
            QHash<qint64, Cell>& cells = m_cells[f];
            cells.reserve(shown.size());
            // Each text becomes a writer cell as it arrives, keyed by its row's key; a key read
            // twice keeps its last text.
            readDecoded(q, shown, [&cells, &out](qint64 k, const QString& text) {
                cells.insert(k, out.text(text));
            });
        }
    }

    // False when the field's text must be read from the dataset.
    // The texts read for a field; none when it is read from the dataset.
    const QHash<qint64, Cell>* texts(const Field* f) const {
        auto it = m_cells.constFind(f);
        return it == m_cells.constEnd() ? nullptr : &it.value();
    }

    // The cell of a row from the texts read; false when the dataset must give it.
    bool find(const Dataset& ds, int position, const QHash<qint64, Cell>& texts, Cell& cell) const {
        // recNo() counts from 1 while positions count from 0, so position recNo() − 1 is the row
        // being edited.
        if (ds.isEditing() && position == ds.recNo() - 1)
            return false; // the pending text is not stored yet
        // A shown row whose key the query did not return gets a default Cell.
        cell = texts.value(ds.valueAt(position, m_key).toLongLong());
        return true;
    }

private:
    // One pass over the table pays when the list shows a good part of it; a few rows are read
    // one by one.
    static bool worthIt(Database& db, const Dataset& ds, const QString& table) {
        QSqlQuery q(db.connection());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM %1")
                        .arg(SqlDialect::name(db.connection(), table))) ||
            !q.next())
            return false;
        // It is worth it when the list has at least a quarter as many rows as the table. 300 rows
        // of a 1000-row table give 1200 ≥ 1000, while 200 give 800 and do not; a failed count
        // counts as not worth it.
        return qint64(ds.recordCount()) * 4 >= q.value(0).toLongLong();
    }

    const Field* m_key = nullptr;
    QHash<const Field*, QHash<qint64, Cell>> m_cells;
};

// A value in its own type, or a number in the money format.
template <class Writer>
typename Writer::Cell cellOf(Writer& out, const QVariant& value, bool money) {
    // A null money value goes in as a plain cell, not as money.
    return money && !value.isNull() ? out.money(value.toDouble()) : out.cell(value);
}

// sheet is the index addSheet returned; the part covers positions firstRow to firstRow + rows − 1.
struct Part {
    int sheet;
    int firstRow; // position in the dataset
    int rows;
};

QVariantList ageingRow(const Ageing::Row& row) {
    // Cells are the number, the name, each ageing amount, then the row's total; writeTable reads
    // as many of them as the table has captions.
    QVariantList cells{row.number, row.name};
    for (const Currency::Sum& amount : row.amounts)
        cells << amount.toDouble();
    cells << row.total().toDouble();
    return cells;
}

// The ageing page as the window shows it, with its totals as the last row.
Table ageingTable(TDMod& dm, const MoneySide& side) {
    const Ageing ageing = Ageing::of(dm, side, Clock::today());
    // The first two columns are plain, with widths 12 and 20; each further caption gets width 14
    // and the money format.
    Table table{QStringLiteral("账龄分析"), Ageing::captions(side), {12, 20}, {}, {false, false}};
    for (int c = 2; c < table.captions.size(); ++c) {
        table.widths.push_back(14);
        table.money.push_back(true);
    }
    for (const Ageing::Row& row : ageing.rows())
        table.rows.push_back(ageingRow(row));
    table.rows.push_back(ageingRow(ageing.totals()));
    return table;
}

template <class Writer> void writeTable(Writer& out, int sheet, const Table& table) {
    // One cell vector is reused for every row; each row must have at least as many values as there
    // are captions.
    std::vector<typename Writer::Cell> cells(size_t(table.captions.size()));
    for (const QVariantList& row : table.rows) {
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = table.money[c] ? out.money(row[int(c)].toDouble()) : out.cell(row[int(c)]);
        out.addRow(sheet, cells);
    }
}

} // namespace

int rowsPerSheet() {
    // The same per-sheet row count that writeWith splits lists by.
    return XlsWriter::MaxRows - 1;
}

Definition contractList(TDMod& dm) {
    // The contract list writes every field of TBCompacter, reads its on-demand texts keyed by
    // CompactID and writes 印花税 as money.
    return {QStringLiteral("C:\\合同表.xls"),
            {{QStringLiteral("Sheet 1"),
              dm.TBCompacter,
              true,
              QStringLiteral("CompactID"),
              {QStringLiteral("印花税")}}},
            &dm.database()};
}

Definition money(TDMod& dm, const MoneySide& side) {
    // Two sheets come from the side's detail and summary datasets, the first with every field and
    // the second with the visible ones, neither with a text key; they are followed by the ageing
    // table computed for today.
    return {MoneyLook::of(side).exportFile,
            {{QStringLiteral("按时间"), dm.*side.detail, true, {}},
             {MoneyLook::of(side).partnerPageCaption, dm.*side.summary, false, {}}},
            &dm.database(),
            {ageingTable(dm, side)}};
}

Definition payables(TDMod& dm) {
    return money(dm, MoneySide::payables());
}

Definition receivables(TDMod& dm) {
    return money(dm, MoneySide::receivables());
}

namespace {

template <class Writer> QStringList writeWith(const Definition& definition, Writer& out) {
    using Cell = typename Writer::Cell;
    const int perSheet = Writer::MaxRows - 1;
    struct Planned {
        const Sheet* sheet;
        std::vector<Field*> fields;
        std::vector<Part> parts;
    };
    std::vector<Planned> plan;
    QStringList shortened;
    for (const Sheet& s : definition.sheets) {
        Planned p{&s, s.allFields ? s.source->fields() : s.source->visibleFields(), {}};
        QList<typename Writer::Column> columns;
        for (const Field* f : p.fields)
            columns.append({f->title(), columnWidth(*f)});
        const int rows = s.source->isActive() ? s.source->recordCount() : 0;
        // an empty list still has its worksheet with the captions
        for (int first = 0, n = 0; first < rows || n == 0; first += perSheet, ++n) {
            const QString name =
                n == 0 ? s.title : QStringLiteral("%1 (%2)").arg(s.title).arg(n + 1);
            p.parts.push_back(
                {out.addSheet(name, columns), first, std::min(perSheet, rows - first)});
        }
        plan.push_back(std::move(p));
    }
    // Table sheets come after all list sheets, and every sheet is added before any row is written.
    std::vector<int> tableSheets;
    for (const Table& t : definition.tables) {
        QList<typename Writer::Column> columns;
        for (qsizetype c = 0; c < t.captions.size(); ++c)
            columns.append({t.captions[c], t.widths[size_t(c)]});
        tableSheets.push_back(out.addSheet(t.title, columns));
    }
    for (const Planned& p : plan) {
        const Dataset& ds = *p.sheet->source;
        // Built per list and only while that list is written, so one list's texts are dropped
        // before the next list's are read.
        const DemandTexts<Writer> texts(*p.sheet, definition.database, p.fields, out);
        std::vector<const QHash<qint64, Cell>*> read;
        for (const Field* f : p.fields)
            read.push_back(texts.texts(f));
        std::vector<bool> money;
        for (const Field* f : p.fields)
            money.push_back(p.sheet->money.contains(f->name()));
        const Field* number = ds.findField(QStringLiteral("合同编号"));
        std::vector<Cell> row(p.fields.size());
        for (const Part& part : p.parts) {
            for (int pos = part.firstRow; pos < part.firstRow + part.rows; ++pos) {
                // Cells come from the preloaded texts where there are any, and from the dataset
                // otherwise.
                for (size_t c = 0; c < p.fields.size(); ++c)
                    if (!read[c] || !texts.find(ds, pos, *read[c], row[c]))
                        row[c] = cellOf(out, ds.valueAt(pos, p.fields[c]), money[c]);
                // A row counts as shortened when the writer cut any of its cells; its contract
                // number is collected only when the list has a 合同编号 field.
                if (number && std::any_of(row.begin(), row.end(),
                                          [&out](const Cell& c) { return out.isShortened(c); }))
                    shortened << ds.valueAt(pos, number).toString();
                out.addRow(part.sheet, row);
            }
        }
    }
    for (size_t t = 0; t < definition.tables.size(); ++t)
        writeTable(out, tableSheets[t], definition.tables[t]);
    out.commit();
    shortened.removeDuplicates();
    return shortened;
}

} // namespace

// "a.xls" becomes "a.xlsx"; any other name has ".xlsx" appended, so "a.txt" becomes "a.txt.xlsx".
QString xlsxPath(const QString& path) {
    QString xlsx = path;
    if (xlsx.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        xlsx.chop(4);
    return xlsx + QStringLiteral(".xlsx");
}

QStringList write(const Definition& definition, const QString& path) {
    // The extension alone picks the writer.
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        XlsxWriter out(path);
        return writeWith(definition, out);
    }
    XlsWriter out(path);
    return writeWith(definition, out);
}

bool run(const Definition& definition, Format format) {
    const QString xls = Paths::mapped(definition.file);
    const QString path = format == Format::Xlsx ? xlsxPath(xls) : xls;
    QStringList shortened;
    // Only FileWriteError is caught: it shows an error and returns false without opening anything,
    // while any other exception leaves this function.
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        shortened = write(definition, path);
    } catch (const FileWriteError& e) {
        Dialogs::showError(e.text());
        return false;
    }
    // The warning about shortened texts comes after the file has been opened.
    Shell::open(path);
    if (!shortened.isEmpty())
        Dialogs::message(
            QStringLiteral("提示信息"),
            QStringLiteral("Excel 的一个单元格最多容纳 %1 个字符，下列合同的文字超出了这个长度，"
                           "导出的文件中只有前 %1 个字符：\n%2")
                .arg(XlsWriter::MaxTextLength)
                .arg(shortened.join(QStringLiteral("、"))),
            Dialogs::Icon::Warning, Dialogs::Button::Ok);
    return true;
}

QAction* offerXlsx(QToolButton* button, const std::function<void()>& exportXlsx) {
    // The menu belongs to the button. MenuButtonPopup keeps the button's own click for its usual
    // export and offers the .xlsx export from the arrow, whose action is named after the button
    // plus "Xlsx".
    auto* menu = new QMenu(button);
    QAction* xlsx = menu->addAction(QStringLiteral("导出为 .xlsx 文件"));
    xlsx->setObjectName(button->objectName() + QStringLiteral("Xlsx"));
    QObject::connect(xlsx, &QAction::triggered, button, exportXlsx);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    return xlsx;
}

bool exportContracts(TDMod& dm, Format format) {
    return run(contractList(dm), format);
}

bool exportPayables(TDMod& dm) {
    return run(payables(dm));
}

bool exportReceivables(TDMod& dm) {
    return run(receivables(dm));
}

} // namespace SpreadsheetExport

// .xlsx: a zip (libzip) of XML parts (QXmlStreamReader). The workbook names the sheets and
// the date system, the shared strings hold most texts, the styles tell a day from a number.
#include "register/import/sheetreaders.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <zip.h>

using SheetFile::Refused;

namespace {

// One reason serves every structural failure of an .xlsx, from the zip itself to a bad
// shared-string index.
const QString Damaged = QStringLiteral("文件已损坏，无法读取（.xlsx 文件内容不完整）");

// Parts bigger than this are refused: no sheet of a real workbook comes near it, and a crafted
// file could otherwise ask for any amount of memory.
constexpr zip_uint64_t MaxPartBytes = zip_uint64_t(1) << 31;

// Owns the open zip for one read. It is opened read-only with ZIP_CHECKCONS, so an inconsistent
// archive is refused at open, and zip_discard releases it without writing.
class Package {
public:
    explicit Package(const QString& path) {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip)
            throw Refused(Damaged);
    }
    ~Package() { zip_discard(m_zip); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // The part's bytes; empty for a part the package lacks when optional, else refused.
    QByteArray part(const QString& name, bool optional = false) {
        // Part names are found without regard to case.
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0) {
            if (optional)
                return {};
            throw Refused(Damaged);
        }
        zip_stat_t stat;
        // The size must be known and no larger than MaxPartBytes before a buffer of that size is
        // allocated.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE) || stat.size > MaxPartBytes)
            throw Refused(Damaged);
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw Refused(Damaged);
        // Left uninitialized because zip_fread must fill it completely; a short read is refused
        // below.
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        // The entry is closed before the size check, so a refused part leaves nothing open.
        zip_fclose(file);
        if (read < 0 || zip_uint64_t(read) != stat.size)
            throw Refused(Damaged);
        return bytes;
    }

private:
    zip_t* m_zip = nullptr;
};

// Checked after each parse loop, because QXmlStreamReader also reports atEnd on an error, which
// would leave a partial result looking complete.
void refuseBroken(const QXmlStreamReader& xml) {
    if (xml.hasError())
        throw Refused(Damaged);
}

// The text of an <si> or <is> element: its <t>, or its runs' <t>s, without phonetic runs.
QString textOf(QXmlStreamReader& xml) {
    // The element's own name is kept, so the loop stops at its end for both <si> and <is>.
    const QString end = xml.name().toString();
    QString text;
    // Counts the open rPh elements; any <t> read while the count is above zero is skipped.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == QLatin1String("rPh"))
            --phonetic;
        else if (xml.isStartElement() && xml.name() == QLatin1String("t") && phonetic == 0)
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

QStringList sharedStrings(const QByteArray& bytes) {
    QStringList strings;
    if (bytes.isEmpty()) // a workbook without texts may have none
        return strings;
    // Each <si> adds exactly one entry, so a cell's index into strings is its position in the
    // part.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << textOf(xml);
    }
    refuseBroken(xml);
    return strings;
}

// Whether a number format shows a day: the built-in date formats, or a code with a day,
// month or year outside quotes and brackets.
bool isDayFormat(int id, const QString& code) {
    // Ids in these ranges count as days without any format code being looked at.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58))
        return true;
    // Quoted literals, bracketed parts and escaped characters are removed first, so 0 "days" or
    // [Red]0 does not count as a day.
    static const QRegularExpression quoted(QStringLiteral(R"("[^"]*"|\[[^\]]*\]|\\.)"));
    QString bare = code;
    bare.remove(quoted);
    // Any of d, m or y in either case, or 年, 月 or 日, left over makes the format a day.
    return bare.contains(QRegularExpression(QStringLiteral("[dmyDMY年月日]")));
}

// Which cell styles (by index) show days.
QList<bool> dayStyles(const QByteArray& bytes) {
    // Custom codes are kept by id as they are read, and each xf looks up its id among them.
    QHash<int, QString> codes;
    QList<bool> styles;
    if (bytes.isEmpty())
        return styles;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
            codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                         xml.attributes().value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = xml.isStartElement();
        } else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            // The list position is the style index that a cell's s attribute refers to.
            styles << isDayFormat(id, codes.value(id));
        }
    }
    refuseBroken(xml);
    return styles;
}

struct SheetPart {
    QString name;
    QString path;
};

// The sheets in the workbook's order and where their parts are; whether days count from 1904.
QList<SheetPart> sheetParts(Package& package, bool& from1904) {
    // Relationship targets are read first, so each sheet's relationship id can be turned into a
    // part path.
    QHash<QString, QString> targets;
    QXmlStreamReader rels(package.part(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            // An absolute target drops its leading slash, and a relative one is taken from xl/:
            // worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml.
            target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    refuseBroken(rels);
    QList<SheetPart> sheets;
    QXmlStreamReader xml(package.part(QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringView value = a.value(QLatin1String("date1904"));
            // from1904 is written only when workbookPr appears; otherwise the caller's value
            // stays, which xlsx starts as false.
            from1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            // The id is matched by local name, whatever namespace prefix carries it.
            for (const QXmlStreamAttribute& attribute : a)
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            // A sheet whose id has no relationship gets an empty path.
            sheets.append({a.value(QLatin1String("name")).toString(), targets.value(id)});
        }
    }
    refuseBroken(xml);
    return sheets;
}

// Workbook-wide data that every sheet's cells are read against.
struct Context {
    QStringList strings;
    QList<bool> dayStyles;
    bool from1904 = false;
};

// Chooses by the cell's t attribute. s indexes the shared strings, str and e keep the text, d
// parses an ISO day, and b becomes TRUE or FALSE. Anything else is a number, a day when its style
// shows days, or its raw text when it does not parse.
QVariant cellValue(const QString& type, const QString& value, int style, const Context& c) {
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // A shared-string index that is not a number, or lies out of range, counts as damage
        // rather than as an empty cell.
        if (!ok || index < 0 || index >= c.strings.size())
            throw Refused(Damaged);
        return c.strings.at(index);
    }
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return value;
    if (type == QLatin1String("d")) { // an ISO 8601 day, as some programs write it
        const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
        if (!when.isValid())
            return value;
        return when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when);
    }
    if (type == QLatin1String("b"))
        return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // A cell without a <v> is empty.
    if (value.isEmpty())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value;
    // Example: 45000 under a style whose format is yyyy-mm-dd becomes a QDate, while under a
    // general style it stays the double 45000.
    if (style >= 0 && style < c.dayStyles.size() && c.dayStyles.at(style))
        return SheetFile::dayOfSerial(number, c.from1904);
    return number;
}

void put(QList<QVariantList>& rows, int row, int column, const QVariant& value) {
    // a file may name any cell; none beyond Excel's own limits is taken
    if (row < 0 || row >= 1048576 || column < 0 || column >= 16384)
        throw Refused(Damaged);
    // Rows and cells are padded with empty entries, so indices address them directly and rows
    // skipped in the file stay empty.
    while (rows.size() <= row)
        rows.append(QVariantList());
    QVariantList& cells = rows[row];
    while (cells.size() <= column)
        cells.append(QVariant());
    cells[column] = value;
}

// "B2:D3" -> the top-left cell's row and column and the bottom-right's.
bool rangeOf(QStringView ref, int& row0, int& col0, int& row1, int& col1) {
    // Only upper-case letters followed by digits match; any other reference fails here and its
    // range is skipped.
    static const QRegularExpression cells(QStringLiteral("^([A-Z]+)([0-9]+):([A-Z]+)([0-9]+)$"));
    const QRegularExpressionMatch m = cells.match(ref.toString());
    if (!m.hasMatch())
        return false;
    col0 = SheetReaders::columnOf(m.capturedView(1));
    row0 = m.capturedView(2).toInt() - 1;
    col1 = SheetReaders::columnOf(m.capturedView(3));
    row1 = m.capturedView(4).toInt() - 1;
    // Reversed ranges, row 0 and ranges over 1<<20 cells are rejected. Example: A1:C2 gives rows 0
    // to 1 and columns 0 to 2, six cells.
    return row0 >= 0 && row1 >= row0 && col1 >= col0 &&
           (row1 - row0 + 1) * (col1 - col0 + 1) <= 1 << 20;
}

// Each cell of a merged range shows what its first cell holds.
void spreadMerged(QList<QVariantList>& rows, const QStringList& merged) {
    for (const QString& ref : merged) {
        int row0, col0, row1, col1;
        if (!rangeOf(ref, row0, col0, row1, col1))
            continue;
        // The value comes from the top-left cell; an empty top-left cell leaves the range alone.
        const QVariant value =
            row0 < rows.size() && col0 < rows[row0].size() ? rows[row0][col0] : QVariant();
        if (!value.isValid())
            continue;
        for (int r = row0; r <= row1; ++r)
            for (int col = col0; col <= col1; ++col)
                put(rows, r, col, value);
    }
}

QList<QVariantList> readSheet(const QByteArray& bytes, const Context& c) {
    QList<QVariantList> rows;
    QStringList merged;
    QXmlStreamReader xml(bytes);
    // row and column hold the last position seen, so rows and cells without an r attribute follow
    // on from the one before.
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("row")) {
            const int r = a.value(QLatin1String("r")).toInt();
            // Example: <row r="5"> sets row 4, and a following <row> without r gives 5.
            row = r > 0 ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const QStringView ref = a.value(QLatin1String("r"));
            // Only the reference's letters are used; its digits are not checked against the row.
            const int named = ref.isEmpty() ? -1 : SheetReaders::columnOf(ref);
            column = named >= 0 ? named : column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            // A missing s attribute reads as 0, the first style.
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            bool inline_ = false;
            // Reads the cell's children up to its own end tag. Only v and is are used, so a
            // formula's <f> is passed over in favour of its cached <v>.
            while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == QLatin1String("c"))) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                    value = textOf(xml);
                    inline_ = true;
                }
            }
            // Inline strings are text whatever t says.
            const QVariant cell = inline_ ? QVariant(value) : cellValue(type, value, style, c);
            if (cell.isValid())
                put(rows, std::max(row, 0), column, cell);
        } else if (xml.name() == QLatin1String("mergeCell")) {
            merged << a.value(QLatin1String("ref")).toString();
        }
    }
    refuseBroken(xml);
    // Merged ranges are spread only once every cell is read, since each copies its top-left value.
    spreadMerged(rows, merged);
    return rows;
}

} // namespace

namespace SheetReaders {

int columnOf(QStringView reference) {
    int column = 0;
    int letters = 0;
    // Leading upper-case letters are read as a base-26 number with A as 1, then one is subtracted:
    // AB gives 1*26+2 = 28, column 27. The first other character ends the scan.
    for (const QChar ch : reference) {
        if (ch < u'A' || ch > u'Z')
            break;
        column = column * 26 + (ch.unicode() - u'A' + 1);
        // More than three letters gives -1, which also keeps column from growing without bound.
        if (++letters > 3)
            return -1;
    }
    // A reference starting with no letter names no column.
    return letters == 0 ? -1 : column - 1;
}

QList<Sheet> xlsx(const QString& path) {
    Package package(path);
    Context context;
    // The workbook part is read first for the sheet list and date system. Shared strings and
    // styles are optional, and every sheet is read against this one Context.
    const QList<SheetPart> parts = sheetParts(package, context.from1904);
    context.strings = sharedStrings(package.part(QStringLiteral("xl/sharedStrings.xml"), true));
    context.dayStyles = dayStyles(package.part(QStringLiteral("xl/styles.xml"), true));
    QList<Sheet> sheets;
    for (const SheetPart& part : parts)
        sheets.append({part.name, readSheet(package.part(part.path), context)});
    return sheets;
}

} // namespace SheetReaders

/*
 * Writes a workbook of one or more sheets, in the binary record format that spreadsheet
 * applications read, inside a compound file whose stream is named Workbook. Sheets are declared
 * first. The first text, row or commit() then writes the global records: each sheet's directory
 * entry with a zero offset, and the head of the shared string table. From then on each new text
 * goes straight into that table in the output, while each sheet's row and cell records are held in
 * memory, so no other record can land between the table's records. commit() closes the table,
 * writes each sheet after it, patches the string counts and sheet offsets in place, and commits
 * the file.
 */
#include "xlswriter.h"

#include <QDateTime>
#include <QDir>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "core/currency.h"
#include "core/fieldtypes.h"
#include "platform/durablefile.h"

// &P and &N are the header and footer codes for the page number and the page count.
const QString XlsWriter::Footer = QStringLiteral("Page &P of &N");

namespace {

// Record types.
enum : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    CODEPAGE = 0x0042,
    WINDOW1 = 0x003D,
    DATEMODE = 0x0022,
    FONT = 0x0031,
    XF = 0x00E0,
    STYLE = 0x0293,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    CONTINUE = 0x003C,
    EXTSST = 0x00FF,
    HEADER = 0x0014,
    FOOTER = 0x0015,
    PRINTHEADERS = 0x002A,
    PRINTGRIDLINES = 0x002B,
    GRIDSET = 0x0082,
    GUTS = 0x0080,
    DEFAULTROWHEIGHT = 0x0225,
    WSBOOL = 0x0081,
    HCENTER = 0x0083,
    VCENTER = 0x0084,
    COLINFO = 0x007D,
    DIMENSIONS = 0x0200,
    ROW = 0x0208,
    LABELSST = 0x00FD,
    NUMBER = 0x0203,
    WINDOW2 = 0x023E,
};

// The largest data part of one record; the shared string table starts a CONTINUE record whenever
// its data would pass this size.
constexpr int MaxRecordData = 8224;
// Rows are gathered in blocks of this many: a block's ROW records come first, then its cells.
constexpr int RowsPerBlock = 32;
// How many distinct short texts are remembered for reuse; past this, new texts are still written
// but no longer looked up.
constexpr qsizetype KnownLimit = 20000;
// Bytes kept in m_out before they are handed to the container.
constexpr qsizetype FlushAt = 1 << 20;

// Cell formats, by their index among the XF records (0-14 are styles, 15 the plain cell).
enum : quint16 { XfPlain = 15, XfCaption, XfMoney, XfDate, XfDateTime, XfLines };

// Built-in number formats of every spreadsheet application.
enum : quint16 { FmtGeneral = 0, FmtMoney = 4, FmtDate = 14, FmtDateTime = 22 };

// Builds one record's data, with every value in little-endian order.
class Bytes {
public:
    Bytes& u8(quint8 v) {
        m_b.append(char(v));
        return *this;
    }
    Bytes& u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        m_b.append(b, 2);
        return *this;
    }
    Bytes& u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        m_b.append(b, 4);
        return *this;
    }
    Bytes& f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_b.append(b, 8);
        return *this;
    }
    Bytes& zeros(int n) {
        m_b.append(n, '\0');
        return *this;
    }
    // A string with a one- or two-byte length, Latin-1 when every character allows it.
    Bytes& text(const QString& s, bool shortLength) {
        const bool wide = isWide(s);
        if (shortLength)
            u8(quint8(s.size()));
        else
            u16(quint16(s.size()));
        u8(wide ? 1 : 0);
        chars(m_b, s, 0, s.size(), wide);
        return *this;
    }
    const QByteArray& data() const { return m_b; }

    static bool isWide(const QString& s) { return !QtPrivate::isLatin1(s); }
    static void chars(QByteArray& out, const QString& s, qsizetype from, qsizetype count,
                      bool wide) {
        if (wide) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            // The string's UTF-16 units are already in little-endian order here, so they are
            // copied as they are stored.
            out.append(reinterpret_cast<const char*>(s.constData() + from), count * 2);
#else
            const qsizetype at = out.size();
            out.resize(at + count * 2);
            char* p = out.data() + at;
            for (qsizetype i = 0; i < count; ++i, p += 2)
                qToLittleEndian(s.at(from + i).unicode(), p);
#endif
        } else {
            for (qsizetype i = 0; i < count; ++i)
                out.append(char(s.at(from + i).unicode()));
        }
    }

private:
    QByteArray m_b;
};

// Writes little-endian values into a buffer large enough for them.
struct Packer {
    // No bounds are checked; each caller sizes its buffer for the records it packs.
    char* p;
    Packer& u16(quint16 v) {
        qToLittleEndian(v, p);
        p += 2;
        return *this;
    }
    Packer& u32(quint32 v) {
        qToLittleEndian(v, p);
        p += 4;
        return *this;
    }
    Packer& f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        qToLittleEndian(bits, p);
        p += 8;
        return *this;
    }
};

// Arguments are the index of the font record and the number format; style XFs and cell XFs differ
// only in the parent and attribute bytes below.
QByteArray xfRecord(quint16 font, quint16 format, bool style, bool wrapped = false) {
    Bytes b;
    b.u16(font).u16(format);
    b.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell the Normal style
    b.u8(wrapped ? 0x08 : 0x20);    // wrapped at the top, or bottom-aligned on one line
    b.u8(0).u8(0);                  // no rotation, no indent
    b.u8(style ? 0x00 : 0xFC);      // a cell states all its attributes
    b.u32(0).u32(0);                // no borders
    b.u16(0x20C0);                  // automatic pattern colours
    return b.data();
}

QByteArray fontRecord(bool bold) {
    Bytes b;
    // The height is in twentieths of a point, so 200 is a 10-point font.
    b.u16(200).u16(bold ? 1 : 0).u16(0x7FFF).u16(bold ? 700 : 400); // both bold marks
    b.u16(0).u8(0).u8(0).u8(134).u8(0); // no escapement or underline; GB2312 character set
    b.text(QStringLiteral("宋体"), true);
    return b.data();
}

} // namespace

// A sheet's rows are held here until commit(), because the shared string table must reach the
// output without other records between its parts.
struct XlsWriter::Sheet {
    QString name;
    QList<Column> columns;
    int rows = 0;
    QByteArray body; // rows of finished blocks: their ROW records, then their cells
    QByteArray blockRows;
    QByteArray blockCells;
    int blockCount = 0;

    // Moves the block of up to 32 rows into body, with its ROW records before its cells, and
    // starts an empty block; writeSheet() calls it once more for the last partial block.
    void closeBlock() {
        body += blockRows;
        body += blockCells;
        blockRows.clear();
        blockCells.clear();
        blockCount = 0;
    }
};

// Throws FileWriteError with a message naming the path when the file cannot be opened.
XlsWriter::XlsWriter(const QString& path) : m_path(path), m_file(path) {
    if (!m_file.open(QIODevice::WriteOnly))
        throw FileWriteError(failure(m_file.errorString()));
    m_container = std::make_unique<CompoundFileWriter>(m_file, QStringLiteral("Workbook"));
}

XlsWriter::~XlsWriter() = default;

QString XlsWriter::failure(const QString& why) const {
    return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(m_path), why);
}

// Sheets must all be added before the first text or row, since startGlobals() writes one directory
// entry per sheet. Names longer than 31 characters are cut, and the sheet's index is returned.
int XlsWriter::addSheet(const QString& name, const QList<Column>& columns) {
    Q_ASSERT(!m_started);
    auto sheet = std::make_unique<Sheet>();
    sheet->name = name.left(31);
    sheet->columns = columns;
    m_sheets.push_back(std::move(sheet));
    return int(m_sheets.size()) - 1;
}

int XlsWriter::rowCount(int sheet) const {
    return m_sheets[size_t(sheet)]->rows;
}

// This is the 1900 date system, which counts a 29 February 1900, so dates before March move back
// one day. For example, 1900-03-01 is 61 days after the epoch and stays 61, and 1900-02-28 gives
// 60 - 1 = 59. The time becomes a fraction of a day, so 18:00 adds 0.75.
double XlsWriter::serialDate(const QDateTime& value) {
    static const QDate epoch(1899, 12, 30);
    static const QDate firstOfMarch(1900, 3, 1);
    const qint64 days = epoch.daysTo(value.date()) - (value.date() < firstOfMarch ? 1 : 0);
    return double(days) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

// The length field is 16 bits, so callers keep each record's data within MaxRecordData.
void XlsWriter::writeRecord(quint16 type, const QByteArray& data) {
    char head[4];
    qToLittleEndian(type, head);
    qToLittleEndian(quint16(data.size()), head + 2);
    m_out.append(head, 4);
    m_out.append(data);
    if (m_out.size() >= FlushAt)
        flushStream();
}

// Container failures are thrown again, with this file's path added to the message.
void XlsWriter::flushStream() {
    try {
        m_container->write(m_out);
    } catch (const FileWriteError& e) {
        throw FileWriteError(failure(e.text()));
    }
    m_out.clear();
    // the disk starts on the bytes now, so that the flush of commit() has little left to wait
    if (m_file.flush()) {
        const qint64 end = m_file.pos();
        DurableFile::startWriting(int(m_file.handle()), m_sentToDisk, end - m_sentToDisk);
        m_sentToDisk = end;
    }
}

void XlsWriter::startGlobals() {
    m_started = true;
    // The global block's BOF comes first; the sheet BOF in writeSheet() differs only in its second
    // value.
    writeRecord(BOF, Bytes().u16(0x0600).u16(0x0005).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).data());
    writeRecord(CODEPAGE, Bytes().u16(1200).data()); // UTF-16
    writeRecord(WINDOW1, Bytes()
                             .u16(0x01E0)
                             .u16(0x005A)
                             .u16(0x3FCF)
                             .u16(0x2A4E)
                             .u16(0x0038)
                             .u16(0)
                             .u16(0)
                             .u16(1)
                             .u16(0x0258)
                             .data());
    writeRecord(DATEMODE, Bytes().u16(0).data()); // the 1900 date system
    // Fonts 0-3 plain; the fifth record is font 5 (index 4 is never used), the bold one.
    for (int i = 0; i < 4; ++i)
        writeRecord(FONT, fontRecord(false));
    writeRecord(FONT, fontRecord(true));
    writeRecord(XF, xfRecord(0, FmtGeneral, true));
    for (int i = 1; i < 15; ++i)
        writeRecord(XF, xfRecord(0, FmtGeneral, true));
    writeRecord(XF, xfRecord(0, FmtGeneral, false));               // XfPlain
    writeRecord(XF, xfRecord(5, FmtGeneral, false));               // XfCaption
    writeRecord(XF, xfRecord(0, FmtMoney, false));                 // XfMoney
    writeRecord(XF, xfRecord(0, FmtDate, false));                  // XfDate
    writeRecord(XF, xfRecord(0, FmtDateTime, false));              // XfDateTime
    writeRecord(XF, xfRecord(0, FmtGeneral, false, true));         // XfLines
    writeRecord(STYLE, Bytes().u16(0x8000).u8(0).u8(0xFF).data()); // Normal
    // The stored position is 4 bytes past the BOUNDSHEET header, where the data's first u32,
    // written as 0 here, takes the sheet's start in commit().
    for (const auto& sheet : m_sheets) {
        m_sheetOffsets.append(m_container->streamSize() + m_out.size() + 4);
        writeRecord(BOUNDSHEET, Bytes().u32(0).u16(0).text(sheet->name, true).data());
    }
    // The SST header starts here; its data begins with the total and unique counts, patched at
    // m_sharedStart + 4.
    m_sharedStart = m_container->streamSize() + m_out.size();
    m_record = Bytes().u32(0).u32(0).data(); // the counts, filled in at the end
    m_recordIsContinue = false;

    // Each sheet's first row, row 0, holds the column captions in the bold caption format.
    for (size_t s = 0; s < m_sheets.size(); ++s) {
        std::vector<Cell> captions;
        for (const Column& c : m_sheets[s]->columns)
            captions.push_back(text(c.caption));
        appendRow(*m_sheets[s], captions, XfCaption);
    }
}

// With continues set, the next record is written as CONTINUE instead of SST; the last call passes
// false.
void XlsWriter::flushSharedRecord(bool continues) {
    writeRecord(m_recordIsContinue ? CONTINUE : SST, m_record);
    m_record.clear();
    m_recordIsContinue = continues;
}

void XlsWriter::appendShared(const QString& value) {
    // The whole string is stored with one width, so a single character outside Latin-1 makes every
    // character take 2 bytes.
    const bool wide = Bytes::isWide(value);
    const int charSize = wide ? 2 : 1;
    // a string's header and its first character (two code units at most) never stand apart
    if (m_record.size() + 3 + 2 * charSize > MaxRecordData)
        flushSharedRecord(true);
    // Every eighth string gets a bucket entry: its absolute stream offset and its offset inside
    // its record, counting the 4-byte header. The current record is written exactly at
    // streamSize() + m_out.size(), because nothing else enters m_out before it.
    if (m_unique % 8 == 0) {
        const qint64 recordStart = m_container->streamSize() + m_out.size();
        m_buckets.emplace_back(quint32(recordStart + 4 + m_record.size()),
                               quint16(4 + m_record.size()));
    }
    char head[3];
    qToLittleEndian(quint16(value.size()), head);
    head[2] = wide ? 1 : 0;
    m_record.append(head, 3);
    qsizetype done = 0;
    for (;;) {
        // For example, a wide string of 5000 characters, with m_record holding only the 8 count
        // bytes: the header brings the record to 11 bytes, room is (8224 - 11) / 2 = 4106
        // characters, and the other 894 go into a CONTINUE record after its flag byte.
        const qsizetype room = (MaxRecordData - m_record.size()) / charSize;
        qsizetype take = std::min(room, value.size() - done);
        // readers refuse a character whose two halves lie in different records
        if (done + take < value.size() && value.at(done + take - 1).isHighSurrogate())
            --take;
        Bytes::chars(m_record, value, done, take, wide);
        done += take;
        if (done >= value.size())
            break;
        // the rest continues in the next record, which repeats the character width
        flushSharedRecord(true);
        m_record.append(char(wide ? 1 : 0));
    }
    ++m_unique;
}

// Returns the string's index in the shared table, reusing an earlier index for a repeated short
// text. m_total counts every use and m_unique every entry; both are patched into the table's head.
XlsWriter::Cell XlsWriter::text(const QString& value) {
    if (!m_started)
        startGlobals();
    Cell c;
    // An empty value gives a default cell and adds nothing to the table.
    if (value.isEmpty())
        return c;
    // Texts over MaxTextLength are cut, and the cut never leaves half of a surrogate pair.
    QString s = value.size() > MaxTextLength ? value.left(MaxTextLength) : value;
    if (s.size() < value.size() && s.back().isHighSurrogate())
        s.chop(1); // no half of a character
    // Text with a line break uses the wrapped XfLines format instead of the row's text format.
    c.kind = s.contains(QLatin1Char('\n')) ? Cell::Kind::Lines : Cell::Kind::Text;
    // Long texts are seldom repeated; only short ones are looked up.
    const bool shortText = s.size() <= 255;
    if (shortText) {
        auto it = m_known.constFind(s);
        if (it != m_known.constEnd()) {
            c.text = it.value();
            ++m_total;
            return c;
        }
    }
    // The new string's index is the count of entries before it is added.
    c.text = m_unique;
    // The indices of shortened texts are kept in m_shortened.
    if (s.size() < value.size())
        m_shortened.insert(c.text);
    appendShared(s);
    ++m_total;
    // Values that repeat (partners, directions, departments) show up early; past this many,
    // new texts are mostly unique numbers and names, not worth remembering.
    if (shortText && m_known.size() < KnownLimit)
        m_known.insert(s, c.text);
    return c;
}

// Picks the cell kind for a value. Null gives Blank, and a Bool counts as a number.
XlsWriter::Typed XlsWriter::typed(const QVariant& value) {
    if (value.isNull())
        return {Cell::Kind::Blank, 0, {}};
    switch (value.typeId()) {
    case QMetaType::QString:
        return {Cell::Kind::Text, 0, value.toString()};
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = value.toDateTime();
        // A QDate arrives as midnight and so becomes a Date cell; any other time of day makes it a
        // DateTime cell.
        const bool timeOfDay = dt.time() != QTime(0, 0);
        // Years before 1900 have no serial number in the 1900 system, so they are written as text.
        if (dt.date().year() < 1900)
            return {Cell::Kind::Text, 0,
                    dt.toString(timeOfDay ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                          : QStringLiteral("yyyy-MM-dd"))};
        return {timeOfDay ? Cell::Kind::DateTime : Cell::Kind::Date, serialDate(dt), {}};
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return {Cell::Kind::Number, value.toDouble(), {}};
    default:
        break;
    }
    // Both Currency and Currency::Sum go through FieldValues::toSum() and become a double in the
    // money format.
    if (value.typeId() == qMetaTypeId<Currency>() || value.typeId() == qMetaTypeId<Currency::Sum>())
        return {Cell::Kind::Money, FieldValues::toSum(value).toDouble(), {}};
    return {Cell::Kind::Text, 0, value.toString()};
}

XlsWriter::Cell XlsWriter::cell(const QVariant& value) {
    return cellOf(*this, value);
}

XlsWriter::Cell XlsWriter::money(double value) {
    Cell c;
    c.kind = Cell::Kind::Money;
    c.number = value;
    return c;
}

// Every row after the caption row goes through here, with XfPlain for its text cells.
void XlsWriter::addRow(int sheet, const std::vector<Cell>& cells) {
    if (!m_started)
        startGlobals();
    appendRow(*m_sheets[size_t(sheet)], cells, XfPlain);
}

void XlsWriter::appendRow(Sheet& sheet, const std::vector<Cell>& cells, quint16 textFormat) {
    // The limit is checked before the row count grows, so a refused row leaves the sheet as it
    // was.
    if (sheet.rows >= MaxRows)
        throw FileWriteError(
            failure(QStringLiteral("工作表“%1”超过 %2 行").arg(sheet.name).arg(MaxRows)));
    const auto row = quint16(sheet.rows++);
    int first = -1, last = -1;
    // packed in place: cells are the bulk of a large workbook
    const size_t count = std::min<size_t>(cells.size(), 256);
    char buffer[256 * 18];
    Packer out{buffer};
    for (size_t col = 0; col < count; ++col) {
        const Cell& c = cells[col];
        if (c.kind == Cell::Kind::Blank)
            continue;
        if (first < 0)
            first = int(col);
        last = int(col);
        // Text cells store only the shared-string index; their column widths are not changed.
        if (c.kind == Cell::Kind::Text || c.kind == Cell::Kind::Lines) {
            const quint16 xf = c.kind == Cell::Kind::Lines ? quint16(XfLines) : textFormat;
            out.u16(LABELSST).u16(10).u16(row).u16(quint16(col)).u16(xf).u32(c.text);
            continue;
        }
        // Only money and date-with-time values widen their column; see widthFor().
        widen(sheet, int(col), c);
        quint16 xf = XfPlain;
        if (c.kind == Cell::Kind::Money)
            xf = XfMoney;
        else if (c.kind == Cell::Kind::Date)
            xf = XfDate;
        else if (c.kind == Cell::Kind::DateTime)
            xf = XfDateTime;
        out.u16(NUMBER).u16(14).u16(row).u16(quint16(col)).u16(xf).f64(c.number);
    }
    sheet.blockCells.append(buffer, out.p - buffer);
    char rowRecord[20];
    Packer r{rowRecord};
    r.u16(ROW).u16(16).u16(row);
    // The ROW record gives the first used column and one past the last. A row whose cells are all
    // blank records 0 and 0.
    r.u16(quint16(first < 0 ? 0 : first)).u16(quint16(last < 0 ? 0 : last + 1));
    r.u16(0x00FF).u16(0).u16(0).u32(0x000F0100); // default height, Normal style
    sheet.blockRows.append(rowRecord, sizeof rowRecord);
    // A block that is not yet full stays open until the next rows or writeSheet().
    if (++sheet.blockCount == RowsPerBlock)
        sheet.closeBlock();
}

// Closes the last SST or CONTINUE record, then writes the bucket index and the globals' EOF.
void XlsWriter::finishShared() {
    flushSharedRecord(false);
    // Readers find strings faster through buckets; at most 128 of them.
    const quint32 perBucket = std::max<quint32>(8, 8 * ((m_unique + 1023) / 1024));
    Bytes ext;
    ext.u16(quint16(perBucket));
    // The bucket size is a multiple of 8, at least 8. For example, 3000 unique strings give 8 *
    // ((3000 + 1023) / 1024) = 24 per bucket, so 125 buckets.
    for (quint32 first = 0; first < m_unique; first += perBucket) {
        // Entries were recorded every eighth string, so first / 8 lands exactly on this bucket's
        // first string.
        const auto& [offset, inRecord] = m_buckets[first / 8];
        ext.u32(offset).u16(inRecord).u16(0);
    }
    writeRecord(EXTSST, ext.data());
    writeRecord(EOF_, {});
}

// The records before the columns, in the order Excel writes them: readers that take the page
// settings from their block (LibreOffice) find the footer there only.
void XlsWriter::writePageSettings() {
    writeRecord(PRINTHEADERS, Bytes().u16(0).data());
    writeRecord(PRINTGRIDLINES, Bytes().u16(0).data());
    writeRecord(GRIDSET, Bytes().u16(1).data());
    writeRecord(GUTS, Bytes().u16(0).u16(0).u16(0).u16(0).data());
    writeRecord(DEFAULTROWHEIGHT, Bytes().u16(0).u16(0x00FF).data());
    writeRecord(WSBOOL, Bytes().u16(0x04C1).data());
    writeRecord(HEADER, {});
    writeRecord(FOOTER, Bytes().text(Footer, false).data());
    writeRecord(HCENTER, Bytes().u16(0).data());
    writeRecord(VCENTER, Bytes().u16(0).data());
}

// Widens a column for a money amount or a date with its time, so that no cell shows "####".
int XlsWriter::widthFor(Cell::Kind kind, double number) {
    if (kind == Cell::Kind::Money) {
        // "#,##0.00": the integer digits with their group marks, the decimals, the sign
        const double whole = std::floor(std::abs(number));
        const int digits = whole < 10 ? 1 : int(std::floor(std::log10(whole))) + 1;
        // For example, -1234567.89: 7 digits, (7 - 1) / 3 = 2 group marks, 3 for ".00", 1 for the
        // sign and 2 spare, giving 15.
        return digits + (digits - 1) / 3 + 3 + (number < 0 ? 1 : 0) + 2;
    }
    return kind == Cell::Kind::DateTime ? 19 + 2 : 0;
}

// Columns beyond the declared ones have no width to change.
void XlsWriter::widen(Sheet& sheet, int column, const Cell& cell) {
    if (column >= sheet.columns.size())
        return;
    int& width = sheet.columns[column].width;
    width = std::max(width, widthFor(cell.kind, cell.number));
}

void XlsWriter::writeSheet(Sheet& sheet) {
    sheet.closeBlock();
    writeRecord(BOF, Bytes().u16(0x0600).u16(0x0010).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).data());
    writePageSettings();
    for (int c = 0; c < sheet.columns.size(); ++c) {
        // Widths are clamped to 4 to 100 characters and stored in 1/256 of a character, so 14
        // becomes 3584.
        const int width = std::clamp(sheet.columns[c].width, 4, 100) * 256;
        writeRecord(COLINFO, Bytes()
                                 .u16(quint16(c))
                                 .u16(quint16(c))
                                 .u16(quint16(width))
                                 .u16(XfPlain)
                                 .u16(0)
                                 .u16(0)
                                 .data());
    }
    // The row range ends one past the last row, and the column range spans every declared column.
    writeRecord(DIMENSIONS, Bytes()
                                .u32(0)
                                .u32(quint32(sheet.rows))
                                .u16(0)
                                .u16(quint16(sheet.columns.size()))
                                .u16(0)
                                .data());
    // The body is appended without writeRecord(), which is where the size check happens, so m_out
    // is flushed first when the body would bring it to FlushAt.
    if (m_out.size() + sheet.body.size() >= FlushAt)
        flushStream();
    m_out += sheet.body;
    sheet.body = QByteArray();
    // Only the first sheet's window gets a different options value.
    const bool firstSheet = &sheet == m_sheets.front().get();
    writeRecord(WINDOW2, Bytes()
                             .u16(firstSheet ? 0x06B6 : 0x00B6)
                             .u16(0)
                             .u16(0)
                             .u32(64)
                             .u16(0)
                             .u16(0)
                             .u32(0)
                             .data());
    writeRecord(EOF_, {});
}

// A workbook with no rows added still gets its globals and caption rows here.
void XlsWriter::commit() {
    if (!m_started)
        startGlobals();
    finishShared();
    QList<qint64> starts;
    for (auto& sheet : m_sheets) {
        // Each sheet's start is the stream position of its BOF, patched later into its BOUNDSHEET
        // entry.
        starts.append(m_container->streamSize() + m_out.size());
        writeSheet(*sheet);
    }
    // All records must be in the container before patch() rewrites bytes already written.
    flushStream();
    try {
        m_container->patch(m_sharedStart + 4, Bytes().u32(m_total).u32(m_unique).data());
        for (int i = 0; i < starts.size(); ++i)
            m_container->patch(m_sheetOffsets[i], Bytes().u32(quint32(starts[i])).data());
        m_container->finish();
    } catch (const FileWriteError& e) {
        throw FileWriteError(failure(e.text()));
    }
    // The file is committed only after the container is finished; a failure is thrown with the
    // path in the message.
    if (!m_file.commit())
        throw FileWriteError(failure(m_file.errorString()));
}

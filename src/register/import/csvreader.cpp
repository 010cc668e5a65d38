// .csv through libcsv: the encoding found from the bytes (UTF-8 with or without its mark, else
// GB18030, as a Chinese Excel saves), the separator from the first rows (comma, semicolon or
// tab: the one that splits them alike into the most fields). Every cell is text.
#include "register/import/sheetreaders.h"

#include <QHash>
#include <QStringDecoder>
#include <csv.h>

using SheetFile::Refused;

namespace {

QString decoded(const QByteArray& bytes) {
    static const QByteArray mark("\xEF\xBB\xBF");
    if (bytes.startsWith(mark))
        return QString::fromUtf8(bytes.mid(mark.size()));
    // Excel's "Unicode text"
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    text = gb(bytes);
    if (!gb.isValid() || gb.hasError())
        throw Refused(QStringLiteral("文件的文字编码无法识别（应为 UTF-8 或 GB18030）"));
    return text;
}

struct Collected {
    QList<QVariantList> rows;
    QVariantList row;
    qsizetype limit = -1; // rows to collect, -1 for all
};

void onField(void* field, size_t size, void* data) {
    auto* c = static_cast<Collected*>(data);
    c->row.append(QString::fromUtf8(static_cast<const char*>(field), qsizetype(size)));
}

void onRowEnd(int, void* data) {
    auto* c = static_cast<Collected*>(data);
    if (c->limit < 0 || c->rows.size() < c->limit)
        c->rows.append(c->row);
    c->row.clear();
}

QList<QVariantList> parse(const QByteArray& utf8, char separator, qsizetype limit = -1) {
    csv_parser parser;
    if (csv_init(&parser, 0) != 0)
        throw Refused(QStringLiteral("内存不足，无法读取文件"));
    csv_set_delim(&parser, static_cast<unsigned char>(separator));
    // spaces around a field are the file's own: kept, as a spreadsheet keeps them
    csv_set_space_func(&parser, [](unsigned char) { return 0; });
    Collected c;
    c.limit = limit;
    // a sample need not end where a quoted field does: only whole files are held to it
    const QByteArray part = limit < 0 ? utf8 : utf8.left(64 * 1024);
    const size_t done =
        csv_parse(&parser, part.constData(), size_t(part.size()), onField, onRowEnd, &c);
    const bool whole = done == size_t(part.size());
    csv_fini(&parser, onField, onRowEnd, &c);
    csv_free(&parser);
    if (!whole)
        throw Refused(QStringLiteral("文件已损坏，无法读取（.csv 文件格式有误）"));
    // a line that is blank is no row of data
    c.rows.removeIf([](const QVariantList& row) {
        return row.size() == 1 && row.constFirst().toString().trimmed().isEmpty();
    });
    return c.rows;
}

// The separator that splits the first rows into the most fields, alike in most of them.
char separatorOf(const QByteArray& utf8) {
    char best = ',';
    qsizetype bestScore = 0;
    for (const char candidate : {',', ';', '\t'}) {
        const QList<QVariantList> rows = parse(utf8, candidate, 20);
        QHash<qsizetype, qsizetype> widths;
        for (const QVariantList& row : rows)
            if (row.size() > 1)
                ++widths[row.size()];
        qsizetype score = 0;
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            score = std::max(score, it.value() * it.key());
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

namespace SheetReaders {

QList<Sheet> csv(const QByteArray& bytes) {
    const QByteArray utf8 = decoded(bytes).toUtf8();
    return {{QStringLiteral("Sheet1"), parse(utf8, separatorOf(utf8))}};
}

} // namespace SheetReaders

/*
 * Turns test sheets into a flat OpenDocument spreadsheet, then has LibreOffice Calc convert that
 * file to the wanted format. cellXml writes one cell, and flatXml wraps the cells of every sheet,
 * row by row, in a document with a day style and an optional 1904 epoch. saved writes that text to
 * base.fods in the folder, runs the conversion and writes its bytes beside it. A failed write or
 * an empty conversion gives an empty path.
 */
#include "calcsheets.h"

#include "externalreaders.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace CalcSheets {

namespace {

QString escaped(const QString& text) {
    // Escapes &, <, > and double quotes, so sheet names and texts holding them stay well-formed
    // XML.
    return text.toHtmlEscaped();
}

QString cellXml(const Cell& cell) {
    QString span;
    // A span of 2, for example, adds number-columns-spanned="2" here and one covered cell after
    // the cell.
    if (cell.across > 1)
        span += QStringLiteral(" table:number-columns-spanned=\"%1\"").arg(cell.across);
    const QVariant& v = cell.value;
    QString open;
    if (!v.isValid())
        open = QStringLiteral("<table:table-cell%1/>").arg(span);
    else if (v.typeId() == QMetaType::QDate)
        open = QStringLiteral("<table:table-cell table:style-name=\"day\" "
                              "office:value-type=\"date\" office:date-value=\"%1\"%2><text:p>%1"
                              "</text:p></table:table-cell>")
                   .arg(v.toDate().toString(Qt::ISODate), span);
    else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
        open = QStringLiteral("<table:table-cell office:value-type=\"float\" "
                              "office:value=\"%1\"%2><text:p>%1</text:p></table:table-cell>")
                   .arg(QString::number(v.toDouble(), 'g', 17), span);
    else {
        // Each line becomes its own paragraph, which is how OpenDocument writes a line break
        // inside a cell; a text without newlines gives a single paragraph.
        QString paragraphs;
        for (const QString& line : v.toString().split(u'\n'))
            paragraphs += QStringLiteral("<text:p>%1</text:p>").arg(escaped(line));
        open = QStringLiteral("<table:table-cell office:value-type=\"string\"%1>%2"
                              "</table:table-cell>")
                   .arg(span, paragraphs);
    }
    // the cells a merge covers follow it
    for (int i = 1; i < cell.across; ++i)
        open += QStringLiteral("<table:covered-table-cell/>");
    return open;
}

QString flatXml(const QList<Sheet>& sheets, bool from1904) {
    QString xml = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="ymd"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>
 </number:date-style>
 <style:style style:name="day" style:family="table-cell" style:data-style-name="ymd"/>
</office:automatic-styles>
<office:body><office:spreadsheet>)");
    // The null date makes the saved day serials count from 1904-01-01 instead of the default
    // epoch.
    if (from1904)
        xml += QStringLiteral("<table:calculation-settings><table:null-date "
                              "table:date-value=\"1904-01-01\"/></table:calculation-settings>");
    for (const Sheet& sheet : sheets) {
        xml += QStringLiteral("<table:table table:name=\"%1\">").arg(escaped(sheet.name));
        for (const QList<Cell>& row : sheet.rows) {
            xml += QStringLiteral("<table:table-row>");
            for (const Cell& cell : row)
                xml += cellXml(cell);
            xml += QStringLiteral("</table:table-row>");
        }
        xml += QStringLiteral("</table:table>");
    }
    return xml + QStringLiteral("</office:spreadsheet></office:body></office:document>\n");
}

} // namespace

QString saved(const QList<Sheet>& sheets, Format format, const QString& folder, const QString& base,
              bool from1904) {
    const QString source = QDir(folder).filePath(base + QStringLiteral(".fods"));
    QFile f(source);
    if (!f.open(QIODevice::WriteOnly) || f.write(flatXml(sheets, from1904).toUtf8()) < 0)
        return {};
    f.close();
    struct Filter {
        QString filter, extension;
    };
    // Xlsx and Xls use their names as filter and extension. Both CSV formats take the same text
    // filter with options that differ only in the last number, which picks the character set, and
    // both end in .csv.
    const Filter filter =
        format == Format::Xlsx  ? Filter{QStringLiteral("xlsx"), QStringLiteral("xlsx")}
        : format == Format::Xls ? Filter{QStringLiteral("xls"), QStringLiteral("xls")}
        : format == Format::CsvUtf8
            ? Filter{QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                     QStringLiteral("csv")}
            : Filter{QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,85"),
                     QStringLiteral("csv")};
    const QByteArray bytes = ExternalReaders::calcSaved(source, filter.filter, filter.extension);
    // The source is removed whether or not the conversion gave bytes, so only the converted file
    // stays in the folder.
    QFile::remove(source);
    const QString target = QDir(folder).filePath(base + QLatin1Char('.') + filter.extension);
    QFile out(target);
    // Empty bytes, which calcSaved returns when LibreOffice wrote no file, also give an empty
    // path.
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return target;
}

} // namespace CalcSheets

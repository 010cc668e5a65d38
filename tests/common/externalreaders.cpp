/*
 * Runs outside programs as independent readers of the files the program writes: a Python script
 * using xlrd for .xls, headless LibreOffice Calc for conversions, and pdftotext for page text and
 * word boxes. Every process goes through run. On a timeout, crash or nonzero exit, run fails the
 * running QTest test and returns empty output, so callers parse nothing. The script and the
 * LibreOffice profile live in function-static temporary directories, made once per test program
 * and removed when it exits.
 */
#include "externalreaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace ExternalReaders {

namespace {

// Debian's interpreter, where python3-xlrd is installed, before any other on the PATH.
QString python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStringLiteral("python3");
}

// The reading script, kept here so that it travels with the test programs.
const char XlsDump[] = R"py(#!/usr/bin/env python3
"""Prints an .xls workbook as JSON, read with xlrd (a reader that is not the program's own).

usage: xlsdump.py FILE [ROWS]   (ROWS: how many rows of each sheet to list; all when absent)
Each cell is [kind, value, format, bold, look]: kind "text", "number", "date" or "empty"; dates
as YYYY-MM-DD (with " HH:MM:SS" when they carry a time), null for serials xlrd will not convert
(before 1900-03-01); look: {"wrapTop": wrapped and top-aligned, "serial": a date's number}.
Each sheet also gives its footer, read from the FOOTER record of its substream, and its column
widths in characters.
"""
import json
import struct
import sys

import xlrd
from xlrd import compdoc


def footers(path):
    data = open(path, "rb").read()
    stream = compdoc.CompDoc(data).get_named_stream("Workbook")
    found, pos = [], 0
    while pos + 4 <= len(stream):
        rtype, length = struct.unpack_from("<HH", stream, pos)
        body = stream[pos + 4: pos + 4 + length]
        if rtype == 0x0015:
            if length == 0:
                found.append("")
            else:
                count, flags = struct.unpack_from("<HB", body, 0)
                raw = body[3:]
                found.append(raw[: 2 * count].decode("utf-16-le") if flags & 1
                             else raw[:count].decode("latin-1"))
        pos += 4 + length
    return found


def cell_json(book, sheet, r, c):
    cell = sheet.cell(r, c)
    xf = book.xf_list[cell.xf_index]
    fmt = book.format_map[xf.format_key].format_str
    bold = bool(book.font_list[xf.font_index].bold)
    look = {"wrapTop": bool(xf.alignment.text_wrapped) and xf.alignment.vert_align == 0}
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return ["text", cell.value, fmt, bold, look]
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return ["number", cell.value, fmt, bold, look]
    if cell.ctype == xlrd.XL_CELL_DATE:
        look["serial"] = cell.value
        try:
            t = xlrd.xldate_as_tuple(cell.value, book.datemode)
        except xlrd.xldate.XLDateError:
            return ["date", None, fmt, bold, look]
        text = "%04d-%02d-%02d" % t[:3]
        if t[3:] != (0, 0, 0):
            text += " %02d:%02d:%02d" % t[3:]
        return ["date", text, fmt, bold, look]
    return ["empty", None, fmt, bold, look]


def main():
    path = sys.argv[1]
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else None
    book = xlrd.open_workbook(path, formatting_info=True)
    feet = footers(path)
    sheets = []
    for i, sheet in enumerate(book.sheets()):
        count = sheet.nrows if limit is None else min(limit, sheet.nrows)
        rows = [[cell_json(book, sheet, r, c) for c in range(sheet.ncols)] for r in range(count)]
        last = ([cell_json(book, sheet, sheet.nrows - 1, c) for c in range(sheet.ncols)]
                if sheet.nrows else [])
        widths = [sheet.colinfo_map[c].width / 256 if c in sheet.colinfo_map else None
                  for c in range(sheet.ncols)]
        sheets.append({"name": sheet.name, "nrows": sheet.nrows, "ncols": sheet.ncols,
                       "rows": rows, "last": last, "footer": feet[i] if i < len(feet) else None,
                       "widths": widths})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


main()
)py";

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits at most 300000 ms (five minutes). A process still running then counts as failed, like
    // a crash or a nonzero exit, and its standard error goes into the failure message.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QStringLiteral(" failed: ") +
                                QString::fromUtf8(p.readAllStandardError())),
                     __FILE__, __LINE__);
        // qFail only records the failure, and the caller carries on with this empty result.
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace

QJsonObject readXls(const QString& path, int rows) {
    // Static, so the script is written once and reused by later calls; the exists check skips
    // rewriting it.
    static QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("xlsdump.py"));
    if (!QFileInfo::exists(script)) {
        QFile f(script);
        // Writes the script up to its terminating zero; if that fails, an empty object comes back
        // without failing the test.
        if (!f.open(QIODevice::WriteOnly) || f.write(XlsDump) < 0)
            return {};
    }
    QStringList args{script, path};
    // A negative count, the default -1, leaves the argument out, so the script lists every row.
    if (rows >= 0)
        args << QString::number(rows);
    // Output that is not a JSON object, including the empty bytes of a failed run, gives an empty
    // object.
    return QJsonDocument::fromJson(run(python(), args)).object();
}

QByteArray calcSaved(const QString& path, const QString& filter, const QString& extension) {
    static QTemporaryDir profile; // a profile of its own: no clash with a running office
    // A fresh output directory for each call, so a file left by an earlier conversion can't be
    // read as this one's.
    QTemporaryDir out;
    run(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), out.path(), path});
    // LibreOffice names its output after the source's name without its last suffix, so
    // report.v2.fods saved through "xlsx" is read back as report.v2.xlsx.
    QFile f(QDir(out.path())
                .filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') + extension));
    if (!f.open(QIODevice::ReadOnly)) {
        QTest::qFail("LibreOffice wrote nothing", __FILE__, __LINE__);
        return {};
    }
    return f.readAll();
}

namespace {

QByteArray calcConverted(const QString& path, const QString& format) {
    return calcSaved(path, format, format);
}

} // namespace

QString calcFlatXml(const QString& path) {
    return QString::fromUtf8(calcConverted(path, QStringLiteral("fods")));
}

QStringList calcPrintedPages(const QString& path) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    QFile f(pdf);
    // Empty converted bytes also count as failure here (<= 0), so no empty PDF reaches pdftotext.
    if (!f.open(QIODevice::WriteOnly) || f.write(calcConverted(path, QStringLiteral("pdf"))) <= 0)
        return {};
    f.close();
    return pdfPages(pdf);
}

QStringList pdfPages(const QString& path) {
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
    QStringList pages = text.split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so splitting leaves a blank piece after the last
    // page; dropping it keeps one entry per page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<PdfWord> pdfWords(const QString& path) {
    const QString html = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    // The first alternative, "<page ", matches with no captures and marks a new page; a word fills
    // all five groups. Matches come in document order, so each word takes the page count current
    // at it.
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // pdftotext gives coordinates in points of 1/72 inch, so 72 points become 25.4 mm.
    constexpr double mmPerPoint = 25.4 / 72;
    QList<PdfWord> words;
    // Starts at -1, so the first page tag makes it 0, matching PdfWord's pages counted from 0.
    int page = -1;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Groups of the alternative that did not match are null, but an empty word's text capture
        // is empty and not null, so only the page tag passes this check.
        if (m.captured(5).isNull() && m.captured(1).isNull()) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // &amp; is replaced last, so an escaped "&amp;lt;" becomes "&lt;" rather than "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({page, text, QRectF(from * mmPerPoint, to * mmPerPoint)});
    }
    return words;
}

} // namespace ExternalReaders

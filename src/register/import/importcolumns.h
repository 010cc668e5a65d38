#pragma once
// Which field of the register each column of a sheet brought in fills, from the column's
// header: the program's own export headers, and the names offices commonly give the same
// columns. The user may change any column's field; what was chosen is remembered for sheets
// with the same headers (signature).
#include "register/import/sheetfile.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ImportColumns {

struct Target {
    QString field; // a column of the register's table, or "往来单位" (the partner by name)
    QStringList headers; // the names a header may give it, the register's own first
};

// A contracts sheet: the contract's stored fields, the partner by number (SCNum) or by name.
const QList<Target>& contracts();
// An instalments sheet: 合同编号 and the schedule's columns under their receivable names
// (应收日期, 应收金额, 实收金额, 实收日期, 发票额, 备注, c1), which stand for the payable
// ones on a payable contract.
const QList<Target>& instalments();

// The field a header names; empty when none.
QString fieldOf(const QList<Target>& targets, const QString& header);

struct Layout {
    int headerRow = -1; // -1: no row of headers was found
    QStringList fields; // per column: the field it fills, empty for none
    int column(const QString& field) const { return int(fields.indexOf(field)); }
};

// The first of the sheet's first twenty rows that names 合同编号 and at least one other field.
Layout find(const QList<Target>& targets, const Sheet& sheet);

// Which sheets of a workbook hold the contracts and their instalments.
struct Choice {
    int contracts = -1; // -1: no sheet has contract headers
    Layout contractLayout;
    int instalments = -1; // -1: none
    Layout instalmentLayout;
};
// The given sheet (from 0), or else the first with contract headers, for the contracts; another
// sheet with instalment headers for the instalments.
Choice choose(const QList<Sheet>& sheets, int contractsSheet = -1);

// The headers of a row, joined: the key a changed mapping is remembered under.
QString signature(const Sheet& sheet, int headerRow);

} // namespace ImportColumns

#pragma once
// What tells the payables side from the receivables side wherever the program reads them:
// datasets, views and column names (how the windows show each side is MoneyLook's). Code that
// serves both sides is driven by one of these and never asks which side it stands on.
#include <QString>
#include <array>

class Dataset;
class TDMod;

struct MoneySide {
    // Data.
    Dataset* TDMod::*detail;    // one row per instalment
    Dataset* TDMod::*summary;   // one row per partner
    Dataset* TDMod::*reminders; // the instalments falling due
    QString detailView;
    QString summaryView;
    // Detail columns; the amounts have the same names in the summary.
    QString dueDate;
    QString dueAmount;
    QString settledAmount;
    QString partner;
    // Summary columns.
    QString partnerNumber;
    QString partnerName;

    static const MoneySide& payables();
    static const MoneySide& receivables();
    // Both, in the order the reminders window lists them.
    static std::array<const MoneySide*, 2> both();
    // The side whose detail, summary or reminder dataset `dataset` is.
    static const MoneySide& of(const TDMod& dm, const Dataset* dataset);
};

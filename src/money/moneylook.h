#pragma once
// How the windows show each money side: the money window's names, captions, size and colours,
// the reminder list and the side's spreadsheet file.
#include "register/moneyside.h"

#include <QSize>
#include <QString>

struct MoneyLook {
    // The money window.
    QString objectName;
    QString caption;
    QSize clientSize;
    int dueDateWidth;
    // The show-all check box.
    QString checkName;
    QString checkCaption;
    // Pages: by date, by partner, chart, ageing. The partner page's caption also titles the
    // second worksheet of the export.
    QString pageNames[4];
    QString partnerPageCaption;
    QString emptyMessage;
    // Chart; colours as 0xRRGGBB.
    QString chartTitle;
    QString seriesTitles[2];
    unsigned seriesColours[2];
    bool silverBackground;

    // The reminders window's list.
    QString reminderGrid;
    QString reminderCaption;

    // "导出到Excel": the fixed Windows path of the side's spreadsheet file.
    QString exportFile;

    static const MoneyLook& of(const MoneySide& side);
};

#pragma once
// A condition of a WHERE clause with its placeholders and the values they take.
#include <QString>
#include <QVariantList>

struct SqlCondition {
    QString sql;
    QVariantList params;
};

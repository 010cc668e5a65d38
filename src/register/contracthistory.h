#pragma once
// Keeps the change history of the contracts and their instalments: every add, save and delete
// written through a watched dataset leaves one history row per field it changed, with who, when
// and the old and new value, in the same savepoint as the change itself. A row also keeps what
// its values stood for at that moment, which the register may change later: the partner's name
// of a partner number, and the due date and amount of the instalment changed.
#include "core/rowchange.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class Database;
class Dataset;
class QSqlQuery;
struct MoneySide;

class ContractHistory {
public:
    // What a history row says was changed.
    static const QString Contract;   // "合同"
    static const QString Receivable; // "应收款"
    static const QString Payable;    // "应付款"
    static const QString File;       // "合同附件", a file kept with the contract

    // The side whose instalments a subject names; null for the others.
    static const MoneySide* instalmentSide(const QString& subject);

    explicit ContractHistory(Database& db) : m_db(db) {}

    // The logged-in operator's name, written with every change; empty before any login.
    void setOperatorName(const QString& name) { m_operatorName = name; }
    const QString& operatorName() const { return m_operatorName; }

    // Records every write of the dataset's rows as changes of this subject.
    void watch(Dataset* dataset, const QString& subject);
    // Removes the rows of one contract (its instalments, its files) from this table without a
    // dataset, inside the delete's transaction, and records exactly the rows the delete
    // removed: one committed meanwhile by another operator is among them.
    // columns: those to record, ID and CompactID among them.
    void removeRowsOf(const QString& table, const QString& subject, const QVariant& compactId,
                      const QString& columns = QStringLiteral("*"));
    // One row per field that differs; nothing when no field does.
    void record(const RowChange& change, const QString& subject);

    // A value by which contracts name a partner or a department, changed for every contract
    // that names it in the same transaction as the partner's or department's own save: noted
    // before that change, while the old value still stands for what it did, and recorded after
    // it, as one change of each of those contracts.
    struct Carried {
        QString column;
        QVariant from;
        QVariant to;
        QVariant fromName;
        std::vector<QVariant> contracts;
    };
    Carried noteCarried(const QString& column, const QVariant& from, const QVariant& to);
    void recordCarried(const Carried& carried);

private:
    // What one history row holds besides its contract, action and subject.
    struct Entry {
        QVariant key;
        QString column;
        QVariant before; // as stored
        QVariant after;
        QVariant beforeName;
        QVariant afterName;
        QVariant dueDate; // of the instalment, as stored
        QVariant dueAmount;
    };
    QSqlQuery insertQuery();
    void insert(QSqlQuery& q, const QVariant& compactId, const QString& action,
                const QString& subject, const Entry& entry);
    // The name of the partner with this number, as the register holds it now; null for another
    // column or a number no partner has.
    QVariant nameOf(const QString& column, const QVariant& value);

    QString m_operatorName;
    Database& m_db;
};

#pragma once
// The change history of one contract as a read-only list, newest first: when, who, what was
// done, the contract's number then, the item changed (as the editor names it), the instalment
// it belongs to (its due date and amount then) and its old and new value, shown as the program
// shows amounts and dates everywhere, a partner's number with the partner's name then.
#include <QObject>
#include <QString>
#include <QVariant>

class Dataset;
class Record;
class TDMod;

class HistoryList : public QObject {
    Q_OBJECT
public:
    explicit HistoryList(TDMod& dm, QObject* parent = nullptr);

    Dataset* dataset() const { return m_rows; }
    // Reads the history of the contract with this key.
    void readContract(const QVariant& compactId);
    // Reads the history of every contract that ever carried this number (a deleted one too,
    // while deleted contracts are shown).
    void readNumber(const QString& number);
    // Whether the history of deleted contracts is read at all: their texts, amounts and
    // partners are kept nowhere else. Shown until told otherwise.
    void setDeletedShown(bool shown) { m_deletedShown = shown; }

    // The item's caption for a field of a contract ("合同"), an instalment ("应收款",
    // "应付款") or a file kept with the contract ("合同附件").
    QString itemTitle(const QString& subject, const QString& column) const;

private:
    void read(const QString& condition, const QVariant& value);
    QVariant shown(const QVariant& stored, const QVariant& name, const QString& subject,
                   const QString& column) const;
    static QString typed(const QVariant& stored, const QString& column);
    QString instalmentShown(const Record& r) const;

    TDMod& m_dm;
    Dataset* m_rows;
    bool m_deletedShown = true;
};

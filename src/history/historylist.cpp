/*
 * Builds a read-only list of a contract's change history from the history table. The constructor
 * declares the fields before any SQL is set: shown text fields, four fields calculated from hidden
 * raw columns, and those hidden columns. readContract and readNumber vary only the condition
 * handed to read. The calculations turn stored text back into what the editors show, taking titles
 * from the register's datasets and types from the schema.
 */
#include "historylist.h"

#include "register/contractfiles.h"
#include "register/contracthistory.h"
#include "register/moneyside.h"
#include "register/tdmod.h"
#include "store/schema.h"

#include <QHash>
#include <QLocale>
#include <tuple>

namespace {

FieldDef textField(const QString& name, bool hidden = false) {
    FieldDef d;
    d.name = name;
    d.hidden = hidden;
    return d;
}

// Captions of the contract's columns where the editor's label says more than the column name.
const QHash<QString, QString>& editorCaptions() {
    static const QHash<QString, QString> captions{
        {QStringLiteral("SCNum"), QStringLiteral("往来单位")},
        {QStringLiteral("录入"), QStringLiteral("录入人")},
        {QStringLiteral("修改"), QStringLiteral("修改人")},
        {QStringLiteral("开始日期"), QStringLiteral("合同开始日期")},
        {QStringLiteral("截止日期"), QStringLiteral("合同截止日期")},
        {QStringLiteral("文件位置"), QStringLiteral("合同文件")},
    };
    return captions;
}

const QString Size = QStringLiteral("大小");

// "46.7 MB（48,968,499 字节）": the file's size as its list shows it, and exactly.
QString sizeShown(const QVariant& stored) {
    if (stored.isNull())
        return {};
    // Null stays empty; otherwise the short size text is followed by the exact byte count, grouped
    // by the Chinese locale.
    const qint64 bytes = stored.toLongLong();
    return QStringLiteral("%1（%2 字节）")
        .arg(ContractFiles::sizeText(bytes),
             QLocale(QLocale::Chinese, QLocale::China).toString(bytes));
}

} // namespace

HistoryList::HistoryList(TDMod& dm, QObject* parent) : QObject(parent), m_dm(dm) {
    m_rows = new Dataset(dm.database(), QStringLiteral("TBXiuGai"), this);
    for (const char* name : {"时间", "操作员", "操作", "合同编号"})
        m_rows->addField(textField(QString::fromUtf8(name)));
    FieldDef item = textField(QStringLiteral("项目"));
    // The calculations read the hidden 对象 and 字段 columns through Record, so every query must yield
    // them.
    item.calculate = [this](const Record& r) {
        return QVariant(
            itemTitle(r.asString(QStringLiteral("对象")), r.asString(QStringLiteral("字段"))));
    };
    m_rows->addField(item);
    FieldDef instalment = textField(QStringLiteral("款项"));
    instalment.calculate = [this](const Record& r) { return QVariant(instalmentShown(r)); };
    m_rows->addField(instalment);
    // The old and new values share one calculation; each names its stored-value column and the
    // column holding the partner's name at that time.
    for (const auto& [title, stored, name] :
         {std::tuple{"原值", "存储原值", "原值名称"}, std::tuple{"新值", "存储新值", "新值名称"}}) {
        FieldDef value = textField(QString::fromUtf8(title));
        const QString column = QString::fromUtf8(stored);
        const QString nameColumn = QString::fromUtf8(name);
        value.calculate = [this, column, nameColumn](const Record& r) {
            return shown(r.value(column), r.value(nameColumn), r.asString(QStringLiteral("对象")),
                         r.asString(QStringLiteral("字段")));
        };
        m_rows->addField(value);
    }
    // These hidden fields match the aliases the SELECT in read yields, one for each raw column the
    // calculations read.
    for (const char* name : {"ID", "对象", "字段", "存储原值", "存储新值", "原值名称", "新值名称",
                             "款项日期", "款项金额"})
        m_rows->addField(textField(QString::fromUtf8(name), true));
}

void HistoryList::readContract(const QVariant& compactId) {
    read(QStringLiteral("h.CompactID = ?"), compactId);
}

void HistoryList::readNumber(const QString& number) {
    // A number finds every contract that has any history row under that number, and then brings
    // all of that contract's rows.
    read(QStringLiteral("h.CompactID IN (SELECT CompactID FROM %1 WHERE 合同编号 = ?)")
             .arg(Schema::HistoryTable),
         number);
}

// The action and the subject make one word: "修改合同", "增加应收款", "删除应付款".
void HistoryList::read(const QString& condition, const QVariant& value) {
    // Unless deleted contracts are shown, only rows of contracts still in Compact are kept. The
    // brackets stop an OR inside the condition from escaping the AND.
    const QString kept =
        m_deletedShown ? condition
                       : QStringLiteral("(%1) AND h.CompactID IN (SELECT CompactID FROM Compact)")
                             .arg(condition);
    // Rows come newest first by ID. The one bind value means each condition must hold exactly one
    // placeholder.
    m_rows->setSql(QStringLiteral("SELECT h.ID, h.时间, h.操作员, h.操作 || h.对象 AS 操作, "
                                  "h.合同编号, h.对象, h.字段, h.原值 AS 存储原值, "
                                  "h.新值 AS 存储新值, h.原值名称, h.新值名称, h.款项日期, "
                                  "h.款项金额 FROM %1 h WHERE %2 ORDER BY h.ID DESC")
                       .arg(Schema::HistoryTable, kept),
                   {value});
    m_rows->open();
}

QString HistoryList::itemTitle(const QString& subject, const QString& column) const {
    // File rows use their column name as the title, except the checksum column, which gets a title
    // naming its hash.
    if (subject == ContractHistory::File)
        return column == QStringLiteral("校验") ? QStringLiteral("校验值（SHA-256）") : column;
    // Receivable and payable rows take their titles from TBSKJiLu and TBFKJiLu; any other subject
    // takes them from TBCompacter.
    Dataset* source = subject == ContractHistory::Receivable ? m_dm.TBSKJiLu
                      : subject == ContractHistory::Payable  ? m_dm.TBFKJiLu
                                                             : m_dm.TBCompacter;
    // For contract rows, the editor's caption is used in preference to the field title.
    if (subject == ContractHistory::Contract)
        if (auto it = editorCaptions().constFind(column); it != editorCaptions().constEnd())
            return it.value();
    const Field* field = source->findField(column);
    // Columns the dataset does not know keep their raw name.
    return field ? field->title() : column;
}

// Stored values come back as text; the column's type says how the program shows them. A
// partner's number comes with the name it had then.
QVariant HistoryList::shown(const QVariant& stored, const QVariant& name, const QString& subject,
                            const QString& column) const {
    // The file size is matched without regard to case and shown by sizeShown, not by its column
    // type.
    if (subject == ContractHistory::File && column.compare(Size, Qt::CaseInsensitive) == 0)
        return sizeShown(stored);
    const QString text = typed(stored, column);
    // The name is added only when both a name and a value are present; stored A01 with name X
    // gives "A01（X）".
    if (name.isNull() || text.isEmpty())
        return text;
    return QStringLiteral("%1（%2）").arg(text, name.toString());
}

QString HistoryList::typed(const QVariant& stored, const QString& column) {
    // Columns the schema gives no type are treated as String.
    const FieldType type = Schema::columnType(column).value_or(FieldType::String);
    return FieldValues::displayText(type, FieldValues::fromStore(type, stored));
}

// "应收日期 2026-10-31，应收金额 5,000.00": the instalment a row changed, as it stood then.
QString HistoryList::instalmentShown(const Record& r) const {
    const QString subject = r.asString(QStringLiteral("对象"));
    const MoneySide* side = ContractHistory::instalmentSide(subject);
    // A subject with no instalment side gives empty text.
    if (!side)
        return {};
    QStringList parts;
    for (const auto& [column, stored] : {std::pair{side->dueDate, QStringLiteral("款项日期")},
                                         std::pair{side->dueAmount, QStringLiteral("款项金额")}}) {
        const QString text = typed(r.value(stored), column);
        // Empty parts are dropped, so a row with only a date shows that part alone, with no stray
        // separator.
        if (!text.isEmpty())
            parts << itemTitle(subject, column) + u' ' + text;
    }
    return parts.join(QStringLiteral("，"));
}

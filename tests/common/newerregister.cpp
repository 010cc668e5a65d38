/*
 * Gives tests a register of the next schema version, Schema::Version + 1. It builds the SQL that
 * turns this program's register into one, and the refusal text the program should show for it,
 * both from the same number.
 */
#include "newerregister.h"

#include "store/schema.h"

namespace NewerRegister {

QStringList statements(bool server) {
    const QString next = QString::number(Schema::Version + 1);
    QStringList recorded{QStringLiteral("PRAGMA user_version = ") + next};
    if (server)
        recorded = QStringList{
            QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (Version integer NOT NULL)"),
            QStringLiteral("DELETE FROM SchemaVersion"),
            QStringLiteral("INSERT INTO SchemaVersion (Version) VALUES (%1)").arg(next)};
    return recorded + QStringList{QStringLiteral("CREATE TABLE 合同审批 (ID integer PRIMARY KEY, "
                                                 "CompactID integer, 审批人 text)"),
                                  QStringLiteral("ALTER TABLE Compact ADD COLUMN 审批状态 text")};
}

QString told() {
    return QStringLiteral("数据库来自较新版本的程序（数据库结构版本 %1，本程序支持的版本为 %2），"
                          "本程序不能使用")
        .arg(Schema::Version + 1)
        .arg(Schema::Version);
}

} // namespace NewerRegister

#include "toolrun.h"

#include <QProcess>

#ifndef QINTARA_DB_PATH
#error "tests/CMakeLists.txt passes the path of qintara-db as QINTARA_DB_PATH"
#endif

Run tool(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QINTARA_DB_PATH), args);
    if (!p.waitForFinished(300000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

#pragma once
// qintara-db run as a process, as a developer or the benchmark runner runs it.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Run {
    int code = -1; // -1 when it did not finish
    QString out, err;
};

Run tool(const QStringList& args,
         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

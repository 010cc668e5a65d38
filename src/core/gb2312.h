#pragma once
// Text lengths as the register's text fields count them: in GB2312 bytes.
#include <QString>
#include <QStringView>

namespace Gb2312 {
// ASCII counts 1 byte, any other character 2.
int byteLength(QStringView text);
// The longest leading part of the text that fits.
QString truncated(const QString& text, int maxBytes);
} // namespace Gb2312

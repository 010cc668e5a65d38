/*
 * Counts text length in bytes the way the register's GB2312 fields do, and cuts text down to fit
 * such a byte limit.
 */
#include "core/gb2312.h"

namespace Gb2312 {

int byteLength(QStringView text) {
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

QString truncated(const QString& text, int maxBytes) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        n += text.at(i).unicode() < 0x80 ? 1 : 2;
        if (n > maxBytes)
            return text.left(i);
    }
    return text;
}

} // namespace Gb2312

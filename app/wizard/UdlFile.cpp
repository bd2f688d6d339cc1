#include "UdlFile.h"

#include <QFile>

namespace {

// A Data Link file is a few hundred bytes; the file is untrusted, so no more than this is read.
constexpr qint64 kMaxUdlBytes = 64 * 1024;

constexpr char16_t kByteOrderMark = 0xFEFF;

// Compares with the prefix after upper-casing the letters a to z only.
bool StartsWithSqlOleDbProvider(const QString& line) {
    static const QString prefix = QStringLiteral("PROVIDER=SQLOLEDB");
    if (line.size() < prefix.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char16_t c = line[i].unicode();
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != prefix[i].unicode()) return false;
    }
    return true;
}

}  // namespace

QString ReadUdlConnectionString(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.read(kMaxUdlBytes);

    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    if (text.startsWith(QChar(kByteOrderMark))) text.remove(0, 1);

    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            // A line cut off by the read limit is no connection string.
            if (!file.atEnd()) return {};
            end = text.size();
        }
        const QString line = text.mid(start, end - start);
        if (line.isEmpty()) break;
        if (StartsWithSqlOleDbProvider(line)) return QString(line).remove(u'\r');
        start = end + 1;
    }
    return {};
}

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "UdlFile.h"

namespace {

const QString kHeader =
    QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n");
const QString kSqlLine = QStringLiteral(
    "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
    "Initial Catalog=WSS_Content;Data Source=srv");

enum class EEncoding { Utf16WithBom, Utf16WithoutBom, EightBit };

QByteArray Encode(const QString& text, EEncoding encoding) {
    if (encoding == EEncoding::EightBit) return text.toLatin1();
    QByteArray bytes;
    if (encoding == EEncoding::Utf16WithBom) bytes.append("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

struct UdlCase {
    const char* name;
    QString content;
    EEncoding encoding;
    QString expected;
};

class UdlFileTest : public ::testing::TestWithParam<UdlCase> {
protected:
    QString Write(const QByteArray& bytes) {
        const QString path = m_Folder.filePath(QStringLiteral("test.udl"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_Folder;
};

TEST_P(UdlFileTest, ReadsTheSqlOleDbLine) {
    const UdlCase& c = GetParam();
    EXPECT_EQ(ReadUdlConnectionString(Write(Encode(c.content, c.encoding))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UdlFileTest,
    ::testing::Values(
        UdlCase{"RealLayout", kHeader + kSqlLine + "\r\n", EEncoding::Utf16WithBom, kSqlLine},
        UdlCase{"LowerCaseProviderKeepsItsCase",
                kHeader + "provider=sqloledb.1;Integrated Security=SSPI;Data Source=x\r\n",
                EEncoding::Utf16WithBom,
                "provider=sqloledb.1;Integrated Security=SSPI;Data Source=x"},
        UdlCase{"LastLineWithoutLineBreak", kHeader + kSqlLine, EEncoding::Utf16WithBom, kSqlLine},
        UdlCase{"ProviderOnTheFirstLine", kSqlLine + "\r\n", EEncoding::Utf16WithBom, kSqlLine},
        UdlCase{"WithoutByteOrderMark", kHeader + kSqlLine + "\r\n", EEncoding::Utf16WithoutBom,
                kSqlLine},
        UdlCase{"CarriageReturnsInsideTheLineGo", kHeader + "Provider=SQLOLEDB.1;\rData Source=x\n",
                EEncoding::Utf16WithBom, "Provider=SQLOLEDB.1;Data Source=x"},
        UdlCase{"AnotherProvider",
                kHeader + "Provider=MSDASQL.1;Persist Security Info=False;Data Source=x\r\n",
                EEncoding::Utf16WithBom, QString()},
        UdlCase{"ProviderNotAtTheStartOfTheLine", kHeader + " " + kSqlLine + "\r\n",
                EEncoding::Utf16WithBom, QString()},
        UdlCase{"EightBitText", kHeader + kSqlLine + "\r\n", EEncoding::EightBit, QString()},
        UdlCase{"AnEmptyLineEndsTheReading", "[oledb]\n\n" + kSqlLine + "\n",
                EEncoding::Utf16WithBom, QString()},
        UdlCase{"EmptyFile", QString(), EEncoding::Utf16WithoutBom, QString()}),
    [](const ::testing::TestParamInfo<UdlCase>& info) { return std::string(info.param.name); });

TEST(UdlFileLimitsTest, AMissingFileOrAFolderGivesNothing) {
    QTemporaryDir folder;
    EXPECT_EQ(ReadUdlConnectionString(folder.filePath(QStringLiteral("missing.udl"))), QString());
    EXPECT_EQ(ReadUdlConnectionString(folder.path()), QString());
}

TEST(UdlFileLimitsTest, AHugeFileIsRefusedWithoutReadingItAll) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("huge.udl"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A provider line longer than any Data Link file holds, in a sparse file of 4 GiB.
    file.write(Encode(kSqlLine + QString(100000, u'x'), EEncoding::Utf16WithBom));
    ASSERT_TRUE(file.resize(qint64(4) << 30));
    file.close();
    EXPECT_EQ(ReadUdlConnectionString(path), QString());
}

}  // namespace

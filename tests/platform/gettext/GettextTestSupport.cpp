/*
 * Makes and reads gettext catalogs for the tests by running the GNU tools, so that the code under
 * test is measured against their files and not against its own. PoText writes the source text,
 * CompilePo turns it into MO bytes through a temporary folder, and MsgUnfmtEntries goes the other
 * way from a file to a map. Quoted and Unquote handle the escapes of the PO format in the two
 * directions.
 */
#include "tests/platform/gettext/GettextTestSupport.h"

#include "tests/support/TestSupport.h"

#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString Quoted(const QString& text) {
    QString s = text;
    // Backslashes must be doubled first. Done later, this would also double those added for quotes
    // and line ends, and a line end would be read back as a backslash and an n.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Gives the program 30 seconds. A failure marks the test as failed but does not stop it, so
// callers still get whatever output there was.
QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Reads one quoted PO string and the continuation lines after it.
QString Unquote(const QString& quoted) {
    QString out;
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        QChar c = quoted[i];
        // The bound keeps the closing quote from being taken as an escaped character.
        if (c == QLatin1Char('\\') && i + 2 < quoted.size()) {
            // Apart from n, r and t the character stands for itself, which covers the escaped
            // quote and backslash.
            const QChar e = quoted[++i];
            c = e == QLatin1Char('n')   ? QChar('\n')
                : e == QLatin1Char('r') ? QChar('\r')
                : e == QLatin1Char('t') ? QChar('\t')
                                        : e;
        }
        out += c;
    }
    return out;
}

} // namespace

QByteArray CompilePo(const QString& poText, const QStringList& msgfmtArguments) {
    TempDir dir;
    const QString po = dir.Write(QStringLiteral("in.po"), poText.toUtf8());
    const QString mo = dir.File(QStringLiteral("out.mo"));
    Run(QStringLiteral(JX_MSGFMT), QStringList(msgfmtArguments)
                                       << QStringLiteral("-o") << mo << po);
    // Read here because the temporary folder goes away with dir on return.
    return ReadBytes(mo);
}

QString PoText(const QStringList& entries, const QString& charset) {
    // The entry with the empty msgid is the header. Its charset is only a label: CompilePo always
    // stores the text as UTF-8, so entries under another charset should keep to ASCII.
    QString text = QStringLiteral("msgid \"\"\nmsgstr \"\"\n"
                                  "\"MIME-Version: 1.0\\n\"\n"
                                  "\"Content-Type: text/plain; charset=%1\\n\"\n"
                                  "\"Content-Transfer-Encoding: 8bit\\n\"\n")
                       .arg(charset);
    // Entries are taken in pairs; a last msgid without its msgstr is left out.
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
        text += QStringLiteral("\nmsgid %1\nmsgstr %2\n")
                    .arg(Quoted(entries[i]), Quoted(entries[i + 1]));
    return text;
}

QMap<QString, QString> MsgUnfmtEntries(const QString& moPath) {
    const QString po = QString::fromUtf8(Run(QStringLiteral(JX_MSGUNFMT), {moPath}));
    QMap<QString, QString> entries;
    // current points to the string that the next continuation line extends, and is null until the
    // first msgid.
    QString msgid, msgstr, *current = nullptr;
    bool inEntry = false;
    auto flush = [&] {
        // Nothing has been collected when the first msgid arrives, and without this check an empty
        // entry would be stored.
        if (inEntry)
            entries.insert(msgid, msgstr);
        msgid.clear();
        msgstr.clear();
        inEntry = false;
    };
    for (const QString& line : po.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("msgid "))) {
            flush();
            inEntry = true;
            current = &msgid;
            *current += Unquote(line.mid(6));
        } else if (line.startsWith(QLatin1String("msgstr "))) {
            current = &msgstr;
            *current += Unquote(line.mid(7));
        } else if (line.startsWith(QLatin1Char('"')) && current) {
            *current += Unquote(line);
        }
    }
    // No further msgid follows the last entry, so it has to be stored here.
    flush();
    return entries;
}

#include "platform/rtl/TextFile.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FullPath(const QString& fileName) {
    return fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
}

[[noreturn]] void RaiseOpenError(const QString& fullPath, int error) {
    throw EFOpenError(
        Format(QStringLiteral("Cannot open file \"%s\". %s"), {fullPath, qt_error_string(error)}));
}

[[noreturn]] void RaiseCreateError(const QString& fullPath, int error) {
    throw EFCreateError(Format(QStringLiteral("Cannot create file \"%s\". %s"),
                               {fullPath, qt_error_string(error)}));
}

// 1-based number of the line in which position pos of text lies.
int LineAt(QStringView text, qsizetype pos) {
    int line = 1;
    for (qsizetype i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') ||
            (text[i] == QLatin1Char('\r') &&
             (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
            ++line;
    }
    return line;
}

[[noreturn]] void RaiseBadEncoding(const QString& fileName, const char* encoding, int line) {
    throw EEncodingError(
        Format(QStringLiteral("File \"%s\" is marked as %s but is not valid %s (line %d)."),
               {FullPath(fileName), encoding, encoding, line}));
}

// Byte offset of the first invalid UTF-8 sequence, or -1.
qsizetype FirstInvalidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int length = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

// Every character, a U+FEFF at the start included: the mark in front of the
// bytes has been skipped already, and QString::fromUtf8 would drop a second one.
QString Utf8ToUnicode(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString DecodeUtf8(QByteArrayView bytes, const QString& fileName) {
    const qsizetype bad = FirstInvalidUtf8(bytes);
    if (bad >= 0)
        RaiseBadEncoding(fileName, "UTF-8", LineAt(Utf8ToUnicode(bytes.first(bad)), bad));
    return Utf8ToUnicode(bytes);
}

bool StartsWithMark(QByteArrayView bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
           bytes.startsWith("\xEF\xBB\xBF");
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian, const QString& fileName) {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = bigEndian ? char16_t(in[2 * i] << 8 | in[2 * i + 1])
                           : char16_t(in[2 * i + 1] << 8 | in[2 * i]);
    if (bytes.size() % 2 != 0)
        RaiseBadEncoding(fileName, "UTF-16", LineAt(text, text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QChar::isHighSurrogate(out[i]) && i + 1 < text.size() &&
            QChar::isLowSurrogate(out[i + 1]))
            ++i;
        else if (QChar::isSurrogate(out[i]))
            RaiseBadEncoding(fileName, "UTF-16", LineAt(text, i));
    }
    return text;
}

QByteArray ReadWholeFile(const QString& fileName) {
    const QString fullPath = FullPath(fileName);
    const int fd = ::open(QFile::encodeName(fullPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        RaiseOpenError(fullPath, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        RaiseOpenError(fullPath, error);
    }
    QByteArray bytes;
    bytes.resize(qMax<qsizetype>(st.st_size, 0) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            RaiseOpenError(fullPath, error);
        }
        if (got == 0)
            break;
        used += got;
    }
    ::close(fd);
    bytes.truncate(used);
    return bytes;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, size_t(qMin<qsizetype>(left, 1 << 24)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        p += written;
        left -= written;
    }
    return true;
}

// Writes in place: for existing files that are not regular files (devices, pipes).
void WriteInPlace(const QString& fullPath, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(fullPath).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        RaiseCreateError(fullPath, errno);
    const bool ok = WriteAll(fd, bytes);
    const int error = errno;
    ::close(fd);
    if (!ok)
        RaiseCreateError(fullPath, error);
}

// Writes a temporary file beside the target, then renames it over the target,
// so a failed save leaves the old file as it was.
void WriteAtomically(const QString& fullPath, const QByteArray& bytes) {
    QByteArray target = QFile::encodeName(fullPath);
    struct stat st {};
    bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        RaiseCreateError(fullPath, EISDIR);
    if (exists && !S_ISREG(st.st_mode))
        return WriteInPlace(fullPath, bytes);
    // Replace what a symbolic link points to, not the link.
    char resolved[PATH_MAX];
    if (exists && ::realpath(target.constData(), resolved))
        target = resolved;

    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temp = target.left(slash + 1) + '.' + target.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        RaiseCreateError(fullPath, errno);
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    if (ok && exists && (::fchown(fd, st.st_uid, st.st_gid) != 0))
        errno = 0; // keeping the owner is best effort
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        RaiseCreateError(fullPath, error);
    }
}

} // namespace

QString DecodeFileText(QByteArrayView bytes, const QString& fileName) {
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = DecodeUtf16(bytes.sliced(2), false, fileName);
    else if (bytes.startsWith("\xFE\xFF"))
        text = DecodeUtf16(bytes.sliced(2), true, fileName);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = DecodeUtf8(bytes.sliced(3), fileName);
    else
        text = AnsiToUnicode(bytes);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        throw EEncodingError(
            Format(QStringLiteral("File \"%s\" contains a NUL character (line %d)."),
                   {FullPath(fileName), LineAt(text, nul)}));
    return text;
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    const QChar* data = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.sliced(start, i - start).toString());
        if (c == QLatin1Char('\r') && i + 1 < n && data[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.sliced(start).toString());
    return lines;
}

QByteArray EncodeLinesForFile(const QStringList& lines) {
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    bool lossless = false;
    QByteArray bytes = UnicodeToAnsi(text, &lossless);
    // ANSI text that begins like a byte-order mark ("ÿþ", "þÿ", "ï»¿") would be
    // read back in another encoding: it is written as UTF-8 with its mark too.
    if (lossless && !StartsWithMark(bytes))
        return bytes;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QStringList LoadLinesFromFile(const QString& fileName) {
    return SplitLines(DecodeFileText(ReadWholeFile(fileName), fileName));
}

void SaveLinesToFile(const QStringList& lines, const QString& fileName) {
    const QByteArray bytes = EncodeLinesForFile(lines);
    WriteAtomically(FullPath(fileName), bytes);
}

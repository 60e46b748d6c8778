#include "platform/rtl/TextFile.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileErrors.h"
#include "platform/rtl/FileReplace.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FullPath(const QString& fileName) {
    return fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
}

// A file open for reading, closed when it goes; failures raise EFOpenError.
class TFileForReading {
public:
    explicit TFileForReading(const QString& fileName)
        : FFullPath(FullPath(fileName)) {
        FFd = ::open(QFile::encodeName(FFullPath).constData(), O_RDONLY | O_CLOEXEC);
        Check();
    }
    // What the open descriptor fd reads from where it stands, named name in
    // errors; fd itself stays open.
    TFileForReading(int fd, const QString& name)
        : FFullPath(name) {
        FFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        Check();
    }
    TFileForReading(const TFileForReading&) = delete;
    TFileForReading& operator=(const TFileForReading&) = delete;
    ~TFileForReading() { ::close(FFd); }

    // The size the file had when opened.
    qsizetype Size() const { return FSize; }

    // Reads up to size bytes into data; fewer only at the end of the file.
    qsizetype Read(char* data, qsizetype size) {
        qsizetype used = 0;
        while (used < size) {
            const ssize_t got = ::read(FFd, data + used, size_t(size - used));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                RaiseOpenError(FFullPath, errno);
            if (got == 0)
                break;
            used += got;
        }
        return used;
    }

    // What is left of the file, appended to bytes, up to its first NUL
    // character: the text is refused for that, and a stream without end
    // (/dev/zero) must not be read on. More than MaxTextFileSize bytes raise.
    void ReadRest(QByteArray& bytes) {
        for (;;) {
            const qsizetype used = bytes.size();
            const qsizetype wanted = qMax<qsizetype>(
                1, qMin(qMax<qsizetype>(used, 1 << 16), MaxTextFileSize + 1 - used));
            bytes.resize(used + wanted);
            const qsizetype got = Read(bytes.data() + used, wanted);
            bytes.truncate(used + got);
            const qsizetype end = EndAfterNul(bytes, used);
            if (end >= 0)
                return bytes.truncate(end);
            if (bytes.size() > MaxTextFileSize)
                RaiseTooLarge();
            if (got < wanted)
                return;
        }
    }

private:
    // Raises for a descriptor that could not be had, a folder and a file
    // over the size limit.
    void Check() {
        if (FFd < 0)
            RaiseOpenError(FFullPath, errno);
        struct stat st {};
        if (::fstat(FFd, &st) != 0 || S_ISDIR(st.st_mode)) {
            const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(FFd);
            RaiseOpenError(FFullPath, error);
        }
        if (S_ISREG(st.st_mode) && st.st_size > MaxTextFileSize) {
            ::close(FFd);
            RaiseTooLarge();
        }
        // What is not a regular file (a pipe, a device) is read as a stream.
        FSize = S_ISREG(st.st_mode) ? qMax<qsizetype>(st.st_size, 0) : 0;
    }

    [[noreturn]] void RaiseTooLarge() const {
        RaiseFileTooLarge(FFullPath, int(MaxTextFileSize >> 20));
    }

    // Where the text of bytes ends for its first NUL character at or after
    // position from: just behind it; -1 when there is none there. Marked as
    // UTF-16, a NUL is two zero bytes at an even distance from the mark.
    static qsizetype EndAfterNul(QByteArrayView bytes, qsizetype from) {
        if (!bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")) {
            const qsizetype nul = bytes.indexOf('\0', from);
            return nul < 0 ? -1 : nul + 1;
        }
        for (qsizetype i = qMax<qsizetype>(2, from & ~qsizetype(1)); i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                return i + 2;
        }
        return -1;
    }

    QString FFullPath;
    int FFd = -1;
    qsizetype FSize = 0;
};

// Bytes encoded before they are written out.
constexpr qsizetype ChunkSize = qsizetype(1) << 20;

// Follows the bytes written and tells whether they would be read back as
// UTF-8 holding more than ASCII: Windows-1252 bytes that would, must not be
// written as they are. Stops looking at the first byte that is no UTF-8.
class TUtf8ReadBack {
public:
    void Feed(QByteArrayView bytes) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i < n && !FInvalid; ++i) {
            if (FNeed == 0) {
                i += FirstNonAscii(bytes.sliced(i));
                if (i < n)
                    Lead(p[i]);
            } else if (p[i] < FLow || p[i] > FHigh) {
                FInvalid = true;
            } else {
                --FNeed;
                FLow = 0x80;
                FHigh = 0xBF;
            }
        }
    }
    bool ReadsAsUtf8() const { return !FInvalid && FNeed == 0 && FBeyondAscii; }

private:
    // The first byte of a sequence: how many follow, and the range of the next.
    void Lead(unsigned char b) {
        if (b < 0x80)
            return;
        FBeyondAscii = true;
        if (b >= 0xC2 && b <= 0xDF)
            FNeed = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            FNeed = 2;
        else if (b >= 0xF0 && b <= 0xF4)
            FNeed = 3;
        else
            FInvalid = true;
        // No overlong forms, no surrogates, nothing above U+10FFFF.
        if (b == 0xE0)
            FLow = 0xA0;
        else if (b == 0xED)
            FHigh = 0x9F;
        else if (b == 0xF0)
            FLow = 0x90;
        else if (b == 0xF4)
            FHigh = 0x8F;
    }

    int FNeed = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
    bool FBeyondAscii = false;
    bool FInvalid = false;
};

// What the bytes of a file are written in.
enum TOutput {
    eoAnsi,         // Windows-1252
    eoUtf8,         // UTF-8, with a mark only before a text that begins with U+FEFF
    eoUtf8WithMark, // UTF-8 behind its mark
};

// Encodes lines, each followed by CR LF, in one of the outputs into a file or
// a byte sink piece by piece or, without either, all into memory.
// Windows-1252 stops at the first character it cannot hold, and fails when
// its bytes begin like a mark or would be read as UTF-8: then the lines are
// encoded again, in UTF-8 with its mark.
class TLineEncoder final : public TLineSink {
public:
    enum TResult { erDone, erNeedsUtf8, erWriteFailed };

    TLineEncoder(TOutput output, int fd, TByteSink* sink, TLineBreak lineBreak)
        : FOutput(output)
        , FFd(fd)
        , FSink(sink)
        , FCrLf(lineBreak == TLineBreak::CrLf) {
        if (output == eoUtf8WithMark)
            Append(Utf8Mark);
    }

    void AppendLine(QUtf8StringView line) override {
        // Without a mark the reader would take a leading U+FEFF for one.
        if (FFirstLine && FOutput == eoUtf8 &&
            QByteArrayView(line.data(), line.size()).startsWith(Utf8Mark))
            Append(Utf8Mark);
        FFirstLine = false;
        // A line given with CR LF breaks of its own is written as the lines
        // it holds when the breaks are LF.
        if (FCrLf || NextBreak(line, 0) == line.size())
            return AppendOneLine(line);
        TLineSplitter lines(line);
        for (QUtf8StringView part; lines.Next(part);)
            AppendOneLine(part);
    }

    TResult Finish() {
        FeedReadBack();
        if (FResult == erDone && FOutput == eoAnsi && FReadBack.ReadsAsUtf8())
            FResult = erNeedsUtf8;
        if (FResult == erDone)
            Flush();
        return FResult;
    }
    int Error() const { return FError; }
    QByteArray TakeBytes() {
        FBytes.truncate(FUsed);
        return std::move(FBytes);
    }

private:
    void AppendOneLine(QUtf8StringView line) {
        while (line.size() > ChunkSize && FResult == erDone) {
            qsizetype size = ChunkSize;
            // A character stays in one piece.
            while ((static_cast<unsigned char>(line.data()[size]) & 0xC0) == 0x80)
                --size;
            Append(line.first(size), false);
            line = line.sliced(size);
        }
        Append(line, true);
    }

    // Room for size more bytes at FBytes.data() + FUsed; what is encoded
    // already goes to the file or the sink first when there is one. The room
    // grows with the text (most are small), to a chunk when it goes out.
    char* Room(qsizetype size) {
        if (FUsed + size > FBytes.size()) {
            const bool streams = FFd >= 0 || FSink;
            if (streams && FUsed >= ChunkSize)
                Flush();
            if (FUsed + size > FBytes.size()) {
                qsizetype room = qMax(2 * FBytes.size(), qsizetype(4096));
                if (streams)
                    room = qMin(room, ChunkSize + 64);
                FBytes.resize(qMax(room, FUsed + size));
            }
        }
        return FBytes.data() + FUsed;
    }

    void Append(QByteArrayView bytes) {
        std::memcpy(Room(bytes.size()), bytes.data(), size_t(bytes.size()));
        FUsed += bytes.size();
    }

    void Append(QUtf8StringView text, bool lineEnds) {
        if (FResult != erDone)
            return;
        // Windows-1252 too is copied as UTF-8 first (FeedReadBack turns it).
        char* out = Room(text.size() + 2);
        if (!text.isEmpty())
            std::memcpy(out, text.data(), size_t(text.size()));
        FUsed += text.size();
        if (lineEnds)
            EndLine();
    }

    // The break behind a line; Room has left space for it.
    void EndLine() {
        if (FCrLf) {
            FBytes.data()[FUsed] = '\r';
            FBytes.data()[FUsed + 1] = '\n';
            FUsed += 2;
        } else {
            FBytes.data()[FUsed++] = '\n';
        }
    }

    // The lines copied since the last look are turned into Windows-1252 where
    // they stand (it takes no more bytes; they end between characters) and
    // go to FReadBack. Most are ASCII, the same bytes in both.
    void FeedReadBack() {
        if (FOutput != eoAnsi || FResult != erDone)
            return;
        const QByteArrayView fresh(FBytes.constData() + FFed, FUsed - FFed);
        if (FirstNonAscii(fresh) < fresh.size()) {
            qsizetype size = 0;
            if (!Utf8ToAnsiInto(fresh, FBytes.data() + FFed, &size)) {
                FResult = erNeedsUtf8;
                return;
            }
            FUsed = FFed + size;
        }
        FReadBack.Feed(QByteArrayView(FBytes.constData() + FFed, FUsed - FFed));
        FFed = FUsed;
    }

    void Flush() {
        FeedReadBack();
        if (FResult != erDone)
            return;
        if (FOutput == eoAnsi && !FFlushed &&
            StartsWithMark(QByteArrayView(FBytes.constData(), FUsed))) {
            FResult = erNeedsUtf8;
            return;
        }
        if (FSink) {
            FSink->Take(QByteArrayView(FBytes.constData(), FUsed));
            FFlushed = true;
            FUsed = 0;
            FFed = 0;
            return;
        }
        if (FFd < 0)
            return;
        if (!WriteAll(FFd, FBytes.constData(), FUsed)) {
            FError = errno;
            FResult = erWriteFailed;
        }
        StartWritingBack(FFd);
        FFlushed = true;
        FUsed = 0;
        FFed = 0;
    }

    static constexpr QByteArrayView Utf8Mark{"\xEF\xBB\xBF"};

    TOutput FOutput;
    int FFd;
    TByteSink* FSink;
    bool FCrLf;
    QByteArray FBytes; // its size is the room; FUsed bytes of it are encoded
    qsizetype FUsed = 0;
    qsizetype FFed = 0; // of FUsed, the bytes turned and seen by FReadBack
    bool FFlushed = false;
    bool FFirstLine = true;
    TUtf8ReadBack FReadBack;
    TResult FResult = erDone;
    int FError = 0;
};

// Encodes what writeLines hands out into fd, else sink, else *bytes: UTF-8,
// or for lines read as Windows-1252 Windows-1252 when that gives the same
// text back, else UTF-8 with a mark. False, with errno set, when writing failed.
bool EncodeLines(const TLineWriter& writeLines, TTextEncoding readAs, TLineBreak lineBreak, int fd,
                 QByteArray* bytes, TByteSink* sink = nullptr) {
    static constexpr TOutput AnsiFirst[] = {eoAnsi, eoUtf8WithMark};
    static constexpr TOutput Utf8Only[] = {eoUtf8};
    const std::span<const TOutput> outputs =
        readAs == teAnsi ? std::span<const TOutput>(AnsiFirst) : std::span<const TOutput>(Utf8Only);
    for (std::size_t attempt = 0; attempt < outputs.size(); ++attempt) {
        if (attempt > 0 && fd >= 0 && (::lseek(fd, 0, SEEK_SET) != 0 || ::ftruncate(fd, 0) != 0))
            return false;
        if (attempt > 0 && sink)
            sink->Restart();
        TLineEncoder encoder(outputs[attempt], fd, sink, lineBreak);
        writeLines(encoder);
        switch (encoder.Finish()) {
        case TLineEncoder::erDone:
            if (bytes)
                *bytes = encoder.TakeBytes();
            return true;
        case TLineEncoder::erWriteFailed:
            errno = encoder.Error();
            return false;
        case TLineEncoder::erNeedsUtf8:
            break;
        }
    }
    return false; // not reached: UTF-8 holds every text
}

TLineWriter LinesOf(const QStringList& lines) {
    return [&lines](TLineSink& sink) {
        for (const QString& line : lines)
            sink.AppendLine(QUtf8StringView(line.toUtf8()));
    };
}

QByteArray LoadBytes(TFileForReading& file) {
    // One byte more than the size tells whether the file has grown.
    QByteArray bytes(file.Size() + 1, Qt::Uninitialized);
    AdviseLargePages(bytes.data(), bytes.size());
    bytes.truncate(file.Read(bytes.data(), bytes.size()));
    if (bytes.size() > file.Size())
        file.ReadRest(bytes);
    return bytes;
}

} // namespace

QByteArray EncodeLinesForFile(const QStringList& lines, TTextEncoding readAs) {
    return EncodeLinesForFileFrom(LinesOf(lines), readAs);
}

QByteArray EncodeLinesForFileFrom(const TLineWriter& writeLines, TTextEncoding readAs,
                                  TLineBreak lineBreak) {
    QByteArray bytes;
    EncodeLines(writeLines, readAs, lineBreak, -1, &bytes);
    return bytes;
}

QStringList LoadLinesFromFile(const QString& fileName) {
    return LoadTextLinesFromFile(fileName).ToStringList();
}

TTextLines LoadTextLinesFromFile(const QString& fileName) {
    try {
        TFileForReading file(fileName);
        return TextLinesFromBytes(LoadBytes(file), fileName);
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(FullPath(fileName));
    }
}

TTextLines LoadTextLinesFromDescriptor(int fd, const QString& fileName) {
    try {
        TFileForReading file(fd, FullPath(fileName));
        return TextLinesFromBytes(LoadBytes(file), fileName);
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(FullPath(fileName));
    }
}

TTextLines TextLinesFromBytes(QByteArray bytes, const QString& fileName) {
    TTextEncoding readAs = teUtf8;
    QByteArray text = DecodeToUtf8(std::move(bytes), fileName, &readAs);
    return TTextLines::OfUtf8(std::move(text), readAs);
}

QByteArray LoadBytesFromFile(const QString& fileName) {
    try {
        TFileForReading file(fileName);
        return LoadBytes(file);
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(FullPath(fileName));
    }
}

QByteArray LoadBytesFromDescriptor(int fd, const QString& name) {
    try {
        TFileForReading file(fd, name);
        return LoadBytes(file);
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(name);
    }
}

void SaveLinesToFile(const QStringList& lines, const QString& fileName, TTextEncoding readAs) {
    SaveLinesToFileFrom(LinesOf(lines), fileName, readAs);
}

void EncodeLinesInto(const TLineWriter& writeLines, TByteSink& sink, TTextEncoding readAs,
                     TLineBreak lineBreak) {
    EncodeLines(writeLines, readAs, lineBreak, -1, nullptr, &sink);
}

void SaveLinesToFileFrom(const TLineWriter& writeLines, const QString& fileName,
                         TTextEncoding readAs, TLineBreak lineBreak) {
    ReplaceFileContent(FullPath(fileName), [&writeLines, readAs, lineBreak](int fd) {
        return EncodeLines(writeLines, readAs, lineBreak, fd, nullptr);
    });
}

void SaveLinesToFileFrom(const TLineWriter& writeLines, const THeldFile& file, TTextEncoding readAs,
                         TLineBreak lineBreak) {
    ReplaceFileContent(file, [&writeLines, readAs, lineBreak](int fd) {
        return EncodeLines(writeLines, readAs, lineBreak, fd, nullptr);
    });
}

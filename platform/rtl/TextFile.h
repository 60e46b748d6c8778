#pragma once

#include "platform/rtl/TextCodec.h"
#include "platform/rtl/TextLines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class THeldFile;

// The rules by which every list of lines is loaded from and saved to a file.
//
// Reading: the bytes are decoded as TextCodec.h says into UTF-8, kept as the
// text of a TTextLines (TextLines.h).
//
// A file that is not a regular file (a pipe, a device, a process
// substitution) is read as a stream. A file of more than MaxTextFileSize
// bytes, or one there is not enough memory for, is an EReadError naming it.
//
// Writing: every line followed by CR LF (or LF alone when asked), in UTF-8
// without a mark; a text read as Windows-1252 goes back in Windows-1252.
// Whatever is written reads back as the same text: UTF-8 that begins with
// U+FEFF gets a mark, and Windows-1252 that cannot hold the text, whose bytes
// would begin like a mark or would read as UTF-8 is written as UTF-8 with a
// mark instead. The file is replaced as ReplaceFileContent does it: all or
// nothing, keeping what the old file was.

// The largest file the rules read: 2 GiB.
constexpr qsizetype MaxTextFileSize = qsizetype(1) << 31;

// Raises EFOpenError "Cannot open file \"<full path>\". <system text>", and
// EReadError for a file too large.
QStringList LoadLinesFromFile(const QString& fileName);
// The same, keeping the text whole, as UTF-8.
TTextLines LoadTextLinesFromFile(const QString& fileName);
// The same for what the open descriptor fd of the file fileName reads from
// where it stands (a file held from reading to writing).
TTextLines LoadTextLinesFromDescriptor(int fd, const QString& fileName);
// The same for bytes read elsewhere (standard input), named fileName in errors.
TTextLines TextLinesFromBytes(QByteArray bytes, const QString& fileName);
// The bytes of the file as they are, with the same errors.
QByteArray LoadBytesFromFile(const QString& fileName);
// The same for what the open descriptor fd reads from where it stands (a
// standard stream), named name in errors.
QByteArray LoadBytesFromDescriptor(int fd, const QString& name);

// readAs: how the lines were read (teAnsi: write them in Windows-1252 again).
// Raises EFCreateError "Cannot create file \"<full path>\". <system text>"
// and, when writing fails, EWriteError "Cannot write file ...".
void SaveLinesToFile(const QStringList& lines, const QString& fileName,
                     TTextEncoding readAs = teUtf8);
// The same for lines that writeLines hands out; they are encoded and written
// piece by piece, never held as one text.
void SaveLinesToFileFrom(const TLineWriter& writeLines, const QString& fileName,
                         TTextEncoding readAs = teUtf8, TLineBreak lineBreak = TLineBreak::CrLf);
// The same into a file held since it was read (see THeldFile).
void SaveLinesToFileFrom(const TLineWriter& writeLines, const THeldFile& file,
                         TTextEncoding readAs = teUtf8, TLineBreak lineBreak = TLineBreak::CrLf);

// Takes the bytes of encoded lines a piece at a time, as they are made.
class TByteSink {
public:
    virtual ~TByteSink() = default;
    virtual void Take(QByteArrayView bytes) = 0;
    // What was taken is void: the lines are encoded again from their start
    // (Windows-1252 that turned out not to hold them, in UTF-8 with a mark).
    virtual void Restart() = 0;
};

// The encoding step on its own.
QByteArray EncodeLinesForFile(const QStringList& lines, TTextEncoding readAs = teUtf8);
QByteArray EncodeLinesForFileFrom(const TLineWriter& writeLines, TTextEncoding readAs = teUtf8,
                                  TLineBreak lineBreak = TLineBreak::CrLf);
// The same bytes handed to sink in pieces, never held as one text.
void EncodeLinesInto(const TLineWriter& writeLines, TByteSink& sink, TTextEncoding readAs = teUtf8,
                     TLineBreak lineBreak = TLineBreak::CrLf);

/*
 * Expands the folders among the arguments into the files below them. For each folder Git is asked
 * once for a listing; a recursive walk then reads the disk, keeps what the listing allows and
 * sorts the paths. Without a listing nothing is filtered out as ignored. Duplicates stay: a file
 * named twice, or named and also found in a folder, is returned twice.
 */
#include "src/u_FileWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// The files below folder Git does not ignore and the folders that hold
// them, relative to folder; none when folder lies in no Git work tree (or
// Git cannot be run).
struct TGitView {
    QSet<QString> Files;
    QSet<QString> Folders;
};

std::optional<TGitView> GitViewOf(const QString& folder) {
    QProcess git;
    git.setStandardInputFile(QProcess::nullDevice());
    git.setStandardErrorFile(QProcess::nullDevice());
    // With -z names come unquoted, each ended by a NUL, so unusual letters and line breaks
    // survive. Tracked files are listed even where an ignore rule matches them.
    git.start(QStringLiteral("git"),
              {QStringLiteral("-C"), folder, QStringLiteral("ls-files"), QStringLiteral("-z"),
               QStringLiteral("--cached"), QStringLiteral("--others"),
               QStringLiteral("--exclude-standard")});
    if (!git.waitForFinished(-1) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0)
        return std::nullopt;
    TGitView view;
    for (const QByteArray& name : git.readAllStandardOutput().split('\0')) {
        if (name.isEmpty())
            continue;
        const QString file = QFile::decodeName(name);
        view.Files.insert(file);
        // "a/b/c.ini" adds "a/b", then "a"; the walk needs every parent to get down to the file.
        for (qsizetype slash = file.lastIndexOf(u'/'); slash > 0;
             slash = file.lastIndexOf(u'/', slash - 1))
            view.Folders.insert(file.left(slash));
    }
    return view;
}

bool IsIniName(const QString& name) {
    return name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive);
}

class TFolderWalk {
public:
    TFolderWalk(const QString& root, const TMarkedFile& marked)
        : FRoot(root)
        , FMarked(marked)
        , FGit(GitViewOf(root)) {}

    QStringList Files() {
        Walk(QString());
        // Walk order differs from path order: the walk enters "a" before "a-b", but "a-b/x.ini"
        // sorts before "a/x.ini".
        std::sort(FFiles.begin(), FFiles.end());
        return FFiles;
    }

private:
    // relative: the folder below the root, empty for the root itself.
    void Walk(const QString& relative) {
        const QDir dir(relative.isEmpty() ? FRoot : QDir(FRoot).filePath(relative));
        const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot,
                                                        QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString path =
                relative.isEmpty() ? entry.fileName() : relative + u'/' + entry.fileName();
            if (entry.fileName().startsWith(u'.'))
                continue;
            if (entry.isDir()) {
                // A folder link could lead back to a parent and never end. A submodule is listed
                // as a single entry, not as a folder, so it is not entered.
                if (!entry.isSymLink() && (!FGit || FGit->Folders.contains(path)))
                    Walk(path);
            } else if (!FGit || FGit->Files.contains(path)) {
                const QString file = QDir::cleanPath(FRoot + u'/' + path);
                if (IsIniName(entry.fileName()) || FMarked(file))
                    FFiles.append(file);
            }
        }
    }

    QString FRoot;
    const TMarkedFile& FMarked;
    std::optional<TGitView> FGit;
    QStringList FFiles;
};

} // namespace

QStringList FilesToFormat(const QStringList& arguments, const TMarkedFile& marked) {
    QStringList files;
    for (const QString& argument : arguments) {
        // "-" stays standard input even when a folder has that name.
        if (argument != QLatin1String("-") && QFileInfo(argument).isDir())
            files += TFolderWalk(argument, marked).Files();
        else
            files.append(argument);
    }
    return files;
}

/*
 * Covers the builder for file filter strings and the open and save dialogs that use such strings.
 * The builder collects entries and Value joins them as description and mask pairs separated by
 * bars; QtNameFilters turns that string into the list Qt expects. The dialog tests queue a handler
 * first and then call the modal function, which runs the handler on the dialog it opens. The
 * handler records what the dialog looks like, then types a name or cancels, and the test compares
 * the record with the arguments.
 */
#include "libs/jxkit/src/u_jxDialogUtils.h"

#include "platform/toolkit/ModalDialogs.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TBuilderRef = IjxFileFilterBuilder::TRef;

// One builder run: the two creation arguments, the calls that add entries, and the complete string
// expected. Name becomes part of the test name, so it must be unique and made of letters and
// digits.
struct TFilterCase {
    const char* Name;
    bool IncludeAllFiles;
    const char* AllSupported;
    std::function<void(const TBuilderRef&)> Add;
    const char* Expected;
};

// The rows fix the order of the parts: the combined entry first, then the added entries in call
// order, then "all files". The combined entry joins the masks of the added entries with semicolons
// and leaves out the "*" of "all files". Duplicates stay: AddPicture contributes *.jpg through
// both its picture entry and its JPEG entry, so it appears twice. With nothing added, "Supported"
// is followed by an empty mask.
const TFilterCase FilterCases[] = {
    {"NothingAtAll", false, "", [](const TBuilderRef&) {}, ""},
    {"IniWithAllFiles", true, "", [](const TBuilderRef& b) { b->AddIni(); },
     "INI files (*.INI)|*.INI|all files (*)|*"},
    {"AllSupportedComesFirst", false, "Supported",
     [](const TBuilderRef& b) { b->AddBmp()->AddTxt(); },
     "Supported|*.BMP;*.TXT|Bitmap Files (*.BMP)|*.BMP|Text files (*.TXT)|*.TXT"},
    {"AllFilesComesLast", true, "Supported", [](const TBuilderRef& b) { b->AddBmp()->AddTxt(); },
     "Supported|*.BMP;*.TXT|Bitmap Files (*.BMP)|*.BMP|Text files (*.TXT)|*.TXT"
     "|all files (*)|*"},
    {"AllSupportedOfNothing", false, "Supported", [](const TBuilderRef&) {}, "Supported|"},
    {"AllFilesOnly", true, "", [](const TBuilderRef&) {}, "all files (*)|*"},
    {"PictureAddsThreeEntries", false, "", [](const TBuilderRef& b) { b->AddPicture(); },
     "Picture files (*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg|Bitmap Files (*.BMP)|*.BMP"
     "|JPEG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg"},
    {"PictureMasksJoinedWithDuplicates", false, "Pictures",
     [](const TBuilderRef& b) { b->AddPicture(); },
     "Pictures|*.bmp;*.jpg;*.jpeg;*.BMP;*.jpg;*.jpeg"
     "|Picture files (*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg|Bitmap Files (*.BMP)|*.BMP"
     "|JPEG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg"},
    {"FilterKeepsItsDescription", false, "",
     [](const TBuilderRef& b) {
         // False leaves the description alone, even where it has parentheses of its own.
         b->AddFilter(QStringLiteral("Exactly (this)"), QStringLiteral("*.x"), false);
     },
     "Exactly (this)|*.x"},
    {"FilterWithMaskInDescription", false, "",
     [](const TBuilderRef& b) {
         // True appends the mask, which turns "Data" into "Data (*.dat;*.bin)".
         b->AddFilter(QStringLiteral("Data"), QStringLiteral("*.dat;*.bin"), true);
     },
     "Data (*.dat;*.bin)|*.dat;*.bin"},
    {"FormattedFilter", false, "",
     [](const TBuilderRef& b) {
         // Both formats are filled from the same argument list. The description uses 3 and "it",
         // while the mask needs just the 3 and ignores the rest, giving "*.p3".
         b->AddFilterFmt(QStringLiteral("Part %d of %s"), QStringLiteral("*.p%d"), {3, "it"});
     },
     "Part 3 of it (*.p3)|*.p3"},
};

class FilterStrings : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(FilterStrings, AreBuiltInOrder) {
    const TFilterCase& c = GetParam();
    const TBuilderRef builder =
        CreateFileFilterBuilder(c.IncludeAllFiles, QString::fromUtf8(c.AllSupported));
    c.Add(builder);
    EXPECT_EQ(builder->Value(), QString::fromUtf8(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(Builder, FilterStrings, ::testing::ValuesIn(FilterCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Holds a pointer to a builder method, so that one loop can call the parameterless Add methods in
// turn.
struct TTypeCase {
    TBuilderRef (IjxFileFilterBuilder::*Add)();
    const char* Description;
    const char* Mask;
};

TEST(FileTypes, HaveTheirDescriptionsAndMasks) {
    const TTypeCase cases[] = {
        {&IjxFileFilterBuilder::AddAvi, "AVI files", "*.AVI"},
        {&IjxFileFilterBuilder::AddBmp, "Bitmap Files", "*.BMP"},
        {&IjxFileFilterBuilder::AddCsv, "Comma-separated values", "*.CSV"},
        {&IjxFileFilterBuilder::AddDbf, "DBase tables", "*.DBF"},
        {&IjxFileFilterBuilder::AddEmf, "Windows Enhanced Metafile", "*.EMF"},
        {&IjxFileFilterBuilder::AddExe, "Executable Files", "*.EXE"},
        {&IjxFileFilterBuilder::AddGif, "GIF Image", "*.GIF"},
        {&IjxFileFilterBuilder::AddHtml, "Hypertext Markup Language", "*.html"},
        {&IjxFileFilterBuilder::AddIni, "INI files", "*.INI"},
        {&IjxFileFilterBuilder::AddJpg, "JPEG Files", "*.jpg;*.jpeg"},
        {&IjxFileFilterBuilder::AddLog, "Log files", "*.LOG"},
        {&IjxFileFilterBuilder::AddMdb, "Microsoft Access Databases", "*.mdb"},
        {&IjxFileFilterBuilder::AddOdt, "Open Document Text", "*.ODT"},
        {&IjxFileFilterBuilder::AddOds, "Open Document Spreadsheet", "*.ODS"},
        {&IjxFileFilterBuilder::AddPdf, "Portable Document Format", "*.PDF"},
        {&IjxFileFilterBuilder::AddRtf, "Rich Text Format", "*.RTF"},
        {&IjxFileFilterBuilder::AddTif, "Tagged Image File Format", "*.TIF;*.TIFF"},
        {&IjxFileFilterBuilder::AddTxt, "Text files", "*.TXT"},
        {&IjxFileFilterBuilder::AddXml, "Extensible Markup Language", "*.XML"},
        {&IjxFileFilterBuilder::AddXls, "Microsoft Excel File Format", "*.XLS"},
    };
    for (const TTypeCase& c : cases) {
        // A new builder for each row keeps the entries of earlier rows out of the value.
        const TBuilderRef builder = CreateFileFilterBuilder(false, QString());
        const QString mask = QString::fromUtf8(c.Mask);
        // The method must return the builder it was called on and not a copy, or chained calls
        // would add to another object.
        EXPECT_EQ(((*builder).*c.Add)(), builder);
        EXPECT_EQ(builder->Value(), QString::fromUtf8(c.Description) + QStringLiteral(" (") + mask +
                                        QStringLiteral(")|") + mask);
    }
}

TEST(Builder, ValueLeavesTheBuilderAsItIs) {
    const TBuilderRef builder = CreateFileFilterBuilder(true, QStringLiteral("Both"));
    builder->AddIni();
    const QString first = builder->Value();
    // Asking twice must not append the combined entry or "all files" a second time.
    EXPECT_EQ(builder->Value(), first);
    // An entry added after Value still lands before "all files", and its mask joins the combined
    // entry.
    builder->AddLog();
    EXPECT_EQ(builder->Value(), QStringLiteral("Both|*.INI;*.LOG|INI files (*.INI)|*.INI"
                                               "|Log files (*.LOG)|*.LOG|all files (*)|*"));
}

TEST(Builder, DiesWithItsLastReference) {
    std::weak_ptr<IjxFileFilterBuilder> watch;
    {
        const TBuilderRef builder = CreateFileFilterBuilder(false, QString());
        // The chained calls return further references, which are temporary and gone after this
        // statement. A builder that stored a reference to itself would outlive the block and fail
        // the last check.
        watch = builder->AddIni()->AddTxt();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

TEST(Builder, AFormatThatDoesNotFitItsArgumentsIsAConvertError) {
    const TBuilderRef builder = CreateFileFilterBuilder(false, QString());
    EXPECT_THROW(builder->AddFilterFmt(QStringLiteral("%d"), QStringLiteral("*.x"), {"text"}),
                 EConvertError);
    // The failed call must leave no half-made entry behind.
    EXPECT_EQ(builder->Value(), QString());
}

TEST(QtNameFilters, PutThePatternsInParenthesesBehindTheDescription) {
    // Each pair becomes one entry, with the semicolons between masks replaced by blanks:
    // "Pictures|*.bmp;*.jpg" gives "Pictures (*.bmp *.jpg)". A mask already in the description
    // stays, so the INI entry shows it twice.
    EXPECT_EQ(QtNameFilters(QStringLiteral("INI files (*.INI)|*.INI|Pictures|*.bmp;*.jpg")),
              QStringList({QStringLiteral("INI files (*.INI) (*.INI)"),
                           QStringLiteral("Pictures (*.bmp *.jpg)")}));
    EXPECT_TRUE(QtNameFilters(QString()).isEmpty());
}

// Runs a file dialog answered by answer and keeps what the dialog looked like.
class FileDialogs : public ::testing::Test {
protected:
    // Drops answers that no dialog has used, so that a failed test cannot leave one for the next
    // test.
    ~FileDialogs() override { DiscardModalAnswers(); }

    // Copies of the dialog's settings, taken while it is open, so that the checks need not touch
    // the dialog after the call has returned.
    struct TSeen {
        QFileDialog::AcceptMode AcceptMode{};
        QFileDialog::FileMode FileMode{};
        bool ConfirmsOverwrite = false;
        bool SizeGrip = false;
        QString Title;
        QStringList NameFilters;
        QString ShownFilter;
        QString Directory;
        QString Name;
        QString DefaultSuffix;
        QWidget* Parent = nullptr;
    };

    // Records the dialog, then confirms the name chosen or cancels.
    void Answer(const QString& chosen) {
        // The handler runs later, when the dialog opens, so the name is captured by value. Answer
        // must therefore be called before the function that shows the dialog.
        AnswerNextModal([this, chosen](QDialog& dialog) {
            // The cast to a reference throws if some other kind of dialog turns up.
            auto& fd = dynamic_cast<QFileDialog&>(dialog);
            FSeen.AcceptMode = fd.acceptMode();
            FSeen.FileMode = fd.fileMode();
            // Qt's option is worded negatively, hence the negation.
            FSeen.ConfirmsOverwrite = !fd.testOption(QFileDialog::DontConfirmOverwrite);
            FSeen.SizeGrip = fd.isSizeGripEnabled();
            FSeen.Title = fd.windowTitle();
            FSeen.NameFilters = fd.nameFilters();
            // The child names used here belong to Qt's own dialog widgets, so these lookups depend
            // on a dialog that is not the native one. Item 0 is the first filter as the user sees
            // it.
            FSeen.ShownFilter =
                fd.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->itemText(0);
            // Resolves symbolic links, since the temporary folder may be reached through one and
            // the paths would then differ as text.
            FSeen.Directory = QFileInfo(fd.directory().absolutePath()).canonicalFilePath();
            FSeen.Name = fd.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            FSeen.DefaultSuffix = fd.defaultSuffix();
            FSeen.Parent = fd.parentWidget();
            // An empty name stands for cancelling.
            if (chosen.isEmpty()) {
                fd.reject();
                return;
            }
            // Typed like a user; the name is taken relative to the folder shown.
            fd.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
            fd.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->buttons()
                .constFirst()
                ->click();
        });
    }

    // Qt returns an empty string for a path that does not exist, so two missing files would
    // compare as equal. Use it on existing paths.
    QString Canonical(const QString& path) const { return QFileInfo(path).canonicalFilePath(); }

    // Types a name into a shown file dialog and presses its accept button.
    static void TypeAndAccept(QFileDialog& fd, const QString& name) {
        fd.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        fd.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->buttons()
            .constFirst()
            ->click();
    }

    // The names the dialog lists in the folder it shows, once it has read them.
    static QStringList ListedNames(QFileDialog& fd, int atLeast) {
        const auto* list = fd.findChild<QListView*>(QStringLiteral("listView"));
        QStringList names;
        QElapsedTimer waited;
        waited.start();
        // Qt's file system model reads folders in the background, so the rows arrive only while
        // events are processed. The loop ends once enough names are there or after three seconds;
        // on a timeout the short list is returned and the caller's comparison fails instead of the
        // test hanging.
        do {
            QApplication::processEvents();
            // Each round starts afresh, because rows may have been added or filtered out since the
            // last one.
            names.clear();
            const QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                names.append(model->index(row, 0, list->rootIndex()).data().toString());
        } while (names.size() < atLeast && waited.elapsed() < 3000);
        // The order is by character code, so capitals come first: "README" stands before "a.INI".
        names.sort();
        return names;
    }

    TempDir FTemp;
    TSeen FSeen;
    QWidget FOwner;
    const QString FFilter = QStringLiteral("INI files (*.INI)|*.INI|all files (*)|*");
    // Builds through the builder the same string that FFilter spells out.
    static QString IniFilter() {
        return CreateFileFilterBuilder(true, QString())->AddIni()->Value();
    }
};

TEST_F(FileDialogs, OpenStartsInTheFolderOfTheNameAndReturnsTheChosenFile) {
    FTemp.Write(QStringLiteral("a.ini"), "[a]\r\n");
    const QString other = FTemp.Write(QStringLiteral("b.ini"), "[b]\r\n");
    // The variable goes in as the suggested name and comes back as the chosen one.
    QString name = FTemp.File(QStringLiteral("a.ini"));
    Answer(QStringLiteral("b.ini"));

    EXPECT_TRUE(ExecuteOpenDialog(&FOwner, QStringLiteral("Select file"), FFilter, name));
    EXPECT_EQ(Canonical(name), Canonical(other));
    EXPECT_EQ(FSeen.AcceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(FSeen.FileMode, QFileDialog::ExistingFile);
    EXPECT_TRUE(FSeen.SizeGrip);
    EXPECT_EQ(FSeen.Title, QStringLiteral("Select file"));
    EXPECT_EQ(FSeen.NameFilters, QtNameFilters(FFilter));
    // Qt's list holds "INI files (*.INI) (*.INI)". The dialog hides the last pair of parentheses,
    // which leaves the mask visible once.
    EXPECT_EQ(FSeen.ShownFilter, QStringLiteral("INI files (*.INI)"));
    EXPECT_EQ(FSeen.Directory, Canonical(FTemp.Path()));
    EXPECT_EQ(FSeen.Name, QStringLiteral("a.ini"));
    // No suffix is added on its own, so a typed name keeps its ending.
    EXPECT_EQ(FSeen.DefaultSuffix, QString());
    EXPECT_EQ(FSeen.Parent, &FOwner);
}

TEST_F(FileDialogs, OpenWithoutANameStartsWithoutFolderAndName) {
    // Qt's own choice: where a dialog starts when nobody names a folder.
    const QString ownChoice = Canonical(QFileDialog().directory().absolutePath());
    QString name;
    Answer(QString());
    EXPECT_FALSE(ExecuteOpenDialog(nullptr, QStringLiteral("Select file"), FFilter, name));
    EXPECT_EQ(FSeen.Directory, ownChoice);
    EXPECT_EQ(FSeen.Name, QString());
    EXPECT_EQ(name, QString());
}

TEST_F(FileDialogs, ACancelledDialogLeavesTheNameAsItWas) {
    QString name = FTemp.File(QStringLiteral("kept.ini"));
    const QString before = name;
    Answer(QString());
    EXPECT_FALSE(ExecuteSaveDialog(&FOwner, QStringLiteral("Save File As"), FFilter, name));
    EXPECT_EQ(name, before);
}

TEST_F(FileDialogs, SaveConfirmsOverwritingAndAcceptsANewName) {
    FTemp.Write(QStringLiteral("src.ini"), "[a]\r\n");
    QString name = FTemp.File(QStringLiteral("src.ini"));
    // This file does not exist yet, so no question about overwriting interrupts the run. The
    // confirmation itself is checked through the recorded option.
    Answer(QStringLiteral("new.ini"));

    EXPECT_TRUE(ExecuteSaveDialog(&FOwner, QStringLiteral("Save File As"), FFilter, name));
    EXPECT_EQ(name, QDir(FSeen.Directory).filePath(QStringLiteral("new.ini")));
    EXPECT_EQ(FSeen.AcceptMode, QFileDialog::AcceptSave);
    EXPECT_EQ(FSeen.FileMode, QFileDialog::AnyFile);
    EXPECT_TRUE(FSeen.ConfirmsOverwrite);
    EXPECT_TRUE(FSeen.SizeGrip);
    EXPECT_EQ(FSeen.Directory, Canonical(FTemp.Path()));
    EXPECT_EQ(FSeen.Name, QStringLiteral("src.ini"));
    EXPECT_EQ(FSeen.DefaultSuffix, QString());
}

// "all files" lists files without a dot in their name as well.
TEST_F(FileDialogs, AllFilesListsEveryFile) {
    FTemp.Write(QStringLiteral("a.INI"), "[a]\r\n");
    FTemp.Write(QStringLiteral("b.ini"), "[b]\r\n");
    FTemp.Write(QStringLiteral("README"), "text\r\n");
    FTemp.Write(QStringLiteral("notes.txt"), "text\r\n");
    QString name = FTemp.File(QStringLiteral("a.INI"));
    QStringList iniFiles, allFiles;
    // Capturing by reference is fine here, because the handler runs inside ExecuteOpenDialog
    // below, while these variables still exist.
    AnswerNextModal([&](QDialog& dialog) {
        auto& fd = dynamic_cast<QFileDialog&>(dialog);
        // Two names are awaited, since "*.INI" matches a.INI as well as b.ini.
        iniFiles = ListedNames(fd, 2);
        // The last filter is "all files"; the listing then grows to four names.
        fd.selectNameFilter(fd.nameFilters().constLast());
        allFiles = ListedNames(fd, 4);
        fd.reject();
    });
    const QString filter = IniFilter();
    ExecuteOpenDialog(&FOwner, QStringLiteral("Select file"), filter, name);
    // The dialog matches the masks in either letter case.
    EXPECT_EQ(iniFiles, (QStringList{QStringLiteral("a.INI"), QStringLiteral("b.ini")}));
    EXPECT_EQ(allFiles, (QStringList{QStringLiteral("README"), QStringLiteral("a.INI"),
                                     QStringLiteral("b.ini"), QStringLiteral("notes.txt")}));
}

// A name in a folder that does not exist is refused with a message, and the
// dialog stays open for another name.
TEST_F(FileDialogs, SaveRefusesAFolderThatDoesNotExist) {
    QString name = FTemp.File(QStringLiteral("src.ini"));
    QString message;
    bool openAfterRefusal = false;
    AnswerNextModal([&](QDialog& dialog) {
        auto& fd = dynamic_cast<QFileDialog&>(dialog);
        // The message box is modal and opens during the click below, so its answer has to be
        // queued before the name is typed.
        AnswerNextModal([&message](QDialog& box) {
            message = dynamic_cast<QMessageBox&>(box).text();
            box.accept();
        });
        TypeAndAccept(fd, FTemp.File(QStringLiteral("no/such/folder/new.ini")));
        openAfterRefusal = fd.isVisible();
        // The dialog is still open and takes a second name, this time in a folder that exists.
        TypeAndAccept(fd, FTemp.File(QStringLiteral("new.ini")));
    });
    EXPECT_TRUE(ExecuteSaveDialog(&FOwner, QStringLiteral("Save File As"), FFilter, name));
    // Zero shows that both answers were used, so the message box really appeared.
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(message, QStringLiteral("The folder \"%1\" does not exist.")
                           .arg(FTemp.File(QStringLiteral("no/such/folder"))));
    // The folder is compared and not the file, because new.ini was never written and has no
    // canonical path.
    EXPECT_EQ(Canonical(QFileInfo(name).absolutePath()), Canonical(FTemp.Path()));
    EXPECT_EQ(QFileInfo(name).fileName(), QStringLiteral("new.ini"));
}

TEST_F(FileDialogs, ANameInTheRootFolderStartsInTheRoot) {
    QString name = QStringLiteral("/x.ini");
    Answer(QString());
    ExecuteSaveDialog(nullptr, QStringLiteral("Save"), FFilter, name);
    // Cutting "/x.ini" at its last slash must leave "/" as the folder; an empty one would let Qt
    // choose its own starting place.
    EXPECT_EQ(FSeen.Directory, QStringLiteral("/"));
    EXPECT_EQ(FSeen.Name, QStringLiteral("x.ini"));
}

} // namespace

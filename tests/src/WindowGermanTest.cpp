// The main window in a German environment (LANG=de_DE.UTF-8): its captions
// come from the carried catalog, the texts of Qt's own dialogs from Qt's.
#include "src/w_DovUvavOdovaveva.h"
#include "tests/support/TestSupport.h"

#include "libs/jxkit/src/SupportStartup.h"
#include "platform/gettext/Gettext.h"

#include "platform/toolkit/ModalDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Checks the texts of the main window, and of the Qt dialogs it opens, in German and in French.
// The language is chosen while a window does not exist: LANG is set, Gettext::UseLanguage is
// called, and only then is the window built. A dialog runs inside the click that opens it, so its
// answer is queued with AnswerNextModal beforehand; the answer copies texts out of the dialog and
// the test compares them after the click. LANG belongs to the whole process, so TearDown puts it
// and the language back for the tests that follow.
class GermanWindow : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LANG", "de_DE.UTF-8");
        InitializeSupportUnits();
        Gettext::UseLanguage();
        FWindow = std::make_unique<Tf_DovUvavOdovaveva>();
    }
    void TearDown() override {
        DiscardModalAnswers();
        FWindow.reset();
        qputenv("LANG", "C");
        Gettext::UseLanguage(QStringLiteral("en"));
    }

    // Tries the kinds of control that carry a caption one after the other. A name that is not
    // found gives a null pointer, which qobject_cast passes through as null, so it ends at the
    // failure below like a control of another kind. The test then goes on with an empty string.
    QString Text(const char* name) const {
        const QObject* control = FWindow->findChild<QObject*>(QLatin1String(name));
        if (const auto* label = qobject_cast<const QLabel*>(control))
            return label->text();
        // QAbstractButton is the base of push buttons and radio buttons, so b_Close and
        // rb_ItemsAlpha are both read here.
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            return button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(control))
            return group->title();
        ADD_FAILURE() << name;
        return QString();
    }

    std::unique_ptr<Tf_DovUvavOdovaveva> FWindow;
};

TEST_F(GermanWindow, ShowsTheTranslatedCaptionsAndTheVersion) {
    EXPECT_EQ(FWindow->windowTitle(),
              QStringLiteral("INI-Datei Formatter - [1.0.0.28 2014-06-28]"));
    EXPECT_EQ(Text("l_Filename"), QStringLiteral("Dateiname"));
    EXPECT_EQ(Text("l_Template"), QStringLiteral("Vorlagen-Datei"));
    EXPECT_EQ(Text("gb_SortSections"), QStringLiteral("Sektionen sortieren"));
    EXPECT_EQ(Text("gb_SortItems"), QStringLiteral("Einträge sortieren"));
    // Both groups use the same three captions. The names are put together from parts: "rb_",
    // "Items" and "Alpha" give rb_ItemsAlpha.
    for (const char* kind : {"Sections", "Items"}) {
        const QByteArray prefix = QByteArray("rb_") + kind;
        EXPECT_EQ(Text((prefix + "Unsorted").constData()), QStringLiteral("Unsortiert"));
        EXPECT_EQ(Text((prefix + "Alpha").constData()), QStringLiteral("Alphabetisch"));
        EXPECT_EQ(Text((prefix + "ByTemplate").constData()), QStringLiteral("Nach einer Vorlage"));
    }
    EXPECT_EQ(Text("b_SaveAs"), QStringLiteral("Speichern unter ..."));
    EXPECT_EQ(Text("b_Close"), QStringLiteral("Schließen"));
    const auto* input = FWindow->findChild<QTabWidget*>(QStringLiteral("pc_Input"));
    EXPECT_EQ(input->tabText(0), QStringLiteral("Original"));
    EXPECT_EQ(input->tabText(1), QStringLiteral("Vorlage"));
    const auto* output = FWindow->findChild<QTabWidget*>(QStringLiteral("pc_Output"));
    EXPECT_EQ(output->tabText(0), QStringLiteral("Vorschau"));
}

// What Qt's own dialog shows: the texts of its buttons and labels, and the
// question it asks before a file is replaced.
struct TSaveDialogTexts {
    QString Title;
    QStringList Buttons;
    QString FileNameLabel;
    QString FileTypeLabel;
    // Stays empty when no question came up, so the comparison in the test fails instead of passing
    // by chance.
    QString OverwriteQuestion;
    QStringList OverwriteButtons;
};

// Clicks Save As, reads the dialog, names an existing file and declines to
// replace it.
TSaveDialogTexts SaveOverAnExistingFile(Tf_DovUvavOdovaveva& window, const QString& existing) {
    TSaveDialogTexts texts;
    // The answer fills texts by reference, while the file name is copied into it. It has to be
    // queued before the click on b_SaveAs below, because the dialog runs within that click.
    AnswerNextModal([&texts, existing](QDialog& dialog) {
        // The cast to a reference throws std::bad_cast when another kind of dialog comes up.
        auto& fileDialog = dynamic_cast<QFileDialog&>(dialog);
        texts.Title = fileDialog.windowTitle();
        // The object names used here are those of the widgets in Qt's own file dialog. A native
        // dialog of the platform would have no such children.
        auto* box = fileDialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        for (const QAbstractButton* button : box->buttons())
            texts.Buttons.append(button->text());
        texts.FileNameLabel =
            fileDialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        texts.FileTypeLabel =
            fileDialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text();
        fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(existing);
        // The question runs a loop of its own once the name is accepted: it is
        // read and declined from there, and any box left open is closed.
        const auto answerQuestion = [&texts] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* question = qobject_cast<QMessageBox*>(window);
                // A question that was declined is hidden. Skipping it keeps the second timer from
                // adding the same button texts again.
                if (!question || !question->isVisible())
                    continue;
                texts.OverwriteQuestion = question->text();
                for (const QAbstractButton* button : question->buttons())
                    texts.OverwriteButtons.append(button->text());
                // Ends the box without a click on Yes, which the file dialog takes as a refusal to
                // replace the file.
                question->reject();
            }
        };
        // The timers must be started before the click below, which does not return while the
        // question is open. The first fires as soon as the question's loop turns; the second, two
        // seconds later, catches a question that was not yet visible then. With the dialog as
        // their context, they are dropped if it is destroyed first.
        QTimer::singleShot(0, &fileDialog, answerQuestion);
        QTimer::singleShot(2000, &fileDialog, answerQuestion);
        // The accepting button comes first in the box, as the button lists expected in the tests
        // show: "S&peichern" before "Abbrechen".
        box->buttons().constFirst()->click();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("b_SaveAs")), Qt::LeftButton);
    // Zero means that the click did open a dialog and that the queued answer was used up.
    EXPECT_EQ(PendingModalAnswers(), 0);
    return texts;
}

class SaveDialogIn : public GermanWindow {
protected:
    // A window with a preview in the language of lang.
    void ShowIn(const char* lang) {
        // SetUp has already built a German window. It is replaced by one built after the change of
        // language, so that its captions are in the new one.
        FWindow.reset();
        qputenv("LANG", lang);
        Gettext::UseLanguage();
        FWindow = std::make_unique<Tf_DovUvavOdovaveva>();
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        FWindow->SetSrcFile(FDir.Write(QStringLiteral("quelle.ini"), "[b]\nk=1\n[a]\n"));
        // Loading a source makes no preview by itself. The window starts with mode 1, so mode 0 is
        // a change that runs the sorting and enables Save As.
        FWindow->SetSortSections(0);
    }

    // TearDown destroys the window before this member goes, so the window does not outlive the
    // folder its source is in.
    TempDir FDir;
};

TEST_F(SaveDialogIn, GermanAsksInGermanBeforeReplacingAFile) {
    ShowIn("de_DE.UTF-8");
    // These bytes differ from what the preview would write, so a file replaced in spite of the
    // refusal is noticed at the end.
    const QString existing = FDir.Write(QStringLiteral("vorhanden.ini"), "alt\r\n");
    const TSaveDialogTexts texts = SaveOverAnExistingFile(*FWindow, existing);
    EXPECT_EQ(texts.Title, QStringLiteral("Datei speichern unter"));
    // An ampersand marks the shortcut letter and is part of the text that is compared.
    EXPECT_EQ(texts.Buttons,
              (QStringList{QStringLiteral("S&peichern"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(texts.FileNameLabel, QStringLiteral("Datei&name:"));
    EXPECT_EQ(texts.FileTypeLabel, QStringLiteral("Dateien des Typs:"));
    EXPECT_EQ(texts.OverwriteQuestion,
              QStringLiteral("Die Datei vorhanden.ini existiert bereits.\nSoll sie überschrieben "
                             "werden?"));
    EXPECT_EQ(texts.OverwriteButtons,
              (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    // Declined: the file stays as it was.
    EXPECT_EQ(ReadBytes(existing), QByteArray("alt\r\n"));
}

// The program's own texts and Qt's dialog are French.
TEST_F(SaveDialogIn, FrenchAsksInFrench) {
    ShowIn("fr_FR.UTF-8");
    const QString existing = FDir.Write(QStringLiteral("existant.ini"), "ancien\r\n");
    const TSaveDialogTexts texts = SaveOverAnExistingFile(*FWindow, existing);
    EXPECT_EQ(texts.Title, QStringLiteral("Enregistrer le fichier sous"));
    EXPECT_EQ(texts.Buttons,
              (QStringList{QStringLiteral("&Enregistrer"), QStringLiteral("Annuler")}));
    EXPECT_EQ(texts.FileNameLabel, QStringLiteral("&Nom de fichier :"));
    EXPECT_EQ(texts.OverwriteQuestion,
              QStringLiteral("Le fichier existant.ini existe déjà\nVoulez-vous l'écraser ?"));
    EXPECT_EQ(texts.OverwriteButtons,
              (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
    EXPECT_EQ(ReadBytes(existing), QByteArray("ancien\r\n"));
}

// The titles of the open dialogs and the file types they offer, and the
// window's texts beyond its design, in the language of the environment.
struct TOpenDialogCase {
    const char* Lang;
    // The object name of the button to click; it also goes into the name of the test.
    const char* Button;
    const char* Title;
    // The filters as the dialog reports them, with the pattern a second time after the
    // description.
    QStringList Filters;
    const char* Preview;
    // The tool tip of Save As while there is no preview to save.
    const char* Hint;
};

class OpenDialogIn : public SaveDialogIn, public ::testing::WithParamInterface<TOpenDialogCase> {};

TEST_P(OpenDialogIn, ShowsItsTitleAndFileTypesInTheLanguage) {
    ShowIn(GetParam().Lang);
    QString title;
    QStringList filters;
    AnswerNextModal([&title, &filters](QDialog& dialog) {
        title = dialog.windowTitle();
        filters = dynamic_cast<QFileDialog&>(dialog).nameFilters();
        // Cancelling loads nothing, so the preview made by ShowIn is still there for the checks of
        // the tool tip.
        dialog.reject();
    });
    QTest::mouseClick(FWindow->findChild<QPushButton*>(QLatin1String(GetParam().Button)),
                      Qt::LeftButton);
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(title, QString::fromUtf8(GetParam().Title));
    EXPECT_EQ(filters, GetParam().Filters);
    const auto* output = FWindow->findChild<QTabWidget*>(QStringLiteral("pc_Output"));
    EXPECT_EQ(output->tabText(0), QString::fromUtf8(GetParam().Preview));
    // ShowIn left mode 0, so this change runs the sorting again; with a preview to save there is
    // no hint.
    FWindow->SetSortSections(1);
    EXPECT_EQ(FWindow->findChild<QPushButton*>(QStringLiteral("b_SaveAs"))->toolTip(), QString());
    // A new source takes the old preview away and does not make another, so the hint must appear.
    FWindow->SetSrcFile(FDir.Write(QStringLiteral("andere.ini"), "[x]\n"));
    EXPECT_EQ(FWindow->findChild<QPushButton*>(QStringLiteral("b_SaveAs"))->toolTip(),
              QString::fromUtf8(GetParam().Hint));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, OpenDialogIn,
    ::testing::Values(
        TOpenDialogCase{
            "de_DE.UTF-8",
            "b_Filename",
            "Zu formatierende Datei wählen",
            {QStringLiteral("INI-Dateien (*.INI) (*.INI)"), QStringLiteral("alle Dateien (*) (*)")},
            "Vorschau",
            "Noch nichts zu speichern: Drücken Sie F5 oder wählen Sie eine "
            "Sortierung, um die formatierte Datei zu sehen"},
        TOpenDialogCase{
            "de_DE.UTF-8",
            "b_Template",
            "Vorlagen-Datei wählen",
            {QStringLiteral("INI-Dateien (*.INI) (*.INI)"), QStringLiteral("alle Dateien (*) (*)")},
            "Vorschau",
            "Noch nichts zu speichern: Drücken Sie F5 oder wählen Sie eine "
            "Sortierung, um die formatierte Datei zu sehen"},
        TOpenDialogCase{"fr_FR.UTF-8",
                        "b_Filename",
                        "Choisir le fichier à formater",
                        {QStringLiteral("Fichiers INI (*.INI) (*.INI)"),
                         QStringLiteral("tous les fichiers (*) (*)")},
                        "Aperçu",
                        "Rien à enregistrer pour l'instant : appuyez sur F5 ou choisissez un "
                        "ordre de tri pour voir le fichier formaté"}),
    [](const auto& info) {
        // Gives "de_b_Filename" for the first case. The button is needed because German occurs
        // twice and names must be unique; the locale is cut to two letters because GoogleTest
        // allows no "-" or "." in a name.
        return std::string(info.param.Lang).substr(0, 2) + "_" + info.param.Button;
    });

} // namespace

/*
 * Checks TranslateForm on a real tree of Qt widgets. Form builds the window with English texts, a
 * test chooses the language through Gettext and hands the window and a domain to TranslateForm,
 * and the results are read back from the widgets. The language is state shared between tests, so
 * it has to be set before the call, and the fixture returns it to C afterwards.
 */
#include "libs/jxkit/src/u_jxTranslator.h"

#include "platform/gettext/Gettext.h"
#include "tests/platform/gettext/GettextTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A small form in the manner of the main window, its object names equal to msgids.
struct Form {
    // Must stay the first member: the initializers below take its address as parent. Qt's parent
    // ownership deletes the widgets with the window, so the raw pointers need no cleanup.
    QWidget window;
    QLabel* label = new QLabel(QStringLiteral("Filename"), &window);
    QPushButton* close = new QPushButton(QStringLiteral("Close"), &window);
    QGroupBox* group = new QGroupBox(QStringLiteral("Sort Sections"), &window);
    // The parent is the group box, not the window, so translation has to go down more than one
    // level to reach it.
    QRadioButton* radio = new QRadioButton(QStringLiteral("Unsorted"), group);
    QTabWidget* tabs = new QTabWidget(&window);
    // Has no parent until addTab takes it over in the constructor. Its content is user text, which
    // the German test expects back unchanged.
    QPlainTextEdit* view = new QPlainTextEdit(QStringLiteral("Original\nNo entry for this text"));

    Form() {
        window.setWindowTitle(QStringLiteral("DOV Uvav Odovaveva"));
        window.setObjectName(QStringLiteral("Preview"));
        label->setObjectName(QStringLiteral("Filename"));
        close->setObjectName(QStringLiteral("Close"));
        close->setToolTip(QStringLiteral("Save As ..."));
        group->setObjectName(QStringLiteral("Sort Sections"));
        tabs->addTab(view, QStringLiteral("Preview"));
        tabs->addTab(new QWidget, QStringLiteral("Template"));
        // Index 1 is the Template tab, so both addTab calls have to come first.
        tabs->setTabToolTip(1, QStringLiteral("Template File"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(label);
        layout->addWidget(close);
        layout->addWidget(group);
        layout->addWidget(tabs);
    }
};

class TranslateFormTest : public ::testing::Test {
protected:
    void TearDown() override { Gettext::UseLanguage(QStringLiteral("C")); }
};

TEST_F(TranslateFormTest, GermanFormInTheDefaultDomain) {
    Gettext::UseLanguage(QStringLiteral("de_DE"));
    InitializeTranslator();
    Form form;
    form.window.show();

    // With no domain named, the texts come from the default catalog.
    TranslateForm(&form.window, QString());

    EXPECT_EQ(form.window.windowTitle(), QStringLiteral("INI-Datei Formatter"));
    EXPECT_EQ(form.label->text(), QStringLiteral("Dateiname"));
    EXPECT_EQ(form.close->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(form.close->toolTip(), QStringLiteral("Speichern unter ..."));
    EXPECT_EQ(form.group->title(), QStringLiteral("Sektionen sortieren"));
    EXPECT_EQ(form.radio->text(), QStringLiteral("Unsortiert"));
    EXPECT_EQ(form.tabs->tabText(0), QStringLiteral("Vorschau"));
    EXPECT_EQ(form.tabs->tabText(1), QStringLiteral("Vorlage"));
    EXPECT_EQ(form.tabs->tabToolTip(1), QStringLiteral("Vorlagen-Datei"));
    EXPECT_EQ(form.view->toPlainText(), QStringLiteral("Original\nNo entry for this text"));
    // Object names identify the controls; they are never translated.
    EXPECT_EQ(form.window.objectName(), QStringLiteral("Preview"));
    EXPECT_EQ(form.label->objectName(), QStringLiteral("Filename"));
    EXPECT_EQ(form.close->objectName(), QStringLiteral("Close"));
    EXPECT_EQ(form.group->objectName(), QStringLiteral("Sort Sections"));
}

TEST_F(TranslateFormTest, TheLibraryDomainAndAFrenchUser) {
    Form form;
    form.close->setText(QStringLiteral("Close"));
    form.label->setText(QStringLiteral("Called as"));
    Gettext::UseLanguage(QStringLiteral("de"));
    TranslateForm(&form.window, QString(kJxKitDomain));
    EXPECT_EQ(form.label->text(), QStringLiteral("Aufgerufen als"));
    // This title has a German text in the default domain but none in jxkit, so it stays English.
    EXPECT_EQ(form.group->title(), QStringLiteral("Sort Sections"));

    // A fresh form is needed, since the first one now holds German texts, which are no msgids.
    Form french;
    french.label->setText(QStringLiteral("Called as"));
    Gettext::UseLanguage(QStringLiteral("fr_FR"));
    TranslateForm(&french.window, QString(kJxKitDomain));
    EXPECT_EQ(french.label->text(), QStringLiteral("Appelé comme"));
    EXPECT_EQ(french.close->text(), QStringLiteral("Fermer"));
}

} // namespace
